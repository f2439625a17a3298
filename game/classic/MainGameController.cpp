/*
 * Runs a game on the classic board and its tutorial: dealing three pieces, taking drops, clearing
 * full lines, scoring, saving and ending. A taken drop reserves its cells while the piece flies;
 * on landing its blocks join the board, full lines go, the end test runs and an empty tray is
 * dealt again. Occupied cells are recorded in the cell types, fullMask, the row and column counts
 * and allBlock, and these must change together. Awake builds the board before it fills the tray,
 * and a tray restored from a save stops the first deal.
 */
#include "classic/MainGameController.h"

#include <algorithm>
#include <string>

#include "ads/AdViewIDConstants.h"
#include "ads/AppInterstialAd.h"
#include "ads/AppRewardAd.h"
#include "audio/SoundConstants.h"
#include "audio/SoundHelper.h"
#include "classic/GameDataSave.h"
#include "classic/GameDefine.h"
#include "classic/WidgetData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "pieces/GuideHand.h"
#include "pieces/MainGameUIController.h"
#include "pieces/ObjectPool.h"
#include "pieces/WidgetShadow.h"
#include "pieces/WoodyBlock.h"
#include "pieces/WoodyWidget.h"
#include "pieces/WoodyWidgetCreateCtrl.h"
#include "platform/TestHelper.h"
#include "storage/SettingsKeys.h"
#include "timing/Timer.h"
#include "ui/GameOverAdDialog.h"

using engine::Vec2;
using Level::Scene::WoodType;

namespace {

engine::Ref<MainGameController> instance;

// The score bonus by score / 500; beyond the table it is -25.
constexpr std::array<int, 11> SCORE_BONUS{0, 5, 10, 15, 20, 25, 30, -5, -10, -15, -20};

engine::SettingsStore& Settings() { return engine::Engine::Get().settings(); }

constexpr float GUIDE_PIECE_ALPHA = 0.2f;

}  // namespace

MainGameController* MainGameController::Instance() { return instance.Get(); }

void MainGameController::ResetStatics() { instance.Reset(); }

// --- set-up ---

void MainGameController::Awake() {
    instance = this;
    gameModel = TestHelper::IsEightGameModel() ? GameModel::Eight : GameModel::Ten;
    const bool eight = gameModel == GameModel::Eight;
    // The width must match GameDataSave::BoardWidth for this model, since Parse checks saved cells
    // against that one.
    levelWidth = eight ? EIGHT_LEVEL_WIDTH : TEN_LEVEL_WIDTH;
    woodyWidth = eight ? EIGHT_WOODY_WIDTH : TEN_WOODY_WIDTH;
    widgetCount = eight ? EIGHT_WIDGET_COUNT : TEN_WIDGET_COUNT;
    score = 0;
    needGuide = Settings().GetInt(SettingsKeys::NEED_GUIDE, 1) == 1;
    // The tutorial never keeps a game of the player's: one on disk means the flag went with a
    // damaged settings file, and the tutorial must not come back to write over that game.
    if (needGuide && GameDataSave::HoldsPlayersGame()) {
        engine::log::Warning("tutorial flag lost but a saved game is kept: the tutorial stays done");
        needGuide = false;
        Settings().SetInt(SettingsKeys::NEED_GUIDE, 0);
        if (mainGameUIController) mainGameUIController->needGuide = false;
    }
    higherScore = std::max(0, Settings().GetInt(SettingsKeys::HIGHER_SCORE, 0));  // read into range
    if (mainGameUIController) mainGameUIController->UpdateScore(0, higherScore);
    // higherScore is read before this because restoring a save shows it beside the score.
    InitLevel();
    InitBottomWidget(0);
    if (mainGameUIController) mainGameUIController->ChangeMidImage(gameModel);
    AppInterstialAd::LoadAd(AdViewIDConstants::ResetGame);
    if (AppRewardAd* backLife = AppRewardAd::BackLife()) backLife->LoadAd();
}

void MainGameController::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

