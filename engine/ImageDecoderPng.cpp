#include "engine/ImageDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace engine::image {

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t HEADER_BYTES = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC
// libpng's own limit for a chunk it keeps in memory; an icon needs none of that size.
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 1u << 20;
constexpr png_uint_32 MAX_CACHED_CHUNKS = 64;

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Source {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void ReadFromSource(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) png_error(png, "truncated");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// Outside bytes are expected to be damaged now and then: libpng's messages are not worth a line.
void IgnoreWarning(png_structp, png_const_charp) {}

void ErrorToCaller(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Colour, depth and interlacing of any PNG become 8-bit RGBA rows.
void AskForRgba8(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Runs libpng over the bytes into `rgba` (width * height * 4 bytes, allocated by the caller before
// libpng runs, so that an error jumping back here leaves nothing of C++'s half made).
bool DecodeInto(std::string_view bytes, PngSize size, std::vector<unsigned char>& rgba) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorToCaller, IgnoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(size_t(size.height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = rgba.data() + y * size_t(size.width) * 4;
    Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, png_uint_32(size.width), png_uint_32(size.height));
    png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
    png_set_chunk_cache_max(png, MAX_CACHED_CHUNKS);
    // Text, colour profiles and the like are never shown: their (compressed) data is skipped unread.
    static const png_byte SKIPPED[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, SKIPPED, int(sizeof SKIPPED / 5));
    png_set_read_fn(png, &source, ReadFromSource);
    png_read_info(png, info);
    bool ok = png_get_image_width(png, info) == png_uint_32(size.width) &&
              png_get_image_height(png, info) == png_uint_32(size.height);
    if (ok) {
        AskForRgba8(png, info);
        ok = png_get_rowbytes(png, info) == size_t(size.width) * 4;
    }
    // The rows are all there is to read: what follows the image data is never looked at.
    if (ok) png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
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

std::optional<Bitmap> DecodePng(std::string_view bytes, int maxSide) {
    const std::optional<PngSize> size = ReadPngSize(bytes);
    if (!size || size->width > maxSide || size->height > maxSide) return std::nullopt;
    std::vector<unsigned char> rgba(size_t(size->width) * size_t(size->height) * 4);
    if (!DecodeInto(bytes, *size, rgba)) return std::nullopt;
    Bitmap bitmap(size->width, size->height);
    for (size_t i = 0; i < bitmap.pixels.size(); ++i) {
        const unsigned char* p = rgba.data() + i * 4;
        bitmap.pixels[i] = Bitmap::Pack(p[0], p[1], p[2], p[3]);
    }
    return bitmap;
}

}  // namespace engine::image
