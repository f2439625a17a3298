#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The window's size and position: a portrait size that fits the screen on the first run, the
// player's own size and place on later runs. The SDL window loads it at start and saves it at quit;
// it knows nothing of SDL, so the rules can be tested alone.
namespace engine::sdl {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;

    static constexpr int MIN_WIDTH = 270;
    static constexpr int MIN_HEIGHT = 480;

    // A remembered placement from its file; nullopt when missing, damaged or of the wrong shape.
    static std::optional<WindowPlacement> Load(const std::filesystem::path& file);
    bool Save(const std::filesystem::path& file) const;
    std::string ToJson() const;
    static std::optional<WindowPlacement> FromJson(const std::string& text);

    // A window of the given width:height aspect centred in the usable area, 90% of its height.
    static WindowPlacement Fit(const ScreenRect& usable, float aspect);
    // The remembered placement, shrunk onto a display it still overlaps; else Fit on the first
    // display. An empty display list fits a 540 by 960 window at (0, 0).
    static WindowPlacement Choose(const std::optional<WindowPlacement>& remembered,
                                  const std::vector<ScreenRect>& usableDisplays, float aspect);
};

}  // namespace engine::sdl
