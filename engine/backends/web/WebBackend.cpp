#include "engine/backends/web/WebBackend.h"

#include "engine/Log.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/web/CanvasRenderer.h"
#include "engine/backends/web/Page.h"

#if __has_include("engine/backends/web/WebGlRenderer.h")
#include "engine/backends/web/WebGlRenderer.h"
#define TIMBERFIT_HAS_WEBGL 1
#endif
#if __has_include("engine/backends/web/WebAudio.h")
#include "engine/backends/web/WebAudio.h"
#define TIMBERFIT_HAS_WEBAUDIO 1
#endif

namespace engine::web {

std::unique_ptr<render::FrameRenderer> CreateRenderer(Drawing drawing) {
#if defined(TIMBERFIT_HAS_WEBGL)
    if (drawing != Drawing::Software) {
        if (auto gl = WebGlRenderer::Create(CANVAS, drawing == Drawing::WebGl)) return gl;
        log::Warning("no WebGL2 on a GPU here: drawing with the software rasteriser");
    }
#else
    (void)drawing;
#endif
    return CanvasRenderer::Create(CANVAS);
}

PageAudio CreateAudio() {
    PageAudio audio;
#if defined(TIMBERFIT_HAS_WEBAUDIO)
    auto device = std::make_unique<WebAudio>();
    WebAudio* raw = device.get();
    audio.unlock = [raw] { raw->Unlock(); };
    audio.setHidden = [raw](bool hidden) { raw->SetHidden(hidden); };
    audio.device = std::move(device);
#else
    audio.device = std::make_unique<headless::RecordingAudio>();
#endif
    return audio;
}

}  // namespace engine::web
