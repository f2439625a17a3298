/*
 * Turns sets of sprites and clips into one checksummed binary file and reads single sections back.
 * Encode and Write both go through Emit, which runs EmitSection twice: once on a counting Output
 * to learn each section's size, once to send the bytes. Decode and Read both call FindSection on
 * the header and then ReadSection on just that section's bytes. EmitSection and ReadSection mirror
 * each other field by field, so a change to one needs the same change in the other. The first
 * check that fails while reading gives nullopt, never a partial result.
 */
#include "engine/Kept.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Log.h"

// The file, every number in the machine's byte order (the byte-order mark tells another's apart):
//   magic, byte-order mark, key, section count, per section its name, offset and size; the
//   checksum of all of that. Then each section: its bitmaps (size, version, checksum, pixels),
//   its sprites (name, bitmap index, borders, checksum) and its clips (name, format, checksum,
//   samples).
namespace engine::kept {

namespace {

constexpr char MAGIC[8] = {'T', 'F', 'K', 'E', 'P', 'T', '0', '1'};
// Written in native order, so a machine of the other byte order reads it as 0x04030201 and refuses
// the file.
constexpr uint32_t ORDER_MARK = 0x01020304;
constexpr uint32_t NO_BITMAP = 0xFFFFFFFFu;
// Bounds on what a sound file could hold: anything beyond is damage, not art.
constexpr size_t MAX_KEY = 4096;
constexpr size_t MAX_NAME = 256;
constexpr uint32_t MAX_SECTIONS = 64;
// Two sides at the limit make 16384 * 16384 * 4 bytes, 1 GiB, so the size arithmetic in
// ReadSection cannot overflow its 64 bits.
constexpr int MAX_SIDE = 16384;

// Passing one hash as the seed of the next chains several pieces into one checksum without copying
// them together.
uint64_t Hash(const void* data, size_t size, uint64_t seed = 0) {
    return XXH3_64bits_withSeed(data, size, seed);
}

// Where bytes go: counted only, or handed on.
class Output {
public:
    explicit Output(const files::WriteBytes* write = nullptr) : write(write) {}
    void Bytes(const void* data, size_t size) {
        count += size;
        // After the first failed write nothing more is handed on and `ok` stays false; `count`
        // still grows.
        if (write && ok) ok = (*write)(data, size);
    }
    template <class T>
    void Value(const T& value) {
        // Copies the object's raw bytes, so T must be trivially copyable and free of padding,
        // whose undefined contents would reach the file and the checksums.
        Bytes(&value, sizeof value);
    }
    void String(const std::string& text) {
        Value(uint32_t(text.size()));
        Bytes(text.data(), text.size());
    }
    uint64_t count = 0;
    bool ok = true;

private:
    const files::WriteBytes* write;
};

// Where bytes come from: memory, or a file read straight into the pixels. `left` bounds every
// read, so a count in the file never makes one larger than what is there.
class Input {
public:
    Input(std::string_view bytes) : memory(bytes.data()), left(bytes.size()) {}
    // Reads from the file's current position and does not close it; `size` is the most it may
    // take.
    Input(std::FILE* file, uint64_t size) : file(file), left(size) {}
    bool Bytes(void* out, size_t size) {
        if (size > left) return false;
        if (file) {
            if (size && std::fread(out, 1, size, file) != size) return false;
        } else {
            // An empty vector's data() may be null, which memcpy does not allow even for zero
            // bytes.
            if (size) std::memcpy(out, memory, size);
            memory += size;
        }
        left -= size;
        return true;
    }
    template <class T>
    bool Value(T& value) {
        return Bytes(&value, sizeof value);
    }
    bool String(std::string& text, size_t max) {
        uint32_t size = 0;
        // Both limits are tested before resize, so a damaged length cannot cause a huge
        // allocation.
        if (!Value(size) || size > max || size > left) return false;
        text.resize(size);
        return Bytes(text.data(), size);
    }
    uint64_t Left() const { return left; }

private:
    std::FILE* file = nullptr;
    const char* memory = nullptr;
    uint64_t left;
};

// Stored and hashed as raw bytes: six 4-byte fields, 24 bytes with no padding, and their order is
// part of the file format.
struct SpriteRecord {
    uint32_t bitmap;
    float borderLeft, borderBottom, borderRight, borderTop, pixelsPerUnit;
};

struct ClipHeader {
    int32_t sampleRate;
    int32_t channels;
    uint64_t samples;
};

uint64_t SpriteChecksum(const std::string& name, const SpriteRecord& record) {
    return Hash(&record, sizeof record, Hash(name.data(), name.size()));
}

// The shape is hashed before the pixels, so a 2 by 8 picture and a 4 by 4 one with the same 16
// pixels are told apart.
uint64_t BitmapChecksum(const Bitmap& bitmap) {
    const int32_t shape[3] = {bitmap.width, bitmap.height, int32_t(bitmap.version)};
    return Hash(bitmap.pixels.data(), bitmap.pixels.size() * sizeof(uint32_t), Hash(shape, sizeof shape));
}

uint64_t ClipChecksum(const AudioClip& clip) {
    const ClipHeader header{clip.sampleRate, clip.channels, uint64_t(clip.samples.size())};
    return Hash(clip.samples.data(), clip.samples.size() * sizeof(int16_t),
                Hash(&header, sizeof header, Hash(clip.name.data(), clip.name.size())));
}

void EmitSection(Output& out, const Resources::Made& made) {
    std::map<const Bitmap*, uint32_t> index;
    std::vector<const Bitmap*> bitmaps;
    for (const auto& sprite : made.sprites) {
        if (!sprite || !sprite->bitmap) continue;
        // Bitmaps are numbered by address at first sight: sprites using P, P and Q give the list
        // P, Q and the indices 0, 0, 1. Equal pixels in two separate Bitmap objects are stored
        // twice.
        if (index.emplace(sprite->bitmap.get(), uint32_t(bitmaps.size())).second) bitmaps.push_back(sprite->bitmap.get());
    }
    out.Value(uint32_t(bitmaps.size()));
    for (const Bitmap* bitmap : bitmaps) {
        out.Value(int32_t(bitmap->width));
        out.Value(int32_t(bitmap->height));
        out.Value(uint32_t(bitmap->version));
        out.Value(BitmapChecksum(*bitmap));
        out.Bytes(bitmap->pixels.data(), bitmap->pixels.size() * sizeof(uint32_t));
    }
    uint32_t sprites = 0;
    // Null sprites are left out of the count as well as the records; the two must agree or the
    // reader would lose its place.
    for (const auto& sprite : made.sprites) sprites += sprite ? 1 : 0;
    out.Value(sprites);
    for (const auto& sprite : made.sprites) {
        if (!sprite) continue;
        const SpriteRecord record{sprite->bitmap ? index.at(sprite->bitmap.get()) : NO_BITMAP, sprite->borderLeft,
                                  sprite->borderBottom, sprite->borderRight, sprite->borderTop, sprite->pixelsPerUnit};
        out.String(sprite->name);
        out.Value(record);
        out.Value(SpriteChecksum(sprite->name, record));
    }
    uint32_t clips = 0;
    for (const auto& clip : made.clips) clips += clip ? 1 : 0;
    out.Value(clips);
    for (const auto& clip : made.clips) {
        if (!clip) continue;
        out.String(clip->name);
        out.Value(ClipHeader{clip->sampleRate, clip->channels, uint64_t(clip->samples.size())});
        out.Value(ClipChecksum(*clip));
        out.Bytes(clip->samples.data(), clip->samples.size() * sizeof(int16_t));
    }
}

struct Entry {
    std::string name;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// The header's bytes up to its checksum.
std::string Header(const std::string& key, const std::vector<Entry>& entries) {
    std::string bytes;
    files::WriteBytes append = [&bytes](const void* data, size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return true;
    };
    Output out(&append);
    out.Bytes(MAGIC, sizeof MAGIC);
    out.Value(ORDER_MARK);
    out.String(key);
    out.Value(uint32_t(entries.size()));
    for (const auto& entry : entries) {
        out.String(entry.name);
        out.Value(entry.offset);
        out.Value(entry.size);
    }
    return bytes;
}

bool Emit(const files::WriteBytes& write, const std::string& key, const std::vector<Section>& sections) {
    std::vector<Entry> entries;
    for (const auto& [name, made] : sections) {
        // Only counts, so every section's size is known before the header that lists them is
        // written.
        Output counter;
        EmitSection(counter, made);
        entries.push_back({name, 0, counter.count});
    }
    // The offsets depend on the header's length, which does not depend on their values.
    uint64_t at = Header(key, entries).size() + sizeof(uint64_t);
    // Sections lie back to back after the header and its 8-byte checksum: with a 65-byte header
    // the first starts at 73, and if it holds 1000 bytes the second starts at 1073.
    for (auto& entry : entries) {
        entry.offset = at;
        at += entry.size;
    }
    const std::string header = Header(key, entries);
    const uint64_t checksum = Hash(header.data(), header.size());
    Output out(&write);
    out.Bytes(header.data(), header.size());
    out.Value(checksum);
    for (const auto& section : sections) EmitSection(out, section.second);
    return out.ok;
}

// The offset and size of section `name`; nullopt unless the header is whole, of this key, and
// names the section within `fileSize` bytes.
std::optional<Entry> FindSection(Input& in, uint64_t fileSize, const std::string& key, const std::string& name) {
    char magic[sizeof MAGIC];
    uint32_t order = 0;
    std::string fileKey;
    if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, MAGIC, sizeof MAGIC) != 0) return std::nullopt;
    if (!in.Value(order) || order != ORDER_MARK || !in.String(fileKey, MAX_KEY)) return std::nullopt;
    // Tested before the rest of the header, so a file made under another key gets its own message,
    // while the other header checks fail silently.
    if (fileKey != key) {
        log::Info("kept resources are of another build: making them again");
        return std::nullopt;
    }
    uint32_t count = 0;
    if (!in.Value(count) || count > MAX_SECTIONS) return std::nullopt;
    std::vector<Entry> entries(count);
    for (auto& entry : entries) {
        if (!in.String(entry.name, MAX_NAME) || !in.Value(entry.offset) || !in.Value(entry.size)) return std::nullopt;
    }
    uint64_t checksum = 0;
    if (!in.Value(checksum)) return std::nullopt;
    // Rebuilds the header from the values just read, which yields the same bytes as were in the
    // file, so the checksum needs no copy of the raw input.
    const std::string header = Header(fileKey, entries);
    if (checksum != Hash(header.data(), header.size())) return std::nullopt;
    for (const auto& entry : entries) {
        if (entry.name != name) continue;
        // The offset is compared with fileSize first because the subtraction is unsigned: offset
        // 120 in a 100-byte file would wrap to a huge remainder and let almost any size pass.
        if (entry.offset < header.size() + sizeof checksum || entry.offset > fileSize ||
            entry.size > fileSize - entry.offset)
            return std::nullopt;
        return entry;
    }
    return std::nullopt;
}

// Each count only drives its loop and reserves nothing, so an absurd one just runs out of bytes at
// a later read.
std::optional<Resources::Made> ReadSection(Input& in) {
    Resources::Made made;
    uint32_t count = 0;
    if (!in.Value(count)) return std::nullopt;
    std::vector<std::shared_ptr<const Bitmap>> bitmaps;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t width = 0, height = 0;
        uint32_t version = 0;
        uint64_t checksum = 0;
        if (!in.Value(width) || !in.Value(height) || !in.Value(version) || !in.Value(checksum)) return std::nullopt;
        if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE) return std::nullopt;
        // Checked before the Bitmap is made, so its memory is bounded by the bytes really present.
        if (uint64_t(width) * uint64_t(height) * sizeof(uint32_t) > in.Left()) return std::nullopt;
        auto bitmap = std::make_shared<Bitmap>(width, height);
        // BitmapChecksum covers the version, so it must be set before the comparison below.
        bitmap->version = version;
        if (!in.Bytes(bitmap->pixels.data(), bitmap->pixels.size() * sizeof(uint32_t))) return std::nullopt;
        if (BitmapChecksum(*bitmap) != checksum) return std::nullopt;
        bitmaps.push_back(std::move(bitmap));
    }
    if (!in.Value(count)) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        auto sprite = std::make_shared<Sprite>();
        SpriteRecord record{};
        uint64_t checksum = 0;
        if (!in.String(sprite->name, MAX_NAME) || !in.Value(record) || !in.Value(checksum)) return std::nullopt;
        if (checksum != SpriteChecksum(sprite->name, record)) return std::nullopt;
        if (record.bitmap != NO_BITMAP && record.bitmap >= bitmaps.size()) return std::nullopt;
        // A checksum that matches says nothing about the values themselves, so infinities and NaN
        // are refused separately.
        for (float value : {record.borderLeft, record.borderBottom, record.borderRight, record.borderTop,
                            record.pixelsPerUnit})
            if (!std::isfinite(value)) return std::nullopt;
        // Sprites with the same index take the same shared_ptr, which restores the sharing
        // EmitSection found.
        if (record.bitmap != NO_BITMAP) sprite->bitmap = bitmaps[record.bitmap];
        sprite->borderLeft = record.borderLeft;
        sprite->borderBottom = record.borderBottom;
        sprite->borderRight = record.borderRight;
        sprite->borderTop = record.borderTop;
        sprite->pixelsPerUnit = record.pixelsPerUnit;
        made.sprites.push_back(std::move(sprite));
    }
    if (!in.Value(count)) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        auto clip = std::make_shared<AudioClip>();
        ClipHeader header{};
        uint64_t checksum = 0;
        if (!in.String(clip->name, MAX_NAME) || !in.Value(header) || !in.Value(checksum)) return std::nullopt;
        if (header.sampleRate <= 0 || header.sampleRate > 384000 || header.channels <= 0 || header.channels > 8)
            return std::nullopt;
        // Divides what is left instead of doubling the count: 2^63 samples times 2 would wrap to 0
        // and pass.
        if (header.samples > in.Left() / sizeof(int16_t)) return std::nullopt;
        clip->sampleRate = header.sampleRate;
        clip->channels = header.channels;
        clip->samples.resize(size_t(header.samples));
        if (!in.Bytes(clip->samples.data(), clip->samples.size() * sizeof(int16_t))) return std::nullopt;
        if (ClipChecksum(*clip) != checksum) return std::nullopt;
        made.clips.push_back(std::move(clip));
    }
    if (in.Left() != 0) return std::nullopt;  // a section ends where its entry says
    return made;
}