void MainGameController::InitLevel() {
    const int w = levelWidth;
    fullMask = BoardMask(w);
    reservedMask = BoardMask(w);
    shapeMasks.clear();
    // The order follows allWidgetConfig, so the shape of piece id n sits at index n - 1, where
    // CheckGameEnd looks for it.
    for (const WidgetConfig& shape : WidgetData::Instance()->allWidgetConfig) shapeMasks.push_back(BoardMask::MakeShape(shape, w));
    if (woodParentRect) woodParentRect->SetSize(float(w * woodyWidth), float(w * woodyWidth));
    woodPosArr.assign(size_t(w), std::vector<Vec2>(size_t(w)));
    engine::Resources& resources = engine::Engine::Get().resources();
    for (int r = 0; r < w; ++r) {
        for (int c = 0; c < w; ++c) {
            engine::Node* cellNode = woodParentRect ? resources.Instantiate(woodTemplate, woodParentRect) : nullptr;
            Wood* cell = cellNode ? cellNode->GetComponent<Wood>() : nullptr;
            if (!cell) cell = (cellNode ? cellNode : engine::Engine::Get().CreateNode("Wood", woodParentRect))->AddComponent<Wood>();
            cell->node->name = "Wood_" + std::to_string(r) + "_" + std::to_string(c);
            cell->rowNum = r;
            cell->columnNum = c;
            cell->type = WoodType::Empty;
            // Offsets from the board's middle in half cells, x to the right and y upwards. On a 10
            // wide board cell (0, 0) gives (-9, 9), which is 4.5 cell widths left and up, and cell
            // (9, 9) gives (9, -9).
            const Vec2 halfCells{float(2 * c - w + 1), float(w - 2 * r - 1)};
            cell->InitPosition(woodParentRect, halfCells, woodyWidth);
            woodPosArr[size_t(r)][size_t(c)] = halfCells * (float(woodyWidth) / 2.0f);
            // Cells are added row by row; WoodAt and EliminateLine rely on the index row * width +
            // column.
            allWood.push_back(cell);
        }
    }
    allRowBlockCount.assign(size_t(w), 0);
    allColumnBlockCount.assign(size_t(w), 0);
    // Last, because restoring blocks needs the cells, positions, masks and counts built above. The
    // tutorial loads its boards from InitGuideLevel instead.
    if (!needGuide) LoadSavedData(-1);
}

// --- geometry ---

MainGameController::Wood* MainGameController::WoodAt(int row, int column) const {
    // The column needs its own test: on a 10 wide board (2, 10) would otherwise give index 30, the
    // cell (3, 0).
    if (row < 0 || column < 0 || row >= levelWidth || column >= levelWidth) return nullptr;
    const size_t index = size_t(row * levelWidth + column);
    return index < allWood.size() ? allWood[index] : nullptr;
}

Vec2 MainGameController::CellCentre(const Wood* cell) const {
    // woodPosArr is relative to the board; adding the board's own position gives a point in its
    // parent's space, which is what FromCanvas converts to.
    const Vec2 board = woodParentRect ? woodParentRect->anchoredPosition : Vec2{};
    return woodPosArr[size_t(cell->rowNum)][size_t(cell->columnNum)] + board;
}

Vec2 MainGameController::FromCanvas(Vec2 canvasPoint) const {
    engine::Node* boardParent = woodParentRect ? woodParentRect->Parent() : nullptr;
    engine::Node* canvasNode = node->Root();
    if (!boardParent || !canvasNode || boardParent == canvasNode) return canvasPoint;
    return boardParent->InverseTransformPoint(canvasNode->TransformPoint(canvasPoint));
}

MainGameController::Wood* MainGameController::FirstWoodWithin(Vec2 position, float radius) const {
    for (Wood* cell : allWood) {
        if (Vec2::Distance(CellCentre(cell), position) < radius) return cell;
    }
    return nullptr;
}

// --- the fit test and the drop cell ---

bool MainGameController::CanCombine(const WidgetBase* piece, const Wood* hint, std::vector<Wood*>& hintWoods) const {
    // hint is the cell under the piece's centre. hintWoods must come in empty, since its size is
    // compared with the block count, and after a false result it may hold part of the piece and
    // must not be used.
    if (!piece || !hint) return false;
    int blocks = 0;
    for (int i = 0; i < int(piece->config.size()); ++i) {
        const auto& row = piece->config[size_t(i)];
        for (int j = 0; j < int(row.size()); ++j) {
            if (row[size_t(j)] != 1) continue;
            ++blocks;
            // With the centre at row 1, column 1 of the grid and hint at (4, 5), the block at grid
            // (0, 2) lands on (3, 6).
            const int r = hint->rowNum + i - piece->centreYIndex;
            const int c = hint->columnNum + j - piece->centreXIndex;
            Wood* target = WoodAt(r, c);
            if (!target) continue;  // off the board: the count below refuses it
            // Cells under a flying piece keep the type Empty until it lands, so the reservation
            // has to be tested as well.
            if (target->type != WoodType::Empty || reservedMask.Test(r, c)) return false;
            hintWoods.push_back(target);
        }
    }
    return int(hintWoods.size()) == blocks;
}

