#pragma once

#include "engine/Math.h"

// Where the canvas sits in the window (or the page): scaled to fit and centred, with bars on the long sides.
// The window's event pump and the renderer share one, so a click lands where the pixel is drawn.
// A phone's safe area (a notch, rounded corners, the home indicator) is kept clear by fitting the
// canvas between margins: the larger inset of each pair on both sides, so the canvas stays centred
// and every screen, dialog and banner of the game is clear of both.
namespace engine::render {

struct Viewport {
    float canvasWidth = 1080.0f;
    float canvasHeight = 1920.0f;
    int pixelWidth = 1080;  // drawable size in pixels (HiDPI: larger than the window in points)
    int pixelHeight = 1920;
    float pointsToPixels = 1.0f;  // drawable pixels per window point
    float marginX = 0.0f;         // pixels kept clear left and right, and above and below
    float marginY = 0.0f;

    // Pixels per canvas unit: the whole canvas fits between the margins, aspect kept.
    float Scale() const {
        const float w = float(pixelWidth) - 2.0f * marginX, h = float(pixelHeight) - 2.0f * marginY;
        if (canvasWidth <= 0 || canvasHeight <= 0 || w <= 0 || h <= 0) return 1.0f;
        const float sx = w / canvasWidth, sy = h / canvasHeight;
        return sx < sy ? sx : sy;
    }
    // Canvas point (origin at the centre, y up) to drawable pixel (origin top-left, y down).
    Vec2 CanvasToPixel(Vec2 canvas) const {
        const float s = Scale();
        return {float(pixelWidth) * 0.5f + canvas.x * s, float(pixelHeight) * 0.5f - canvas.y * s};
    }
    Vec2 PixelToCanvas(Vec2 pixel) const {
        const float s = Scale();
        return {(pixel.x - float(pixelWidth) * 0.5f) / s, (float(pixelHeight) * 0.5f - pixel.y) / s};
    }
    // Window point (what mouse events report) to canvas point.
    Vec2 PointToCanvas(Vec2 point) const { return PixelToCanvas(point * pointsToPixels); }
    Vec2 CanvasToPoint(Vec2 canvas) const { return CanvasToPixel(canvas) / pointsToPixels; }
    // The canvas rectangle in drawable pixels: left, top, width, height.
    void CanvasRect(float& x, float& y, float& w, float& h) const {
        const float s = Scale();
        w = canvasWidth * s;
        h = canvasHeight * s;
        x = (float(pixelWidth) - w) * 0.5f;
        y = (float(pixelHeight) - h) * 0.5f;
    }
};

}  // namespace engine::render