void Damaged(const std::string& where, const std::string& name) {
    log::Warning("kept resources in " + where + " are damaged (section " + name + "): making them again");
}

}  // namespace

std::string Encode(const std::string& key, const std::vector<Section>& sections) {
    std::string bytes;
    Emit(
        [&bytes](const void* data, size_t size) {
            bytes.append(static_cast<const char*>(data), size);
            return true;
        },
        key, sections);
    return bytes;
}

bool Write(const std::filesystem::path& file, const std::string& key, const std::vector<Section>& sections) {
    return files::AtomicWriteFile(file, [&](const files::WriteBytes& write) { return Emit(write, key, sections); });
}

std::optional<Resources::Made> Decode(std::string_view bytes, const std::string& key, const std::string& name) {
    Input header(bytes);
    const auto entry = FindSection(header, bytes.size(), key, name);
    if (!entry) return std::nullopt;
    // FindSection has kept offset and size within the bytes, so substr cannot throw and both fit
    // size_t.
    Input section(bytes.substr(size_t(entry->offset), size_t(entry->size)));
    return ReadSection(section);
}

std::optional<Resources::Made> Read(const std::filesystem::path& file, const std::string& key,
                                    const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    // Closes the file on each return below; both Input objects only borrow it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return std::nullopt;
    Input header(in.get(), size);
    const auto entry = FindSection(header, size, key, name);
    if (!entry) return std::nullopt;
    // Needed because reading the header leaves the position just past it, while the section may
    // lie further on.
    if (std::fseek(in.get(), long(entry->offset), SEEK_SET) != 0) return std::nullopt;
    Input section(in.get(), entry->size);
    auto made = ReadSection(section);
    // Only damage inside the section is logged here; a refused header has already returned above.
    if (!made) Damaged(file.string(), name);
    return made;
}

}  // namespace engine::kept
