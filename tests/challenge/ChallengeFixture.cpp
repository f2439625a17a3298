/*
 * Gives challenge tests a level to play and ways to act on it and read it back. A level is either
 * opened through the real scene, from a private assets folder or the shipped files, or built on a
 * bare controller without a scene load. Once it is open, tests act through driver commands and
 * read either the JSON snapshot or the live objects. The order matters when opening: launch, point
 * the engine at the assets, store the settings, then load the scene.
 */
#include "challenge/ChallengeFixture.h"

#include <fstream>

#include "Level/LevelController.h"
#include "Level/Scene/Widget.h"
#include "Level/Scene/Wood.h"
#include "Level/WidgetArrange.h"
#include "engine/Engine.h"
#include "scenes/ChallengeTemplates.h"

const LevelGrid SMALL_GRID = {{0, 1, 0, 0, 0}, {1, -1, 0, 0, 0}, {1, 1, 0, 0, 0}};
// Three parallel lists: piece ids, solution rows and solution columns. Reading down the second
// entry, piece 6 belongs at row 0, column 3.
const LevelGrid SMALL_PIECES = {{1, 6, 10, 2}, {0, 0, 2, 2}, {0, 3, 3, 4}};

void ChallengeFixture::SetUp() {
    GameFixture::SetUp();
    assets = app::MakeTemporaryDataDir();
    std::filesystem::create_directories(assets / "Levels");
}

void ChallengeFixture::TearDown() {
    // The base goes first, so the assets folder outlives whatever it shuts down.
    GameFixture::TearDown();
    std::error_code ec;
    // With an error code the removal reports failure instead of throwing, so a leftover folder
    // does not fail a test.
    std::filesystem::remove_all(assets, ec);
}

nlohmann::json ChallengeFixture::Progress(int playLevelId, int nextLevelId, int coins, int challengeCount) {
    return {{"IsFirstPlayChallenge", 1},  {"LockChallenge", 0}, {"PlayLevelId", playLevelId},
            {"NextLevelId", nextLevelId}, {"Money", coins},     {"ChallengeCount", challengeCount}};
}

std::string ChallengeFixture::LevelJson(const LevelGrid& grid, const LevelGrid& pieces) {
    return nlohmann::json{{"allWoodPosition", grid}, {"allWidget", pieces}}.dump();
}

void ChallengeFixture::OpenLevelText(const std::string& text, const nlohmann::json& settings, int id) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the game is launched.
    std::ofstream(assets / "Levels" / ("level_" + std::to_string(id) + ".json"), std::ios::binary) << text;
    Launch();
    // Set between launch and scene load: the engine must exist, and the level has not been read
    // yet.
    E().resources().assetsDir = assets;
    Open(settings);
}

void ChallengeFixture::OpenLevel(const LevelGrid& grid, const LevelGrid& pieces,
                                 const nlohmann::json& settings, int id) {
    OpenLevelText(LevelJson(grid, pieces), settings, id);
}

void ChallengeFixture::OpenShipped(const nlohmann::json& settings) {
    Launch();
    Open(settings);
}

void ChallengeFixture::Open(const nlohmann::json& settings) {
    // Settings go in before the scene loads, so that it starts from them. An empty object leaves
    // the stored ones as they are.
    if (!settings.empty()) Cmd({{"cmd", "settings"}, {"set", settings}});
    LoadScene("Game");
}

Level::LevelController* ChallengeFixture::BuildBare(const LevelGrid& grid, const LevelGrid& pieces,
                                                    float trayWidth) {
    engine::Node* root = E().CreateNode("BareChallenge");
    engine::Node* board = root->AddChild("Board");
    engine::Node* tray = root->AddChild("Tray");
    tray->sizeDelta = {trayWidth, 560};
    tray->AddComponent<Level::WidgetArrange>()->parentRect = tray;
    auto* controller = root->AddChild("LevelController")->AddComponent<Level::LevelController>();
    controller->woodParentTransform = board;
    controller->woodParentRect = board;
    controller->widgetParentTransform = tray;
    controller->woodTemplate = game::scenes::CHALLENGE_WOOD;
    controller->woodBlockTemplate = game::scenes::CHALLENGE_WOOD_BLOCK;
    controller->woodOutTemplate = game::scenes::CHALLENGE_WOOD_OUT;
    controller->level.allWoodPosition = grid;
    controller->level.allWidget = pieces;
    // Comes last because it builds from the parents, templates and records assigned above.
    controller->BuildLevel();
    return controller;
}

Level::LevelController& ChallengeFixture::Controller() {
    Level::LevelController* controller = Level::LevelController::Instance();
    EXPECT_NE(controller, nullptr);
    return *controller;
}

// Gives null when no live cell has this row and column; cleared references in the list are
// skipped.
Level::Scene::Wood* ChallengeFixture::CellAt(int row, int column) {
    for (const auto& cell : Controller().allWood) {
        if (cell && cell->rowNum == row && cell->columnNum == column) return cell.Get();
    }
    return nullptr;
}

// The index is the piece's place in the arranger's list, not its id; out of range gives null.
Level::Scene::Widget* ChallengeFixture::Piece(int index) {
    Level::WidgetArrange* arrange = Level::WidgetArrange::Instance();
    if (!arrange || index < 0 || index >= int(arrange->widgetsList.size())) return nullptr;
    return arrange->widgetsList[size_t(index)].Get();
}

engine::Vec2 ChallengeFixture::CellCentre(const nlohmann::json& challenge, int row, int column) {
    for (const auto& cell : challenge["cells"]) {
        if (cell["row"] == row && cell["column"] == column) {
            return {cell["centre"][0].get<float>(), cell["centre"][1].get<float>()};
        }
    }
    // Marks the test as failed but lets it run on, with a zero point as the result.
    ADD_FAILURE() << "no cell " << row << "," << column;
    return {};
}

// With release false the piece stays held, and the caller has to send the pointer up itself.
nlohmann::json ChallengeFixture::DragPiece(int index, engine::Vec2 to, bool release, bool allowFailure) {
    return Cmd({{"cmd", "drag_piece"},
                {"mode", "challenge"},
                {"index", index},
                {"to", {to.x, to.y}},
                {"release", release}},
               allowFailure);
}

void ChallengeFixture::FitAtSolution(int index) {
    // A fresh snapshot supplies both the piece's stored solution and the current centre of that
    // cell.
    const nlohmann::json challenge = Challenge();
    const auto& piece = challenge["pieces"][size_t(index)];
    DragPiece(index, CellCentre(challenge, piece["woodRowIndex"], piece["woodColumnIndex"]));
    // The flight back of a piece that did not fit lasts 0.2 s; let every move settle.
    Step(0.25f);
}

int ChallengeFixture::Setting(const std::string& key) {
    const auto values = Cmd({{"cmd", "settings"}, {"get", {key}}})["values"];
    // A value that is not an integer becomes -9999, so a comparison fails with a clear number
    // instead of a conversion throwing.
    return values[key].is_number_integer() ? values[key].get<int>() : -9999;
}