MainGameController::Wood* MainGameController::GetHintWood(const WidgetBase* piece, Vec2 position) const {
    std::vector<Wood*> candidates;
    for (Wood* cell : allWood) {
        const float d = Vec2::Distance(CellCentre(cell), position);
        // A direct hit comes back without a fit test, so CombineWidget still has to call
        // CanCombine on the result.
        if (d < HIT_RADIUS) return cell;
        if (d < CANDIDATE_RADIUS) candidates.push_back(cell);
    }
    // The last fitting candidate in board order wins; distance does not rank them.
    Wood* result = nullptr;
    for (Wood* cell : candidates) {
        std::vector<Wood*> covered;
        if (CanCombine(piece, cell, covered)) result = cell;
    }
    return result;
}

// --- the preview while dragging ---

bool MainGameController::CombineWidgetShadow(WoodyWidget* piece, Vec2 position, WidgetShadow* shadow) {
    Wood* cell = FirstWoodWithin(position, SHADOW_RADIUS);
    // False here means that nothing changed since the last call, not that the piece does not fit.
    // Leaving the board is a change from a cell to null and goes on to hide the shadow.
    if (cell == lastWood) return false;
    lastWood = cell;
    ClearEliminateBlocks();
    std::vector<Wood*> covered;
    if (cell && CanCombine(piece, cell, covered)) {
        // The preview counts on copies, as if the piece had landed: a 10 wide row with 8 full
        // cells and 2 covered ones reaches 10 and is marked. The real counts change in
        // SetCellFull.
        std::vector<int> rows = allRowBlockCount, columns = allColumnBlockCount;
        for (const Wood* c : covered) {
            ++rows[size_t(c->rowNum)];
            ++columns[size_t(c->columnNum)];
        }
        CheckElinimateShadow(rows, columns);
        if (shadow) {
            shadow->SetPosition(woodParentRect, woodPosArr[size_t(cell->rowNum)][size_t(cell->columnNum)]);
            shadow->ShowSelf(0.05f);
        }
        return true;
    }
    if (shadow) shadow->HideSelf(0.05f);
    return false;
}

void MainGameController::CheckElinimateShadow(const std::vector<int>& rowCounts, const std::vector<int>& columnCounts) {
    for (int r = 0; r < levelWidth; ++r) {
        if (rowCounts[size_t(r)] != levelWidth) continue;
        for (WoodyBlock* block : allBlock) {
            if (block->rowNum == r) eliminateBlocks.push_back(block);
        }
    }
    for (int c = 0; c < levelWidth; ++c) {
        if (columnCounts[size_t(c)] != levelWidth) continue;
        for (WoodyBlock* block : allBlock) {
            if (block->columnNum == c) eliminateBlocks.push_back(block);
        }
    }
    engine::Node* list = engine::Engine::Get().resources().Instantiate("WoodyWidgets/EliminateList", woodParentRect);
    if (!list) list = engine::Engine::Get().CreateNode("EliminateList", woodParentRect);
    eliminateParent = list;
    for (WoodyBlock* block : eliminateBlocks) block->node->SetParent(list, true);
    list->localScale = {1.02f, 1.02f, 0.0f};
}

void MainGameController::ClearEliminateBlocks() {
    engine::Node* list = eliminateParent.Get();
    if (!list) {
        eliminateBlocks.clear();
        return;
    }
    list->localScale = {1, 1, 1};
    // The blocks go back to the board before the list is destroyed, so they are no longer its
    // children when it goes.
    for (WoodyBlock* block : eliminateBlocks) block->node->SetParent(woodParentRect, true);
    engine::Engine::Get().Destroy(list);
    eliminateParent.Reset();
    eliminateBlocks.clear();
}

// --- the drop ---

const int* MainGameController::GuideTargets() const {
    return gameModel == GameModel::Eight ? eightGuideWoodIds.data() : guideWoodIds.data();
}

