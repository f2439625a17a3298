#include "Norvale/IconTexture.h"

#include <utility>

#include "engine/ImageDecoder.h"

namespace Norvale {

void IconTexture::Decode(engine::Component* host, std::string bytes, Done done) {
    // Too many bytes go on as none, so that the refusal arrives the way every answer does.
    if (bytes.size() > MAX_BYTES) bytes.clear();
    engine::image::DecodePngAsync(host, std::move(bytes), MAX_SIDE,
                                  [done = std::move(done)](std::optional<engine::Bitmap> bitmap) {
                                      done(bitmap ? std::make_shared<const engine::Bitmap>(std::move(*bitmap))
                                                  : nullptr);
                                  });
}

}  // namespace Norvale
