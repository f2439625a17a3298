#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/Log.h"
#include "engine/Parallel.h"
#include "engine/TextRaster.h"
#include "engine/Ui.h"

namespace engine {

namespace {
Engine* current = nullptr;
// Game time never jumps by more than this in one frame (a stall would otherwise skip animations).
constexpr float MAXIMUM_DELTA_TIME = 1.0f / 3.0f;
}  // namespace

std::string Date::ToString() const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

std::optional<Date> Date::Parse(const std::string& text) {
    // Exactly YYYY-MM-DD in digits: no signs, spaces or short fields, and a day the month has.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto digits = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > DAYS[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
    return Date{y, m, d};
}

Engine::Engine(Platform platform, EngineConfig config) : platform_(platform), config_(std::move(config)) {
    current = this;
    random_.Seed(config_.seed != 0 ? config_.seed
                                   : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    dateOverride = config_.date;
    resources_.assetsDir = config_.assetsDir;
    resources_.keptBySection = config_.kept.bySection;
    if (!config_.dataDir.empty()) settings_.Open(config_.dataDir / "settings.json");
}

Engine::~Engine() {
    while (!roots.empty()) DestroyNow(roots.back().get());
    FlushDestroys();
    tweens_.KillAll(false);
    scheduler_.Clear();
    settings_.SaveNow();
    if (current == this) current = nullptr;
}

Engine& Engine::Get() { return *current; }
bool Engine::Exists() { return current != nullptr; }

Date Engine::LocalDate() const {
    if (dateOverride) return *dateOverride;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// --- frame loop ---

void Engine::Frame(float realDelta) {
    // A clock that jumps back or reads garbage must not poison every time that follows.
    if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
    ++frameCount;
    unscaledDeltaTime = realDelta;
    realTime += realDelta;
    deltaTime = std::min(realDelta, MAXIMUM_DELTA_TIME) * timeScale;
    gameTime += deltaTime;

    if (platform_.http) log::Guarded("http", [this] { platform_.http->Poll(); });
    input_.Dispatch();
    RunUpdates(false);
    scheduler_.RunDue(gameTime, realTime, frameCount);
    tweens_.Update(deltaTime, unscaledDeltaTime);
    RunUpdates(true);
    if (platform_.renderer) Draw();
    // Without threads, what is made "in the background" is made here, one maker a frame, before
    // the end-of-frame tasks that may be waiting for it.
    if constexpr (!THREADS) {
        if (!resources_.MakingHeld()) log::Guarded("making resources", [this] { resources_.MakeNext(); });
    }
    scheduler_.RunEndOfFrame(frameCount);
    FlushDestroys();
    if (!pendingScene.empty()) DoLoadScene();
    settings_.Save();
    if (liveNulls > 64 && liveNulls * 2 > live.size()) {
        live.erase(std::remove(live.begin(), live.end(), nullptr), live.end());
        for (size_t i = 0; i < live.size(); ++i) live[i]->liveIndex = int(i);
        liveNulls = 0;
    }
}

void Engine::RunUpdates(bool late) {
    // Components registered during a pass wait for the next frame.
    const uint64_t limit = nextOrder;
    if (late) {
        VisitInOrder(updating, limit, [](Component* c) {
            if ((c->frameHooks & Component::LATE_UPDATES) && c->started && c->enableCalled && !c->IsDestroyPending())
                log::Guarded("LateUpdate", [c] { c->LateUpdate(); });
        });
        return;
    }
    // Every pending Start of the frame runs before any Update, so an Update never sees a
    // component that is alive but not yet set up.
    VisitInOrder(starting, limit, [this](Component* c) {
        if (c->started || !c->enableCalled || c->IsDestroyPending()) return;
        c->started = true;
        TrackFrameHooks(c);
        log::Guarded("Start", [c] { c->Start(); });
    });
    VisitInOrder(updating, limit, [](Component* c) {
        if ((c->frameHooks & Component::UPDATES) && c->started && c->enableCalled && !c->IsDestroyPending())
            log::Guarded("Update", [c] { c->Update(); });
    });
}

// Visits the list's components registered before `limit`, in registration order, each as it is
// when its turn comes: the hooks called may add to the list or take from it, anywhere.
template <class Visit>
void Engine::VisitInOrder(const std::vector<Component*>& list, uint64_t limit, Visit visit) {
    uint64_t after = 0;  // the order of the last one visited
    size_t next = 0;
    uint64_t changes = frameListsChanges;
    for (;;) {
        if (changes != frameListsChanges) {
            changes = frameListsChanges;
            next = size_t(std::upper_bound(list.begin(), list.end(), after,
                                           [](uint64_t order, const Component* c) { return order < c->order; }) -
                          list.begin());
        }
        if (next >= list.size()) return;
        Component* c = list[next];
        if (c->order >= limit) return;
        after = c->order;
        ++next;
        visit(c);
    }
}

void Engine::Draw() {
    BuildDrawList(drawList);
    platform_.renderer->Render(drawList, clearColor);
}

// --- components ---

void Engine::RegisterComponent(Component* component) {
    component->liveIndex = int(live.size());
    component->order = nextOrder++;
    live.push_back(component);
    TrackFrameHooks(component);
}

void Engine::UnregisterComponent(Component* component) {
    if (component->liveIndex >= 0 && size_t(component->liveIndex) < live.size() &&
        live[size_t(component->liveIndex)] == component) {
        live[size_t(component->liveIndex)] = nullptr;
        ++liveNulls;
    }
    component->liveIndex = -1;
    TrackFrameHooks(component);
}

void Engine::TrackFrameHooks(Component* c) {
    // The lists stay in registration order, so a component enabled again takes its old turn.
    auto setMember = [c](std::vector<Component*>& list, bool member) {
        auto at = std::lower_bound(list.begin(), list.end(), c,
                                   [](const Component* a, const Component* b) { return a->order < b->order; });
        if (member) {
            list.insert(at, c);
        } else if (at != list.end() && *at == c) {
            list.erase(at);
        }
    };
    const bool awake = c->liveIndex >= 0;
    const bool toStart = awake && c->enableCalled && !c->started;
    const bool toUpdate = awake && c->enableCalled && c->frameHooks != 0;
    if (toStart != c->inStarting) {
        setMember(starting, toStart);
        c->inStarting = toStart;
        ++frameListsChanges;
    }
    if (toUpdate != c->inUpdating) {
        setMember(updating, toUpdate);
        c->inUpdating = toUpdate;
        ++frameListsChanges;
    }
}

void Engine::ForEachLiveComponent(const std::function<void(Component&)>& fn) {
    std::vector<Ref<Component>> snapshot;
    snapshot.reserve(live.size());
    for (Component* c : live) {
        if (c && c->enableCalled) snapshot.emplace_back(c);
    }
    for (auto& ref : snapshot) {
        if (Component* c = ref.Get(); c && c->enableCalled) log::Guarded("application event", [&] { fn(*c); });
    }
}

void Engine::SendApplicationPause(bool paused) {
    ForEachLiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
    if (paused) settings_.SaveNow();  // a paused app may be killed without another frame
}
void Engine::SendApplicationFocus(bool focused) {
    ForEachLiveComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
}
void Engine::SendApplicationQuit() {
    ForEachLiveComponent([](Component& c) { c.OnApplicationQuit(); });
    settings_.SaveNow();
}

// --- the tree ---

void Engine::AddRoot(std::unique_ptr<Node> node) {
    node->parent = nullptr;
    node->isSceneRoot = true;
    roots.push_back(std::move(node));
}

std::unique_ptr<Node> Engine::TakeRoot(Node* node) {
    auto it = std::find_if(roots.begin(), roots.end(), [node](auto& r) { return r.get() == node; });
    if (it == roots.end()) return nullptr;
    auto owned = std::move(*it);
    roots.erase(it);
    owned->isSceneRoot = false;
    return owned;
}

Node* Engine::AdoptNode(std::unique_ptr<Node> node, Node* parent) {
    Node* raw = node.get();
    if (parent) {
        raw->parent = parent;
        parent->children.push_back(std::move(node));
    } else {
        AddRoot(std::move(node));
    }
    raw->RefreshActivation();
    return raw;
}

Node* Engine::CreateNode(const std::string& name, Node* parent) {
    return AdoptNode(std::make_unique<Node>(name), parent);
}

void Engine::Destroy(Node* node) {
    if (!node || node->destroyPending || !node->IsAlive()) return;
    node->destroyPending = true;
    pendingNodeDestroys.emplace_back(node);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyPending || !component->IsAlive()) return;
    component->destroyPending = true;
    pendingComponentDestroys.emplace_back(component);
}

void Engine::DestroyImmediate(Node* node) {
    if (node && node->IsAlive()) DestroyNow(node);
}

void Engine::FlushDestroys() {
    if (flushing) return;  // a hook's own flush: the loop below goes on until nothing is pending
    flushing = true;
    // Destroy hooks may destroy more; keep going until nothing is pending. The lists swap with
    // kept ones, so a frame that destroys allocates no list.
    auto& components = flushComponents;
    auto& nodes = flushNodes;
    for (int guard = 0; guard < 64 && (!pendingNodeDestroys.empty() || !pendingComponentDestroys.empty());
         ++guard) {
        components.swap(pendingComponentDestroys);
        for (auto& ref : components) {
            Component* c = ref.Get();
            if (!c) continue;
            if (c->enableCalled) {
                c->SetEnableCalled(false);
                log::Guarded("OnDisable", [c] { c->OnDisable(); });
            }
            ++c->hostEpoch;
            if (c->awoken) log::Guarded("OnDestroy", [c] { c->OnDestroy(); });
            UnregisterComponent(c);
            c->lifetime->alive = false;
            Node* owner = c->node;
            auto& list = owner->components;
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        components.clear();
        nodes.swap(pendingNodeDestroys);
        for (auto& ref : nodes) {
            if (Node* n = ref.Get()) DestroyNow(n);
        }
        nodes.clear();
    }
    flushing = false;
}

void Engine::DestroyNow(Node* node) {
    // A kept list for each depth of destroy hooks that destroy at once themselves.
    if (destroyDepth == destroyScratch.size())
        destroyScratch.push_back(std::make_unique<std::vector<Node*>>());
    std::vector<Node*>& subtree = *destroyScratch[destroyDepth];
    ++destroyDepth;
    subtree.clear();
    node->CollectSubtree(subtree);
    // Disable, then destroy, every component below, while the tree is still intact.
    for (Node* n : subtree) {
        n->activeInHierarchy = false;
        for (auto& c : n->components) {
            ++c->hostEpoch;
            if (c->enableCalled) {
                c->SetEnableCalled(false);
                log::Guarded("OnDisable", [&c] { c->OnDisable(); });
            }
        }
    }
    for (Node* n : subtree) {
        for (auto& c : n->components) {
            if (c->awoken && c->lifetime->alive) log::Guarded("OnDestroy", [&c] { c->OnDestroy(); });
            UnregisterComponent(c.get());
            c->lifetime->alive = false;
        }
        n->lifetime->alive = false;
    }
    std::unique_ptr<Node> owned;
    if (Node* p = node->parent) {
        auto& siblings = p->children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [node](auto& c) { return c.get() == node; });
        if (it != siblings.end()) {
            owned = std::move(*it);
            siblings.erase(it);
        }
    } else if (node->isSceneRoot) {
        owned = TakeRoot(node);
    }
    // `owned` deletes the subtree here; a node nobody owns is left to whoever holds it.
    owned.reset();
    --destroyDepth;
}

Node* Engine::Find(const std::string& nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        const std::string rootName = nameOrPath.substr(0, slash);
        for (const auto& r : roots) {
            if (r->name != rootName || !r->ActiveInHierarchy()) continue;
            Node* found = r->Find(nameOrPath.substr(slash + 1));
            if (found && found->ActiveInHierarchy()) return found;
        }
        return nullptr;
    }
    std::vector<const Node*> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!n->ActiveInHierarchy() || n->IsDestroyPending()) continue;
        if (n->name == nameOrPath) return const_cast<Node*>(n);
        for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

std::vector<Node*> Engine::RootsInDrawOrder() const {
    std::vector<Node*> ordered;
    RootsInDrawOrder(ordered);
    return ordered;
}

void Engine::RootsInDrawOrder(std::vector<Node*>& ordered) const {
    // Each root's sorting order read once (a component lookup), then a stable insertion sort: a
    // handful of roots, into kept lists, with no buffer to allocate as std::stable_sort has.
    rootOrders.clear();
    for (const auto& r : roots) {
        const Canvas* c = r->GetComponent<Canvas>();
        const int key = c ? c->sortingOrder : 0;
        auto at = rootOrders.end();
        while (at != rootOrders.begin() && (at - 1)->first > key) --at;
        rootOrders.insert(at, {key, r.get()});
    }
    ordered.clear();
    for (const auto& [key, n] : rootOrders) ordered.push_back(n);
}

void Engine::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    Node* root = node->Root();
    root->dontDestroyOnLoad = true;
}