bool MainGameController::CombineWidget(WoodyWidget* piece, Vec2 position) {
    if (!piece) return false;
    Wood* hint = GetHintWood(piece, position);
    if (!hint) return false;
    if (needGuide) {
        // The first guide board is shown at guideId 1, which is 2 by the time of the drop, giving
        // step 0.
        const int step = guideId - 2;  // guideId has already moved past the step on show
        if (step < 0 || step >= int(guideWoodIds.size())) return false;
        const int target = GuideTargets()[step];
        if (hint->rowNum != target % levelWidth || hint->columnNum != target / levelWidth) return false;
    }
    std::vector<Wood*> hintWoods;
    if (!CanCombine(piece, hint, hintWoods)) return false;
    // The tutorial ends only with a drop that is taken, so a refused last drop leaves it running.
    if (needGuide && guideId > 3) FinishGuide();

    // The piece leaves the tray at once and not on landing, so an end test during the flight does
    // not count it as waiting.
    auto it = std::find_if(widgets.begin(), widgets.end(), [piece](const auto& w) { return w.Get() == piece; });
    if (it != widgets.end()) widgets.erase(it);
    else engine::log::Info("widgets Remove error " + piece->node->name);

    for (const Wood* cell : hintWoods) reservedMask.Set(cell->rowNum, cell->columnNum, true);
    piece->MarkLanding();
    landing.emplace_back(piece);
    // The callback holds a Ref and not the bare pointer, because the piece can be destroyed in
    // flight; OnWidgetLanded then gets null from it.
    engine::Ref<WoodyWidget> ref(piece);
    piece->SetPositionAction(woodParentRect, woodPosArr[size_t(hint->rowNum)][size_t(hint->columnNum)],
                             [this, ref, hint, hintWoods] { OnWidgetLanded(ref, hint, hintWoods); });
    return true;
}

void MainGameController::SetCellFull(Wood* cell) {
    // Call this once for a cell that is Empty. A second call would count the cell twice, and its
    // row could reach the full count with a gap in it.
    cell->type = WoodType::Full;
    fullMask.Set(cell->rowNum, cell->columnNum, true);
    ++allRowBlockCount[size_t(cell->rowNum)];
    ++allColumnBlockCount[size_t(cell->columnNum)];
}

void MainGameController::OnWidgetLanded(engine::Ref<WoodyWidget> pieceRef, Wood* hint, std::vector<Wood*> hintWoods) {
    std::erase_if(landing, [&pieceRef](const auto& w) { return !w || w == pieceRef; });
    // Released before the null test, so a piece destroyed in flight does not leave its cells
    // blocked.
    for (const Wood* cell : hintWoods) reservedMask.Set(cell->rowNum, cell->columnNum, false);
    WoodyWidget* piece = pieceRef.Get();
    if (!piece) return;
    for (auto& blockRef : piece->blocks) {
        WoodyBlock* block = blockRef.Get();
        if (!block) continue;
        // Column first, unlike WoodAt and the masks.
        block->ResetLocation(hint->columnNum, hint->rowNum);
        block->KillSequence();
        block->node->SetParent(woodParentRect, true);
        block->OnPlace();
        allBlock.push_back(block);
    }
    piece->blocks.clear();
    engine::Engine::Get().Destroy(piece->node);
    for (Wood* cell : hintWoods) SetCellFull(cell);
    score = engine::SaturatingAdd(score, int(hintWoods.size()));
    // The highlight is undone before lines are cleared, because eliminateBlocks holds bare
    // pointers to blocks that CheckRowClown may send away.
    ClearEliminateBlocks();
    const bool cleared = CheckRowClown();
    if (!breakHigherScore && higherScore < score) breakHigherScore = true;
    if (mainGameUIController) mainGameUIController->UpdateScore(score, breakHigherScore ? score : higherScore);
    // After the last piece of a tray this is false, as no piece is waiting; a normal deal below
    // then runs an end test of its own.
    if (CheckGameEnd()) GameEnd(cleared ? 1.0f : 0.0f);
    InitBottomWidget(0);
}

// --- elimination and scoring ---

bool MainGameController::CheckRowClown() {
    elinimateCount = 0;
    // The full lines are all found before the first is cleared. Clearing a row lowers the column
    // counts, so a column completed by the same piece would be missed afterwards.
    std::vector<int> fullRows, fullColumns;
    for (int r = 0; r < levelWidth; ++r) {
        if (allRowBlockCount[size_t(r)] == levelWidth) fullRows.push_back(r);
    }
    for (int c = 0; c < levelWidth; ++c) {
        if (allColumnBlockCount[size_t(c)] == levelWidth) fullColumns.push_back(c);
    }
    elinimateCount = int(fullRows.size() + fullColumns.size());
    for (int r : fullRows) EliminateLine(true, r);
    for (int c : fullColumns) EliminateLine(false, c);
    if (elinimateCount >= GameDefine::ELIMINATE_STRENGTH && mainGameUIController) mainGameUIController->Shake(0.1f);
    const int k = elinimateCount;
    // One line gives 10, two give 30 and three give 60, on top of the one point per block added on
    // landing.
    score = engine::SaturatingAdd(score, 5 * k * (k + 1));
    if (k == 0) return false;
    PlayBlockDrop();
    return true;
}

