#include "art/Art.h"

#include <atomic>
#include <chrono>
#include <future>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "ArtKey.h"
#include "art/Painters.h"
#include "BuildInfo.h"
#include "engine/Parallel.h"
#include "engine/Ui.h"
#include "engine/Resources.h"

namespace game::art {

namespace {

std::atomic<double> lastPaintMilliseconds = 0;

// Set once the home screen's families are painted, or once their maker is let go unrun (they
// were read from the kept file): the later families wait for it either way.
class HomeDone {
public:
    std::shared_future<void> Future() { return promise.get_future().share(); }
    void Set() { std::call_once(once, [this] { promise.set_value(); }); }
    ~HomeDone() { Set(); }

private:
    std::promise<void> promise;
    std::once_flag once;
};
std::shared_future<void> homePainted;
std::mutex namesMutex;  // the later families are named from their own thread
std::vector<std::string> paintedNames;

// Other names the screens use for a painted picture.
const std::map<std::string, std::string> ALIASES = {
    {"board_10", "board_ten"},
    {"board_8", "board_eight"},
    {"bg_table", "background"},
    {"icon_coin", "coin"},
    {"guide_press_marker", "guide_press"},
    {"pill_dark", "label_panel"},
    {"button_pill", "button_wood"},
    {"coin_bar", "label_panel"},
    {"home_background", "background"},
    {"slider_back", "slider_track"},
};

engine::SpritePtr ToSprite(PaintedSprite painted) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = std::move(painted.name);
    sprite->bitmap = std::move(painted.bitmap);
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = painted.border;
    sprite->pixelsPerUnit = painted.pixelsPerUnit;
    return sprite;
}

// One grain for every painting of the process: it never changes, and the painters share it.
const WoodGrain& SharedGrain() {
    static const WoodGrain grain;
    return grain;
}

constexpr int ICON_SHARES = 5;  // the glyph icons are nineteen, a little over a millisecond each

struct Family {
    std::function<void(SpriteList&)> paint;  // families of wood take the shared grain themselves
    bool homeShows;  // the home screen shows one of its pictures, so its first frame needs it
};

// Independent families, each painted on a thread of its own.
const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {[](SpriteList& out) { PaintBlocks(SharedGrain(), out); }, true},
        {[](SpriteList& out) {
             PaintBoardCells(SharedGrain(), out);
             PaintTrayTiles(SharedGrain(), out);
         },
         false},
        {[](SpriteList& out) { PaintBoardTen(SharedGrain(), out); }, false},
        {[](SpriteList& out) { PaintBoardEight(SharedGrain(), out); }, false},
        {[](SpriteList& out) {
             PaintChallenge(SharedGrain(), out);
             PaintTray(out);
             PaintHand(out);
         },
         false},
        {[](SpriteList& out) { PaintBackground(SharedGrain(), out); }, true},
        {[](SpriteList& out) { PaintCurtain(SharedGrain(), out); }, true},
        {[](SpriteList& out) { PaintPanels(SharedGrain(), out); }, true},
        {[](SpriteList& out) { PaintButtons(SharedGrain(), out); }, true},
        {[](SpriteList& out) { PaintEmblems(SharedGrain(), out); }, true},
        {[](SpriteList& out) { PaintIcons(0, ICON_SHARES, out); }, true},
        {[](SpriteList& out) { PaintIcons(1, ICON_SHARES, out); }, true},
        {[](SpriteList& out) { PaintIcons(2, ICON_SHARES, out); }, true},
        {[](SpriteList& out) { PaintIcons(3, ICON_SHARES, out); }, true},
        {[](SpriteList& out) { PaintIcons(4, ICON_SHARES, out); }, true},
    };
    return families;
}

