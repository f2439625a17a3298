#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/AudioRecorder.h"
#include "app/Automation.h"
#include "app/GameSession.h"
#include "app/Launch.h"
#include "app/LineReader.h"
#include "art/Art.h"
#include "engine/Log.h"
#include "engine/TextRaster.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlHttp.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "platform/FPS_GUI.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// A frame of the real-time loop never claims more than this, however long the process slept.
constexpr float MAXIMUM_FRAME_SECONDS = 0.25f;
constexpr int DEFAULT_FRAME_RATE = 60;

bool LoadFonts() {
    std::string regular, bold;
    if (const char* forced = std::getenv("TIMBERFIT_FONT"); forced && *forced) regular = forced;
    if (regular.empty()) {
        regular = engine::text::FindSystemFont(false);
        bold = engine::text::FindSystemFont(true);
    }
    return !regular.empty() && engine::text::LoadFonts(regular, bold);
}

std::filesystem::path PlayerDataDir(const LaunchOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (char* pref = SDL_GetPrefPath("", "timberfit")) {
        std::filesystem::path dir = pref;
        SDL_free(pref);
        return dir;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/timberfit";
}

// "WxH" from TIMBERFIT_WINDOW_SIZE fixes the window's size (tests, benchmarks).
void ForcedWindowSize(const LaunchOptions& options, engine::sdl::WindowOptions& out) {
    if (options.offscreen) {  // no screen to fit: the canvas at one pixel a unit
        out.forcedWidth = 1080;
        out.forcedHeight = 1920;
    }
    const char* text = std::getenv("TIMBERFIT_WINDOW_SIZE");
    int w = 0, h = 0;
    if (text && std::sscanf(text, "%dx%d", &w, &h) == 2 && w >= 100 && h >= 100 && w <= 8192 && h <= 8192) {
        out.forcedWidth = w;
        out.forcedHeight = h;
    }
}

void SetWindowIcon(engine::sdl::SdlWindow& window, engine::Engine& engine) {
    const engine::SpritePtr icon = engine.resources().GetSprite("app_icon");
    if (!icon || !icon->bitmap) return;
    const engine::Bitmap& b = *icon->bitmap;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(b.pixels.data()), b.width, b.height, 32, b.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window.Handle(), surface);
    SDL_FreeSurface(surface);
}

// After a second with nothing new on screen the loop runs at half the frame rate: a still screen
// costs next to nothing, and the first touch on it waits at most one slower frame.
int RunRealTime(engine::sdl::SdlWindow& window, GameSession& session) {
    engine::Engine& engine = session.Engine();
    Clock::time_point previous = Clock::now();
    long drawn = window.Renderer().FramesDrawn();
    int stillFrames = 0;
    while (window.PumpEvents(engine)) {
        if (window.IsMinimized()) {
            window.WaitForEvent(100);
            previous = Clock::now();
            continue;
        }
        const Clock::time_point start = Clock::now();
        const float seconds = std::chrono::duration<float>(start - previous).count();
        previous = start;
        session.Frame(std::clamp(seconds, 0.0f, MAXIMUM_FRAME_SECONDS));
        const long nowDrawn = window.Renderer().FramesDrawn();
        stillFrames = nowDrawn == drawn ? stillFrames + 1 : 0;
        drawn = nowDrawn;
        const int fps = engine.TargetFrameRate() > 0 ? engine.TargetFrameRate() : DEFAULT_FRAME_RATE;
        const bool still = stillFrames > std::clamp(fps, 1, 240);
        const auto period = std::chrono::microseconds((still ? 2 : 1) * 1000000 / std::clamp(fps, 1, 240));
        std::this_thread::sleep_until(start + period);
    }
    session.Quit();
    return 0;
}

// Frames run only inside commands, as in the headless driver; between commands the window keeps
// answering its events, and pointer events from the window wait for the next command's frames.
int RunAutomation(engine::sdl::SdlWindow& window, GameSession& session, AudioRecorder& audio) {
    AutomationDriver driver(session);
    driver.takePlayedSounds = [&audio] { return audio.TakePlayed(); };
    // What the window adds to the snapshot: how drawing goes (benchmarks read it).
    driver.RegisterStateField("renderer", [&window] {
        engine::render::FrameRenderer& r = window.Renderer();
        return nlohmann::json{
            {"name", window.RendererName()},          {"framesDrawn", r.FramesDrawn()},
            {"lastDrawMs", r.LastDrawMilliseconds()}, {"worstDrawMs", r.TakeWorstDrawMilliseconds()},
            {"textures", r.CachedTextures()},         {"textureBytes", r.TextureBytes()}};
    });
    driver.RegisterStateField("window", [&window] {
        int w = 0, h = 0;
        SDL_GetWindowSize(window.Handle(), &w, &h);
        return nlohmann::json{{"width", w}, {"height", h}, {"fullscreen", window.IsFullscreen()}};
    });
    LineReader reader(STDIN_FILENO);
    while (!driver.QuitRequested()) {
        if (!window.PumpEvents(session.Engine())) break;
        const auto line = reader.Next(5);
        if (!line) {
            if (reader.Ended()) break;
            continue;
        }
        const auto answer = driver.Answer(*line);
        if (!answer) continue;
        std::cout << answer->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        std::cout.flush();
    }
    session.Quit();
    return 0;
}

}  // namespace

