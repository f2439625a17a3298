/*
 * Picks the page's renderer, with the rasteriser as fallback, and wraps one audio device in
 * callbacks that hide its class.
 */
#include "engine/backends/web/WebBackend.h"

#include "engine/Log.h"
#include "engine/backends/web/CanvasRenderer.h"
#include "engine/backends/web/Page.h"
#include "engine/backends/web/WebAudio.h"
#include "engine/backends/web/WebGlRenderer.h"

namespace engine::web {

std::unique_ptr<render::FrameRenderer> CreateRenderer(Drawing drawing) {
    if (drawing != Drawing::Software) {
        // Only an explicit WebGl accepts a software context; Automatic then gets null and falls
        // through to the rasteriser.
        if (auto gl = WebGlRenderer::Create(CANVAS, drawing == Drawing::WebGl)) return gl;
        log::Warning("no WebGL2 on a GPU here: drawing with the software rasteriser");
    }
    return CanvasRenderer::Create(CANVAS);
}

PageAudio CreateAudio() {
    PageAudio audio;
    auto device = std::make_unique<WebAudio>();
    // The callbacks keep this plain pointer: moving the device's ownership leaves it valid, but
    // none may be called once audio.device is destroyed.
    WebAudio* raw = device.get();
    audio.unlock = [raw] { raw->Unlock(); };
    audio.setHidden = [raw](bool hidden) { raw->SetHidden(hidden); };
    audio.prepare = [raw](const std::shared_ptr<const AudioClip>& clip) { raw->Prepare(clip); };
    audio.device = std::move(device);
    return audio;
}

}  // namespace engine::web
