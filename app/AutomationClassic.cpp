#include "app/AutomationClassic.h"

#include "app/Automation.h"
#include "classic/MainGameController.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "pieces/WidgetBase.h"
#include "pieces/WoodyBlock.h"
#include "pieces/WoodyWidget.h"

namespace app {

using Json = nlohmann::json;
using engine::Vec2;

namespace {

PieceFinder challengeFinder;
constexpr int MAX_LIFT_FRAMES = 60;

Json Point(Vec2 p) { return Json::array({p.x, p.y}); }

Json ClassicState() {
    MainGameController* game = MainGameController::Instance();
    if (!game) return nullptr;
    Json cells = Json::array(), centres = Json::array();
    for (const auto* cell : game->allWood) {
        cells.push_back(int(cell->type));
        centres.push_back(Point(AutomationDriver::RectCentre(*cell->node)));
    }
    Json blocks = Json::array();
    for (const WoodyBlock* block : game->allBlock) {
        blocks.push_back({{"row", block->rowNum}, {"column", block->columnNum}, {"colorId", block->colorId}});
    }
    Json widgets = Json::array();
    for (const WoodyWidget* piece : game->LiveWidgets()) {
        widgets.push_back({{"id", piece->id},
                           {"posIndex", piece->posIndex},
                           {"active", piece->node->ActiveInHierarchy()},
                           {"pressAt", Point(PiecePressAt(*piece))},
                           {"dropOffset", Point(PieceDropOffset(*piece))}});
    }
    return {{"gameModel", int(game->gameModel)},
            {"levelWidth", game->levelWidth},
            {"cellWidth", game->woodyWidth},
            {"score", game->score},
            {"higherScore", game->higherScore},
            {"breakHigherScore", game->breakHigherScore},
            {"curState", int(game->curState)},
            {"needGuide", game->needGuide},
            {"guideId", game->guideId},
            {"backLifeNum", game->backLifeNum},
            {"cells", cells},
            {"rowCounts", game->allRowBlockCount},
            {"columnCounts", game->allColumnBlockCount},
            {"cellCentres", centres},
            {"blocks", blocks},
            {"widgets", widgets}};
}

WidgetBase* FindPiece(const std::string& mode, int index) {
    if (mode == "classic") {
        MainGameController* game = MainGameController::Instance();
        if (!game) throw CommandError{"no classic game on screen"};
        const auto waiting = game->LiveWidgets();
        if (index < 0 || index >= int(waiting.size())) throw CommandError{"no waiting piece " + std::to_string(index)};
        return waiting[size_t(index)];
    }
    if (mode == "challenge") {
        WidgetBase* piece = challengeFinder ? challengeFinder(index) : nullptr;
        if (!piece) throw CommandError{"no challenge piece " + std::to_string(index)};
        return piece;
    }
    throw CommandError{"mode must be classic or challenge"};
}

Json DragPiece(AutomationDriver& driver, const Json& r) {
    const std::string mode = AutomationDriver::String(r, "mode");
    auto index = r.find("index");
    if (index == r.end() || !index->is_number_integer()) throw CommandError{"index must be an integer"};
    const Vec2 to = AutomationDriver::Point(r, "to");
    bool release = true;
    if (auto it = r.find("release"); it != r.end()) {
        if (!it->is_boolean()) throw CommandError{"release must be true or false"};
        release = it->get<bool>();
    }
    WidgetBase* piece = FindPiece(mode, index->get<int>());
    if (!piece->node->ActiveInHierarchy()) throw CommandError{"the piece is not on screen yet"};
    if (!DragPieceTo(driver, *piece, to, release)) throw CommandError{"the piece went away during the drag"};
    return Json::object();
}

}  // namespace

// The middle of the piece's rectangle when a press there reaches the piece, as in the tray; else
// the middle of the first of its blocks that does (a challenge piece on the board takes presses on
// its blocks only).
Vec2 PiecePressAt(const WidgetBase& piece) {
    const Vec2 centre = AutomationDriver::RectCentre(*piece.node);
    const engine::Input& input = engine::Engine::Get().input();
    auto reaches = [&](Vec2 at) {
        for (const engine::Node* n = input.Raycast(at); n; n = n->Parent()) {
            if (n == piece.node) return true;
        }
        return false;
    };
    if (reaches(centre)) return centre;
    for (const auto& block : piece.blocks) {
        if (!block) continue;
        const Vec2 at = AutomationDriver::RectCentre(*block->node);
        if (reaches(at)) return at;
    }
    return centre;
}

Vec2 PieceDropOffset(const WidgetBase& piece) {
    return {piece.boxCentrePosition.x, piece.Lift() + piece.boxCentrePosition.y};
}

bool DragPieceTo(AutomationDriver& driver, WidgetBase& piece, Vec2 to, bool release, int steps) {
    const Vec2 press = PiecePressAt(piece);
    engine::Engine& e = driver.Session().Engine();
    // A frame may take the piece away (a deal, a scene change): nothing of it is read after that,
    // and the finger is lifted so the input routing is not left holding a press.
    const engine::Ref<WidgetBase> held(&piece);
    Vec2 at = press;  // where the finger is
    auto frame = [&] {
        driver.RunFrames(1);
        if (held) return true;
        driver.Pointer(engine::PointerPhase::Up, at);
        driver.RunFrames(1);
        return false;
    };
    driver.Pointer(engine::PointerPhase::Down, press);
    if (!frame()) return false;
    for (int i = 0; i < MAX_LIFT_FRAMES && held->moveChild && e.tweens().IsTweening(held->moveChild); ++i)
        if (!frame()) return false;
    // Measured rather than computed, so a piece of either mode rides where it really rides; and
    // measured again after every move, as a piece pressed while still sliding into its slot rides
    // under the finger only from the first move that drags it.
    auto aimFrom = [&](Vec2 finger) {
        const engine::Node* canvasNode = held->CanvasNode();
        const Vec2 reference =
            canvasNode ? canvasNode->TransformPoint(held->ReferencePoint()) : held->ReferencePoint();
        return to - (reference - finger);
    };
    Vec2 aim = aimFrom(press);
    for (int i = 0; i < steps; ++i) {
        at = Vec2::Lerp(at, aim, 1.0f / float(steps - i));
        driver.Pointer(engine::PointerPhase::Move, at);
        if (!frame()) return false;
        aim = aimFrom(at);
    }
    if (!release) return true;
    driver.Pointer(engine::PointerPhase::Up, at);
    driver.RunFrames(1);
    return true;
}

void SetChallengePieceFinder(PieceFinder finder) { challengeFinder = std::move(finder); }

void RegisterClassicAutomation(AutomationDriver& driver) {
    driver.RegisterStateField("classic", [] { return ClassicState(); });
    driver.RegisterCommand("drag_piece", [&driver](const Json& r) { return DragPiece(driver, r); });
}

}  // namespace app