// Sends the line's cells their message. A block acts only on a message naming its own cell, so each
// placed block hears the one message of its cell rather than all of them; blocks under the board
// that are not placed any more are falling already and would ignore it.
void MainGameController::EliminateLine(bool isRow, int line) {
    const int w = levelWidth;
    std::vector<int>& own = isRow ? allRowBlockCount : allColumnBlockCount;
    std::vector<int>& crossing = isRow ? allColumnBlockCount : allRowBlockCount;
    // With a full row and a full column of 10, clearing the row sets it to 0 and the column to 9;
    // clearing the column then sets that to 0 and leaves the row at 0.
    own[size_t(line)] = 0;
    // The guard keeps a crossing line that an earlier pass already emptied from going negative.
    for (int k = 0; k < w; ++k) {
        if (crossing[size_t(k)] > 0) --crossing[size_t(k)];
        const int r = isRow ? line : k, c = isRow ? k : line;
        allWood[size_t(r * w + c)]->OnEliminate(WidgetInfo(r, c, WoodType::Empty));
    }
    // Collected first and told afterwards, because RemoveBlock erases from allBlock and would
    // upset a loop running over it.
    std::vector<WoodyBlock*> onLine;
    for (WoodyBlock* block : allBlock) {
        if ((isRow ? block->rowNum : block->columnNum) == line) onLine.push_back(block);
    }
    for (WoodyBlock* block : onLine) block->OnEliminate(WidgetInfo(block->rowNum, block->columnNum, WoodType::Empty));
    if (isRow) fullMask.ClearRow(line);
    else fullMask.ClearColumn(line);
}

void MainGameController::PlayBlockDrop() { SoundHelper::PlaySoundEffect(SoundConstants::BLOCK_DRAP); }

void MainGameController::RemoveBlock(WoodyBlock* block) {
    auto it = std::find(allBlock.begin(), allBlock.end(), block);
    if (it != allBlock.end()) allBlock.erase(it);
    else engine::log::Info("Remove Block error" + (block ? block->node->name : std::string()));
}

// --- dealing ---

void MainGameController::PruneWidgets() {
    // A piece marked for destruction can still be reached through its Ref, so both tests are
    // needed before the tray counts as empty.
    std::erase_if(widgets, [](const auto& w) { return !w || w->node->IsDestroyPending(); });
}

std::vector<WoodyWidget*> MainGameController::LiveWidgets() const {
    std::vector<WoodyWidget*> out;
    for (const auto& w : widgets) {
        if (WoodyWidget* piece = w.Get(); piece && !piece->node->IsDestroyPending()) out.push_back(piece);
    }
    return out;
}

void MainGameController::InitBottomWidget(float waitTime) {
    PruneWidgets();
    // Lets OnWidgetLanded call this after each drop: nothing is dealt while a piece is still in
    // the tray.
    if (!widgets.empty()) return;
    if (!needGuide) {
        RemoveAndAddBottomWidget(waitTime, false);
        return;
    }
    if (GuideHand* hand = guideHand.Get()) engine::Engine::Get().Destroy(hand->node);
    Timer::Schedule(guideId == 1 ? 0.0f : 0.5f, [this] { InitGuideLevel(); }, this);
}

void MainGameController::RemoveAndAddBottomWidget(float waitTime, bool isSimple) {
    for (WoodyWidget* piece : LiveWidgets()) piece->ScaleAndRemove();
    widgets.clear();
    if (!mainGameUIController) return;
    for (int slot = 0; slot < 3; ++slot) {
        const int id = isSimple ? GetSimpleWidgetId() : GetWidgetId();
        if (WoodyWidget* piece = mainGameUIController->CreatNewWidget(id, slot, gameModel, waitTime)) widgets.emplace_back(piece);
    }
    if (CheckGameEnd()) {
        GameEnd(2);
    } else if (IsEndPending()) {
        // A refresh during the wait before the end dialog made a piece fit again: the game goes on.
        engine::Engine::Get().scheduler().Cancel(pendingEnd);
        curState = GameState::None;
    }
}

int MainGameController::GetSimpleWidgetId() { return engine::Engine::Get().random().Range(1, 9); }