// --- scenes ---

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes[name] = std::move(builder);
}

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        log::Error("unknown scene " + name);
        return;
    }
    pendingScene = name;
}

void Engine::DoLoadScene() {
    const std::string name = std::move(pendingScene);
    pendingScene.clear();
    std::vector<Node*> doomed;
    for (const auto& r : roots) {
        if (!r->dontDestroyOnLoad) doomed.push_back(r.get());
    }
    for (Node* n : doomed) {
        if (n->IsAlive()) DestroyNow(n);
    }
    FlushDestroys();
    activeScene = name;
    for (auto& hook : onSceneLoaded) log::Guarded("scene hook", [&] { hook(name); });
    log::Guarded("scene builder", [&] { scenes[name](); });
}

// --- drawing ---

namespace {

struct DrawContext {
    std::vector<DrawQuad>* out;
};

void SetRect(DrawQuad& q, const Affine& m, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Bitmap* bitmap,
             Color color) {
    q.bitmap = bitmap;
    q.corners[0] = m.Apply({min.x, min.y});
    q.corners[1] = m.Apply({max.x, min.y});
    q.corners[2] = m.Apply({max.x, max.y});
    q.corners[3] = m.Apply({min.x, max.y});
    q.uvMin = uvMin;
    q.uvMax = uvMax;
    q.color = color;
}

void EmitRect(std::vector<DrawQuad>& out, const Affine& m, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
              const Bitmap* bitmap, Color color) {
    SetRect(out.emplace_back(), m, min, max, uvMin, uvMax, bitmap, color);  // built in place: no copy
}

void EmitImage(std::vector<DrawQuad>& out, const Image& image, const Node& node, const Affine& m, float alpha,
               float shade) {
    Color color = image.color;
    color.a *= alpha;
    color.r *= shade;
    color.g *= shade;
    color.b *= shade;
    if (color.a <= 0.001f) return;
    const Vec2 size = node.Size();
    Vec2 min = size * node.pivot * -1.0f;
    Vec2 max = min + size;
    const Bitmap* bitmap = image.sprite && image.sprite->bitmap ? image.sprite->bitmap.get() : nullptr;
    if (image.preserveAspect && bitmap && bitmap->height > 0 && size.y > 0) {
        const float aspect = float(bitmap->width) / float(bitmap->height);
        Vec2 fitted = size;
        if (size.x / size.y > aspect) fitted.x = size.y * aspect; else fitted.y = size.x / aspect;
        const Vec2 centre = (min + max) * 0.5f;
        min = centre - fitted * 0.5f;
        max = centre + fitted * 0.5f;
    }
    Vec2 uvMax{1, 1};
    if (image.fillAmount < 1.0f) {
        const float f = Clamp01(image.fillAmount);
        max.x = min.x + (max.x - min.x) * f;
        uvMax.x = f;
    }
    if (!bitmap || !image.sprite->IsSliced()) {
        EmitRect(out, m, min, max, {0, 0}, uvMax, bitmap, color);
        return;
    }
    // Nine-slice: corners keep their size, edges and centre stretch.
    const Sprite& s = *image.sprite;
    const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1.0f;
    const float w = float(bitmap->width), h = float(bitmap->height);
    float l = s.borderLeft / ppu, r = s.borderRight / ppu, b = s.borderBottom / ppu, t = s.borderTop / ppu;
    const float shrinkX = std::min(1.0f, (max.x - min.x) / std::max(0.001f, l + r));
    const float shrinkY = std::min(1.0f, (max.y - min.y) / std::max(0.001f, b + t));
    l *= shrinkX; r *= shrinkX; b *= shrinkY; t *= shrinkY;
    const float xs[4] = {min.x, min.x + l, max.x - r, max.x};
    const float ys[4] = {min.y, min.y + b, max.y - t, max.y};
    const float us[4] = {0, s.borderLeft / w, 1 - s.borderRight / w, 1};
    const float vs[4] = {1, 1 - s.borderBottom / h, s.borderTop / h, 0};  // v grows downwards
    for (int iy = 0; iy < 3; ++iy) {
        for (int ix = 0; ix < 3; ++ix) {
            if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy]) continue;
            EmitRect(out, m, {xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]}, {us[ix], vs[iy + 1]},
                     {us[ix + 1], vs[iy]}, bitmap, color);
        }
    }
}

