/*
 * Runs one visit to a challenge level, from choosing its number to paying for the win. Start picks
 * the id, loads and checks the record and builds pieces, tray and cells from it; a record that
 * fails ends in an error panel instead. From then on allWidget and the type of the cells carry the
 * state: CombineWidget takes a piece off the list and marks its cells Full, RemoveWidget undoes
 * both, and the level ends the first time the list runs empty. Hint walks the same list and
 * remembers in allHintWidget which pieces it has shown.
 */
#include "Level/LevelController.h"

#include <algorithm>

#include "Level/ChallengeGuideCtrl.h"
#include "Level/ChallengeSceneUICtrl.h"
#include "Level/LevelCheck.h"
#include "Level/ResetBtnController.h"
#include "Level/Scene/Widget.h"
#include "Level/Scene/Wood.h"
#include "Level/WidgetArrange.h"
#include "classic/GameDefine.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "pieces/WidgetShadow.h"
#include "pieces/WoodyWidgetCreateCtrl.h"
#include "storage/SettingsKeys.h"
#include "storage/UserData.h"
#include "ui/CompletedChallengeDialog.h"
#include "ui/GameController.h"
#include "ui/LoadSceneUtil.h"
#include "ui/WinDialog.h"
#include "ui/WinGuideDialog.h"

using engine::Vec2;
using Level::Scene::Widget;
using Level::Scene::Wood;
using Level::Scene::WoodType;