int MainGameController::GetWidgetId() {
    engine::Random& random = engine::Engine::Get().random();
    auto draw = [&] {
        const int k = random.Range(1, widgetCount + 1);
        // Draws from 20 up are mapped to otherWidgetIds: 20 takes entry 0, 22 entry 2, and 23 or
        // more entry 3.
        return k >= 20 ? otherWidgetIds[size_t(std::min(k - 20, 3))] : k;
    };
    int id = draw();
    bool redrawn = false;
    // At a rate of 30 a roll of 0 to 30 keeps the piece and a higher one draws again. Even a rate
    // of 0 passes on a roll of 0, so the loop can end whatever the table holds.
    while (random.Range(0, 100) > GetWidgetAppearRate(score, id)) {
        engine::log::Info(std::to_string(id) + " change to");
        id = draw();
        redrawn = true;
    }
    if (redrawn) engine::log::Info(std::to_string(id));
    return id;
}

int MainGameController::GetWidgetAppearRate(int score, int id) {
    // Score 1250 is band 2, bonus 10; from 5500 on the bonus is -25.
    const int band = std::max(0, score) / 500;
    const int bonus = band > 10 ? -25 : SCORE_BONUS[size_t(band)];
    const WidgetData* data = WidgetData::Instance();
    auto rateOf = [](const std::map<int, int>& table, int key) {
        auto it = table.find(key);
        return it == table.end() ? 0 : it->second;
    };
    // Early on the piece's own rate counts: 60 in the table at score 1250 becomes 70. An id
    // missing from the table starts from 0.
    if (score < 3000) return std::clamp(rateOf(data->startWidgetAppearRate, id) + bonus, 0, 100);
    // From 3000 on the pieces share one rate, and endWidgetAppearRate sets a lower limit per
    // piece. Score 4000 is band 8, bonus -10, so 90 unless the piece's limit is higher; score 3200
    // gives 130, held to 100.
    const int general = 100 + bonus;
    const int floor = rateOf(data->endWidgetAppearRate, id);
    return general < floor ? floor : std::min(general, 100);
}

bool MainGameController::CheckGameEnd() const {
    // Without a waiting piece the game has not ended, so an empty tray gives false.
    bool anyWaiting = false;
    for (const auto& ref : widgets) {
        const WoodyWidget* piece = ref.Get();
        if (!piece || piece->node->IsDestroyPending()) continue;
        anyWaiting = true;
        // The id test guards the index into shapeMasks; a waiting piece with an invalid id counts
        // as one that does not fit.
        if (WidgetData::IsValidId(piece->id) && fullMask.FitsAnywhere(shapeMasks[size_t(piece->id - 1)], &reservedMask))
            return false;
    }
    return anyWaiting;
}

// --- the end of a game ---

bool MainGameController::IsEndPending() const { return engine::Engine::Get().scheduler().IsPending(pendingEnd); }

void MainGameController::GameEnd(float delayTime) {
    // Set now and not when the dialog opens, so KeepUnfinishedGame clears the save during the
    // delay instead of writing it.
    curState = GameState::Fail;
    // One end at a time: a second end while the first still waits would open two dialogs.
    engine::Engine::Get().scheduler().Cancel(pendingEnd);
    pendingEnd = Timer::Schedule(delayTime, [this] { RunEndStep(); }, this);
}

void MainGameController::RunEndStep() {
    if (backLifeNum > 0) {
        ShowGameEnd();
        return;
    }
    // The offer is counted when made, whether taken or not, so a game has one chance to continue;
    // ResetGame sets it back to 0.
    backLifeNum += 1;
    GameOverAdDialog::ShowDialog([this] { ShowGameEnd(); }, [this] { OnBackLife(); });
}

void MainGameController::OnBackLife() {
    // Cleared before the deal, since a deal that fits nowhere sets Fail again and that must stand.
    curState = GameState::None;
    RemoveAndAddBottomWidget(0.5f, true);
}

void MainGameController::ShowGameEnd() {
    GameDataSave::DataClear(gameModel);
    bool unlocked = false;
    SaveHigherScore(unlocked);
    if (!mainGameUIController) return;
    if (unlocked) mainGameUIController->OpenUnlockChallengeWindow(score, 0);
    else mainGameUIController->OpenLoseWindow(score, 0);
}

