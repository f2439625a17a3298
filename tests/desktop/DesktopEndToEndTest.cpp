#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/GameSession.h"
#include "desktop/DesktopProcess.h"
#include "desktop/PngFile.h"

// The real windowed build in a private X server: its home and classic screens are compared with
// the committed reference pictures, and a move is played with real mouse events.
//
// When a screen changes on purpose, regenerate the pictures:
//   TIMBERFIT_UPDATE_REFERENCES=1 ./timberfit_tests --gtest_filter='DesktopEndToEnd.*'
namespace {

using desktoptest::GameProcess;
using desktoptest::XServer;
using Json = nlohmann::json;

constexpr int WINDOW_WIDTH = 540, WINDOW_HEIGHT = 960;  // half the canvas: one window pixel, two units

const std::filesystem::path REFERENCES =
    std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "tests/desktop/reference";

struct Difference {
    double meanError = 1e9;  // per channel, 0..255
    double farPixels = 1.0;  // share of pixels off by more than 48 in some channel
    std::string problem;
};

Difference Compare(const std::filesystem::path& a, const std::filesystem::path& b) {
    Difference result;
    SDL_Surface* sa = desktoptest::LoadPng(a.c_str());
    SDL_Surface* sb = desktoptest::LoadPng(b.c_str());
    SDL_Surface* ra = sa ? SDL_ConvertSurfaceFormat(sa, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    SDL_Surface* rb = sb ? SDL_ConvertSurfaceFormat(sb, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    if (!ra || !rb) {
        result.problem = "cannot read " + (ra ? b : a).string();
    } else if (ra->w != rb->w || ra->h != rb->h) {
        result.problem = "sizes differ";
    } else {
        double sum = 0;
        long far = 0;
        for (int y = 0; y < ra->h; ++y) {
            const auto* pa = static_cast<const uint8_t*>(ra->pixels) + y * ra->pitch;
            const auto* pb = static_cast<const uint8_t*>(rb->pixels) + y * rb->pitch;
            for (int x = 0; x < ra->w; ++x) {
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(int(pa[x * 3 + c]) - int(pb[x * 3 + c]));
                    sum += d;
                    worst = std::max(worst, d);
                }
                if (worst > 48) ++far;
            }
        }
        result.meanError = sum / (3.0 * ra->w * ra->h);
        result.farPixels = double(far) / double(ra->w * ra->h);
    }
    for (SDL_Surface* s : {sa, sb, ra, rb}) SDL_FreeSurface(s);
    return result;
}

class DesktopEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!desktoptest::HasProgram("Xvfb") || !desktoptest::HasProgram("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (apt-get install xvfb xdotool)";
        dataDir = app::MakeTemporaryDataDir();
        shots = app::MakeTemporaryDataDir();
        x = std::make_unique<XServer>(720, 1280);
        ASSERT_TRUE(x->Running()) << "Xvfb did not start";
        game = std::make_unique<GameProcess>(
            std::vector<std::string>{TIMBERFIT_BINARY, "--automation", "--data-dir", dataDir.string(),
                                     "--seed", "7", "--date", "2026-12-23"},
            std::vector<std::string>{
                "DISPLAY=" + x->Display(), "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy",
                "TIMBERFIT_OFFLINE=1",
                // Under the leak checker: what the system's D-Bus library keeps is not ours.
                "LSAN_OPTIONS=suppressions=" +
                    (std::filesystem::path(TIMBERFIT_SOURCE_DIR) / "tests/desktop/lsan.supp").string(),
                "TIMBERFIT_WINDOW_SIZE=" + std::to_string(WINDOW_WIDTH) + "x" +
                    std::to_string(WINDOW_HEIGHT)});
        ASSERT_TRUE(game->Running());
        ASSERT_TRUE(Cmd({{"cmd", "state"}}).value("ok", false)) << "the game did not answer";
        window = x->Output("timeout 20 xdotool search --sync --onlyvisible --name Timberfit");
        ASSERT_FALSE(window.empty()) << "no Timberfit window on " << x->Display();
    }
    void TearDown() override {
        if (game) {
            Cmd({{"cmd", "quit"}});
            EXPECT_EQ(game->Finish(), 0);
        }
        game.reset();
        x.reset();
        std::error_code ec;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
        if (!shots.empty()) std::filesystem::remove_all(shots, ec);
    }
    Json Cmd(const Json& command) {
        auto answer = game->Send(command);
        EXPECT_TRUE(answer.has_value()) << "no answer to " << command.dump();
        return answer.value_or(Json::object());
    }
    // Takes a screenshot and compares it with the reference of that name (or writes it, when asked).
    void ExpectLooksLikeReference(const std::string& name) {
        const auto shot = shots / (name + ".png");
        ASSERT_TRUE(Cmd({{"cmd", "screenshot"}, {"path", shot.string()}}).value("ok", false));
        const auto reference = REFERENCES / (name + ".png");
        if (std::getenv("TIMBERFIT_UPDATE_REFERENCES")) {
            std::filesystem::create_directories(REFERENCES);
            std::filesystem::copy_file(shot, reference, std::filesystem::copy_options::overwrite_existing);
            return;
        }
        ASSERT_TRUE(std::filesystem::exists(reference))
            << reference << " is missing; run with TIMBERFIT_UPDATE_REFERENCES=1 to make it";
        const Difference d = Compare(shot, reference);
        EXPECT_TRUE(d.problem.empty()) << d.problem;
        EXPECT_LT(d.meanError, 1.5) << name << " differs from its reference (see " << shot << ")";
        EXPECT_LT(d.farPixels, 0.005) << name << " differs from its reference (see " << shot << ")";
        if (HasFailure())
            std::filesystem::copy_file(shot, std::filesystem::temp_directory_path() / (name + "-actual.png"),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Window pixel of a canvas point (the canvas fills the window exactly).
    std::string WindowPoint(double cx, double cy) const {
        const double scale = double(WINDOW_WIDTH) / 1080.0;
        return std::to_string(int(std::lround(WINDOW_WIDTH / 2.0 + cx * scale))) + " " +
               std::to_string(int(std::lround(WINDOW_HEIGHT / 2.0 - cy * scale)));
    }
    // A real X event, then time for it to reach the game's window before its next frames run.
    void Mouse(const std::string& action) {
        ASSERT_EQ(x->Run("xdotool " + action), 0) << action;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    void MoveTo(double cx, double cy) { Mouse("mousemove --window " + window + " " + WindowPoint(cx, cy)); }

    std::filesystem::path dataDir, shots;
    std::unique_ptr<XServer> x;
    std::unique_ptr<GameProcess> game;
    std::string window;
};

}  // namespace

TEST_F(DesktopEndToEnd, HomeScreenLooksAsItShould) {
    Cmd({{"cmd", "step"}, {"seconds", 1.5}});
    EXPECT_EQ(Cmd({{"cmd", "state"}}).value("scene", ""), "Main");
    ExpectLooksLikeReference("home");
}

TEST_F(DesktopEndToEnd, ClassicScreenLooksAsItShouldAndAMouseDragPlaysAMove) {
    // The first game's tutorial would dictate the move; a returning player's board is free.
    Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}}}});
    Cmd({{"cmd", "step"}, {"seconds", 0.5}});
    ASSERT_TRUE(Cmd({{"cmd", "click"}, {"name", "startButton"}}).value("ok", false));
    Cmd({{"cmd", "step"}, {"seconds", 2.0}});
    Json state = Cmd({{"cmd", "state"}});
    ASSERT_EQ(state.value("scene", ""), "MainGame");
    ASSERT_TRUE(state["classic"].is_object()) << state.dump();
    ExpectLooksLikeReference("classic");

    const Json& classic = state["classic"];
    ASSERT_FALSE(classic["widgets"].empty());
    const Json& piece = classic["widgets"][0];
    const double pressX = piece["pressAt"][0], pressY = piece["pressAt"][1];
    const double offsetX = piece["dropOffset"][0], offsetY = piece["dropOffset"][1];
    // The middle of the empty board takes any piece.
    const int side = classic.value("levelWidth", 10);
    const Json& cell = classic["cellCentres"][size_t((side / 2) * side + side / 2)];
    const double toX = double(cell[0]) - offsetX, toY = double(cell[1]) - offsetY;

    MoveTo(pressX, pressY);
    Mouse("mousedown 1");
    Cmd({{"cmd", "step"}, {"seconds", 0.3}});  // the lift
    for (int i = 1; i <= 10; ++i) {
        MoveTo(pressX + (toX - pressX) * i / 10.0, pressY + (toY - pressY) * i / 10.0);
        Cmd({{"cmd", "frames"}, {"n", 2}});
    }
    Mouse("mouseup 1");
    Cmd({{"cmd", "step"}, {"seconds", 1.0}});

    const Json after = Cmd({{"cmd", "state"}});
    ASSERT_TRUE(after["classic"].is_object());
    EXPECT_GT(after["classic"].value("score", 0), 0) << after.dump();
    EXPECT_FALSE(after["classic"]["blocks"].empty()) << "no block stands on the board";
}

