/*
 * Puts the classic screen into a chosen position and plays on it. Record turns blocks and pieces
 * into saved-game text, StartClassic stores that text and loads the scene, and the game restores
 * the board from it. From then on the helpers work on the running controller, either through
 * automation commands or by direct calls. StartClassic has to come first, because Game
 * dereferences the controller instance without a check.
 */
#include "ClassicFixture.h"

#include <fstream>
#include <set>
#include <sstream>

#include "app/Automation.h"
#include "engine/Files.h"
#include "pieces/WoodyBlock.h"

using Level::Scene::WoodType;

std::string ClassicFixture::Record(int score, const std::vector<Cell>& blocks, const std::vector<TrayPiece>& pieces) {
    nlohmann::ordered_json record;
    record["Score"] = score;
    record["AllBlock"] = nlohmann::ordered_json::array();
    for (const auto& [row, column] : blocks)
        record["AllBlock"].push_back({{"ColorID", 4}, {"RowNum", row}, {"ColumnNum", column}});
    record["widgets"] = nlohmann::ordered_json::array();
    for (const auto& [id, slot] : pieces) record["widgets"].push_back({{"Id", id}, {"Index", slot}, {"X", 0.0}, {"Y", 0.0}});
    return record.dump();
}

// Cells next to each other differ in the parity of row + column, so a free cell has only taken
// neighbours. A width of 10 gives 50 blocks, five in each row and column.
std::vector<ClassicFixture::Cell> ClassicFixture::Checkerboard(int width) {
    std::vector<Cell> cells;
    for (int r = 0; r < width; ++r) {
        for (int c = 0; c < width; ++c) {
            if ((r + c) % 2 == 1) cells.emplace_back(r, c);
        }
    }
    return cells;
}

void ClassicFixture::WriteSavedGame(const std::string& record, bool eight) {
    std::ofstream(dataDir / (std::string(eight ? "Eight" : "") + "GameDataSaved.json")) << record;
}

// The marker keeps a file that cannot be read apart from an empty one, which gives an empty
// string.
std::string ClassicFixture::ReadSavedGame(bool eight) {
    auto text = engine::files::ReadFile(dataDir / (std::string(eight ? "Eight" : "") + "GameDataSaved.json"));
    return text ? *text : std::string("<absent>");
}

// The order counts: the guide is switched off and the record written before the scene loads, since
// loading reads them. An empty record writes nothing. The eight-wide file is chosen by the exact
// text "game_model":2, so testConfig must have no space after the colon. A failed assertion ends
// this function only, not the calling test.
void ClassicFixture::StartClassic(const std::string& record, const std::string& testConfig) {
    Launch(testConfig);
    Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}}}});
    if (!record.empty()) WriteSavedGame(record, testConfig.find("\"game_model\":2") != std::string::npos);
    LoadScene("MainGame", 1.0f);
    ASSERT_NE(MainGameController::Instance(), nullptr);
}

MainGameController& ClassicFixture::Game() { return *MainGameController::Instance(); }

// The index counts the pieces still waiting, not the tray slots: with pieces in slots 0 and 2,
// index 1 is the one in slot 2. An index out of range gives null.
WoodyWidget* ClassicFixture::Piece(int index) {
    const auto waiting = Game().LiveWidgets();
    return index >= 0 && index < int(waiting.size()) ? waiting[size_t(index)] : nullptr;
}

engine::Vec2 ClassicFixture::CellCentre(int row, int column) {
    return app::AutomationDriver::RectCentre(*Game().WoodAt(row, column)->node);
}

void ClassicFixture::DragPiece(int index, engine::Vec2 to, bool release) {
    Cmd({{"cmd", "drag_piece"}, {"mode", "classic"}, {"index", index}, {"to", {to.x, to.y}}, {"release", release}});
}

// False means either no such piece or a refused drop. The step runs in both cases of a drop, so
// time moves on even after a refusal.
bool ClassicFixture::DropOnCell(int index, int row, int column) {
    MainGameController& game = Game();
    WoodyWidget* piece = Piece(index);
    if (!piece) return false;
    const bool accepted = game.CombineWidget(piece, game.CellCentre(game.WoodAt(row, column)));
    Step(0.15f);
    return accepted;
}

std::vector<std::string> ClassicFixture::LoggedSounds() { return State()["audio"]["played"].get<std::vector<std::string>>(); }

// Recounts everything from the placed blocks and compares it with what the controller keeps up to
// date: cell types, row and column counts, and the end of the game. The end is expected only when
// pieces wait and none of them fits on any cell, so an empty tray is not an end.
void ClassicFixture::ExpectBoardConsistent() {
    MainGameController& game = Game();
    const int w = game.levelWidth;
    std::vector<int> rows(size_t(w), 0), columns(size_t(w), 0);
    std::set<Cell> blockCells;
    for (const WoodyBlock* block : game.allBlock) {
        ASSERT_TRUE(blockCells.insert({block->rowNum, block->columnNum}).second)
            << "two blocks on " << block->rowNum << "," << block->columnNum;
    }
    for (int r = 0; r < w; ++r) {
        for (int c = 0; c < w; ++c) {
            const bool full = game.WoodAt(r, c)->type == WoodType::Full;
            ASSERT_EQ(full, blockCells.count({r, c}) == 1) << "cell " << r << "," << c;
            rows[size_t(r)] += full;
            columns[size_t(c)] += full;
        }
    }
    ASSERT_EQ(game.allRowBlockCount, rows);
    ASSERT_EQ(game.allColumnBlockCount, columns);
    // The end test, against a walk over every cell with the plain fit test.
    bool anyFits = false;
    for (const WoodyWidget* piece : game.LiveWidgets()) {
        for (const auto* cell : game.allWood) {
            std::vector<MainGameController::Wood*> covered;
            anyFits = anyFits || game.CanCombine(piece, cell, covered);
        }
    }
    ASSERT_EQ(game.CheckGameEnd(), !game.LiveWidgets().empty() && !anyFits);
}
