// A cross-promotion icon as it arrives from the network or the cache folder.
#include "FuzzSupport.h"
#include "Norvale/IconTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bitmap = Norvale::IconTexture::Decode(fuzz::Text(data, size));
    if (!bitmap) return 0;
    fuzz::Require(bitmap->width > 0 && bitmap->height > 0 && bitmap->width <= Norvale::IconTexture::MAX_SIDE &&
                      bitmap->height <= Norvale::IconTexture::MAX_SIDE,
                  "icon within its caps");
    fuzz::Require(bitmap->pixels.size() == size_t(bitmap->width) * size_t(bitmap->height), "one pixel a cell");
    return 0;
}
