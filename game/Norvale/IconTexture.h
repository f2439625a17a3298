#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Bitmap.h"

namespace engine {
class Component;
}

namespace Norvale {

// Turns downloaded or cached icon bytes into a bitmap for a RawImage. The bytes come from the
// network: PNG only, its size checked before anything is allocated. Used by CrossManager.
class IconTexture {
  public:
    static constexpr int MAX_SIDE = 1024;
    static constexpr size_t MAX_BYTES = 4u << 20;
    using Done = std::function<void(std::shared_ptr<const engine::Bitmap>)>;

    // `done` gets nullptr when the bytes are not a sound PNG, are too many, or claim more than
    // MAX_SIDE a side. It runs in a later frame (the page's decoder answers only then), and not at
    // all once host has been destroyed or deactivated.
    static void Decode(engine::Component* host, std::string bytes, Done done);
};

}  // namespace Norvale
