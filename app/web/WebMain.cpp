// The game in a web page: the browser build's entry point. The page (web/index.html) loads the
// script; the data folder is read from IndexedDB first, then the game starts and the browser's
// animation frames drive it. window.timberfit.command(object) speaks the automation protocol.

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AudioRecorder.h"
#include "app/Automation.h"
#include "app/GameSession.h"
#include "art/Art.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/TextRaster.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/web/DataSync.h"
#include "engine/backends/web/KeptStore.h"
#include "engine/backends/web/Page.h"
#include "engine/backends/web/WebBackend.h"
#include "engine/backends/web/WebHost.h"
#include "engine/backends/web/WebHttp.h"
#include "engine/backends/web/WebWindow.h"

namespace app {

namespace {

// The fonts built into the page (a Latin subset of the desktop's faces).
constexpr const char* REGULAR_FONT = "/fonts/DejaVuSans.ttf";
constexpr const char* BOLD_FONT = "/fonts/DejaVuSans-Bold.ttf";
constexpr const char* SCREENSHOT_FILE = "/tmp/screenshot.png";

// clang-format off
// The page's query: ?seed=N&date=YYYY-MM-DD&test-config=JSON&renderer=cpu|webgl&offline&frames=manual&log
EM_JS(char*, timberfit_query, (), {
    const text = location.search || "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// For the start-up figures: when each step was reached, in window.timberfit.marks.
EM_JS(void, timberfit_mark, (const char* step), {
    // Quoted names: the closure compiler keeps them as the page spells them.
    var page = window['timberfit'];
    if (page && page['marks']) page['marks'][UTF8ToString(step)] = performance.now();
});

EM_JS(void, timberfit_page_ready, (), {
    if (Module['onTimberfitReady']) Module['onTimberfitReady']();
});
// clang-format on

std::string Query() {
    char* raw = timberfit_query();
    std::string text = raw ? raw : "";
    std::free(raw);
    return text;
}

std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value of ?name=value (decoded), "" for a bare ?name, nullopt when absent.
std::optional<std::string> Parameter(const std::string& query, const std::string& name) {
    size_t at = query.empty() || query[0] != '?' ? 0 : 1;
    while (at < query.size()) {
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (Decode(pair.substr(0, equals)) == name)
            return equals == std::string::npos ? std::string() : Decode(pair.substr(equals + 1));
        at = end + 1;
    }
    return std::nullopt;
}

// Everything of one page's run; lives until the page goes.
struct Page {
    LaunchOptions options;
    std::unique_ptr<engine::render::FrameRenderer> renderer;
    engine::web::PageAudio sound;
    std::unique_ptr<AudioRecorder> audio;
    std::unique_ptr<engine::IHttp> http;
    engine::web::WebHost host;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<engine::web::WebWindow> window;
    std::unique_ptr<AutomationDriver> driver;
    bool manualFrames = false;  // frames run only inside commands, as the desktop's automation
    int loading = 0;            // the data folder and the home screen's kept art, before Start
    bool keptLoaded = false;    // the kept sections after the home screen's
    bool keptReleased = false;
    int stillFrames = 0;        // frames in a row that drew nothing new
    long lastDrawn = 0;
    float skipped = 0;          // real time of the animation frames not played yet
    std::string answer;
};

Page* page = nullptr;

std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = uint8_t(bytes[i]);
        const uint32_t b = i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) : 0;
        const uint32_t c = i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0;
        const uint32_t n = (a << 16) | (b << 8) | c;
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// The kept sections done so far: each read back or made, and how long that took.
nlohmann::json Kept(const engine::Resources& resources) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& section : resources.KeptSections())
        out.push_back({{"name", section.name}, {"read", section.read}, {"ms", section.milliseconds}});
    return out;
}

// The kept art's files in the page's store (KeptStore): the home screen's first, the others once
// its first frame is out.
const std::filesystem::path KEPT_FILE =
    std::filesystem::path(engine::web::KeptStore::FOLDER) / game::art::KEPT_FILE;

std::string KeptName(const char* section) {
    return engine::Resources::SectionFile(KEPT_FILE, section).filename().string();
}

// Once what is kept has been read or made, the loaded files are let go of: what they held lives in
// Resources.
void ReleaseKept(Page& p) {
    if (p.keptReleased || !p.keptLoaded || p.session->Engine().resources().StillMaking()) return;
    p.keptReleased = true;
    engine::web::KeptStore::Release();
}

void RegisterPageAutomation(Page& p) {
    AutomationDriver& driver = *p.driver;
    driver.takePlayedSounds = [&p] { return p.audio->TakePlayed(); };
    // A page has no file to give back: the picture comes as a data URL (also written to `path`
    // in the page's memory when one is given).
    driver.RegisterCommand("screenshot", [&p](const AutomationDriver::Json& request) {
        engine::Engine& engine = p.session->Engine();
        engine.Draw();
        if (!p.renderer->SaveScreenshot(SCREENSHOT_FILE)) throw CommandError{"screenshot failed"};
        const auto png = engine::files::ReadFile(SCREENSHOT_FILE);
        if (!png) throw CommandError{"screenshot failed"};
        if (auto path = request.find("path"); path != request.end() && path->is_string() &&
                                              !path->get<std::string>().empty())
            engine::files::AtomicWriteFile(path->get<std::string>(), *png);
        return AutomationDriver::Json{{"dataUrl", "data:image/png;base64," + Base64(*png)}};
    });
    driver.RegisterStateField("renderer", [&p] {
        engine::render::FrameRenderer& r = *p.renderer;
        return nlohmann::json{{"name", r.Name()},
                              {"framesDrawn", r.FramesDrawn()},
                              {"lastDrawMs", r.LastDrawMilliseconds()},
                              {"worstDrawMs", r.TakeWorstDrawMilliseconds()},
                              {"textures", r.CachedTextures()},
                              {"textureBytes", r.TextureBytes()}};
    });
    driver.RegisterStateField("page", [&p] {
        const engine::web::PageSize& size = engine::web::CurrentPageSize();
        // Where the canvas is drawn in the page, CSS pixels: left, top, width, height.
        const engine::render::Viewport& view = p.renderer->CurrentViewport();
        float x, y, w, h;
        view.CanvasRect(x, y, w, h);
        const float k = view.pointsToPixels > 0 ? 1.0f / view.pointsToPixels : 1.0f;
        return nlohmann::json{{"canvas", {x * k, y * k, w * k, h * k}},
                              {"safeArea", {size.safeTop, size.safeRight, size.safeBottom, size.safeLeft}},
                              {"width", size.cssWidth},
                              {"height", size.cssHeight},
                              {"pixelWidth", size.pixelWidth},
                              {"pixelHeight", size.pixelHeight},
                              {"dpi", p.session->Engine().Screen().dpi},
                              {"hidden", p.window->Hidden()},
                              {"saves", engine::web::DataSync::Saved()},
                              {"savePending", engine::web::DataSync::Pending()},
                              {"kept", Kept(p.session->Engine().resources())},
                              {"making", p.session->Engine().resources().StillMaking()},
                              {"keptStored", engine::web::KeptStore::Stored()},
                              {"keptPending", engine::web::KeptStore::Pending()}};
    });
}

void Start() {
    timberfit_mark("dataRead");
    Page& p = *page;
    p.session = std::make_unique<GameSession>(
        engine::Platform{p.renderer.get(), p.audio.get(), p.http.get(), &p.host}, p.options,
        engine::web::DataSync::FOLDER, true,
        engine::EngineConfig::Kept{engine::web::KeptStore::FOLDER, true});
    engine::Engine& engine = p.session->Engine();
    // Short clips go to Web Audio between frames once it is started, not in their first play's.
    if (p.sound.prepare) {
        engine.resources().ForEachReadyClip(p.sound.prepare);
        engine.resources().onClip = p.sound.prepare;
    }
    // The makers of what the home screen does not show wait for their kept files (one asked for
    // sooner is made instead).
    engine.resources().HoldMaking(true);
    engine::web::KeptStore::Load({KeptName(game::art::KEPT_SOUNDS), KeptName(game::art::KEPT_OTHERS)}, [&p] {
        p.keptLoaded = true;
        p.session->Engine().resources().HoldMaking(false);
        if (p.keptReleased) engine::web::KeptStore::Release();  // loaded after all was made
    });
    // Earlier builds kept the art in the data folder, which every start reads whole.
    std::error_code ec;
    const auto earlier = std::filesystem::path(engine::web::DataSync::FOLDER) / game::art::KEPT_FILE;
    if (std::filesystem::remove(earlier, ec)) engine::web::DataSync::Save();
    p.window = std::make_unique<engine::web::WebWindow>(engine, *p.renderer);
    p.window->onUserGesture = p.sound.unlock;
    p.window->onHidden = [&p](bool hidden) {
        if (p.sound.setHidden) p.sound.setHidden(hidden);
        // A last chance only: a write-back started while the page goes may never land, so every
        // write is saved as it happens.
        if (hidden) engine::web::DataSync::Save();
    };
    p.renderer->overlay = [&p](std::vector<engine::DrawQuad>& out) {
        p.host.DrawOverlay(out, engine::Engine::Get().RealTime());
    };
    p.driver = std::make_unique<AutomationDriver>(*p.session);
    RegisterPageAutomation(p);
    p.window->Run([&p](float seconds) {
        if (p.manualFrames) return;
        // As the desktop's loop: the game's frame rate, halved after a second with nothing new on
        // screen, so a still screen costs next to nothing. Animation frames in between only add
        // their time to the next game frame (a quarter of a period early counts as on time).
        const int target = p.session->Engine().TargetFrameRate();
        const int fps = std::clamp(target > 0 ? target : 60, 1, 240);
        const float period = float(p.stillFrames > fps ? 2 : 1) / float(fps);
        p.skipped += seconds;
        if (p.skipped < period * 0.75f) return;
        p.window->BeforeFrame();
        p.session->Frame(std::min(p.skipped, engine::web::WebWindow::MAXIMUM_FRAME_SECONDS));
        p.skipped = 0;
        ReleaseKept(p);
        const long drawn = p.renderer->FramesDrawn();
        p.stillFrames = drawn == p.lastDrawn ? p.stillFrames + 1 : 0;
        p.lastDrawn = drawn;
    });
    timberfit_page_ready();
}

}  // namespace

}  // namespace app

