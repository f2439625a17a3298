#include "art/Art.h"

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "art/Painters.h"
#include "engine/Resources.h"

namespace game::art {

namespace {

double lastPaintMilliseconds = 0;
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

}  // namespace

void PaintAll(engine::Resources& resources) {
    PaintAll(resources, nullptr);
}

void PaintAll(engine::Resources& resources, const std::function<void()>& alongside) {
    const auto start = std::chrono::steady_clock::now();
    const WoodGrain grain;
    // Independent families paint on threads of their own; the results are joined in a fixed order.
    const std::vector<std::function<void(SpriteList&)>> jobs = {
        [&](SpriteList& out) { PaintBlocks(grain, out); },
        [&](SpriteList& out) {
            PaintBoardCells(grain, out);
            PaintTrayTiles(grain, out);
        },
        [&](SpriteList& out) { PaintBoardTen(grain, out); },
        [&](SpriteList& out) { PaintBoardEight(grain, out); },
        [&](SpriteList& out) {
            PaintChallenge(grain, out);
            PaintTray(out);
            PaintHand(out);
        },
        [&](SpriteList& out) { PaintBackgrounds(grain, out); },
        [&](SpriteList& out) { PaintPanels(grain, out); },
        [&](SpriteList& out) { PaintEmblems(grain, out); },
        [&](SpriteList& out) { PaintSwitchIcons(out); },
        [&](SpriteList& out) { PaintActionIcons(out); },
    };
    std::vector<SpriteList> results(jobs.size());
    std::vector<std::thread> workers;
    for (size_t i = alongside ? 0 : 1; i < jobs.size(); ++i)
        workers.emplace_back([&, i] { jobs[i](results[i]); });
    if (alongside)
        alongside();
    else
        jobs[0](results[0]);
    for (auto& worker : workers) worker.join();
    SpriteList sprites;
    for (auto& list : results) {
        for (auto& painted : list) sprites.push_back(std::move(painted));
    }
    paintedNames.clear();
    for (auto& painted : sprites) {
        engine::SpritePtr sprite = ToSprite(std::move(painted));
        paintedNames.push_back(sprite->name);
        resources.RegisterSprite(sprite);
    }
    for (const auto& [alias, name] : ALIASES) {
        engine::SpritePtr original = resources.GetSprite(name);
        if (!original) continue;
        auto copy = std::make_shared<engine::Sprite>(*original);
        copy->name = alias;
        paintedNames.push_back(alias);
        resources.RegisterSprite(copy);
    }
    lastPaintMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double LastPaintMilliseconds() {
    return lastPaintMilliseconds;
}

std::vector<std::string> PaintedNames() {
    return paintedNames;
}

}  // namespace game::art
