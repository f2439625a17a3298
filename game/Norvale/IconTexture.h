#pragma once

#include <memory>
#include <string>

#include "engine/Bitmap.h"

namespace Norvale {

// Turns downloaded or cached icon bytes into a bitmap for a RawImage. The bytes come from the
// network: PNG only, its size checked before anything is allocated. Used by CrossManager.
class IconTexture {
  public:
    static constexpr int MAX_SIDE = 1024;
    static constexpr size_t MAX_BYTES = 4u << 20;

    // nullptr when the bytes are not a sound PNG, are too many, or claim more than MAX_SIDE a side.
    static std::shared_ptr<const engine::Bitmap> Decode(const std::string& bytes);
};

}  // namespace Norvale
