/*
 * Checks the PNG decoder against images made on the spot with libpng. WritePng encodes a simple
 * pattern in a chosen layout, and Expected works out the same pixel's colour without touching the
 * encoded bytes, so the two must be changed together. The refusal tests start from one good file
 * and cut, damage or relabel it, then require an empty result.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "engine/ImageDecoder.h"

namespace {

using engine::Bitmap;
using engine::image::DecodePng;

// The defaults give plain 8-bit RGBA. The cases below fill the fields by position, so their order
// matters.
struct PngLayout {
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    bool transparentIndex = false;  // palette only: index 1 fully transparent
};

// A width x height PNG whose pixel (x, y) has red x * 40, green y * 40, blue 90 and, where the
// layout has alpha, alpha 200; grey layouts use red's value, palettes index (x + y) % 4 into
// PALETTE.
const png_color PALETTE[4] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}, {255, 255, 255}};

// Returns the file's bytes, or an empty string if libpng reports an error. Keep width and height
// at 7 or less: 6 * 40 = 240 still fits in a byte, 7 * 40 = 280 does not.
std::string WritePng(int width, int height, const PngLayout& layout) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a failure by jumping back to this point, where setjmp then returns non-zero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "";
    }
    // Output goes to memory: the callback can't capture anything, so it reaches the string through
    // libpng's io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, PALETTE, 4);
        if (layout.transparentIndex) {
            // Index 0 is opaque and index 1 transparent. Palette entries beyond the end of this
            // list count as opaque.
            const png_byte alpha[2] = {255, 0};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
    }
    png_write_info(png, info);
    // The rows below hold one index per byte even for 2-bit images. Without packing, libpng would
    // read each byte as four pixels.
    if (layout.bitDepth < 8) png_set_packing(png);
    const int channels = png_get_channels(png, info);
    const int bytesPerSample = layout.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(size_t(height), std::vector<png_byte>(size_t(width * channels * 2)));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Grey with alpha takes only the first two samples, so the second must be the alpha of
            // 200 instead of green. Pixel (2, 1) is 80, 40, 90, 200 in RGBA and 80, 200 in grey
            // with alpha; in a palette it is index 3.
            const int samples[4] = {x * 40, layout.colorType & PNG_COLOR_MASK_COLOR ? y * 40 : 200, 90, 200};
            for (int c = 0; c < channels; ++c) {
                const int value = layout.colorType == PNG_COLOR_TYPE_PALETTE ? (x + y) % 4 : samples[c];
                png_byte* at = rows[size_t(y)].data() + (x * channels + c) * bytesPerSample;
                if (bytesPerSample == 2) {
                    at[0] = png_byte(value);  // 16-bit: v * 257, so scaling back gives v
                    at[1] = png_byte(value);
                } else {
                    at[0] = png_byte(value);
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Writing the whole image in one call lets libpng make the interlace passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

uint32_t Expected(int x, int y, const PngLayout& layout) {
    // Palettes are handled first because their colour type has no alpha bit, even when an index is
    // transparent. Pixel (3, 2) has index 5 % 4 = 1: its alpha becomes 0 but its colour stays 200,
    // 100, 50, since straight alpha doesn't scale the colour.
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        const png_color& c = PALETTE[(x + y) % 4];
        const uint8_t alpha = layout.transparentIndex && (x + y) % 4 == 1 ? 0 : 255;
        return Bitmap::Pack(c.red, c.green, c.blue, alpha);
    }
    const bool alpha = layout.colorType & PNG_COLOR_MASK_ALPHA;
    if (!(layout.colorType & PNG_COLOR_MASK_COLOR)) {
        // Grey: the first sample, and alpha in the second place.
        const uint8_t grey = uint8_t(x * 40);
        return Bitmap::Pack(grey, grey, grey, alpha ? 200 : 255);
    }
    return Bitmap::Pack(uint8_t(x * 40), uint8_t(y * 40), 90, alpha ? 200 : 255);
}

TEST(ImageDecoder, EveryPngLayoutDecodesToTheSameStraightRgba) {
    struct Case {
        const char* name;
        PngLayout layout;
    };
    const std::vector<Case> cases = {
        {"rgba 8", {PNG_COLOR_TYPE_RGB_ALPHA, 8}},
        {"rgb 8", {PNG_COLOR_TYPE_RGB, 8}},
        {"rgba 16", {PNG_COLOR_TYPE_RGB_ALPHA, 16}},
        {"rgb 16 interlaced", {PNG_COLOR_TYPE_RGB, 16, true}},
        {"grey 8", {PNG_COLOR_TYPE_GRAY, 8}},
        {"grey alpha 16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16}},
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8}},
        {"palette 2-bit with a transparent index, interlaced", {PNG_COLOR_TYPE_PALETTE, 2, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = WritePng(7, 5, c.layout);
        ASSERT_FALSE(bytes.empty());
        const auto bitmap = DecodePng(bytes, 64);
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(bitmap->width, 7);
        ASSERT_EQ(bitmap->height, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) EXPECT_EQ(bitmap->At(x, y), Expected(x, y, c.layout)) << x << "," << y;
    }
}

// A PNG's bytes with the IHDR's width and height replaced (and its CRC left as it was).
std::string WithClaimedSize(std::string png, uint32_t width, uint32_t height) {
    // The 8-byte signature, the chunk's length and its type put the width at byte 16 and the
    // height at byte 20, highest byte first. 40000 is written as 00 00 9C 40.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    return png;
}

TEST(ImageDecoder, RefusesWhatIsNotASoundPngWithinItsCaps) {
    const std::string good = WritePng(7, 5, {});
    std::string badCrc = good;
    // The last 12 bytes are the IEND chunk and the 4 before them IDAT's CRC, so 20 from the end is
    // still image data.
    badCrc[good.size() - 20] = char(badCrc[good.size() - 20] ^ 0x55);  // inside IDAT's data
    // The 78-byte 16-bit PPM that once crashed the icon decoder, and a JPEG's opening.
    std::string ppm = "P6\n7 5\n552\n";
    // The text header is 11 bytes, and a repeatable pattern fills the other 67.
    for (int i = 0; ppm.size() < 78; ++i) ppm += char((i * 37) & 0xff);
    const std::string jpeg = "\xff\xff\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00";
    struct Case {
        const char* name;
        std::string bytes;
        int maxSide;
    };
    const std::vector<Case> cases = {
        {"empty", "", 64},
        {"a 16-bit PPM", ppm, 64},
        {"a JPEG", jpeg, 64},
        {"the signature alone", good.substr(0, 8), 64},
        {"cut inside the header", good.substr(0, 30), 64},
        {"cut inside the image data", good.substr(0, good.size() - 30), 64},
        {"damaged image data", badCrc, 64},
        {"wider than the cap", good, 6},
        {"a header claiming 40000 a side", WithClaimedSize(good, 40000, 40000), 1024},
        {"a header claiming 2^31 a side", WithClaimedSize(good, 0x80000000u, 1), 1024},
        {"a header claiming no width", WithClaimedSize(good, 0, 5), 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodePng(c.bytes, c.maxSide));
    }
    // The same file is refused at a cap of 6 and accepted at 7, so a side equal to the cap is
    // allowed.
    EXPECT_TRUE(DecodePng(good, 7));
}

// 33 bytes are the signature plus the complete IHDR chunk: 8 + 4 + 4 + 13 + 4. One byte less cuts
// its CRC short and gives no size. The size comes back as claimed, with no cap applied, so a
// caller has to judge it.
TEST(ImageDecoder, TheHeaderAloneGivesTheClaimedSize) {
    const std::string good = WritePng(7, 5, {});
    const auto size = engine::image::ReadPngSize(WithClaimedSize(good.substr(0, 33), 40000, 3));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 40000);
    EXPECT_EQ(size->height, 3);
    EXPECT_FALSE(engine::image::ReadPngSize(good.substr(0, 32)));
}

}  // namespace