// With TIMBERFIT_FIRST_FRAME_MARK: how long each step of the start took, for the start-up figure.
class StartupMarks {
  public:
    StartupMarks() : enabled(std::getenv("TIMBERFIT_FIRST_FRAME_MARK") != nullptr) {}
    void Mark(const char* step) {
        if (!enabled) return;
        const auto now = Clock::now();
        std::cerr << "startup " << step << " "
                  << std::chrono::duration<double, std::milli>(now - last).count() << " ms\n";
        last = now;
    }

  private:
    bool enabled;
    Clock::time_point last = Clock::now();
};

int RunWindowed(const LaunchOptions& options) {
    StartupMarks marks;
    const bool fontsLoaded = LoadFonts();
    marks.Mark("fonts");
    if (!fontsLoaded) {
        std::cerr << "timberfit: no font found. Install one (Debian: apt-get install fonts-dejavu-core) "
                     "or set TIMBERFIT_FONT to a .ttf file.\n";
        return 3;
    }
    // Automation drives a throw-away install unless told where, as the headless driver does.
    const bool temporary = options.automation && options.dataDir.empty();
    const std::filesystem::path dataDir = temporary ? MakeTemporaryDataDir() : PlayerDataDir(options);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);

    engine::sdl::WindowOptions windowOptions;
    windowOptions.offscreen = options.offscreen;
    if (!temporary) windowOptions.placementFile = dataDir / "window.json";
    ForcedWindowSize(options, windowOptions);
    std::string error;
    auto window = engine::sdl::SdlWindow::Create(windowOptions, error);
    marks.Mark("window");
    if (!window) {
        std::cerr << "timberfit: cannot open a window: " << error << "\n";
        return 1;
    }
    if (std::getenv("TIMBERFIT_FIRST_FRAME_MARK")) {
        // For the start-up figure: the moment the first frame is on screen, on the monotonic clock.
        window->Renderer().onFirstFrame = [] {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
            std::cerr << "first-frame-ns " << ns.count() << std::endl;
        };
    }
    int status = 0;
    {
        // TIMBERFIT_OFFLINE: no network at all, so tests see the same screens on every machine.
        const bool offline = std::getenv("TIMBERFIT_OFFLINE") != nullptr;
        std::unique_ptr<engine::IHttp> http;
        if (offline)
            http = std::make_unique<engine::headless::CannedHttp>();
        else
            http = std::make_unique<engine::sdl::SdlHttp>();
        // With no sound card the device falls back to a silent driver; the game plays on either way.
        engine::sdl::SdlAudio sound;
        if (!sound.Open()) std::cerr << "timberfit: no audio device; playing without sound\n";
        marks.Mark("audio");
        AudioRecorder audio(sound);
        audio.recording = options.automation;
        engine::Platform platform{&window->Renderer(), &audio, http.get(), &window->Host()};
        window->Renderer().overlay = [&window](std::vector<engine::DrawQuad>& out) {
            window->Host().DrawOverlay(out, engine::Engine::Get().RealTime());
        };
        GameSession session(platform, options, dataDir, true);
        marks.Mark("game and first frames");
        if (std::getenv("TIMBERFIT_FIRST_FRAME_MARK")) {
            // The sections done by the first frame: read back from the kept file, or made.
            for (const auto& kept : session.Engine().resources().KeptSections())
                std::cerr << "startup of which " << kept.name << (kept.read ? " read " : " made ")
                          << kept.milliseconds << " ms\n";
            std::cerr << "startup of which painting " << game::art::LastPaintMilliseconds()
                      << " ms\n";
        }
        SetWindowIcon(*window, session.Engine());
        window->onDeveloperKey = [] { FPS_GUI::Toggle(); };
        status = options.automation ? RunAutomation(*window, session, audio) : RunRealTime(*window, session);
        window->Renderer().overlay = nullptr;
    }
    window.reset();
    SDL_Quit();
    if (temporary) std::filesystem::remove_all(dataDir, ec);
    return status;
}

}  // namespace app
