/*
 * Checks that the game's painted pictures are complete, visible and repeatable, first on their own
 * and then in the running game. The wanted names come from two sources, literals found by
 * searching the game's source and the lists in the sprite catalogue, and each must lead to a
 * picture. Painting everything at once is the yardstick for painting in the background, which has
 * to give the same pixels. The last tests walk through the scenes and rely on Resources
 * remembering each name it could not find.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "art/Art.h"
#include "engine/Resources.h"
#include "pieces/SpritesVars.h"
#include "support/GameFixture.h"

namespace {

// Sprite names the game's code asks for by literal, as in SpritesVars::Instance()->Get("coin").
std::set<std::string> NamesUsedInCode() {
    std::set<std::string> names;
    // Finds the three ways of asking for a sprite by a quoted name and captures the name. Names
    // put together at run time escape it, which is why the test adds the catalogue and the block
    // names. The raw string needs its own delimiter because the pattern itself contains a bracket
    // followed by a quote.
    const std::regex call(
        R"re((?:SpritesVars::Instance\(\)->Get|sprites(?:\.|->)Get|GetSprite)\("([^"]+)"\))re");
    const auto root = std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "game";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // Needs a named string: the regex iterators point into it and would dangle on a temporary.
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

class PaintedArt : public ::testing::Test {
  protected:
    void SetUp() override { game::art::PaintAll(resources); }
    engine::Resources resources;
};

}  // namespace

TEST_F(PaintedArt, EveryNameTheGameUsesIsPainted) {
    std::set<std::string> wanted = NamesUsedInCode();
    // Starts from a fresh catalogue, so that changes left by another test do not alter the names.
    // The reference taken next is good only until the second reset, but the names have been copied
    // into the set by then.
    SpritesVars::ResetInstance();
    const SpritesVars& catalogue = *SpritesVars::Instance();
    for (const auto& name : catalogue.woodySprites) wanted.insert(name);
    for (const auto& name : catalogue.allWoodSprite) wanted.insert(name);
    for (const std::string* name :
         {&catalogue.guideHandNormal, &catalogue.guideHandClick, &catalogue.onMusicSprite,
          &catalogue.offMusicSprite, &catalogue.onSoundSprite, &catalogue.offSoundSprite,
          &catalogue.tenMidSprite, &catalogue.eightMidSprite})
        wanted.insert(*name);
    // Nine block colours, numbered 0 to 8.
    for (int colorId = 0; colorId < 9; ++colorId) wanted.insert(SpritesVars::BlockSpriteName(colorId));
    SpritesVars::ResetInstance();
    for (const auto& name : wanted)
        EXPECT_NE(resources.GetSprite(name), nullptr) << name << " is not painted";
}

TEST_F(PaintedArt, EverySpriteIsAWholeVisiblePicture) {
    for (const auto& name : game::art::PaintedNames()) {
        const engine::SpritePtr sprite = resources.GetSprite(name);
        ASSERT_NE(sprite, nullptr) << name;
        ASSERT_NE(sprite->bitmap, nullptr) << name;
        const engine::Bitmap& b = *sprite->bitmap;
        ASSERT_GT(b.width, 0) << name;
        ASSERT_EQ(b.pixels.size(), size_t(b.width) * size_t(b.height)) << name;
        // Alpha sits in the top byte. A pixel counts as visible above 16 of 255, so faint haze
        // does not make up a picture; more than a twentieth must pass, over 500 pixels in a 100 by
        // 100 sprite.
        const size_t visible = size_t(
            std::count_if(b.pixels.begin(), b.pixels.end(), [](uint32_t p) { return (p >> 24) > 16; }));
        EXPECT_GT(visible, b.pixels.size() / 20) << name << " is nearly empty";
        // Sliced borders must leave a middle to stretch.
        EXPECT_LT(sprite->borderLeft + sprite->borderRight, float(b.width)) << name;
        EXPECT_LT(sprite->borderTop + sprite->borderBottom, float(b.height)) << name;
    }
}

TEST_F(PaintedArt, BlockColoursCanBeToldApart) {
    // The mean colour of each block's face; any two differ clearly.
    std::vector<std::array<float, 3>> means;
    for (int colorId = 0; colorId < 9; ++colorId) {
        const engine::Bitmap& b = *resources.GetSprite(SpritesVars::BlockSpriteName(colorId))->bitmap;
        std::array<float, 3> sum{0, 0, 0};
        int count = 0;
        // Only the middle third in each direction is averaged, pixels 30 to 59 of 90, so the rims,
        // which blocks may share, do not blur the difference.
        for (int y = b.height / 3; y < b.height * 2 / 3; ++y)
            for (int x = b.width / 3; x < b.width * 2 / 3; ++x, ++count)
                for (int c = 0; c < 3; ++c) sum[size_t(c)] += float((b.At(x, y) >> (8 * c)) & 0xFF);
        for (float& s : sum) s /= float(count);
        means.push_back(sum);
    }
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j) {
            // Straight-line distance between the mean colours, with channels from 0 to 255. A
            // difference of 14 in all three channels gives about 24.2 and just passes; 13 gives
            // about 22.5 and fails.
            const float d =
                std::hypot(means[i][0] - means[j][0], means[i][1] - means[j][1], means[i][2] - means[j][2]);
            EXPECT_GT(d, 24.0f) << "block_" << i << " and block_" << j << " look alike";
        }
}

TEST_F(PaintedArt, PaintingTwiceGivesTheSamePixels) {
    // A second, independent set, so the pixels compared were really painted twice.
    engine::Resources again;
    game::art::PaintAll(again);
    for (const auto& name : game::art::PaintedNames())
        EXPECT_EQ(resources.GetSprite(name)->bitmap->pixels, again.GetSprite(name)->bitmap->pixels) << name;
}

// Painting the home screen's pictures first and the rest in the background ends with the same
// pictures as painting everything at once.
TEST_F(PaintedArt, PaintingTheHomeScreenFirstEndsWithTheSamePictures) {
    // Taken before the split painting, so that the list can be compared with the one reported
    // afterwards.
    const std::vector<std::string> all = game::art::PaintedNames();
    engine::Resources split;
    game::art::PaintHomeInBackground(split);
    game::art::PaintOthersInBackground(split);
    for (const auto& name : all) {
        // Asking for a sprite must give the finished picture, even if its painting was still under
        // way.
        const engine::SpritePtr sprite = split.GetSprite(name);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->bitmap->pixels, resources.GetSprite(name)->bitmap->pixels) << name;
    }
    // With every name asked for once, nothing may be left in the making.
    EXPECT_FALSE(split.StillMaking());
    std::vector<std::string> named = game::art::PaintedNames();
    std::vector<std::string> expected = all;
    // Both lists are sorted because only the set of names has to agree, not the order of painting.
    std::sort(named.begin(), named.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(named, expected);
}

TEST(Resources, RemembersSpriteNamesItCouldNotFind) {
    engine::Resources resources;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "coin";
    resources.RegisterSprite(sprite);
    EXPECT_NE(resources.GetSprite("coin"), nullptr);
    EXPECT_EQ(resources.GetSprite("coin_typo"), nullptr);
    // Only the failed name is recorded; the successful request for "coin" leaves no trace.
    EXPECT_EQ(resources.MissedSprites(), std::set<std::string>{"coin_typo"});
    // Clearing forgets the misses too, so a reused store does not report old ones.
    resources.Clear();
    EXPECT_TRUE(resources.MissedSprites().empty());
}

class ArtInGame : public GameFixture {};

// Every screen, as a player walks through them, finds a painted picture for every name it asks.
TEST_F(ArtInGame, NoScreenAsksForAPictureThatIsNotPainted) {
    Launch();
    for (const char* name :
         {"block_0", "block_8", "board_ten", "board_eight", "dialog_panel", "coin", "curtain"})
        EXPECT_NE(E().resources().GetSprite(name), nullptr) << name;
    Step(1.0f);
    // Each scene runs for 2 seconds, so pictures asked for only after the opening are covered as
    // well.
    for (const char* scene : {"MainGame", "Game", "Main"}) LoadScene(scene, 2.0f);
    // The misses add up over all the scenes, so one look at the end is enough and names each
    // missing picture.
    for (const auto& name : E().resources().MissedSprites())
        ADD_FAILURE() << name << " is asked for but not painted";
}

// As the windowed game starts: the sounds and the pictures the home screen does not show are made
// on threads of their own; every screen still finds its pictures and the home screen its tune.
TEST_F(ArtInGame, LoadingInTheBackgroundEveryScreenStillFindsItsPicturesAndTune) {
    // Must be set before Launch, which starts the loading.
    backgroundLoading = true;
    Launch();
    Step(0.5f);
    const auto audio = State()["audio"];
    // Searches the whole audio state as text, so the check does not depend on which field holds
    // the tune; the state is printed if it is missing.
    EXPECT_NE(audio.dump().find("campaign"), std::string::npos) << audio.dump();
    for (const char* scene : {"MainGame", "Game", "Main"}) LoadScene(scene, 2.0f);
    for (const auto& name : E().resources().MissedSprites())
        ADD_FAILURE() << name << " is asked for but not painted";
}