// A label whose picture is out of date: its quad waits at `index` until it is rasterised.
struct PendingText {
    size_t index;
    Text* text;
    Affine matrix;
    Vec2 size, min;
    Color tint;
};

void SetText(DrawQuad& q, const Text& text, const Affine& m, Vec2 min, Vec2 size, Color tint) {
    // The cache may be larger than the rect (outlines, overflow); centre it on the rect.
    const Vec2 cacheSize{float(text.cache->width), float(text.cache->height)};
    const Vec2 centre = min + size * 0.5f;
    SetRect(q, m, centre - cacheSize * 0.5f, centre + cacheSize * 0.5f, {0, 0}, {1, 1}, text.cache.get(), tint);
}

void DrawNode(std::vector<DrawQuad>& out, std::vector<PendingText>& pending, Node& node,
              const Affine& parentMatrix, float parentAlpha, float parentShade = 1.0f) {
    if (!node.ActiveInHierarchy() || node.IsDestroyPending()) return;
    const Affine m = parentMatrix * node.LocalMatrix();
    float alpha = parentAlpha;
    float shade = parentShade;
    for (const auto& c : node.Components()) {
        if (!c->IsEnabled()) continue;
        if (c->GetDrawRole() == Component::DrawRole::Group) alpha *= static_cast<CanvasGroup*>(c.get())->alpha;
        // Only the button's own flag: a group that blocks input during a transition must not grey it.
        if (c->GetDrawRole() == Component::DrawRole::Button && !static_cast<Button*>(c.get())->interactable)
            shade *= Button::DISABLED_SHADE;
    }
    if (alpha <= 0.001f) return;
    for (const auto& c : node.Components()) {
        if (!c->IsEnabled() || c->GetDrawRole() == Component::DrawRole::None ||
            c->GetDrawRole() == Component::DrawRole::Button) continue;
        if (c->GetDrawRole() == Component::DrawRole::Image) {
            EmitImage(out, *static_cast<Image*>(c.get()), node, m, alpha, shade);
        } else if (c->GetDrawRole() == Component::DrawRole::RawImage) {
            auto* raw = static_cast<RawImage*>(c.get());
            Color color = raw->color;
            color.a *= alpha;
            color.r *= shade;
            color.g *= shade;
            color.b *= shade;
            const Vec2 min = node.RectMin();
            EmitRect(out, m, min, min + node.Size(), raw->uvMin, raw->uvMax, raw->texture.get(), color);
        } else if (c->GetDrawRole() == Component::DrawRole::Text) {
            auto* text = static_cast<Text*>(c.get());
            if (text->text.empty()) continue;
            if (!text::FontsLoaded()) continue;
            const Vec2 size = node.Size();
            const Color tint{shade, shade, shade, text->color.a * alpha};
            if (!text::UpToDate(*text, size)) {
                pending.push_back({out.size(), text, m, size, node.RectMin(), tint});
                out.emplace_back();  // filled in once rasterised
                continue;
            }
            SetText(out.emplace_back(), *text, m, node.RectMin(), size, tint);
        }
    }
    for (const auto& child : node.Children()) DrawNode(out, pending, *child, m, alpha, shade);
}

}  // namespace

