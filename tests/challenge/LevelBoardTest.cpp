// The board of a challenge level: choosing the level, the cells and their outline, and a level
// file that cannot be played.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Level/LevelController.h"
#include "Level/Scene/Wood.h"
#include "challenge/ChallengeFixture.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

using engine::Vec2;
using Level::Scene::WoodType;

namespace {

// Checks how a challenge level is chosen and its board built, and what the player gets when the
// file cannot be played. Layout cases build a grid directly and compare cell positions, types and
// outline strips with worked-out values. The other cases store level numbers or a level text, open
// the scene, and read the controller and settings afterwards. Recovery from a bad stored number
// takes two visits: the first corrects the settings and the second plays from them.
struct OutlinePiece {
    std::string kind;
    Vec2 at;
    bool operator==(const OutlinePiece&) const = default;
};

// Lets GoogleTest print a mismatch as, say, Mid(-64,64) instead of raw bytes. It has to sit in the
// same namespace as OutlinePiece to be found.
std::ostream& operator<<(std::ostream& out, const OutlinePiece& p) {
    return out << p.kind << "(" << p.at.x << "," << p.at.y << ")";
}

// Keeps the children in sibling order and passes over those with other names, so comparing the
// result checks the order of the strips as well as their places.
std::vector<OutlinePiece> OutlineOf(const Level::Scene::Wood& wood) {
    std::vector<OutlinePiece> pieces;
    for (const auto& child : wood.node->Children()) {
        if (child->name == "Horizontal" || child->name == "Vertical" || child->name == "Mid") {
            pieces.push_back({child->name, child->anchoredPosition});
        }
    }
    return pieces;
}

}  // namespace

using LevelBoard = ChallengeFixture;

TEST_F(LevelBoard, OutlineFollowsTheBoardEdgeInItsOrder) {
    Launch();
    BuildBare(SMALL_GRID, SMALL_PIECES);
    // Half the cell plus the gap: 59 + 5 = 64.
    const float d = 64;  // 5 from the edge of a 118 cell
    struct Case {
        int row, column;
        std::vector<OutlinePiece> outline;
    };
    // The order expected is the top strip with its left and right corners, the bottom strip with
    // its corners, then the left and right sides. A cell with fewer open sides keeps that order
    // and leaves out what it lacks.
    const std::vector<Case> cases = {
        // Nothing inside around it: four edges and four corners, top edge first.
        {0,
         0,
         {{"Horizontal", {0, d}},
          {"Mid", {-d, d}},
          {"Mid", {d, d}},
          {"Horizontal", {0, -d}},
          {"Mid", {-d, -d}},
          {"Mid", {d, -d}},
          {"Vertical", {-d, 0}},
          {"Vertical", {d, 0}}}},
        // Top row of the room, outside to the left: no corner on the right, where the row goes on.
        {0, 2, {{"Horizontal", {0, d}}, {"Mid", {-d, d}}, {"Vertical", {-d, 0}}}},
        {0, 4, {{"Horizontal", {0, d}}, {"Mid", {d, d}}, {"Vertical", {d, 0}}}},
        // A filled cell to the left counts as inside.
        {1, 2, {}},
        {1, 3, {}},
        {2, 2, {{"Horizontal", {0, -d}}, {"Mid", {-d, -d}}, {"Vertical", {-d, 0}}}},
        {2, 4, {{"Horizontal", {0, -d}}, {"Mid", {d, -d}}, {"Vertical", {d, 0}}}},
        // Neither the outside place nor the filled cell has an outline of its own.
        {0, 1, {}},
        {1, 1, {}},
    };
    for (const auto& c : cases) {
        const Level::Scene::Wood* wood = CellAt(c.row, c.column);
        ASSERT_NE(wood, nullptr);
        EXPECT_EQ(OutlineOf(*wood), c.outline) << "cell " << c.row << "," << c.column;
    }
}

