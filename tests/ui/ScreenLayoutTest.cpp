#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/FrameRenderer.h"
#include "support/GameFixture.h"

// Every screen on phones and windows of every shape and density, with the banner advert and
// without: from the automation node tree, the board, the tray, the buttons and the banner never
// overlap one another, and all of them lie inside the canvas, which the renderer fits between
// the screen's safe-area insets. The density matters because the bottom panel's rise for the
// banner is estimated from the screen's pixels and dpi.
namespace {

struct Insets {
    float top = 0, right = 0, bottom = 0, left = 0;
};

// A screen as the backends report it: points (CSS pixels in a page), pixels per point, insets.
struct Screen {
    const char* name;
    int width, height;
    float ratio;
    Insets insets;
    float pointDpi = 96.0f;  // a point of a desktop display; a phone's browser says 160
};

// The renderer's own fitting of the canvas for that screen, without drawing anything.
class FittingOnly : public engine::render::FrameRenderer {
  public:
    explicit FittingOnly(const Screen& s) : screen(s) {
        SetSafeArea(s.insets.top, s.insets.right, s.insets.bottom, s.insets.left);
        RefreshViewport();
    }
    bool SaveScreenshot(const std::string&) override { return false; }
    void ForgetTextures() override {}
    size_t CachedTextures() const override { return 0; }
    const char* Name() const override { return "fitting"; }

  protected:
    void DrawAndPresent(const std::vector<engine::DrawQuad>&, engine::Color) override {}
    void OutputSize(int& w, int& h) const override {
        w = int(std::lround(float(screen.width) * screen.ratio));
        h = int(std::lround(float(screen.height) * screen.ratio));
    }
    void PointSize(int& w, int& h) const override {
        w = screen.width;
        h = screen.height;
    }

