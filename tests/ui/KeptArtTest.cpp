#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "art/Art.h"
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Kept.h"
#include "support/GameFixture.h"

namespace {

const char* const SECTIONS[] = {game::art::KEPT_HOME, game::art::KEPT_SOUNDS, game::art::KEPT_OTHERS};

// A start as the windowed game's, with the painted art and the synthesised sounds kept in the data
// folder between starts.
class KeptArt : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        backgroundLoading = true;
    }
    std::filesystem::path File() const { return dataDir / game::art::KEPT_FILE; }

    // Starts the game and waits until everything is made or read and the file is written.
    void Start() {
        Launch();
        Frames(2);
        while (E().resources().MakeNext()) {
        }
        E().resources().WaitForKeeping();
    }

    // name -> every byte that decides how the sprite or clip shows or sounds, as registered.
    std::map<std::string, std::string> Registered() {
        std::map<std::string, std::string> out;
        for (const char* section : SECTIONS) {
            const auto kept = engine::kept::Read(File(), game::art::KeptKey(), section);
            EXPECT_TRUE(kept) << section << " is kept";
            if (!kept) continue;
            for (const auto& entry : kept->sprites) out[entry->name] = Bytes(E().resources().GetSprite(entry->name));
            for (const auto& entry : kept->clips) out["clip " + entry->name] = Bytes(E().resources().GetClip(entry->name));
        }
        return out;
    }

    static std::string Bytes(const engine::SpritePtr& sprite) {
        if (!sprite) return "missing";
        std::string bytes;
        const float numbers[] = {sprite->borderLeft, sprite->borderBottom, sprite->borderRight, sprite->borderTop,
                                 sprite->pixelsPerUnit};
        bytes.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
        if (const auto& bitmap = sprite->bitmap) {
            bytes += std::to_string(bitmap->width) + "x" + std::to_string(bitmap->height) + ":";
            bytes.append(reinterpret_cast<const char*>(bitmap->pixels.data()), bitmap->pixels.size() * 4);
        }
        return bytes;
    }
    static std::string Bytes(const engine::AudioClipPtr& clip) {
        if (!clip) return "missing";
        std::string bytes = std::to_string(clip->sampleRate) + "/" + std::to_string(clip->channels) + ":";
        bytes.append(reinterpret_cast<const char*>(clip->samples.data()), clip->samples.size() * 2);
        return bytes;
    }

    // Whether each section was read from the file at the last start.
    std::map<std::string, bool> Read() {
        std::map<std::string, bool> read;
        for (const auto& section : E().resources().KeptSections()) read[section.name] = section.read;
        return read;
    }
};

}  // namespace

// The painted run and the kept run give the same pictures and sounds to the byte; a file of other
// painters, a damaged one and a cut one are painted over and written again.
TEST_F(KeptArt, TheKeptRunShowsWhatThePaintedRunShowedAndBadFilesArePaintedAgain) {
    Start();
    const std::map<std::string, bool> nothingRead = {
        {game::art::KEPT_HOME, false}, {game::art::KEPT_SOUNDS, false}, {game::art::KEPT_OTHERS, false}};
    EXPECT_EQ(Read(), nothingRead) << "a first start makes everything";
    const auto painted = Registered();
    // Every name the painters registered is kept: the home screen's, the boards', the aliases.
    for (const auto& name : game::art::PaintedNames()) EXPECT_EQ(painted.count(name), 1u) << name;
    EXPECT_EQ(painted.count("clip campaign"), 1u);
    for (const auto& [name, bytes] : painted) EXPECT_NE(bytes, "missing") << name;

    Start();
    const std::map<std::string, bool> allRead = {
        {game::art::KEPT_HOME, true}, {game::art::KEPT_SOUNDS, true}, {game::art::KEPT_OTHERS, true}};
    EXPECT_EQ(Read(), allRead);
    EXPECT_TRUE(Registered() == painted) << "the kept run differs from the painted one";

    const std::string whole = *engine::files::ReadFile(File());
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
    };
    const Case cases[] = {
        {"written by other painters",
         [] {
             std::vector<engine::kept::Section> sections;
             return engine::kept::Encode("art of an older build", sections);
         }},
        {"a changed pixel", [&] {
             std::string bytes = whole;
             bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x10);
             return bytes;
         }},
        {"cut short", [&] { return whole.substr(0, whole.size() * 2 / 3); }},
        {"empty", [] { return std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shutdown();
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << c.bytes();
        Start();
        bool anyMade = false;
        for (const auto& [name, read] : Read()) anyMade = anyMade || !read;
        EXPECT_TRUE(anyMade);
        EXPECT_TRUE(Registered() == painted) << "painted again as before";
        EXPECT_EQ(engine::files::ReadFile(File()), whole) << "written again whole";
    }
}
