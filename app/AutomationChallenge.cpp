/*
 * Reports the running challenge level as the "challenge" snapshot field and gives drag_piece a way
 * to reach a piece by number. Both go through LevelPieces, so an index into the snapshot's
 * "pieces" is also the index drag_piece takes, and "allWidget" and "hinted" use the same
 * numbering. The list is rebuilt from the live level on each call, so numbers can shift once a
 * piece is gone; take a fresh snapshot before relying on them.
 */
#include <algorithm>

#include "Level/ChallengeSceneUICtrl.h"
#include "Level/LevelController.h"
#include "Level/Scene/Widget.h"
#include "Level/Scene/Wood.h"
#include "Level/WidgetArrange.h"
#include "app/Automation.h"
#include "app/AutomationClassic.h"
#include "engine/Engine.h"

// The challenge mode's part of the automation protocol: the "challenge" snapshot field, and the
// level's pieces for drag_piece's "challenge" mode (the drag itself is shared with the classic mode).
namespace app {

using Json = nlohmann::json;

namespace {

Json Point(engine::Vec2 p) {
    return Json::array({p.x, p.y});
}

std::vector<Level::Scene::Widget*> LevelPieces() {
    std::vector<Level::Scene::Widget*> pieces;
    if (Level::WidgetArrange* arrange = Level::WidgetArrange::Instance()) {
        // Empty references are skipped and the rest close up: A, empty, B gives A index 0 and B
        // index 1. The raw pointers are meant for immediate use, not for keeping across frames.
        for (const auto& piece : arrange->widgetsList) {
            if (piece) pieces.push_back(piece.Get());
        }
    }
    return pieces;
}

Json IndexesOf(const std::vector<engine::Ref<Level::Scene::Widget>>& list,
               const std::vector<Level::Scene::Widget*>& pieces) {
    Json indexes = Json::array();
    for (const auto& entry : list) {
        // With pieces A, B, C, a list of C, A gives [2, 0]. Entries that are empty or not among
        // the pieces are dropped, so the result can be shorter than the list.
        const auto it = std::find(pieces.begin(), pieces.end(), entry.Get());
        if (entry && it != pieces.end()) indexes.push_back(int(it - pieces.begin()));
    }
    return indexes;
}

Json ChallengeState() {
    Level::LevelController* controller = Level::LevelController::Instance();
    if (!controller) return nullptr;
    Json cells = Json::array();
    for (const auto& cell : controller->allWood) {
        const Level::Scene::Wood* wood = cell.Get();
        // Skipped cells leave no gap, so a cell is identified by its row and column, not by its
        // position in the array.
        if (!wood) continue;
        cells.push_back({{"row", wood->rowNum},
                         {"column", wood->columnNum},
                         {"type", int(wood->type)},
                         {"centre", Point(AutomationDriver::RectCentre(*wood->node))}});
    }
    const auto pieces = LevelPieces();
    Json pieceList = Json::array();
    for (const Level::Scene::Widget* piece : pieces) {
        if (!piece) continue;
        pieceList.push_back({{"id", piece->id},
                             {"woodRowIndex", piece->woodRowIndex},
                             {"woodColumnIndex", piece->woodColumnIndex},
                             {"onBoard", piece->coverWoods.has_value()},
                             {"pressAt", Point(PiecePressAt(*piece))},
                             {"dropOffset", Point(PieceDropOffset(*piece))}});
    }
    // Stays null without a challenge screen or its hint button, which a caller can tell apart from
    // a button that is there but not interactable.
    Json hintButton = nullptr;
    if (engine::Node* canvas = engine::Engine::Get().Find("Canvas")) {
        if (auto* ui = canvas->GetComponent<Level::ChallengeSceneUICtrl>(); ui && ui->hintBtn) {
            hintButton = {{"interactable", ui->hintBtn->IsInteractable()}};
        }
    }
    return {{"levelId", controller->levelId},
            {"isGuideState", controller->isGuideState},
            {"rows", controller->level.Rows()},
            {"columns", controller->level.Columns()},
            {"cells", cells},
            {"pieces", pieceList},
            {"allWidget", IndexesOf(controller->allWidget, pieces)},
            {"hinted", IndexesOf(controller->allHintWidget, pieces)},
            {"hintButton", hintButton}};
}

}  // namespace

void RegisterChallengeAutomation(AutomationDriver& driver) {
    driver.RegisterStateField("challenge", [] { return ChallengeState(); });
    // Captures nothing and looks the pieces up at call time, so it keeps working when the level
    // changes. A null return becomes the "no challenge piece" error in FindPiece.
    SetChallengePieceFinder([](int index) -> WidgetBase* {
        const auto pieces = LevelPieces();
        if (index < 0 || index >= int(pieces.size())) return nullptr;
        return pieces[size_t(index)];
    });
}

}  // namespace app
