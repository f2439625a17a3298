#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scheduler.h"
#include "engine/Settings.h"
#include "engine/Tween.h"

// The engine: the scene roots, the frame loop, time, scenes and the services a backend provides.
// One engine exists at a time and is reachable through Engine::Get().
//
// A frame, in order: input events, every pending Start then every Update, timed tasks that are due,
// tweens, LateUpdate, drawing, end-of-frame tasks, deferred destroys, a pending scene load.
namespace engine {

struct Date {
    int year = 2026;
    int month = 1;
    int day = 1;
    // "YYYY-MM-DD".
    std::string ToString() const;
    static std::optional<Date> Parse(const std::string& text);
    bool operator==(const Date&) const = default;
};

// The device's screen as the backend last reported it: drawable size in pixels and density.
struct ScreenInfo {
    int width = 1080;
    int height = 1920;
    float dpi = 160.0f;
};

struct Platform {
    IRenderer* renderer = nullptr;  // nullptr: nothing is drawn
    IAudioDevice* audio = nullptr;
    IHttp* http = nullptr;
    IHost* host = nullptr;
};

struct EngineConfig {
    std::filesystem::path dataDir;    // everything persistent
    std::filesystem::path assetsDir;  // the shipped text assets
    uint64_t seed = 0;                // 0: seeded from the clock
    std::optional<Date> date;         // the device's local date; the system clock when absent
    // Where what is made at start-up is kept for the next start (Resources::KeepMade): the data
    // folder unless given; bySection: a file for each section (Resources::keptBySection).
    struct Kept {
        std::filesystem::path dir;
        bool bySection = false;
    } kept;
};

using SceneBuilder = std::function<void()>;

class Engine {
public:
    Engine(Platform platform, EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine; only valid while one exists.
    static Engine& Get();
    static bool Exists();

    // Runs one frame that lasts realDelta seconds of real time.
    void Frame(float realDelta);

    // --- time ---
    double Time() const { return gameTime; }
    double RealTime() const { return realTime; }
    float DeltaTime() const { return deltaTime; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    float TimeScale() const { return timeScale; }
    void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
    long FrameCount() const { return frameCount; }
    int TargetFrameRate() const { return targetFrameRate; }
    void SetTargetFrameRate(int fps) { targetFrameRate = fps; }
    Date LocalDate() const;
    void SetLocalDate(std::optional<Date> date) { dateOverride = date; }

    // --- the screen (backends report changes; the game's screen fitting reads it) ---
    const ScreenInfo& Screen() const { return screen; }
    void SetScreen(const ScreenInfo& info) { screen = info; }

    // --- the scene tree ---
    // A new node as a root of the current scene (or under parent).
    Node* CreateNode(const std::string& name, Node* parent = nullptr);
    // Destroys a node (with its subtree) or a component at the end of the frame.
    void Destroy(Node* node);
    void Destroy(Component* component);
    // Destroys at once; only for tear-down and tests.
    void DestroyImmediate(Node* node);
    // An active node by name, or by path "Root/Child/Name", searching every root.
    Node* Find(const std::string& nameOrPath) const;
    // Every root, in draw order (canvas sorting order, then creation).
    std::vector<Node*> RootsInDrawOrder() const;
    const std::vector<std::unique_ptr<Node>>& Roots() const { return roots; }
    void DontDestroyOnLoad(Node* node);
    // Places a node built outside the tree under parent (nullptr: a root) and activates it.
    Node* AdoptNode(std::unique_ptr<Node> node, Node* parent);

    // --- scenes ---
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return scenes.count(name) != 0; }
    // Replaces the current scene at the end of this frame (objects marked to survive stay).
    void LoadScene(const std::string& name);
    const std::string& ActiveScene() const { return activeScene; }
    bool SceneLoadPending() const { return !pendingScene.empty(); }

    // --- application life cycle, delivered to every live component ---
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();

    // --- services ---
    Scheduler& scheduler() { return scheduler_; }
    TweenManager& tweens() { return tweens_; }
    Resources& resources() { return resources_; }
    Input& input() { return input_; }
    SettingsStore& settings() { return settings_; }
    Random& random() { return random_; }
    const Platform& platform() const { return platform_; }
    const EngineConfig& config() const { return config_; }
    const std::filesystem::path& DataDir() const { return config_.dataDir; }
    const std::filesystem::path& KeptDir() const {
        return config_.kept.dir.empty() ? config_.dataDir : config_.kept.dir;
    }
    // Builds the draw list of the current tree (also used by renderers and screenshots).
    void BuildDrawList(std::vector<DrawQuad>& out);
    Color clearColor = Color::Hex(0x3B2A1E);
    // Draws a frame now (outside the frame loop), for screenshots.
    void Draw();

    // Called before every component's OnDestroy in a scene change; used by the game to clear
    // per-scene statics.
    std::vector<std::function<void(const std::string& sceneName)>> onSceneLoaded;

private:
    friend class Node;
    friend class Component;

    void RegisterComponent(Component* component);
    void UnregisterComponent(Component* component);
    // Puts the component in, or takes it out of, the lists the frame passes, as its state asks.
    // Out of line: inlined in each caller it was a kilobyte of the page's download.
    [[gnu::noinline]] void TrackFrameHooks(Component* component);
    void RunUpdates(bool late);
    template <class Visit>
    void VisitInOrder(const std::vector<Component*>& list, uint64_t limit, Visit visit);
    void FlushDestroys();
    void DestroyNow(Node* node);
    void DoLoadScene();
    void AddRoot(std::unique_ptr<Node> node);
    std::unique_ptr<Node> TakeRoot(Node* node);
    void ForEachLiveComponent(const std::function<void(Component&)>& fn);
    void RootsInDrawOrder(std::vector<Node*>& ordered) const;

    Platform platform_;
    EngineConfig config_;
    Scheduler scheduler_;
    TweenManager tweens_;
    Resources resources_;
    Input input_;
    SettingsStore settings_;
    Random random_;

    std::vector<std::unique_ptr<Node>> roots;
    std::vector<Component*> live;  // awake components in registration order; null slots compacted
    size_t liveNulls = 0;
    // Of the awake and enabled components, in registration order: those whose Start is still to
    // run, and those with an Update or LateUpdate. The rest cost a frame nothing.
    std::vector<Component*> starting;
    std::vector<Component*> updating;
    uint64_t nextOrder = 1;
    uint64_t frameListsChanges = 0;  // a pass walking a list finds its place again when this moves
    std::vector<Ref<Node>> pendingNodeDestroys;
    std::vector<Ref<Component>> pendingComponentDestroys;
    std::vector<Ref<Node>> flushNodes;
    std::vector<Ref<Component>> flushComponents;
    bool flushing = false;
    // DestroyNow's subtree lists, by depth; each stays put as more are added.
    std::vector<std::unique_ptr<std::vector<Node*>>> destroyScratch;
    size_t destroyDepth = 0;
    mutable std::vector<std::pair<int, Node*>> rootOrders;
    std::vector<DrawQuad> drawList;
    std::vector<Node*> drawRoots;
    std::map<std::string, SceneBuilder> scenes;
    std::string activeScene;
    std::string pendingScene;
    std::optional<Date> dateOverride;
    ScreenInfo screen;

    double gameTime = 0;
    double realTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    long frameCount = 0;
    int targetFrameRate = 60;
    long creationCounter = 0;
};

}  // namespace engine
