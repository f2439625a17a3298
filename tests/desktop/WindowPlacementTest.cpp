/*
 * Pins how the desktop window's place is picked, kept and read back. Choose takes an optional
 * remembered placement, the usable area of each screen and a width-to-height ratio; FromJson and
 * Load turn text or a file into that optional, and Save writes it. Anything unreadable becomes an
 * empty optional, the same value that Choose takes for a first run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/GameSession.h"
#include "engine/backends/sdl/WindowPlacement.h"

using engine::sdl::ScreenRect;
using engine::sdl::WindowPlacement;

namespace {
constexpr float PORTRAIT = 1080.0f / 1920.0f;
}

// The window takes at most 90% of the usable area in either direction and keeps the 0.5625 ratio.
// On 1920x1080 the height decides: 972, and 972 * 0.5625 = 546.75 rounds to 547. On 400x1280 the
// width decides: 360, and 360 / 0.5625 = 640.
TEST(WindowPlacement, FirstRunFitsAPortraitWindowOnTheScreen) {
    struct Case {
        ScreenRect usable;
        int width, height;
    } cases[] = {
        {{0, 0, 1920, 1080}, 547, 972},      // a landscape monitor: 90% of the height
        {{0, 0, 720, 1280}, 648, 1152},      // a portrait screen
        {{0, 0, 400, 1280}, 360, 640},       // narrow: the width decides
        {{1920, 0, 2560, 1440}, 729, 1296},  // a second monitor
    };
    for (const Case& c : cases) {
        const WindowPlacement p = WindowPlacement::Choose(std::nullopt, {c.usable}, PORTRAIT);
        EXPECT_EQ(p.width, c.width) << c.usable.w << "x" << c.usable.h;
        EXPECT_EQ(p.height, c.height) << c.usable.w << "x" << c.usable.h;
        EXPECT_GE(p.x, c.usable.x);
        EXPECT_GE(p.y, c.usable.y);
        EXPECT_LE(p.x + p.width, c.usable.x + c.usable.w);
        EXPECT_LE(p.y + p.height, c.usable.y + c.usable.h);
        EXPECT_FALSE(p.fullscreen);
    }
}

// A refitted window is centred on the first screen: (1920 - 547) / 2 gives 686 and (1080 - 972) /
// 2 gives 54. Fullscreen survives the refit. A window reaching x = 2200 is pulled back to 1920 -
// 500 = 1420, even though a second screen begins at 1920.
TEST(WindowPlacement, RememberedPlacementIsKeptOnlyWhereItCanBeReached) {
    const std::vector<ScreenRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowPlacement remembered;
        WindowPlacement expected;
    } cases[] = {
        {"kept as it was", {100, 50, 500, 900, false}, {100, 50, 500, 900, false}},
        {"on the second screen", {2000, 40, 500, 900, true}, {2000, 40, 500, 900, true}},
        {"hanging off the right edge: pulled in", {1700, 0, 500, 900, false}, {1420, 0, 500, 900, false}},
        {"taller than the screen now: shrunk", {10, 0, 700, 1400, false}, {10, 0, 700, 1080, false}},
        {"on a screen that is gone: fitted anew", {5000, 3000, 500, 900, true}, {686, 54, 547, 972, true}},
        {"title bar above every screen: fitted anew",
         {100, -400, 500, 900, false},
         {686, 54, 547, 972, false}},
    };
    for (const Case& c : cases) {
        const WindowPlacement p = WindowPlacement::Choose(c.remembered, screens, PORTRAIT);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_EQ(p.width, c.expected.width) << c.what;
        EXPECT_EQ(p.height, c.expected.height) << c.what;
        EXPECT_EQ(p.fullscreen, c.expected.fullscreen) << c.what;
    }
}

// A missing height, a string for a number, a fraction, a width of 10 and numbers too large for an
// int each reject the whole record. A negative x is accepted, since screens can lie left of the
// origin.
TEST(WindowPlacement, DamagedOrHostileFilesReadAsAbsent) {
    const char* texts[] = {
        "",
        "{",
        "[]",
        "null",
        R"({"x":0,"y":0,"width":500})",
        R"({"x":"0","y":0,"width":500,"height":900})",
        R"({"x":0,"y":0,"width":10,"height":900})",
        R"({"x":0,"y":0,"width":500,"height":99999999999})",
        R"({"x":1e300,"y":0,"width":500,"height":900})",
        R"({"x":0.5,"y":0,"width":500,"height":900})",
    };
    for (const char* text : texts) EXPECT_FALSE(WindowPlacement::FromJson(text).has_value()) << text;
    const auto good =
        WindowPlacement::FromJson(R"({"x":-5,"y":7,"width":500,"height":900,"fullscreen":"yes"})");
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->x, -5);
    EXPECT_FALSE(good->fullscreen);  // a wrongly typed flag is ignored, not the whole record
}

TEST(WindowPlacement, SurvivesASaveAndLoad) {
    const auto dir = app::MakeTemporaryDataDir();
    const auto file = dir / "window.json";
    // Loading before anything is saved covers the first run, when the file does not exist.
    EXPECT_FALSE(WindowPlacement::Load(file).has_value());
    const WindowPlacement saved{12, 34, 600, 1000, true};
    ASSERT_TRUE(saved.Save(file));
    const auto loaded = WindowPlacement::Load(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->x, 12);
    EXPECT_EQ(loaded->y, 34);
    EXPECT_EQ(loaded->width, 600);
    EXPECT_EQ(loaded->height, 1000);
    EXPECT_TRUE(loaded->fullscreen);
    std::filesystem::remove_all(dir);
}
