// What every build's PNG decoder shares: the header's checks and the delivery of the answer.
#include "engine/ImageDecoder.h"

#include <cstring>
#include <memory>
#include <utility>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine::image {

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t HEADER_BYTES = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

std::optional<PngSize> ReadPngSize(std::string_view bytes) {
    if (bytes.size() < HEADER_BYTES || std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE) != 0)
        return std::nullopt;
    const auto* chunk = reinterpret_cast<const unsigned char*>(bytes.data()) + sizeof SIGNATURE;
    if (BigEndian32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return std::nullopt;
    const uint32_t width = BigEndian32(chunk + 8);
    const uint32_t height = BigEndian32(chunk + 12);
    // PNG's own bound on a side is 2^31 - 1.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
    return PngSize{int(width), int(height)};
}

std::optional<PngSize> CheckPngHeader(std::string_view bytes, int maxSide) {
    const std::optional<PngSize> size = ReadPngSize(bytes);
    if (!size || size->width > maxSide || size->height > maxSide) return std::nullopt;
    return size;
}

void DeliverDecoded(const Ref<Component>& host, uint32_t epoch, std::optional<Bitmap> result, DecodeDone done) {
    Component* live = host.Get();
    if (!live || live->HostEpoch() != epoch || !done || !Engine::Exists()) return;
    // A std::function must be copyable; the bitmap is moved out once, when the task runs.
    auto shared = std::make_shared<std::optional<Bitmap>>(std::move(result));
    Engine::Get().scheduler().RunAfter(
        live, 0.0f,
        [shared, done = std::move(done)] {
            log::Guarded("image decoded", [&] { done(std::move(*shared)); });
        },
        true);
}

}  // namespace engine::image
