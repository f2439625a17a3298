// The kept art of the data folder (engine/Kept.h), read from memory and from the file as a start
// reads it.
#include "FuzzSupport.h"
#include "engine/Audio.h"
#include "engine/Kept.h"

namespace {

constexpr const char* KEY = "fuzz painters";
const char* const SECTIONS[] = {"home art", "sounds", "other art"};

void Check(const engine::Resources::Made& made) {
    for (const auto& sprite : made.sprites) {
        fuzz::Require(sprite != nullptr, "no null sprite");
        if (const auto& bitmap = sprite->bitmap)
            fuzz::Require(bitmap->pixels.size() == size_t(bitmap->width) * size_t(bitmap->height), "one pixel a cell");
    }
    for (const auto& clip : made.clips)
        fuzz::Require(clip && clip->channels > 0 && clip->sampleRate > 0, "a clip with a format");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::Text(data, size);
    const auto file = fuzz::DataDir() / "kept-art.bin";
    fuzz::WriteRaw(file, bytes);
    for (const char* section : SECTIONS) {
        const auto fromMemory = engine::kept::Decode(bytes, KEY, section);
        const auto fromFile = engine::kept::Read(file, KEY, section);
        fuzz::Require(fromMemory.has_value() == fromFile.has_value(), "the file reads as its bytes do");
        if (!fromMemory) continue;
        Check(*fromMemory);
        Check(*fromFile);
        // What was read whole writes back to the same section.
        const std::string again = engine::kept::Encode(KEY, {{section, *fromMemory}});
        fuzz::Require(engine::kept::Decode(again, KEY, section).has_value(), "a read section writes back");
    }
    return 0;
}