namespace Level {

namespace {

constexpr int DAILY_LEVELS = 3;

std::string Describe(const Widget* widget) {
    return "Widget(" + std::to_string(widget->id) + ")";
}

}  // namespace

void LevelController::Awake() {
    SceneSingleton<LevelController>::Awake();
    // Added here because the tutorial's first hint already runs inside Start and needs it.
    challengeGuideCtrl = node->AddComponent<ChallengeGuideCtrl>();
}

void LevelController::Start() {
    woodParentRect = woodParentTransform.Get();
    levelId = ChooseLevel();
    // ChooseLevel must have run by now, since it is what sets isGuideState.
    if (engine::Text* title = levelText.Get())
        title->text = isGuideState ? "Tutorial" : "Level " + std::to_string(levelId);
    InitLevel(levelId);
}

// The order matters: "NextLevelId" moves on from the level opened now before the tutorial can
// replace that level for this visit.
int LevelController::ChooseLevel() {
    engine::SettingsStore& settings = engine::Engine::Get().settings();
    int id = settings.GetInt(SettingsKeys::PLAY_LEVEL_ID, 1);
    int next = settings.GetInt(SettingsKeys::NEXT_LEVEL_ID, 1);
    // Read into range, so a damaged or edited number never reaches the arithmetic.
    if (next < 1 || next > GameDefine::MAX_LEVEL) {
        next = 1;
        settings.SetInt(SettingsKeys::NEXT_LEVEL_ID, next);
    }
    // The next number must differ from the one being opened. With both at 7, 8 is stored; with
    // both at MAX_LEVEL it wraps to 1.
    if (next == id) {
        next = next < GameDefine::MAX_LEVEL ? next + 1 : 1;
        settings.SetInt(SettingsKeys::NEXT_LEVEL_ID, next);
    }
    if (id <= 0) settings.SetInt(SettingsKeys::PLAY_LEVEL_ID, 1);
    // Until FinishGuide stores 1 under this key, each visit opens level 0 as the tutorial. The
    // stored play number is not replaced by that 0, so the player's level is still waiting
    // afterwards.
    if (settings.GetInt(GameDefine::FIRST_CHALLENGE, 0) == 0) {
        isGuideState = true;
        tutorialLevel = true;
        id = 0;
    }
    engine::log::Info("level=" + std::to_string(id));
    engine::log::Info("int=" + std::to_string(next));
    return id;
}

void LevelController::InitLevel(int id) {
    if (!LoadLevel(id)) {
        ShowLevelError();
        return;
    }
    BuildLevel();
}

void LevelController::BuildLevel() {
    // The pieces register with the tray while they are made, so Arrange has to follow them. The
    // tutorial's hint comes last because it needs both the piece list and the cells that WoodAt
    // searches.
    BuildPieces();
    if (WidgetArrange* arrange = WidgetArrange::Instance()) arrange->Arrange();
    BuildCells();
    if (isGuideState) Hint();
}

bool LevelController::LoadLevel(int id) {
    const auto text = engine::Engine::Get().resources().LoadText(LEVEL_PATH + std::to_string(id));
    std::optional<Level> loaded = text ? Level::FromJson(*text) : std::nullopt;
    // The first step that fails gives the reason, and an empty string means the level may be
    // built. The member level is replaced only after that, so a failed load leaves it as it was.
    loadProblem = !text ? "missing" : !loaded ? "unreadable" : loaded->Problem();
    if (!loadProblem.empty()) {
        engine::log::Warning("level " + std::to_string(id) + ": " + loadProblem);
        return false;
    }
    level = std::move(*loaded);
    return true;
}

void LevelController::BuildPieces() {
    WidgetArrange* arrange = WidgetArrange::Instance();
    for (int k = 0; k < level.PieceCount(); ++k) {
        WidgetBase* made = WoodyWidgetCreateCtrl::Instance()->CreateWidget(
            level.allWidget[0][k], widgetParentTransform.Get(), WidgetLocationType::Mid, true, false, false);
        auto* widget = dynamic_cast<Widget*>(made);
        // A piece that could not be made as a challenge Widget is left out of allWidget, so the
        // rest can still empty the list.
        if (!widget) {
            engine::log::Warning("challenge piece " + std::to_string(level.allWidget[0][k]) + " not made");
            continue;
        }
        // Column k of the record describes one piece: 5, 2, 3 read downwards is shape 5 with its
        // centre cell at row 2, column 3. Hint later looks up its target from this place.
        widget->SetWoodIndex(level.allWidget[1][k], level.allWidget[2][k]);
        allWidget.emplace_back(widget);
        if (arrange) arrange->AddWidgetList(widget);
    }
}

void LevelController::BuildCells() {
    engine::Engine& e = engine::Engine::Get();
    engine::Node* board = woodParentTransform.Get();
    const int rows = level.Rows(), columns = level.Columns();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < int(level.allWoodPosition[i].size()); ++j) {
            const int value = level.allWoodPosition[i][j];
            const std::string& path = value == CELL_TO_FILL  ? woodTemplate
                                      : value == CELL_FILLED ? woodBlockTemplate
                                                             : woodOutTemplate;
            engine::Node* cellNode = e.resources().Instantiate(path, board);
            Wood* wood = cellNode ? cellNode->GetComponent<Wood>() : nullptr;
            if (!wood) {
                engine::log::Warning("challenge cell template " + path + " missing");
                continue;
            }
            cellNode->name = "Wood_" + std::to_string(i) + "_" + std::to_string(j);
            if (value == CELL_TO_FILL) {
                wood->SetLocation(i, j);
                wood->type = WoodType::Empty;
            } else {
                wood->rowNum = i;
                wood->columnNum = j;
                wood->type = value == CELL_FILLED ? WoodType::Block : WoodType::Out;
            }
            // Neighbouring cells are two units apart and the grid is centred on zero. Four columns
            // give x = -3, -1, 1, 3; three rows give y = 2, 0, -2, so row 0 has the largest y.
            wood->InitPosition(board, {float(2 * j + 1 - columns), float(rows - 2 * i - 1)},
                               GameDefine::CHALLENGE_BOX_WIDTH);
            allWood.emplace_back(wood);
            // The outline can be built while later cells do not exist yet, because FindWood reads
            // the level record and not allWood.
            if (value == CELL_TO_FILL) BuildOutline(wood, i, j);
        }
    }
}

// Edges where a side faces outside the board, corners where two such sides meet; sides facing
// filled cells count as inside.
void LevelController::BuildOutline(Wood* wood, int i, int j) {
    const bool left = FindWood(i, j - 1), right = FindWood(i, j + 1);
    // A corner is added only together with its horizontal edge, so each is made once. A cell with
    // neighbours only to the right and below gets three parts: top edge, top left corner and left
    // edge.
    if (!FindWood(i - 1, j)) {
        SetMarginNew(wood, true, true, false, true);
        if (!left) SetMarginNew(wood, true, true, false, false);
        if (!right) SetMarginNew(wood, true, true, true, false);
    }
    if (!FindWood(i + 1, j)) {
        SetMarginNew(wood, true, false, false, true);
        if (!left) SetMarginNew(wood, true, false, false, false);
        if (!right) SetMarginNew(wood, true, false, true, false);
    }
    if (!left) SetMarginNew(wood, false, true, false, true);
    if (!right) SetMarginNew(wood, false, true, true, true);
}