TEST_F(DesktopEndToEnd, EscapeClosesTheTopDialogAndF11FillsTheScreen) {
    Cmd({{"cmd", "step"}, {"seconds", 1.0}});
    ASSERT_TRUE(Cmd({{"cmd", "click"}, {"name", "settingBtn"}}).value("ok", false));
    Cmd({{"cmd", "step"}, {"seconds", 1.0}});
    ASSERT_FALSE(Cmd({{"cmd", "state"}})["dialogs"].empty()) << "the settings dialog did not open";
    Mouse("key --window " + window + " Escape");
    Cmd({{"cmd", "step"}, {"seconds", 1.0}});
    EXPECT_TRUE(Cmd({{"cmd", "state"}})["dialogs"].empty()) << "Esc left the dialog open";

    // Full screen as the game sees it (with no window manager the X server cannot show it so).
    Mouse("key --window " + window + " F11");
    EXPECT_TRUE(Cmd({{"cmd", "state"}})["window"].value("fullscreen", false));
    Mouse("key --window " + window + " alt+Return");
    EXPECT_FALSE(Cmd({{"cmd", "state"}})["window"].value("fullscreen", true));
}

// The window's Esc takes the engine's key path to the one back-key rule: it dismisses a panel as
// its button does, and on the bare home screen does nothing.
TEST_F(DesktopEndToEnd, EscapeDismissesAPanelAndLeavesTheBareHomeScreenAlone) {
    Cmd({{"cmd", "settings"}, {"set", {{"LockChallenge", 1}}}});
    Cmd({{"cmd", "step"}, {"seconds", 1.0}});
    ASSERT_TRUE(Cmd({{"cmd", "click"}, {"name", "challengeButton"}}).value("ok", false));
    Cmd({{"cmd", "step"}, {"seconds", 0.5}});
    ASSERT_EQ(Cmd({{"cmd", "state"}})["panels"], Json({"LockChallengeDialog"}));
    Mouse("key --window " + window + " Escape");
    Cmd({{"cmd", "step"}, {"seconds", 0.5}});
    Json state = Cmd({{"cmd", "state"}});
    EXPECT_TRUE(state["panels"].empty()) << state.dump();
    EXPECT_NE(std::find(state["audio"]["played"].begin(), state["audio"]["played"].end(), "Click"),
              state["audio"]["played"].end())
        << "the key clicks as the panel's button does";
    Mouse("key --window " + window + " Escape");
    Cmd({{"cmd", "step"}, {"seconds", 0.5}});
    state = Cmd({{"cmd", "state"}});
    EXPECT_EQ(state.value("scene", ""), "Main");
    EXPECT_TRUE(state["dialogs"].empty());
    EXPECT_TRUE(state["panels"].empty());
}
