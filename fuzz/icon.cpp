// A cross-promotion icon as it arrives from the network or the cache folder, through the decoder
// the manager uses: its answer comes in a later frame, to a host of its own.
#include <memory>

#include "FuzzSupport.h"
#include "Norvale/IconTexture.h"
#include "engine/Component.h"
#include "engine/Engine.h"

namespace {

class Host : public engine::Component {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto engine = [] {
        engine::EngineConfig config;
        config.dataDir = fuzz::DataDir();
        config.seed = 1;
        return std::make_unique<engine::Engine>(engine::Platform{}, config);
    }();
    static Host* const host = engine->CreateNode("IconHost")->AddComponent<Host>();
    bool answered = false;
    std::shared_ptr<const engine::Bitmap> bitmap;
    Norvale::IconTexture::Decode(host, fuzz::Text(data, size), [&](std::shared_ptr<const engine::Bitmap> decoded) {
        answered = true;
        bitmap = std::move(decoded);
    });
    fuzz::Require(!answered, "answer not inside the call");
    for (int frame = 0; frame < 2 && !answered; ++frame) engine->Frame(1.0f / 60.0f);
    fuzz::Require(answered, "answer in the next frames");
    if (!bitmap) return 0;
    fuzz::Require(bitmap->width > 0 && bitmap->height > 0 && bitmap->width <= Norvale::IconTexture::MAX_SIDE &&
                      bitmap->height <= Norvale::IconTexture::MAX_SIDE,
                  "icon within its caps");
    fuzz::Require(bitmap->pixels.size() == size_t(bitmap->width) * size_t(bitmap->height), "one pixel a cell");
    return 0;
}
