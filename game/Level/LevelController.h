#pragma once

#include <string>
#include <vector>

#include "Core/SceneSingleton.h"
#include "Level/Level.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Node;
class Text;
}  // namespace engine
class WidgetShadow;

namespace Level {

namespace Scene {
class Wood;
class Widget;
}  // namespace Scene
class ChallengeGuideCtrl;

using WoodList = std::vector<engine::Ref<Scene::Wood>>;

// The one controller of the challenge scene: picks the level, builds its board, outline and tray,
// judges every drop and ghost of a piece, sells hints and pays out a won level. Lives with the
// scene "Game"; pieces, buttons and the tutorial reach it through Instance().
class LevelController : public Core::SceneSingleton<LevelController> {
  public:
    // Snapping radii around a cell's centre: half a cell less and more COMBINE_OFFSET, and half a cell.
    static constexpr float DIRECT_RADIUS = 44.0f;
    static constexpr float CANDIDATE_RADIUS = 74.0f;
    static constexpr float SHADOW_RADIUS = 59.0f;
    static constexpr float DONE_DELAY = 0.2f;
    // The hint copy starts this far up and to the left of its place.
    static constexpr float HINT_START_OFFSET = 100.0f;
    static constexpr float HINT_START_ANGLE = 45.0f;
    static constexpr const char* LEVEL_PATH = "Levels/level_";
    // Shown instead of a board when the level file is missing or unsound.
    static constexpr const char* LEVEL_ERROR_TEXT = "This level could not be loaded.";
    static constexpr const char* LEVEL_ERROR_TEMPLATE = "Challenge/LevelError";

    engine::Ref<engine::Node> woodParentTransform;    // set in the scene: the board
    engine::Ref<engine::Node> widgetParentTransform;  // set in the scene: the tray
    std::string woodTemplate;                         // set in the scene: a cell to fill
    std::string woodBlockTemplate;                    // a filled cell
    std::string woodOutTemplate;                      // a place outside the board
    WoodList allWood;
    std::vector<engine::Ref<Scene::Widget>> allWidget;      // pieces off the board
    std::vector<engine::Ref<Scene::Widget>> allHintWidget;  // pieces hinted, in hint order
    float halfMarginWidth = 5.0f;
    engine::Node* woodParentRect = nullptr;
    Level level;
    int levelId = 0;
    bool isGuideState = false;
    engine::Ref<ChallengeGuideCtrl> challengeGuideCtrl;
    engine::Ref<Scene::Wood> lastWood;
    engine::Ref<engine::Text> levelText;  // set in the scene: the title, "Level 7" or "Tutorial"

    void Awake() override;
    void Start() override;

    void InitLevel(int levelId);
    // Builds the pieces, the tray, the cells and the outline of `level`. InitLevel calls it once the
    // file has passed the level check; tests call it on records of their own.
    void BuildLevel();
    // Inside the board: on the grid and a cell to fill or a filled cell. Reads the level record.
    bool FindWood(int row, int column) const;
    void SetMarginNew(Scene::Wood* wood, bool isHorizontal, bool isTop, bool isRight, bool isNormal);

    // The drop of a piece with its centre cell at point (canvas units); true when it was fitted.
    bool CombineWidget(Scene::Widget* widget, engine::Vec2 point);
    // The cell a drop at point aims at, or nullptr.
    Scene::Wood* GetHintWood(Scene::Widget* widget, engine::Vec2 point);
    // Can the piece lie with its centre cell on hintWood? Appends the cells it would cover to list.
    bool CanCombined(Scene::Widget* widget, Scene::Wood* hintWood, WoodList& list);
    // The ghost while dragging; true when it was shown at a new cell.
    bool CombineWidgetShadow(Scene::Widget* widget, engine::Vec2 point, WidgetShadow* shadow);
    // A piece leaves the board: its cells are free again and it waits in the tray.
    void RemoveWidget(Scene::Widget* widget);
    void DoneLevel();
    // Shows where the next piece not yet hinted belongs; 60 coins outside the tutorial.
    void Hint();

    // "" when the level was built; else why it could not be, as the screen also says.
    const std::string& LoadProblem() const { return loadProblem; }
    // A cell's centre in the canvas's coordinates.
    engine::Vec2 CellPoint(const Scene::Wood& wood) const;

  private:
    int ChooseLevel();
    bool LoadLevel(int id);
    void BuildPieces();
    void BuildCells();
    void BuildOutline(Scene::Wood* wood, int row, int column);
    Scene::Wood* WoodAt(int row, int column) const;
    void FinishGuide();
    void ShowLevelError();
    static bool Holds(const std::vector<engine::Ref<Scene::Widget>>& list, const Scene::Widget* widget);

    std::string loadProblem;
    // isGuideState ends with the tutorial; the level stays the tutorial, which pays nothing.
    bool tutorialLevel = false;
    // The last piece went in once: the tutorial ended or the win is on its way. Pieces picked up
    // and fitted again afterwards finish nothing more.
    bool finished = false;
};

}  // namespace Level