void MainGameController::SaveHigherScore(bool& unlockChallenge) {
    if (breakHigherScore) Settings().SetInt(SettingsKeys::HIGHER_SCORE, score);
    // A missing setting counts as locked. Once it is 0 this branch is not entered again, so the
    // unlock is reported one time. The parameter is set to true and otherwise left alone, so
    // callers start it at false.
    if (Settings().GetInt(SettingsKeys::LOCK_CHALLENGE, 1) == 1 && score >= GameDefine::UNLOCK_CHALLENGE_SCORE) {
        Settings().SetInt(SettingsKeys::LOCK_CHALLENGE, 0);
        unlockChallenge = true;
    }
}

void MainGameController::ResetGame() {
    bool unused = false;
    // Runs first because it needs score and breakHigherScore, which are reset below; the
    // higherScore read further down then includes the new record.
    SaveHigherScore(unused);
    backLifeNum = 0;
    curState = GameState::None;
    engine::Engine::Get().scheduler().Cancel(pendingEnd);
    ClearEliminateBlocks();
    for (Wood* cell : allWood) cell->type = WoodType::Empty;
    for (WoodyBlock* block : allBlock) block->DelayPlayEliminateAnim();
    if (!allBlock.empty()) PlayBlockDrop();
    allBlock.clear();
    std::fill(allRowBlockCount.begin(), allRowBlockCount.end(), 0);
    std::fill(allColumnBlockCount.begin(), allColumnBlockCount.end(), 0);
    fullMask.ClearAll();
    breakHigherScore = false;
    score = 0;
    higherScore = std::max(0, Settings().GetInt(SettingsKeys::HIGHER_SCORE, 0));  // read into range
    if (mainGameUIController) {
        mainGameUIController->UpdateScore(0, higherScore);
        mainGameUIController->RemoveAllWidget();
    }
    widgets.clear();
    InitBottomWidget(0.5f);
}

// --- the saved game ---

void MainGameController::KeepUnfinishedGame() {
    if (curState == GameState::Fail) GameDataSave::DataClear(gameModel);
    else SaveLevelData();
}

// A drop still in flight lands first, so the save holds its blocks on the board rather than losing
// the piece between the tray and the board.
void MainGameController::LandPendingDrops() {
    // A copy, because finishing a tween runs OnWidgetLanded, which erases from landing.
    const auto flying = landing;
    for (const auto& piece : flying) {
        if (WoodyWidget* p = piece.Get()) engine::tween::KillTweensOf(p->node, true);
    }
}

void MainGameController::SaveLevelData() {
    LandPendingDrops();
    if (curState == GameState::Fail) {
        // Landing the last drop can end the game; an ended game keeps no save.
        GameDataSave::DataClear(gameModel);
        return;
    }
    GameDataSave::SaveLevelData(allBlock, score, LiveWidgets(), 0);
}

void MainGameController::DeleteLevelData() { GameDataSave::DataClear(gameModel); }

void MainGameController::LoadSavedData(int id) {
    std::optional<LevelData> data;
    if (id <= 0) {
        data = GameDataSave::LoadLevelData(gameModel);
    } else {
        data = GameDataSave::LoadGuideLevel(id, gameModel);
        if (WidgetBase* ghost = guideWidget.Get()) engine::Engine::Get().Destroy(ghost->node);
    }
    // Without a record the score and tray stay as they are, and the next step copes:
    // InitBottomWidget deals, or InitGuideLevel ends the tutorial.
    if (!data) return;
    score = data->Score;
    if (mainGameUIController) mainGameUIController->UpdateScore(score, higherScore);
    RestoreBlocks(*data);
    for (const WidgetDataModel& model : data->widgets) {
        if (!mainGameUIController) break;
        if (WoodyWidget* piece = mainGameUIController->CreatNewWidget(model.Id, model.Index, gameModel, 0)) widgets.emplace_back(piece);
    }
    // Comes after the tray is filled, because ShowGuidePiece takes the first waiting piece as the
    // hand's start.
    if (id >= 1 && !data->widgets.empty()) ShowGuidePiece(data->widgets.front().Id);
}