TEST_F(LevelBoard, CellsAreListedRowByRowWithTheirTypes) {
    Launch();
    Level::LevelController* controller = BuildBare(SMALL_GRID, SMALL_PIECES);
    // Three rows of five.
    ASSERT_EQ(controller->allWood.size(), 15u);
    std::vector<int> types;
    for (const auto& wood : controller->allWood) types.push_back(int(wood->type));
    // A cell's index is row * 5 + column. Index 1, row 0 column 1, is an outside place with type
    // 3, and index 6, row 1 column 1, is the filled cell with type 2.
    EXPECT_EQ(types, (std::vector<int>{0, 3, 0, 0, 0, 3, 2, 0, 0, 0, 3, 3, 0, 0, 0}));
    EXPECT_EQ(controller->allWood[6]->node->name, "Wood_1_1");
    EXPECT_EQ(controller->allWood[14]->node->name, "Wood_2_4");
}

TEST_F(LevelBoard, TwoByThreeGridIsCentredWithRowZeroOnTop) {
    Launch();
    Level::LevelController* controller = BuildBare({{0, 0, 0}, {0, 0, 0}}, {{}, {}, {}});
    struct Case {
        int row, column;
        Vec2 centre;
    };
    // With three columns x is (column - 1) * 118, and with two rows y is 59 for row 0 and -59 for
    // row 1. An even count thus puts the centre on a seam and an odd one on a cell.
    const std::vector<Case> cases = {{0, 0, {-118, 59}},  {0, 1, {0, 59}},  {0, 2, {118, 59}},
                                     {1, 0, {-118, -59}}, {1, 1, {0, -59}}, {1, 2, {118, -59}}};
    ASSERT_EQ(controller->allWood.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        const auto& wood = *controller->allWood[k];
        EXPECT_EQ(wood.rowNum, cases[k].row);
        EXPECT_EQ(wood.columnNum, cases[k].column);
        EXPECT_EQ(wood.node->anchoredPosition, cases[k].centre) << wood.node->name;
        EXPECT_EQ(wood.node->Size(), Vec2(118, 118));
    }
}