bool LevelController::FindWood(int row, int column) const {
    // BuildOutline asks for neighbours at row or column -1 and one past the end, so the range is
    // tested before anything is indexed.
    if (row < 0 || row >= level.Rows() || column < 0 || column >= level.Columns()) return false;
    const auto& cells = level.allWoodPosition[row];
    if (column >= int(cells.size())) return false;
    return cells[column] == CELL_TO_FILL || cells[column] == CELL_FILLED;
}

// isNormal chooses a straight edge, otherwise the part is a corner. A corner ignores isHorizontal,
// a horizontal edge ignores isRight and a vertical edge ignores isTop.
void LevelController::SetMarginNew(Wood* wood, bool isHorizontal, bool isTop, bool isRight, bool isNormal) {
    const char* kind = !isNormal ? "Mid" : isHorizontal ? "Horizontal" : "Vertical";
    engine::Node* piece =
        engine::Engine::Get().resources().Instantiate(std::string("WoodOutline/") + kind, wood->node);
    if (!piece) return;
    // The part is centred halfMarginWidth outside the cell's side: a cell 100 wide with the
    // default 5 gives d = 55.
    const float d = halfMarginWidth + 0.5f * wood->woodWidth;
    if (!isNormal)
        piece->anchoredPosition = {isRight ? d : -d, isTop ? d : -d};
    else if (isHorizontal)
        piece->anchoredPosition = {0, isTop ? d : -d};
    else
        piece->anchoredPosition = {isRight ? d : -d, 0};
}

// Adds the board's own offset to the cell's place within the board. Only positions are summed, so
// a rotated or scaled board would not be accounted for.
Vec2 LevelController::CellPoint(const Wood& wood) const {
    return wood.node->anchoredPosition + (woodParentRect ? woodParentRect->anchoredPosition : Vec2{});
}

// Searches by stored row and column instead of computing an index, because BuildCells skips a cell
// whose template fails and the positions in allWood then shift. Returns nullptr for a place
// without a cell.
Wood* LevelController::WoodAt(int row, int column) const {
    for (const auto& cell : allWood) {
        Wood* wood = cell.Get();
        if (wood && wood->rowNum == row && wood->columnNum == column) return wood;
    }
    return nullptr;
}

bool LevelController::Holds(const std::vector<engine::Ref<Widget>>& list, const Widget* widget) {
    return std::any_of(list.begin(), list.end(), [widget](const auto& held) { return held.Get() == widget; });
}

// The list must come in empty, since its size is compared with the number of cells in the shape.
// After a false result it may hold some of the cells, so callers must not use it then.
bool LevelController::CanCombined(Widget* widget, Wood* hintWood, WoodList& list) {
    int count = 0;
    for (int c = 0; c < int(widget->config.size()); ++c) {
        for (int i = 0; i < int(widget->config[c].size()); ++i) {
            if (widget->config[c][i] != 1) continue;
            ++count;
            // The shape is laid so that its centre index falls on hintWood. With centre indices 1
            // and 1 and hintWood at row 4, column 2, config[0][2] lands on row 3, column 3.
            Wood* target = WoodAt(hintWood->rowNum + c - widget->centreYIndex,
                                  hintWood->columnNum + i - widget->centreXIndex);
            if (!target) continue;  // beyond the grid: the count below fails
            if (target->type != WoodType::Empty) return false;
            list.emplace_back(target);
        }
    }
    return int(list.size()) == count;
}

Wood* LevelController::GetHintWood(Widget* widget, Vec2 point) {
    std::vector<Wood*> candidates;
    for (const auto& cell : allWood) {
        Wood* wood = cell.Get();
        if (!wood) continue;
        const float d = Vec2::Distance(CellPoint(*wood), point);
        // A cell this close wins at once, whether or not the piece fits there, so a drop 30 units
        // from an occupied cell is refused and does not slide to a neighbour. Cells between 44 and
        // 74 units away count only if the piece fits, and the last fitting one in build order is
        // taken.
        if (d < DIRECT_RADIUS) return wood;
        if (d < CANDIDATE_RADIUS) candidates.push_back(wood);
    }
    Wood* answer = nullptr;
    for (Wood* candidate : candidates) {
        WoodList list;
        if (CanCombined(widget, candidate, list)) answer = candidate;
    }
    return answer;
}