// One automation command as JSON text; the answer as JSON text (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* timberfit_command(const char* line) {
    using app::page;
    if (!page || !page->driver) return R"({"ok":false,"error":"the game has not started yet"})";
    page->window->BeforeFrame();
    page->answer = page->driver->Handle(line ? line : "")
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (page->driver->QuitRequested()) page->session->Quit();
    app::ReleaseKept(*page);
    return page->answer.c_str();
}

int main() {
    using namespace app;
    timberfit_mark("main");
    page = new Page();
    Page& p = *page;
    const std::string query = Query();
    if (auto seed = Parameter(query, "seed")) p.options.seed = std::strtoull(seed->c_str(), nullptr, 10);
    if (auto date = Parameter(query, "date"); date && engine::Date::Parse(*date)) p.options.date = *date;
    if (auto config = Parameter(query, "test-config")) p.options.testConfig = *config;
    p.options.debugLog = Parameter(query, "log").has_value();
    p.manualFrames = Parameter(query, "frames") == std::optional<std::string>("manual");
    if (!engine::text::LoadFonts(REGULAR_FONT, BOLD_FONT)) {
        std::fputs("timberfit: the page's fonts are missing\n", stderr);
        return 1;
    }
    engine::web::FitCanvas();
    const std::optional<std::string> drawing = Parameter(query, "renderer");
    p.renderer = engine::web::CreateRenderer(
        drawing == std::optional<std::string>("cpu")     ? engine::web::Drawing::Software
        : drawing == std::optional<std::string>("webgl") ? engine::web::Drawing::WebGl
                                                         : engine::web::Drawing::Automatic);
    if (!p.renderer) {
        std::fputs("timberfit: the canvas gives no context to draw with\n", stderr);
        return 1;
    }
    p.renderer->onFirstFrame = [] { timberfit_mark("firstFrame"); };
    p.sound = engine::web::CreateAudio();
    p.audio = std::make_unique<AudioRecorder>(*p.sound.device);
    p.audio->recording = true;
    if (Parameter(query, "offline"))
        p.http = std::make_unique<engine::headless::CannedHttp>();
    else
        p.http = std::make_unique<engine::web::WebHttp>();
    // Every file the game replaces is written back to IndexedDB at once; the kept art to its own
    // store.
    engine::files::OnChange([](const std::filesystem::path& path) {
        if (path.parent_path() == engine::web::KeptStore::FOLDER)
            engine::web::KeptStore::Store(path);
        else
            engine::web::DataSync::Save();
    });
    // The game starts once the data folder and the home screen's kept art are read.
    p.loading = 2;
    const auto loaded = [] {
        if (--page->loading == 0) Start();
    };
    engine::web::DataSync::Mount(loaded);
    engine::web::KeptStore::Load({KeptName(game::art::KEPT_HOME)}, loaded);
    return 0;
}
