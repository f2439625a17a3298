/*
 * Tests keeping made sprites and clips in a file, so that a later start can read them back instead
 * of making them. The first tests use the encoder and decoder directly: a file is tied to a key
 * and holds named sections, and a section is refused if the key differs or its bytes were cut or
 * changed. The later tests go through engine::Resources, where a maker runs only if its section
 * could not be read. They call MakeNext until it returns false, and then WaitForKeeping, before
 * they look at the file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>

#include "EngineTestSupport.h"
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Kept.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace {

// Reading needs the very key used for writing; with another key, or an empty one, no section is
// returned.
constexpr const char* KEY = "painters 1";

// The borders differ so that a reader mixing them up is caught: a border of 1 gives left and right
// 1 and top 0.5, and the bottom keeps its default.
engine::SpritePtr MakeSprite(const std::string& name, std::shared_ptr<const engine::Bitmap> bitmap, float border) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = name;
    sprite->bitmap = std::move(bitmap);
    sprite->borderLeft = sprite->borderRight = border;
    sprite->borderTop = border / 2;
    sprite->pixelsPerUnit = 2.5f;
    return sprite;
}

// Two sections: one of pictures (two names sharing one bitmap, as an alias does, and a sprite
// with none), one of a clip.
std::vector<engine::kept::Section> Fixture() {
    auto wood = std::make_shared<engine::Bitmap>(3, 2);
    // Each pixel gets a value of its own, so shifted or reordered pixels would show. The product
    // wraps at 32 bits: the second pixel is 0x80402010 times 2, which leaves 0x00804020.
    for (size_t i = 0; i < wood->pixels.size(); ++i) wood->pixels[i] = 0x80402010u * uint32_t(i + 1);
    wood->version = 4;
    // A bitmap without pixels and no bitmap at all are different cases and must come back as
    // different.
    auto empty = std::make_shared<engine::Bitmap>(0, 0);
    engine::Resources::Made pictures;
    pictures.sprites = {MakeSprite("panel", wood, 1.0f), MakeSprite("label_panel", wood, 1.0f),
                        MakeSprite("blank", empty, 0.0f), MakeSprite("unpainted", nullptr, 0.0f)};
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "click";
    clip->sampleRate = 22050;
    clip->channels = 2;
    // Holds both ends of the signed 16-bit range. With two channels the six values make three
    // frames.
    clip->samples = {1, -2, 300, -32768, 32767, 0};
    engine::Resources::Made sounds;
    sounds.clips = {clip};
    return {{"pictures", pictures}, {"sounds", sounds}};
}

// An ASSERT in here leaves this helper only, not the calling test. The sizes are asserted first so
// that the indexing stays within both lists, and the presence of a bitmap before either one is
// dereferenced.
void ExpectSame(const engine::Resources::Made& expected, const engine::Resources::Made& actual) {
    ASSERT_EQ(actual.sprites.size(), expected.sprites.size());
    for (size_t i = 0; i < expected.sprites.size(); ++i) {
        const engine::Sprite& a = *expected.sprites[i];
        const engine::Sprite& b = *actual.sprites[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.borderLeft, a.borderLeft);
        EXPECT_EQ(b.borderBottom, a.borderBottom);
        EXPECT_EQ(b.borderRight, a.borderRight);
        EXPECT_EQ(b.borderTop, a.borderTop);
        EXPECT_EQ(b.pixelsPerUnit, a.pixelsPerUnit);
        ASSERT_EQ(bool(b.bitmap), bool(a.bitmap));
        if (!a.bitmap) continue;
        EXPECT_EQ(b.bitmap->width, a.bitmap->width);
        EXPECT_EQ(b.bitmap->height, a.bitmap->height);
        EXPECT_EQ(b.bitmap->version, a.bitmap->version);
        EXPECT_EQ(b.bitmap->pixels, a.bitmap->pixels);
    }
    ASSERT_EQ(actual.clips.size(), expected.clips.size());
    for (size_t i = 0; i < expected.clips.size(); ++i) {
        EXPECT_EQ(actual.clips[i]->name, expected.clips[i]->name);
        EXPECT_EQ(actual.clips[i]->sampleRate, expected.clips[i]->sampleRate);
        EXPECT_EQ(actual.clips[i]->channels, expected.clips[i]->channels);
        EXPECT_EQ(actual.clips[i]->samples, expected.clips[i]->samples);
    }
}

}  // namespace

TEST(Kept, SectionsReadBackAsTheyWereMadeFromMemoryAndFromTheFile) {
    const auto sections = Fixture();
    const std::string bytes = engine::kept::Encode(KEY, sections);
    TempDir dir;
    const fs::path file = dir.path / "kept.bin";
    ASSERT_TRUE(engine::kept::Write(file, KEY, sections));
    EXPECT_EQ(engine::files::ReadFile(file), bytes) << "streamed as encoded";
    for (const auto& [name, made] : sections) {
        SCOPED_TRACE(name);
        auto fromMemory = engine::kept::Decode(bytes, KEY, name);
        auto fromFile = engine::kept::Read(file, KEY, name);
        // A refused section gives an empty result, so the test has to stop here before
        // dereferencing one.
        ASSERT_TRUE(fromMemory && fromFile);
        ExpectSame(made, *fromMemory);
        ExpectSame(made, *fromFile);
    }
    const auto pictures = engine::kept::Read(file, KEY, "pictures");
    // Compares the pointers, not the pixels, so two equal copies would fail.
    EXPECT_EQ(pictures->sprites[0]->bitmap, pictures->sprites[1]->bitmap) << "an alias shares its bitmap again";
}

TEST(Kept, AnotherKeyAMissingSectionOrFileIsNotUsed) {
    TempDir dir;
    const fs::path file = dir.path / "kept.bin";
    EXPECT_FALSE(engine::kept::Read(file, KEY, "pictures")) << "no file";
    ASSERT_TRUE(engine::kept::Write(file, KEY, Fixture()));
    EXPECT_FALSE(engine::kept::Read(file, "painters 2", "pictures"));
    EXPECT_FALSE(engine::kept::Read(file, "", "pictures"));
    EXPECT_FALSE(engine::kept::Read(file, KEY, "music"));
    EXPECT_FALSE(engine::kept::Read(dir.path, KEY, "pictures")) << "a folder";
}

// Every cut and every changed byte of the file: the section it touches is refused, never read
// wrong, and nothing reads outside the bytes (the sanitizer build checks that).
TEST(Kept, ATruncatedOrChangedFileIsRefused) {
    const std::string bytes = engine::kept::Encode(KEY, Fixture());
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string_view part(bytes.data(), cut);
        // At least one of the two sections has to be refused, not both, since damage to one may
        // leave the other readable.
        EXPECT_FALSE(engine::kept::Decode(part, KEY, "pictures") && engine::kept::Decode(part, KEY, "sounds"));
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        // Flips the lowest and the highest bit of each byte, one at a time.
        for (unsigned char flip : {0x01, 0x80}) {
            SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(flip));
            std::string changed = bytes;
            changed[at] = char(changed[at] ^ flip);
            EXPECT_FALSE(engine::kept::Decode(changed, KEY, "pictures") && engine::kept::Decode(changed, KEY, "sounds"));
        }
    }
    TempDir dir;
    const fs::path file = dir.path / "kept.bin";
    // The sounds come last in the fixture, so each of these cuts reaches them: an empty file, nine
    // bytes, half, and one byte short.
    for (size_t cut : {size_t(0), size_t(9), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        // The temporary stream closes at the end of this statement, which puts the bytes in the
        // file before Read opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
        EXPECT_FALSE(engine::kept::Read(file, KEY, "sounds"));
    }
}

// The engine's side: a kept maker is not run when its section is in the file, and the file is
// written once any had to run.
TEST(Kept, ResourcesReadAKeptSectionInsteadOfMakingIt) {
    TempDir dir;
    const fs::path file = dir.path / "kept.bin";
    const auto sections = Fixture();
    int made = 0;
    // Each call stands for one start of the program. It uses a fresh Resources on the same file,
    // so anything carried over from the call before can come only from that file.
    auto start = [&](bool& firstRan) {
        engine::Resources resources;
        resources.KeepMade(file, KEY);
        resources.MakeInBackground(
            [&] {
                ++made;
                return sections[0].second;
            },
            "pictures", [&firstRan] { firstRan = true; });
        // This maker has no section name, so it is run but not listed among the kept sections; the
        // size of 1 checked below relies on that.
        resources.MakeInBackground([] { return engine::Resources::Made{}; });  // not kept
        while (resources.MakeNext()) {
        }
        // The file must be finished before the checks below open it and compare its time.
        resources.WaitForKeeping();
        EXPECT_TRUE(resources.GetSprite("panel"));
        return resources.KeptSections();
    };
    bool firstRan = false;
    auto done = start(firstRan);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].read);
    EXPECT_TRUE(firstRan);
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(engine::kept::Read(file, KEY, "pictures"));
    const auto written = fs::last_write_time(file);

    firstRan = false;
    done = start(firstRan);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].read);
    EXPECT_TRUE(firstRan) << "what a kept maker waits for is waited for when it is read too";
    EXPECT_EQ(made, 1) << "read, not made";
    EXPECT_EQ(fs::last_write_time(file), written) << "a file read whole is not written again";
}

// Kept by section (as the page keeps them): each section in a file of its own, and a start writes
// only the files of the sections it had to make, the others left as they were.
TEST(Kept, ResourcesKeptBySectionWriteOnlyTheSectionsMade) {
    TempDir dir;
    const fs::path file = dir.path / "kept.bin";
    const auto sections = Fixture();
    // The makers run on threads of their own on the desktop.
    std::atomic<int> madePictures = 0, madeSounds = 0;
    auto made = [&] { return std::pair<int, int>(madePictures, madeSounds); };
    auto start = [&] {
        engine::Resources resources;
        resources.keptBySection = true;
        resources.KeepMade(file, KEY);
        // The init-captures give each maker its own copies; in C++17 a lambda cannot capture a
        // structured binding by name alone.
        for (const auto& [name, content] : sections)
            resources.MakeInBackground(
                [&, name = name, content = content] {
                    ++(name == "pictures" ? madePictures : madeSounds);
                    return content;
                },
                name);
        while (resources.MakeNext()) {
        }
        resources.WaitForKeeping();
        EXPECT_TRUE(resources.GetSprite("panel"));
        EXPECT_TRUE(resources.GetClip("click"));
        std::map<std::string, bool> read;
        for (const auto& section : resources.KeptSections()) read[section.name] = section.read;
        return read;
    };
    // The section name goes between the stem and the extension, in the same folder.
    const fs::path pictures = engine::Resources::SectionFile(file, "pictures");
    const fs::path sounds = engine::Resources::SectionFile(file, "sounds");
    EXPECT_EQ(pictures, dir.path / "kept-pictures.bin");

    EXPECT_EQ(start(), (std::map<std::string, bool>{{"pictures", false}, {"sounds", false}}));
    EXPECT_FALSE(fs::exists(file)) << "no file of all sections";
    ASSERT_TRUE(engine::kept::Read(pictures, KEY, "pictures"));
    ASSERT_TRUE(engine::kept::Read(sounds, KEY, "sounds"));
    EXPECT_FALSE(engine::kept::Read(pictures, KEY, "sounds")) << "a file holds its own section only";

    EXPECT_EQ(start(), (std::map<std::string, bool>{{"pictures", true}, {"sounds", true}}));
    EXPECT_EQ(made(), std::make_pair(1, 1));

    // A damaged file is made again and written whole; the other is neither made nor written.
    const std::string whole = *engine::files::ReadFile(sounds);
    // Half a file is refused, so only the sounds are made again: the counts go from 1 and 1 to 1
    // and 2, and the rewritten file equals the copy taken before.
    std::ofstream(sounds, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    const auto untouched = fs::last_write_time(pictures);
    EXPECT_EQ(start(), (std::map<std::string, bool>{{"pictures", true}, {"sounds", false}}));
    EXPECT_EQ(made(), std::make_pair(1, 2));
    EXPECT_EQ(engine::files::ReadFile(sounds), whole);
    EXPECT_EQ(fs::last_write_time(pictures), untouched);
}

// A kept maker started only after the others had finished and their file was written (the
// starting thread held up) is kept beside them, not instead of them.
TEST(Kept, ALateMakerIsWrittenBesideTheSectionsBeforeIt) {
    TempDir dir;
    const fs::path file = dir.path / "kept.bin";
    const auto sections = Fixture();
    engine::Resources resources;
    resources.KeepMade(file, KEY);
    // Each round starts one maker and waits for its file before the next begins. The second write
    // therefore finds pictures already in the file and must carry them over along with sounds.
    for (const auto& [name, made] : sections) {
        resources.MakeInBackground([made = made] { return made; }, name);
        while (resources.MakeNext()) {
        }
        resources.WaitForKeeping();
        ASSERT_TRUE(engine::kept::Read(file, KEY, name)) << name;
    }
    // Checked again after both rounds, since the check inside the loop looks at pictures only
    // before sounds is written.
    for (const auto& [name, made] : sections) {
        const auto read = engine::kept::Read(file, KEY, name);
        ASSERT_TRUE(read) << name << " is still kept";
        ExpectSame(made, *read);
    }
}