bool LevelController::CombineWidget(Widget* widget, Vec2 point) {
    Wood* hintWood = GetHintWood(widget, point);
    if (!hintWood) return false;
    WoodList list;
    // Needed although GetHintWood has answered: a cell within DIRECT_RADIUS comes back without a
    // fit test, and this call also collects the cells to cover.
    if (!CanCombined(widget, hintWood, list)) return false;
    for (auto& cell : list) cell->type = WoodType::Full;
    // The piece keeps its cells so that RemoveWidget can free exactly these again.
    widget->SetCoverWood(list);
    widget->SetPosition(woodParentTransform.Get(), hintWood->node->anchoredPosition);
    const auto it = std::find_if(allWidget.begin(), allWidget.end(),
                                 [widget](const auto& w) { return w.Get() == widget; });
    if (it != allWidget.end())
        allWidget.erase(it);
    else
        engine::log::Info("allWidget Remove widget error " + Describe(widget));
    if (ResetBtnController* reset = ResetBtnController::Instance()) reset->AddGridWidgetList(widget);
    // Shows the next piece while isGuideState still holds, so it costs nothing. After the last
    // piece the list is empty and Hint only logs.
    if (isGuideState) Hint();
    if (!allWidget.empty() || finished) return true;
    finished = true;
    if (isGuideState)
        FinishGuide();
    else
        engine::Engine::Get().scheduler().RunAfter(this, DONE_DELAY, [this] { DoneLevel(); });
    return true;
}

void LevelController::FinishGuide() {
    isGuideState = false;
    // This is the key ChooseLevel tests, so the next visit opens the stored level instead of the
    // tutorial.
    engine::Engine::Get().settings().SetInt(GameDefine::FIRST_CHALLENGE, 1);
    if (ChallengeGuideCtrl* guide = challengeGuideCtrl.Get()) guide->FinishAllGuide();
    WinGuideDialog::ShowDialog();
}

bool LevelController::CombineWidgetShadow(Widget* widget, Vec2 point, WidgetShadow* shadow) {
    Wood* hintWood = nullptr;
    for (const auto& cell : allWood) {
        Wood* wood = cell.Get();
        if (wood && Vec2::Distance(CellPoint(*wood), point) < SHADOW_RADIUS) {
            hintWood = wood;
            break;
        }
    }
    // While the drag stays over the same cell, or stays off all cells, the ghost is left as it is.
    // The false returned here therefore does not mean that no ghost is showing.
    if (lastWood.Get() == hintWood) return false;
    lastWood = hintWood;
    WoodList list;
    if (hintWood && CanCombined(widget, hintWood, list)) {
        if (shadow) {
            shadow->SetPosition(woodParentRect, hintWood->node->anchoredPosition);
            shadow->ShowSelf(0.05f);
        }
        return true;
    }
    if (shadow) shadow->HideSelf(0.05f);
    return false;
}

void LevelController::RemoveWidget(Widget* widget) {
    // Copied before the next line clears the piece's own record; otherwise the cells to free would
    // be lost and stay Full.
    const auto list = widget->GetCoverWoods();
    widget->SetCoverWood(std::nullopt);
    if (list) {
        for (const auto& cell : *list) {
            if (Wood* wood = cell.Get()) wood->type = WoodType::Empty;
        }
    }
    // A piece may stand in the list only once. CombineWidget erases a single entry, so a duplicate
    // would keep the list from ever running empty and the level from ending.
    if (Holds(allWidget, widget))
        engine::log::Info("allWidget Add widget error " + Describe(widget));
    else
        allWidget.emplace_back(widget);
}

void LevelController::DoneLevel() {
    if (tutorialLevel) return;
    engine::SettingsStore& settings = engine::Engine::Get().settings();
    UserData::AddMoney(GameDefine::WIN_AWARD);
    // Winning the last level leads back to level 1.
    settings.SetInt(SettingsKeys::PLAY_LEVEL_ID, levelId >= GameDefine::MAX_LEVEL ? 1 : levelId + 1);
    // The saturating sum keeps a very large stored count at its limit instead of overflowing.
    const int wins = engine::SaturatingAdd(settings.GetInt(SettingsKeys::CHALLENGE_COUNT, 0), 1);
    settings.SetInt(SettingsKeys::CHALLENGE_COUNT, wins);
    if (GameController* game = GameController::Instance()) game->endChallengeStars += 1;
    // Compared for equality, so a count of exactly 3 brings this dialog, while 1, 2 or 4 bring the
    // ordinary one.
    if (wins == DAILY_LEVELS)
        CompletedChallengeDialog::ShowDialog(GameDefine::WIN_AWARD);
    else
        WinDialog::ShowDialog(GameDefine::WIN_AWARD);
}

