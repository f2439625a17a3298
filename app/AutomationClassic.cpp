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
    DragPieceTo(driver, *piece, to, release);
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

void DragPieceTo(AutomationDriver& driver, WidgetBase& pressed, Vec2 to, bool release, int steps) {
    // Any frame may destroy the piece (a scene change under way takes its pieces with it), so it is
    // held only by its weak reference from here on and fetched again after every frame.
    engine::Ref<WidgetBase> held(&pressed);
    const Vec2 press = PiecePressAt(pressed);
    engine::Engine& e = driver.Session().Engine();
    Vec2 at = press;  // where the finger is
    auto frame = [&] {
        driver.RunFrames(1);
        if (WidgetBase* piece = held.Get()) return piece;
        driver.Pointer(engine::PointerPhase::Up, at);
        driver.RunFrames(1);
        throw CommandError{"the piece went away during the drag"};
    };
    driver.Pointer(engine::PointerPhase::Down, press);
    WidgetBase* piece = frame();
    for (int i = 0; i < MAX_LIFT_FRAMES && piece->moveChild && e.tweens().IsTweening(piece->moveChild); ++i)
        piece = frame();
    // Measured rather than computed, so a piece of either mode rides where it really rides.
    const engine::Node* canvasNode = piece->CanvasNode();
    const Vec2 reference = canvasNode ? canvasNode->TransformPoint(piece->ReferencePoint()) : piece->ReferencePoint();
    const Vec2 offset = reference - press;
    const Vec2 finger = to - offset;
    for (int i = 1; i <= steps; ++i) {
        at = Vec2::Lerp(press, finger, float(i) / float(steps));
        driver.Pointer(engine::PointerPhase::Move, at);
        frame();
    }
    if (!release) return;
    driver.Pointer(engine::PointerPhase::Up, finger);
    driver.RunFrames(1);
}

void SetChallengePieceFinder(PieceFinder finder) { challengeFinder = std::move(finder); }

void RegisterClassicAutomation(AutomationDriver& driver) {
    driver.RegisterStateField("classic", [] { return ClassicState(); });
    driver.RegisterCommand("drag_piece", [&driver](const Json& r) { return DragPiece(driver, r); });
}

}  // namespace app