// Paints the chosen families on threads (the first on this one, after `alongside` if given) and
// returns their sprites, with the aliases of those among them, in a fixed order.
std::vector<engine::SpritePtr> Paint(const std::vector<const Family*>& chosen,
                                     const std::function<void()>& alongside) {
    std::vector<SpriteList> results(chosen.size());
    // Item 0 is this thread's: `alongside` when given, every family on threads of their own.
    const size_t offset = alongside ? 1 : 0;
    engine::RunParallel(chosen.size() + offset, [&](size_t i) {
        if (i < offset)
            alongside();
        else
            chosen[i - offset]->paint(results[i - offset]);
    });
    std::vector<engine::SpritePtr> sprites;
    std::map<std::string, engine::SpritePtr> byName;
    for (auto& list : results) {
        for (auto& painted : list) {
            engine::SpritePtr sprite = ToSprite(std::move(painted));
            byName[sprite->name] = sprite;
            sprites.push_back(std::move(sprite));
        }
    }
    for (const auto& [alias, name] : ALIASES) {
        auto original = byName.find(name);
        if (original == byName.end()) continue;
        auto copy = std::make_shared<engine::Sprite>(*original->second);
        copy->name = alias;
        sprites.push_back(std::move(copy));
    }
    return sprites;
}

// anew: a fresh painting, which forgets the names of the last one.
void Remember(const std::vector<engine::SpritePtr>& sprites, bool anew) {
    std::lock_guard<std::mutex> lock(namesMutex);
    if (anew) paintedNames.clear();
    for (const auto& sprite : sprites) paintedNames.push_back(sprite->name);
}

enum class Part { All, Home, Others };

std::vector<const Family*> FamiliesOf(Part part) {
    std::vector<const Family*> chosen;
    for (const Family& family : Families()) {
        if (part == Part::All || family.homeShows == (part == Part::Home)) chosen.push_back(&family);
    }
    return chosen;
}

void Register(engine::Resources& resources, const std::vector<engine::SpritePtr>& sprites) {
    for (const auto& sprite : sprites) resources.RegisterSprite(sprite);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void PaintAll(engine::Resources& resources) {
    PaintAll(resources, nullptr);
}

void PaintAll(engine::Resources& resources, const std::function<void()>& alongside) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<engine::SpritePtr> sprites = Paint(FamiliesOf(Part::All), alongside);
    Remember(sprites, true);
    Register(resources, sprites);
    lastPaintMilliseconds = MillisecondsSince(start);
}

void PaintHomeInBackground(engine::Resources& resources) {
    auto done = std::make_shared<HomeDone>();
    homePainted = done->Future();
    lastPaintMilliseconds = 0;
    resources.MakeInBackground(
        [done] {
            const auto start = std::chrono::steady_clock::now();
            engine::Resources::Made made;
            made.sprites = Paint(FamiliesOf(Part::Home), nullptr);
            Remember(made.sprites, true);
            lastPaintMilliseconds = MillisecondsSince(start);
            done->Set();
            return made;
        },
        KEPT_HOME);
}

void PaintOthersInBackground(engine::Resources& resources, std::shared_future<void> shown) {
    resources.MakeInBackground(
        [] {
            engine::Resources::Made made;
            made.sprites = Paint(FamiliesOf(Part::Others), nullptr);
            Remember(made.sprites, false);
            return made;
        },
        KEPT_OTHERS,
        [homeDone = homePainted, shown] {
            // After the home screen's pictures and its first frame, so as not to slow that frame
            // down, whether these are painted or read; a frame that is slow to come waits no
            // longer than a moment. Without threads this runs in order after the home screen's
            // maker, once asked for.
            if (engine::THREADS && homeDone.valid()) homeDone.wait();
            if (engine::THREADS && shown.valid()) shown.wait_for(std::chrono::milliseconds(200));
        });
}

std::string KeptKey() {
    // The canvas the pictures are painted for is part of what decides them.
    return std::string("art ") + SOURCES_HASH + " version " + engine::build::VERSION + " canvas " +
           std::to_string(int(engine::Canvas::REFERENCE_WIDTH)) + "x" +
           std::to_string(int(engine::Canvas::REFERENCE_HEIGHT));
}

double LastPaintMilliseconds() {
    return lastPaintMilliseconds;
}

std::vector<std::string> PaintedNames() {
    std::lock_guard<std::mutex> lock(namesMutex);
    return paintedNames;
}

}  // namespace game::art