void LevelController::Hint() {
    Widget* piece = nullptr;
    // Takes the first piece off the board that has not been hinted. A piece lifted off the board
    // goes to the end of the list, so its turn comes after those still waiting.
    for (const auto& candidate : allWidget) {
        if (candidate && !Holds(allHintWidget, candidate.Get())) {
            piece = candidate.Get();
            break;
        }
    }
    if (!piece) {
        engine::log::Info("nothing need hint");
        return;
    }
    // Charged only once a piece has been found, so asking with nothing left to show is free. The
    // balance is not looked at here; OnHintClick compares it before calling.
    if (!isGuideState) UserData::ReduceMoney(GameDefine::HINT_EXPEND);
    allHintWidget.emplace_back(piece);
    piece->MarkHinted();
    Wood* target = WoodAt(piece->woodRowIndex, piece->woodColumnIndex);
    if (isGuideState && target) {
        piece->ReleaseGuideLock();
        const Vec2 tray = widgetParentTransform ? widgetParentTransform->anchoredPosition : Vec2{};
        const Vec2 start = tray + piece->node->anchoredPosition;
        if (ChallengeGuideCtrl* guide = challengeGuideCtrl.Get())
            guide->FinishCurStage(start, CellPoint(*target));
    }
    if (target) {
        // The copy is a child of the board, as the cells are, so the target's anchoredPosition can
        // be used for it unchanged.
        WidgetBase* made = WoodyWidgetCreateCtrl::Instance()->CreateWidget(
            piece->id, woodParentRect, WidgetLocationType::None, true, true, false);
        if (auto* copy = dynamic_cast<Widget*>(made)) {
            // The outline parts are children of their cells and do not count here: with 20 cells
            // the copy takes index 20, after 0 to 19.
            copy->node->SetSiblingIndex(int(allWood.size()));
            copy->node->localEulerAngles.z += HINT_START_ANGLE;
            copy->node->anchoredPosition =
                target->node->anchoredPosition + Vec2{-HINT_START_OFFSET, HINT_START_OFFSET};
            copy->HintMove(target->node->anchoredPosition);
        }
    }
    const bool allHinted = std::all_of(allWidget.begin(), allWidget.end(),
                                       [this](const auto& w) { return !w || Holds(allHintWidget, w.Get()); });
    if (!allHinted) return;
    // Besides disabling the button this clears canHint, without which the next coin change could
    // enable it again.
    if (engine::Node* canvas = engine::Engine::Get().Find("Canvas")) {
        if (auto* ui = canvas->GetComponent<ChallengeSceneUICtrl>()) ui->SetHintBtnInteractable(false);
    }
}

void LevelController::ShowLevelError() {
    engine::Engine& e = engine::Engine::Get();
    engine::Node* canvas = e.Find("Canvas");
    if (canvas) {
        if (auto* ui = canvas->GetComponent<ChallengeSceneUICtrl>()) ui->SetHintBtnInteractable(false);
    }
    // A stored level number that no file can have would greet every visit with this message.
    if (!isGuideState && (levelId < 1 || levelId > GameDefine::MAX_LEVEL)) {
        // A number within range is kept even if its file fails to load. The tutorial is excluded
        // because its levelId of 0 did not come from the settings.
        e.settings().SetInt(SettingsKeys::PLAY_LEVEL_ID, 1);
    }
    engine::Node* panel = e.resources().Instantiate(LEVEL_ERROR_TEMPLATE, canvas);
    if (!panel) return;
    if (engine::Node* home = panel->FindDeep("homeButton")) {
        if (auto* button = home->GetComponent<engine::Button>()) {
            // The handler captures nothing, so it does not depend on this controller.
            button->onClick.Add([] { LoadSceneUtil::LoadScene("Main"); });
        }
    }
}

}  // namespace Level