  private:
    Screen screen;
};

struct Box {
    std::string kind, name;
    float left, bottom, right, top;  // canvas units
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.kind << " " << b.name << " [" << b.left << ", " << b.bottom << " .. " << b.right << ", "
               << b.top << "]";
}

Box MakeBox(const std::string& kind, const nlohmann::json& node) {
    const auto& r = node["rect"];
    const float x = r[0], y = r[1], w = r[2], h = r[3];
    return {kind, node["path"].get<std::string>(), x - w / 2, y - h / 2, x + w / 2, y + h / 2};
}

// The union of rectangles, as one box of that kind.
Box Union(const std::string& kind, const std::string& name, const std::vector<Box>& parts) {
    Box u{kind, name, INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Box& b : parts) {
        u.left = std::min(u.left, b.left);
        u.bottom = std::min(u.bottom, b.bottom);
        u.right = std::max(u.right, b.right);
        u.top = std::max(u.top, b.top);
    }
    return u;
}

void Walk(const nlohmann::json& list, const std::function<void(const nlohmann::json&)>& visit) {
    for (const auto& n : list) {
        visit(n);
        Walk(n["children"], visit);
    }
}

const nlohmann::json* FindNode(const nlohmann::json& list, const std::string& name) {
    for (const auto& n : list) {
        if (n["name"] == name) return &n;
        if (const nlohmann::json* found = FindNode(n["children"], name)) return found;
    }
    return nullptr;
}

// The seen blocks of a piece: the faces under it.
std::vector<Box> Faces(const nlohmann::json& piece) {
    std::vector<Box> faces;
    Walk(piece["children"], [&](const nlohmann::json& n) {
        if (n["name"] == "Face") faces.push_back(MakeBox("face", n));
    });
    return faces;
}

// What a player must be able to tell apart on the screen the tree shows.
std::vector<Box> Layout(const nlohmann::json& nodes) {
    std::vector<Box> boxes;
    Walk(nodes, [&](const nlohmann::json& n) {
        const std::string name = n["name"];
        if (n.contains("interactable")) boxes.push_back(MakeBox("button", n));
        if (name == "DemoBanner") boxes.push_back(MakeBox("banner", n));
        if (name == "TrayGroove") boxes.push_back(MakeBox("tray", n));
    });
    // The classic board with its frame; a challenge board is its cells (not the pieces fitted in).
    if (const nlohmann::json* frame = FindNode(nodes, "midImage")) boxes.push_back(MakeBox("board", *frame));
    if (const nlohmann::json* board = FindNode(nodes, "Board"); board && !FindNode(nodes, "midImage")) {
        std::vector<Box> cells;
        for (const auto& cell : (*board)["children"]) {
            if (cell["name"].get<std::string>().rfind("Wood_", 0) == 0)
                cells.push_back(MakeBox("cell", cell));
        }
        if (!cells.empty()) boxes.push_back(Union("board", "Board cells", cells));
    }
    // The waiting pieces: the classic slots' and the challenge tray's, by what is seen of them.
    for (const char* tray : {"BottomPanel", "Tray"}) {
        const nlohmann::json* holder = FindNode(nodes, tray);
        if (!holder) continue;
        Walk((*holder)["children"], [&](const nlohmann::json& n) {
            const std::string name = n["name"];
            if (name != "WoodyWidget" && name != "Widget") return;
            const std::vector<Box> faces = Faces(n);
            if (!faces.empty()) boxes.push_back(Union("tray", n["path"].get<std::string>(), faces));
        });
    }
    return boxes;
}

bool Overlap(const Box& a, const Box& b) {
    constexpr float E = 0.5f;  // a rounding's worth
    return a.left < b.right - E && b.left < a.right - E && a.bottom < b.top - E && b.bottom < a.top - E;
}

// Which kinds must keep apart: everything but the tray's own groove and pieces, which lie in it.
bool MustKeepApart(const Box& a, const Box& b) {
    if (a.kind == "tray" && b.kind == "tray") return false;
    return a.kind != b.kind || a.kind == "button";
}

struct Expected {
    bool banner;
    bool boardAndTray;
};

void ExpectApartAndInside(const std::string& screen, const nlohmann::json& nodes, const FittingOnly& fit,
                          const Screen& s, Expected expected) {
    SCOPED_TRACE(screen);
    const std::vector<Box> boxes = Layout(nodes);
    const auto count = [&boxes](const char* kind) {
        return std::count_if(boxes.begin(), boxes.end(), [kind](const Box& b) { return b.kind == kind; });
    };
    // What the rules below look at is there at all.
    ASSERT_EQ(count("banner"), expected.banner ? 1 : 0);
    ASSERT_GE(count("button"), 3);
    ASSERT_EQ(count("board"), expected.boardAndTray ? 1 : 0);
    ASSERT_GE(count("tray"), expected.boardAndTray ? 2 : 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& a = boxes[i];
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (MustKeepApart(a, boxes[j])) {
                EXPECT_FALSE(Overlap(a, boxes[j])) << a << " overlaps " << boxes[j];
            }
        }
        // Inside the safe area, in the screen's points: each corner through the renderer's fitting.
        const engine::render::Viewport& view = fit.CurrentViewport();
        const engine::Vec2 topLeft = view.CanvasToPoint({a.left, a.top});
        const engine::Vec2 bottomRight = view.CanvasToPoint({a.right, a.bottom});
        constexpr float E = 0.5f;
        EXPECT_TRUE(topLeft.x >= s.insets.left - E && topLeft.y >= s.insets.top - E &&
                    bottomRight.x <= float(s.width) - s.insets.right + E &&
                    bottomRight.y <= float(s.height) - s.insets.bottom + E)
            << a << " lies outside the safe area, at points (" << topLeft.x << ", " << topLeft.y << ") .. ("
            << bottomRight.x << ", " << bottomRight.y << ")";
    }
}

const Insets NONE{};
const Insets NOTCH{47, 0, 34, 0};      // a notch and a home indicator
const Insets STATUS{24, 0, 48, 0};     // a status bar and a gesture bar
const Insets CORNERS{20, 44, 20, 44};  // rounded corners at the sides