void Engine::BuildDrawList(std::vector<DrawQuad>& out) {
    out.clear();
    RootsInDrawOrder(drawRoots);  // a kept list: drawing allocates nothing once warmed up
    std::vector<PendingText> pending;  // allocates only in a frame with a label to rasterise
    for (Node* root : drawRoots) DrawNode(out, pending, *root, Affine{}, 1.0f);
    if (pending.empty()) {
        text::PrepareGlyphs();  // a frame with no label to draw anew has time for one glyph
        return;
    }
    // A screen that appears brings many new labels at once (the first frame most of all); they are
    // independent, so a few threads share them. One or two are done here, as most frames go.
    constexpr size_t ALONE = 2;
    constexpr size_t MAX_HELPERS = 3;
    if (pending.size() <= ALONE) {
        for (const PendingText& p : pending) text::Rasterize(*p.text, p.size);
    } else {
        std::atomic<size_t> next = 0;
        RunParallel(1 + std::min(MAX_HELPERS, pending.size() - 1), [&](size_t) {
            for (size_t i = next++; i < pending.size(); i = next++) text::Rasterize(*pending[i].text, pending[i].size);
        });
    }
    for (const PendingText& p : pending) SetText(out[p.index], *p.text, p.matrix, p.min, p.size, p.tint);
}

}  // namespace engine