TEST_F(LevelBoard, StartPicksTheLevelAndMovesNextLevelOn) {
    struct Case {
        const char* name;
        int play, next, firstDone;
        int played;
        bool guide;
        int storedPlay, storedNext;
        const char* title;
    };
    // NextLevelId moves on when it equals the stored level being opened: 5 and 5 give 6, and 50
    // and 50 wrap to 1, while 7 and 3 leave the 3 alone. The tutorial row plays level 0 yet still
    // moves next from 12 to 13, because the stored pair is what counts. Level 0 outside the
    // tutorial is titled by its number and stored as 1.
    const std::vector<Case> cases = {
        {"today's level opened first time", 5, 5, 1, 5, false, 5, 6, "Level 5"},
        {"next wraps after the last level", 50, 50, 1, 50, false, 50, 1, "Level 50"},
        {"next already ahead", 7, 3, 1, 7, false, 7, 3, "Level 7"},
        {"level 0 is played, 1 stored", 0, 4, 1, 0, false, 1, 4, "Level 0"},
        {"tutorial first, whatever is stored", 12, 12, 0, 0, true, 12, 13, "Tutorial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json settings = Progress(c.play, c.next);
        settings["IsFirstPlayChallenge"] = c.firstDone;
        OpenShipped(settings);
        EXPECT_EQ(Controller().levelId, c.played);
        EXPECT_EQ(Controller().isGuideState, c.guide);
        EXPECT_EQ(Controller().LoadProblem(), "");
        EXPECT_EQ(Setting("PlayLevelId"), c.storedPlay);
        EXPECT_EQ(Setting("NextLevelId"), c.storedNext);
        EXPECT_EQ(Controller().levelText->text, c.title);
        // The pieces on screen must match the loaded file in number, so a level that loads but is
        // only partly built fails here.
        EXPECT_EQ(Challenge()["pieces"].size(), size_t(Controller().level.PieceCount()));
    }
}

TEST_F(LevelBoard, UnplayableLevelFileSaysSoAndOffersTheWayHome) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Some texts do not parse, one is valid JSON without a level in it, and the rest are well
    // formed but break a rule of play. The last gives its length of 5 explicitly because its first
    // byte is zero, which would otherwise end the string at once.
    const std::vector<Case> cases = {
        {"truncated", R"({"allWoodPosition":[[0,1,0,0,0],[1,-1,0)"},
        {"not a level", R"({"hello":"world"})"},
        {"ragged grid", ChallengeFixture::LevelJson({{0, 0}, {0}}, SMALL_PIECES)},
        {"three pieces", ChallengeFixture::LevelJson(SMALL_GRID, {{1, 6, 10}, {0, 0, 2}, {0, 3, 3}})},
        {"unknown piece",
         ChallengeFixture::LevelJson(SMALL_GRID, {{1, 6, 10, 99}, {0, 0, 2, 2}, {0, 3, 3, 4}})},
        {"overlap", ChallengeFixture::LevelJson(SMALL_GRID, {{1, 6, 10, 2}, {0, 0, 2, 1}, {0, 3, 3, 4}})},
        {"binary junk", std::string("\x00\xff\xfe{[", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 500 coins are plenty for a hint, so the button being off below comes from the broken
        // level and not from the purse.
        OpenLevelText(c.text, Progress(5, 6, 500));
        EXPECT_NE(Controller().LoadProblem(), "");
        // A refused level leaves nothing half built: neither cells nor pieces exist beside the
        // error panel.
        EXPECT_TRUE(Controller().allWood.empty());
        EXPECT_TRUE(Controller().allWidget.empty());
        engine::Node* panel = E().Find("LevelError");
        ASSERT_NE(panel, nullptr);
        // The player sees one fixed sentence for every kind of damage, while LoadProblem keeps the
        // particular reason.
        EXPECT_EQ(panel->FindDeep("Message")->GetComponent<engine::Text>()->text,
                  Level::LevelController::LEVEL_ERROR_TEXT);
        EXPECT_FALSE(Challenge()["hintButton"]["interactable"].get<bool>());
        EXPECT_FALSE(Click("hintBtn"));
        EXPECT_EQ(State()["coins"], 500);
    }
    // Pressed once, after the loop, on the error screen the last case left open.
    ASSERT_TRUE(Click("homeButton"));
    Step(1.5f);
    EXPECT_EQ(State()["scene"], "Main");
}

TEST_F(LevelBoard, MissingLevelFileSaysSoAndAStoredNumberBeyondTheLevelsRecovers) {
    // Level 60 lies past the last shipped one, 50. This visit shows the error, but it already
    // stores 1, so loading the scene again plays level 1.
    OpenShipped(Progress(60, 61));
    EXPECT_EQ(Controller().LoadProblem(), "missing");
    EXPECT_NE(E().Find("LevelError"), nullptr);
    EXPECT_EQ(Setting("PlayLevelId"), 1);
    Step(0.5f);
    LoadScene("Game");
    EXPECT_EQ(Controller().levelId, 1);
    EXPECT_EQ(Controller().LoadProblem(), "");
    EXPECT_EQ(E().Find("LevelError"), nullptr);
}

// Stored level numbers at the int limits (a damaged or edited file) are read into range before any
// arithmetic: the visit recovers and the next one plays a real level.
TEST_F(LevelBoard, StoredLevelNumbersAtTheIntLimitsReadIntoRange) {
    // Equal numbers are the case in which next is raised by one. At INT_MAX that sum would
    // overflow a signed int, which is undefined behaviour, so the range check has to come first.
    const struct {
        int play, next;
    } cases[] = {{INT_MAX, INT_MAX}, {5, INT_MAX}, {INT_MAX, 5}, {INT_MIN, INT_MIN}, {5, INT_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.play) + ", " + std::to_string(c.next));
        OpenShipped(Progress(c.play, c.next));
        // Both settings must be in range after the first visit, even if that visit itself had no
        // level to show.
        for (const char* key : {"PlayLevelId", "NextLevelId"}) {
            EXPECT_GE(Setting(key), 1) << key;
            EXPECT_LE(Setting(key), 50) << key;
        }
        Step(0.5f);
        // The second visit starts from the corrected settings and has to load without a problem.
        LoadScene("Game");
        EXPECT_EQ(Controller().LoadProblem(), "");
        EXPECT_GE(Controller().levelId, 1);
        EXPECT_LE(Controller().levelId, 50);
    }
}