std::vector<Screen> Screens() {
    std::vector<Screen> out;
    struct Phone {
        const char* name;
        int width, height;
    };
    const Phone phones[] = {{"360x640", 360, 640},
                            {"390x844", 390, 844},
                            {"412x915", 412, 915},
                            {"tall 19.5:9 360x780", 360, 780},
                            {"short 16:9 320x568", 320, 568}};
    // A phone's browser has 160 dpi a CSS pixel; a window of a phone's shape on a desktop 96.
    for (const Phone& p : phones) {
        for (float ratio : {1.0f, 2.0f, 3.0f}) {
            for (const Insets& insets : {NONE, NOTCH, STATUS}) {
                for (float pointDpi : {160.0f, 96.0f})
                    out.push_back({p.name, p.width, p.height, ratio, insets, pointDpi});
            }
        }
    }
    out.push_back({"wide phone, side insets", 540, 860, 3.0f, CORNERS, 160.0f});
    out.push_back({"wide phone, side insets", 540, 860, 3.0f, CORNERS});
    // Desktop windows: the SDL backend reports pixels and the display's dpi times pixels a point.
    const Phone windows[] = {{"window 540x960", 540, 960},
                             {"window 720x1280", 720, 1280},
                             {"window 1080x1920", 1080, 1920},
                             {"window 1280x720", 1280, 720},
                             {"window 800x800", 800, 800}};
    for (const Phone& w : windows) {
        for (float ratio : {1.0f, 2.0f}) out.push_back({w.name, w.width, w.height, ratio, NONE});
    }
    // Dense displays, where the estimate is largest: 320 and 480 dpi in all.
    out.push_back({"window 720x1280, 160 dpi display", 720, 1280, 2.0f, NONE, 160.0f});
    out.push_back({"window 720x1280, 240 dpi display", 720, 1280, 2.0f, NONE, 240.0f});
    return out;
}

class ScreenLayout : public GameFixture, public ::testing::WithParamInterface<std::tuple<int, bool>> {
  protected:
    void Tell(const Screen& s) {
        const int w = int(std::lround(float(s.width) * s.ratio)),
                  h = int(std::lround(float(s.height) * s.ratio));
        E().SetScreen({w, h, s.pointDpi * s.ratio});
    }
    nlohmann::json Nodes() { return Cmd({{"cmd", "nodes"}})["nodes"]; }
    void Until(const std::function<bool(const nlohmann::json&)>& ready, const char* what) {
        for (int i = 0; i < 60; ++i) {
            Step(0.25f);
            if (ready(State())) return;
        }
        FAIL() << "no " << what;
    }
};

TEST_P(ScreenLayout, BoardTrayButtonsAndBannerKeepApartInsideTheSafeArea) {
    const auto [model, adverts] = GetParam();
    if (!adverts) std::ofstream(dataDir / "ads.json") << R"({"banner": false})";
    Launch(model == 2 ? R"({"game_model":2})" : "");
    Cmd({{"cmd", "settings"}, {"set", {{"NeedGuide", 0}, {"LockChallenge", 0}, {"PlayLevelId", 3}}}});
    Cmd({{"cmd", "ads"}, {"rewarded", "none"}, {"interstitial", "none"}});
    const auto trayReady = [](const nlohmann::json& s) {
        return s["scene"] == "MainGame" && !s["curtain"].get<bool>() && s["classic"].is_object();
    };
    for (const Screen& s : Screens()) {
        std::ostringstream name;
        name << s.name << " at " << s.ratio << "x, " << s.pointDpi << " dpi a point, insets " << s.insets.top
             << "/" << s.insets.right << "/" << s.insets.bottom << "/" << s.insets.left;
        SCOPED_TRACE(name.str());
        Tell(s);
        const FittingOnly fit(s);
        ExpectApartAndInside("home", Nodes(), fit, s, {false, false});

        ASSERT_TRUE(Click("startButton"));
        Until(trayReady, "classic screen");
        Step(1.0f);  // the pieces slide into the tray
        ASSERT_EQ(State()["ads"]["banner"].get<bool>(), adverts);
        ExpectApartAndInside("classic", Nodes(), fit, s, {adverts, true});

        LoadScene("Main");
        ExpectApartAndInside("home after a classic game", Nodes(), fit, s, {adverts, false});

        ASSERT_TRUE(Click("challengeButton"));
        Until([](const nlohmann::json& st) { return st["scene"] == "Game" && !st["curtain"].get<bool>(); },
              "challenge screen");
        Step(1.0f);
        ExpectApartAndInside("challenge", Nodes(), fit, s, {false, true});
        LoadScene("Main");
        if (HasFatalFailure() || HasNonfatalFailure()) return;  // one screen's faults are enough to read
    }
}

INSTANTIATE_TEST_SUITE_P(BoardsAndAdverts, ScreenLayout,
                         ::testing::Combine(::testing::Values(1, 2), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 2 ? "Eight" : "Ten") +
                                    (std::get<1>(info.param) ? "WithBanner" : "NoAds");
                         });

}  // namespace
