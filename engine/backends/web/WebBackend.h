#pragma once

#include <functional>
#include <memory>

#include "engine/Platform.h"
#include "engine/render/FrameRenderer.h"

// The two choices the page makes once, at start: how to draw and how to sound.
//
// Drawing: WebGL2 when engine/backends/web/WebGlRenderer.h is part of the build and the browser
// gives a WebGL2 context on a GPU, else the software rasteriser into a 2D context (a browser's own
// software WebGL, with no GPU, draws several times slower than the rasteriser). That header declares
//     class engine::web::WebGlRenderer : public engine::render::FrameRenderer
//     static std::unique_ptr<WebGlRenderer> WebGlRenderer::Create(const char* canvasSelector,
//                                                                 bool evenInSoftware);
// (null without WebGL2, or with a software one unless asked), and draws at web::CurrentPageSize()
// (Page.h).
//
// Sound: engine/backends/web/WebAudio.h, when part of the build, declares
//     class engine::web::WebAudio : public engine::IAudioDevice
//     with void Unlock() (called in every touch, click and key handler: browsers let audio start
//     only there) and void SetHidden(bool) (the tab's visibility: silent while hidden).
// Without it the page plays no sound.
namespace engine::web {

// How the page draws: as above, or either way whatever the browser has (the page's
// ?renderer=webgl and ?renderer=cpu).
enum class Drawing { Automatic, WebGl, Software };

// Null when the canvas gives neither a WebGL2 nor a 2D context.
std::unique_ptr<render::FrameRenderer> CreateRenderer(Drawing drawing);

struct PageAudio {
    std::unique_ptr<IAudioDevice> device;
    std::function<void()> unlock;
    std::function<void(bool hidden)> setHidden;
    // Hands a clip over ahead of its first play, in idle time (the page's resources give each).
    std::function<void(const std::shared_ptr<const AudioClip>&)> prepare;
};
PageAudio CreateAudio();

}  // namespace engine::web
