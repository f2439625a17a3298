/*
 * Decides whether a frame needs drawing and leaves the drawing itself to the subclass. Render
 * refreshes the viewport, adds the overlay to its own copy of the quads, and compares the result
 * with the keys, clear colour and pixel size recorded at the last draw. Only a drawn frame updates
 * that record.
 */
#include "engine/render/FrameRenderer.h"

#include <algorithm>
#include <chrono>

namespace engine::render {

bool FrameRenderer::QuadKey::operator==(const QuadKey& o) const {
    // The version tells apart two states of a bitmap at the same address.
    if (bitmap != o.bitmap || version != o.version) return false;
    for (int i = 0; i < 4; ++i) {
        if (!(quad.corners[i] == o.quad.corners[i])) return false;
    }
    return quad.uvMin == o.quad.uvMin && quad.uvMax == o.quad.uvMax && quad.color == o.quad.color;
}

const Viewport& FrameRenderer::RefreshViewport() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    OutputSize(pw, ph);
    PointSize(ww, wh);
    viewport.pixelWidth = std::max(1, pw);
    viewport.pixelHeight = std::max(1, ph);
    // For example, 1170 pixels over 390 points gives 3, so a 47-point inset becomes a 141-pixel
    // margin. A width of zero falls back to 1.
    viewport.pointsToPixels = ww > 0 ? float(viewport.pixelWidth) / float(ww) : 1.0f;
    viewport.marginX = safeX * viewport.pointsToPixels;
    viewport.marginY = safeY * viewport.pointsToPixels;
    return viewport;
}

void FrameRenderer::SetSafeArea(float top, float right, float bottom, float left) {
    // Each axis has one margin, the larger of its two insets: top 47 and bottom 34 give 47.
    // Negative insets count as 0.
    const auto clear = [](float a, float b) { return std::max({0.0f, a, b}); };
    const float x = clear(left, right), y = clear(top, bottom);
    if (x == safeX && y == safeY) return;
    safeX = x;
    safeY = y;
    Invalidate();
    RefreshViewport();
}

void FrameRenderer::Render(const std::vector<DrawQuad>& quads, Color clear) {
    RefreshViewport();
    // Taken before the overlay adds its quads, so a toast alone does not count as the first scene.
    const bool showsScene = !quads.empty();
    frame.assign(quads.begin(), quads.end());
    if (overlay) overlay(frame);
    // Nothing is drawn before there is something to show: the page or the window shows its own
    // background meanwhile, and a start does not pay for a picture of the clear colour.
    if (frame.empty() && framesDrawn == 0) return;
    if (viewport.pixelWidth != lastPixelWidth || viewport.pixelHeight != lastPixelHeight ||
        !(clear == lastClear))
        dirty = redrawAll = true;
    if (!dirty && !refine && SameAsLastFrame(frame)) return;
    // Cleared before drawing, so a RequestRedraw made during DrawAndPresent holds for the next
    // frame. The dirty flags stay set until afterwards, since RedrawAll is read while drawing.
    refine = false;
    const auto start = std::chrono::steady_clock::now();
    DrawAndPresent(frame, clear);
    lastDrawMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worstDrawMilliseconds = std::max(worstDrawMilliseconds, lastDrawMilliseconds);
    dirty = redrawAll = false;
    lastClear = clear;
    lastPixelWidth = viewport.pixelWidth;
    lastPixelHeight = viewport.pixelHeight;
    lastKeys.clear();
    for (const DrawQuad& q : frame) lastKeys.push_back({q.bitmap, q.bitmap ? q.bitmap->version : 0, q});
    // Swapping keeps both vectors' storage for reuse.
    lastFrame.swap(frame);
    ++framesDrawn;
    if (showsScene && !sceneShown) {
        sceneShown = true;
        if (onFirstFrame) onFirstFrame();
    }
}

// Order counts: the same quads in another order are a different frame.
bool FrameRenderer::SameAsLastFrame(const std::vector<DrawQuad>& quads) const {
    if (quads.size() != lastKeys.size()) return false;
    for (size_t i = 0; i < quads.size(); ++i) {
        const DrawQuad& q = quads[i];
        if (!(QuadKey{q.bitmap, q.bitmap ? q.bitmap->version : 0, q} == lastKeys[i])) return false;
    }
    return true;
}

double FrameRenderer::TakeWorstDrawMilliseconds() {
    const double worst = worstDrawMilliseconds;
    // Each call starts a new measuring period; with no frame drawn since, the next returns 0.
    worstDrawMilliseconds = 0;
    return worst;
}

}  // namespace engine::render
