/*
 * Turns a window's position and size into JSON and back, and picks where the window opens. Load
 * reads a size-capped file and hands its text to FromJson, which rejects the whole placement if a
 * number is missing or out of range. Choose takes that optional result and tries it against each
 * display in turn, pulling it inside the first one it overlaps enough. With no such display it
 * falls back to Fit on the first.
 */
#include "engine/backends/sdl/WindowPlacement.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Files.h"

namespace engine::sdl {

namespace {

constexpr int MAX_SIDE = 16384;
constexpr size_t MAX_FILE_BYTES = 4096;

// How much of the window must stay on a display to be reachable with the mouse.
constexpr int VISIBLE_MARGIN = 64;

// At least 64 units must lie on the display horizontally, and the top edge may be at most 32 above
// it. On a display at x 0, 1920 wide, x may be at most 1856.
bool Overlaps(const WindowPlacement& p, const ScreenRect& d) {
    return p.x + VISIBLE_MARGIN <= d.x + d.w && p.x + p.width - VISIBLE_MARGIN >= d.x &&
           p.y + VISIBLE_MARGIN <= d.y + d.h && p.y >= d.y - VISIBLE_MARGIN / 2;  // title bar reachable
}

std::optional<int> IntField(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<long long>();
    if (v < -MAX_SIDE || v > MAX_SIDE) return std::nullopt;
    return int(v);
}

}  // namespace

std::string WindowPlacement::ToJson() const {
    return nlohmann::json{
        {"x", x}, {"y", y}, {"width", width}, {"height", height}, {"fullscreen", fullscreen}}
        .dump();
}

std::optional<WindowPlacement> WindowPlacement::FromJson(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next test.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    const auto x = IntField(j, "x"), y = IntField(j, "y"), w = IntField(j, "width"),
               h = IntField(j, "height");
    if (!x || !y || !w || !h || *w < MIN_WIDTH || *h < MIN_HEIGHT) return std::nullopt;
    WindowPlacement p{*x, *y, *w, *h, false};
    // Unlike the four numbers, a missing or non-boolean flag does not reject the placement; it
    // stays windowed.
    if (auto it = j.find("fullscreen"); it != j.end() && it->is_boolean()) p.fullscreen = it->get<bool>();
    return p;
}

std::optional<WindowPlacement> WindowPlacement::Load(const std::filesystem::path& file) {
    const auto text = files::ReadFile(file, MAX_FILE_BYTES);
    return text ? FromJson(*text) : std::nullopt;
}

bool WindowPlacement::Save(const std::filesystem::path& file) const {
    return files::AtomicWriteFile(file, ToJson());
}

// For a 1920 by 1080 area at (0, 0) and aspect 9/16, height is 972, width rounds to 547 and the
// corner lands at (686, 54).
WindowPlacement WindowPlacement::Fit(const ScreenRect& usable, float aspect) {
    if (aspect <= 0) aspect = 9.0f / 16.0f;
    int height = std::max(MIN_HEIGHT, usable.h * 9 / 10);
    int width = int(float(height) * aspect + 0.5f);
    if (width > usable.w * 9 / 10 && usable.w > 0) {  // a narrow screen: fit the width instead
        width = std::max(MIN_WIDTH, usable.w * 9 / 10);
        height = int(float(width) / aspect + 0.5f);
    }
    return {usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2, width, height, false};
}

WindowPlacement WindowPlacement::Choose(const std::optional<WindowPlacement>& remembered,
                                        const std::vector<ScreenRect>& usableDisplays, float aspect) {
    if (usableDisplays.empty()) return remembered.value_or(WindowPlacement{0, 0, 540, 960, false});
    if (remembered) {
        for (const ScreenRect& d : usableDisplays) {
            if (!Overlaps(*remembered, d)) continue;
            WindowPlacement p = *remembered;
            // A display that got smaller since: keep the window inside it.
            p.width = std::clamp(p.width, MIN_WIDTH, std::max(MIN_WIDTH, d.w));
            p.height = std::clamp(p.height, MIN_HEIGHT, std::max(MIN_HEIGHT, d.h));
            // The size is clamped first because these bounds use it. The inner max keeps the upper
            // bound from falling below the lower, which std::clamp requires; a window wider than
            // the display then starts at its left edge.
            p.x = std::clamp(p.x, d.x, std::max(d.x, d.x + d.w - p.width));
            p.y = std::clamp(p.y, d.y, std::max(d.y, d.y + d.h - p.height));
            return p;
        }
    }
    WindowPlacement fitted = Fit(usableDisplays.front(), aspect);
    // The old position is lost, but the choice of full screen is kept.
    if (remembered) fitted.fullscreen = remembered->fullscreen;
    return fitted;
}

}  // namespace engine::sdl
