#pragma once

#include <array>
#include <string>
#include <vector>

#include "Level/Scene/Wood.h"
#include "classic/BoardMask.h"
#include "classic/GameModel.h"
#include "classic/GameState.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"

namespace engine {
class Node;
}
class MainGameUIController;
class WidgetBase;
class WidgetShadow;
class WoodyBlock;
class WoodyWidget;
class GuideHand;
struct LevelData;

// The classic game's rules and board: placement, elimination and scoring, dealing, the end of a
// game with its one continue, the tutorial and the saved game. One per classic screen, reached
// through Instance(); the pieces report drags and releases to it, the dialogs start new games.
class MainGameController : public engine::Component {
public:
    using Wood = Level::Scene::Wood;

    static constexpr int TEN_LEVEL_WIDTH = 10;
    static constexpr int TEN_WOODY_WIDTH = 94;
    static constexpr int TEN_WIDGET_COUNT = 19;
    static constexpr int EIGHT_LEVEL_WIDTH = 8;
    static constexpr int EIGHT_WOODY_WIDTH = 118;
    static constexpr int EIGHT_WIDGET_COUNT = 23;
    // Snapping radii, the same on both board sizes: half a 10 by 10 cell, less or more the offset.
    static constexpr float HIT_RADIUS = 32.0f;
    static constexpr float CANDIDATE_RADIUS = 62.0f;
    static constexpr float SHADOW_RADIUS = 47.0f;

    // Set by the scene.
    std::string woodTemplate = "WoodyWidgets/Wood";
    engine::Node* woodParentRect = nullptr;
    MainGameUIController* mainGameUIController = nullptr;

    std::vector<Wood*> allWood;
    std::vector<int> allRowBlockCount;
    std::vector<int> allColumnBlockCount;
    std::vector<engine::Ref<WoodyWidget>> widgets;
    std::vector<WoodyBlock*> allBlock;
    std::vector<WoodyBlock*> eliminateBlocks;
    std::vector<std::vector<engine::Vec2>> woodPosArr;
    int elinimateCount = 0;
    int score = 0;
    int higherScore = 0;
    bool breakHigherScore = false;
    engine::Ref<engine::Node> eliminateParent;
    GameModel gameModel = GameModel::Ten;
    int levelWidth = TEN_LEVEL_WIDTH;
    int woodyWidth = TEN_WOODY_WIDTH;
    int widgetCount = TEN_WIDGET_COUNT;
    GameState curState = GameState::None;
    bool needGuide = false;
    int guideId = 1;
    std::array<int, 3> guideWoodIds{55, 55, 55};
    std::array<int, 3> eightGuideWoodIds{36, 36, 36};
    engine::Ref<WidgetBase> guideWidget;
    engine::Ref<GuideHand> guideHand;
    std::array<int, 4> otherWidgetIds{21, 24, 27, 28};
    int backLifeNum = 0;
    Wood* lastWood = nullptr;

    static MainGameController* Instance();
    static void ResetStatics();

    // Set-up when the classic screen is created.
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool) override { KeepUnfinishedGame(); }
    void OnApplicationFocus(bool) override { KeepUnfinishedGame(); }
    void OnApplicationQuit() override { KeepUnfinishedGame(); }

    // --- moves (the dragged piece calls these; positions are in the board node's parent space) ---
    // The preview while dragging: true when this call showed the shadow on a new cell.
    bool CombineWidgetShadow(WoodyWidget* piece, engine::Vec2 position, WidgetShadow* shadow);
    // The drop: true when the piece is accepted and flies onto the board.
    bool CombineWidget(WoodyWidget* piece, engine::Vec2 position);
    void RemoveBlock(WoodyBlock* block);
    // A point of the canvas node's space in the board node's parent space.
    engine::Vec2 FromCanvas(engine::Vec2 canvasPoint) const;

    // --- dealing and the end test ---
    void RemoveAndAddBottomWidget(float waitTime, bool isSimple);
    int GetWidgetId();
    int GetSimpleWidgetId();
    static int GetWidgetAppearRate(int score, int id);
    // No waiting piece fits anywhere (an empty tray is never the end).
    bool CheckGameEnd() const;
    // The fit test: collects the cells the piece would cover with its centre cell on hint.
    bool CanCombine(const WidgetBase* piece, const Wood* hint, std::vector<Wood*>& hintWoods) const;

    // --- the life of a game ---
    void ResetGame();
    void SaveHigherScore(bool& unlockChallenge);
    void SaveLevelData();
    void DeleteLevelData();
    void PauseGuide();
    void ContinueGuide();
    // An end step is waiting to show the continue offer or the end dialog.
    bool IsEndPending() const;

    // The waiting pieces that are still alive, in tray order of dealing.
    std::vector<WoodyWidget*> LiveWidgets() const;
    Wood* WoodAt(int row, int column) const;
    // The centre of a cell in the board node's parent space.
    engine::Vec2 CellCentre(const Wood* cell) const;

private:
    void InitLevel();
    Wood* GetHintWood(const WidgetBase* piece, engine::Vec2 position) const;
    Wood* FirstWoodWithin(engine::Vec2 position, float radius) const;
    void CheckElinimateShadow(const std::vector<int>& rowCounts, const std::vector<int>& columnCounts);
    void ClearEliminateBlocks();
    bool CheckRowClown();
    void EliminateLine(bool isRow, int line);
    void PlayBlockDrop();
    void OnWidgetLanded(engine::Ref<WoodyWidget> piece, Wood* hint, std::vector<Wood*> hintWoods);
    void LandPendingDrops();
    void InitBottomWidget(float waitTime);
    void GameEnd(float delayTime);
    void RunEndStep();
    void OnBackLife();
    void ShowGameEnd();
    void InitGuideLevel();
    void FinishGuide();
    void LoadSavedData(int id);
    void RestoreBlocks(const LevelData& data);
    void ShowGuidePiece(int pieceId);
    void KeepUnfinishedGame();
    void PruneWidgets();
    const int* GuideTargets() const;
    void SetCellFull(Wood* cell);

    std::vector<BoardMask::Shape> shapeMasks;  // by piece id - 1, for this board's width
    BoardMask fullMask;
    // Cells promised to drops still in flight: no other piece may take them meanwhile.
    BoardMask reservedMask;
    std::vector<engine::Ref<WoodyWidget>> landing;
    engine::TaskHandle pendingEnd;
};