void MainGameController::RestoreBlocks(const LevelData& data) {
    const int size = gameModel == GameModel::Eight ? GameDefine::CHALLENGE_BOX_WIDTH : GameDefine::NORMAL_BOX_WIDTH;
    for (const BlockData& saved : data.AllBlock) {
        Wood* cell = WoodAt(saved.RowNum, saved.ColumnNum);
        // A guide board laid over blocks the last step left behind keeps one block per cell.
        if (!cell || cell->type != WoodType::Empty) {
            engine::log::Info("Restore Block skipped " + std::to_string(saved.RowNum) + "," + std::to_string(saved.ColumnNum));
            continue;
        }
        engine::Node* blockNode = ObjectPool::Instance()->GetObj("Block");
        WoodyBlock* block = blockNode ? blockNode->GetComponent<WoodyBlock>() : nullptr;
        if (!block) continue;
        blockNode->SetParent(woodParentRect, false);
        block->rowNum = saved.RowNum;
        block->columnNum = saved.ColumnNum;
        block->SetLocalPosition(woodPosArr[size_t(saved.RowNum)][size_t(saved.ColumnNum)]);
        block->InitColorId(saved.ColorID);
        block->SetSize(size);
        // Marked full once the block is in hand, so a cell whose block could not be made stays
        // Empty.
        SetCellFull(cell);
        allBlock.push_back(block);
    }
}

// --- the tutorial ---

void MainGameController::InitGuideLevel() {
    const int step = guideId;
    LoadSavedData(step);
    // Raised after the load: ShowGuidePiece, called inside it, uses guideId - 1 as the step's
    // index, and CombineWidget later uses guideId - 2 for the same step.
    guideId += 1;
    // A guide board that is missing or damaged would leave the tray empty for good: the tutorial
    // gives way to a normal game instead.
    if (LiveWidgets().empty()) {
        engine::log::Warning("guide board " + std::to_string(step) + " unusable; tutorial skipped");
        FinishGuide();
        InitBottomWidget(0);
    }
}

void MainGameController::ShowGuidePiece(int pieceId) {
    const bool eight = gameModel == GameModel::Eight;
    WidgetBase* ghost = WoodyWidgetCreateCtrl::Instance()->CreateWidget(pieceId, woodParentRect, WidgetLocationType::None,
                                                                       eight, true, false);
    if (!ghost) return;
    guideWidget = ghost;
    ghost->Init(pieceId, float(eight ? GameDefine::CHALLENGE_BOX_WIDTH : GameDefine::NORMAL_BOX_WIDTH));
    ghost->SetAlpha(GUIDE_PIECE_ALPHA);
    // The ghost only shows the target: a press must never take it for a piece of the tray.
    if (ghost->group) ghost->group->blocksRaycasts = false;
    const int target = GuideTargets()[std::clamp(guideId - 1, 0, 2)];
    if (target < 0 || target >= int(allWood.size())) return;
    const Wood* cell = allWood[size_t(target)];
    ghost->SetPosition(woodParentRect, woodPosArr[size_t(cell->rowNum)][size_t(cell->columnNum)]);

    const std::vector<WoodyWidget*> waiting = LiveWidgets();
    engine::Node* handNode = engine::Engine::Get().resources().Instantiate("GuideHand", woodParentRect->Parent());
    GuideHand* hand = handNode ? handNode->GetComponent<GuideHand>() : nullptr;
    if (!hand || waiting.empty()) return;
    guideHand = hand;
    // The hand starts at the first tray piece's resting place, not where it stands now: it has
    // not slid in yet. The tray lives in a panel of its own, so the place goes through the canvas.
    const WoodyWidget* first = waiting.front();
    engine::Node* slot = first->node->Parent();
    const Vec2 start = slot ? woodParentRect->Parent()->InverseTransformPoint(slot->TransformPoint(first->oldPosition))
                            : first->oldPosition;
    // The ghost's position is relative to the board, so the board's own is added to bring both
    // ends into the parent's space, where the hand lives.
    const Vec2 end = ghost->node->anchoredPosition + woodParentRect->anchoredPosition;
    hand->Init(start, end, ghost->node);
}

void MainGameController::FinishGuide() {
    if (WidgetBase* ghost = guideWidget.Get()) engine::Engine::Get().Destroy(ghost->node);
    if (GuideHand* hand = guideHand.Get()) engine::Engine::Get().Destroy(hand->node);
    // The flag has three holders, this controller, the settings and the UI controller, and all are
    // cleared here; the stored one keeps the tutorial from returning at the next start.
    needGuide = false;
    Settings().SetInt(SettingsKeys::NEED_GUIDE, 0);
    if (mainGameUIController) mainGameUIController->needGuide = false;
}

void MainGameController::PauseGuide() {
    if (!needGuide) return;
    if (GuideHand* hand = guideHand.Get()) hand->PauseShow();
}

void MainGameController::ContinueGuide() {
    if (!needGuide) return;
    if (GuideHand* hand = guideHand.Get()) hand->ContinueShow();
}
