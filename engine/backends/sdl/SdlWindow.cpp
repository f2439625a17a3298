/*
 * Opens the game window, picks its renderer and turns SDL events into calls on the engine. Create
 * goes from hints through SDL start-up, placement and window to the renderer, each step relying on
 * the one before. Once a frame, PumpEvents drains the queue, flushes the pointer router and
 * reports the screen, so the engine sees a batch of events as a whole. Window events and the
 * full-screen switch keep the windowed placement up to date, and the destructor saves it before
 * taking everything down in reverse order.
 */
#include "engine/backends/sdl/SdlWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/SurfaceRenderer.h"

namespace engine::sdl {

namespace {

constexpr float CANVAS_ASPECT = Canvas::REFERENCE_WIDTH / Canvas::REFERENCE_HEIGHT;

// Usable bounds leave out space the system keeps for bars and docks. Displays that cannot be
// queried or have no area are skipped, so the list may be empty.
std::vector<ScreenRect> UsableDisplays() {
    std::vector<ScreenRect> displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            displays.push_back({r.x, r.y, r.w, r.h});
    }
    return displays;
}

// Whether an OpenGL renderer is really the CPU in disguise (Mesa's llvmpipe and kin on machines
// without a GPU): then our own rasteriser is several times cheaper for the same pictures.
bool IsSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Searching backwards from position 0 is a prefix test: "opengl" and "opengles2" pass, other
    // drivers are never taken for software GL here.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up through SDL, so the program needs no link to a GL library. The call needs a
    // current GL context, which the renderer just created has set up.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const unsigned char* name = getString(GL_RENDERER_NAME);
    if (!name) return false;
    const std::string text = reinterpret_cast<const char*>(name);
    // Matched anywhere in the text, because drivers add versions and other details around the
    // name.
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (text.find(cpu) != std::string::npos) return true;
    }
    return false;
}

// A machine without a render node has no GPU to speak of: asking SDL for OpenGL would load a
// software GL stack (a hundred megabytes) only to find that out.
bool HasGpu() {
#ifdef __linux__
    // With the error code, a missing directory gives an empty loop instead of an exception, and
    // the answer is no GPU.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        // Render nodes have names such as renderD128; a card0 entry alone does not count.
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

// A variable that is set but empty counts as unset. SDL_VIDEODRIVER is enough alone, since the
// driver it names may need neither X11 nor Wayland.
bool HasDisplayServer() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x11 && *x11) || (wayland && *wayland) || (driver && *driver);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowOptions& options, std::string& error) {
    // One gesture must give one press: no mouse events made from touches, nor the reverse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads this hint when a texture is created, so it has to be set before the first upload.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Android's back button then arrives as the key SDLK_AC_BACK, which HandleKey passes on,
    // instead of leaving the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The click that brings the window to the front also counts as a press in the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The software renderer draws into the window's own surface; without this SDL would carry
    // that surface through OpenGL, loading a GL stack of a hundred megabytes to show it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (options.offscreen) {
        // The driver is chosen while the video subsystem starts, so this must come before
        // SDL_InitSubSystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else if (!HasDisplayServer()) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); try --offscreen or --headless";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // From here on the object answers for the started subsystems: a failing return destroys it,
    // and its destructor shuts them down even without a window.
    std::unique_ptr<SdlWindow> self(new SdlWindow());
    self->placementFile = options.placementFile;

    std::optional<WindowPlacement> remembered;
    if (!options.placementFile.empty()) remembered = WindowPlacement::Load(options.placementFile);
    WindowPlacement placement = WindowPlacement::Choose(remembered, UsableDisplays(), CANVAS_ASPECT);
    // Both sides must be positive; a single forced side is ignored. Full screen is switched off
    // because it would override the size asked for.
    if (options.forcedWidth > 0 && options.forcedHeight > 0) {
        placement.width = options.forcedWidth;
        placement.height = options.forcedHeight;
        placement.fullscreen = false;
    }
    self->windowed = placement;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (placement.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    self->window = SDL_CreateWindow(options.title.c_str(), placement.x, placement.y, placement.width,
                                    placement.height, flags);
    if (!self->window) {
        error = SDL_GetError();
        return nullptr;
    }
    // A size asked for (a bench's small picture) is not raised to the least a player may drag to.
    const bool forced = options.forcedWidth > 0 && options.forcedHeight > 0;
    // A forced side below the usual minimum becomes its own minimum; a larger one keeps the usual
    // limit.
    SDL_SetWindowMinimumSize(
        self->window,
        forced ? std::min(WindowPlacement::MIN_WIDTH, placement.width) : WindowPlacement::MIN_WIDTH,
        forced ? std::min(WindowPlacement::MIN_HEIGHT, placement.height) : WindowPlacement::MIN_HEIGHT);
    const char* requested = std::getenv("SDL_RENDER_DRIVER");
    const bool softwareRequested = requested && std::string(requested) == "software";
    std::string choice = options.renderer;
    // A renderer named in the options wins over the environment and the GPU check. HasGpu comes
    // last, so the device directory is read only when the cheaper tests have not decided.
    if (choice.empty() && (options.offscreen || softwareRequested || !HasGpu())) choice = "cpu";
    if (choice != "cpu") {
        const Uint32 flags = (options.offscreen || softwareRequested) ? SDL_RENDERER_SOFTWARE : 0;
        if (SDL_Renderer* r = SDL_CreateRenderer(self->window, -1, flags)) {
            SDL_RendererInfo info;
            // SDL's own software renderer is the slow way to the same pixels: ours is used instead,
            // unless asked for by name.
            const bool gpu = SDL_GetRendererInfo(r, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE) &&
                             !IsSoftwareGl(r);
            // Asking for "sdl" accepts whatever SDL created, even a software renderer; otherwise
            // it must be a real GPU.
            if (choice == "sdl" || gpu) {
                self->sdlRenderer = r;
                self->renderer = std::make_unique<SdlRenderer>(self->window, r);
            } else {
                // Must go before SurfaceRenderer takes over: SDL does not allow a window's surface
                // to be used together with a renderer on the same window.
                SDL_DestroyRenderer(r);
            }
        }
    }
    // Reached with "cpu", when SDL could not create a renderer, and when the one it made was
    // turned down.
    if (!self->renderer) self->renderer = std::make_unique<SurfaceRenderer>(self->window);
    return self;
}

SdlWindow::~SdlWindow() {
    // The window is null when Create failed half-way; then there is no placement to save.
    if (window && !placementFile.empty()) {
        RememberWindowedPlacement();
        WindowPlacement saved = windowed;
        // Full screen is saved beside the windowed size, so the next start can open full screen
        // and still know what size to go back to.
        saved.fullscreen = IsFullscreen();
        if (!saved.Save(placementFile)) log::Warning("cannot remember the window's placement");
    }
    // The renderer destroys its textures here, which needs the SDL renderer alive. Left to the
    // member's own destruction, it would come too late.
    renderer.reset();
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

const char* SdlWindow::RendererName() const {
    return renderer->Name();
}

bool SdlWindow::PumpEvents(Engine& engine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(engine, event);
    // Runs after the whole batch, because a finger's press is held back until all waiting events
    // have been seen.
    pointer.Flush(engine.input());
    ReportScreen(engine);
    return !closed;
}

void SdlWindow::ReportScreen(Engine& engine) {
    const render::Viewport& view = renderer->RefreshViewport();
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    // Displays that report no density, or a nonsensical one, count as 96 dots per inch.
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0) dpi = 96.0f;
    // Scales the density from window points to pixels: 96 with two pixels to a point gives 192.
    dpi *= view.pointsToPixels;
    const ScreenInfo& known = engine.Screen();
    // The engine hears only of changes. Comparing floats exactly works because the same display
    // and scale give the same product every time.
    if (known.width != view.pixelWidth || known.height != view.pixelHeight || known.dpi != dpi)
        engine.SetScreen({view.pixelWidth, view.pixelHeight, dpi});
}

void SdlWindow::WaitForEvent(int milliseconds) {
    // With a null event SDL leaves what arrived in the queue, where PumpEvents finds it.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

bool SdlWindow::IsFullscreen() const {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlWindow::ToggleFullscreen() {
    // Must be read before the switch; afterwards the window's size is that of the screen.
    if (!IsFullscreen()) RememberWindowedPlacement();
    SDL_SetWindowFullscreen(window, IsFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    renderer->Invalidate();
}

void SdlWindow::RememberWindowedPlacement() {
    const Uint32 flags = SDL_GetWindowFlags(window);
    // In these states position and size are not the player's own choice, so the last normal values
    // stay.
    if (flags &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.width, &windowed.height);
}

// Takes window points, not pixels, and uses the viewport as last refreshed.
Vec2 SdlWindow::CanvasPoint(float windowX, float windowY) const {
    return renderer->CurrentViewport().PointToCanvas({windowX, windowY});
}

// Ends a held press at the mouse's last known place, for moments when the matching button-up may
// never reach this window.
void SdlWindow::ReleasePointer(Engine& engine) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    pointer.Release(engine.input(), CanvasPoint(float(x), float(y)));
}

void SdlWindow::HandleEvent(Engine& engine, const SDL_Event& event) {
    Input& input = engine.input();
    switch (event.type) {
        case SDL_QUIT:
            closed = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(engine, event.window);
            break;
        case SDL_KEYDOWN:
            HandleKey(engine, event.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events made from touches are dropped here as well as by the hint, and a real
            // click is ignored while a finger is down.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                pointer.FingersDown() > 0)
                break;
            // The window may have changed since the last frame, and a press must land on the
            // layout of the current size.
            renderer->RefreshViewport();
            pointer.MouseDown(input, CanvasPoint(float(event.button.x), float(event.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer.MouseMove(input, CanvasPoint(float(event.motion.x), float(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // Unlike the press, the release is not held back by fingers, so a mouse press begun
            // before a touch can still end.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            pointer.MouseUp(input, CanvasPoint(float(event.button.x), float(event.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(engine, event.tfinger);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // The release goes first, so no press is still held when the engine is paused.
            ReleasePointer(engine);
            engine.SendApplicationPause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            engine.SendApplicationPause(false);
            renderer->Invalidate();
            break;
        // After either reset the contents of textures can be lost, so they are built again from
        // the bitmaps.
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            renderer->ForgetTextures();
            break;
        default:
            break;
    }
}

void SdlWindow::HandleFinger(Engine& engine, const SDL_TouchFingerEvent& event) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // SDL gives finger positions as fractions of the window: 0.25 across a window 400 points wide
    // is 100.
    const Vec2 at = CanvasPoint(event.x * float(w), event.y * float(h));
    Input& input = engine.input();
    if (event.type == SDL_FINGERDOWN) {
        // The press waits for the end of this batch of events (PumpEvents).
        if (pointer.FingerDown(input, event.fingerId, at)) renderer->RefreshViewport();
    } else if (event.type == SDL_FINGERMOTION) {
        pointer.FingerMove(input, event.fingerId, at);
    } else {
        pointer.FingerUp(input, event.fingerId, at);
    }
}

void SdlWindow::HandleWindowEvent(Engine& engine, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closed = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_RESIZED:
            // Maximising or going full screen can also send these events;
            // RememberWindowedPlacement sorts those states out itself.
            RememberWindowedPlacement();
            renderer->Invalidate();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            renderer->Invalidate();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleasePointer(engine);
            engine.SendApplicationFocus(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            engine.SendApplicationFocus(true);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // A repeated event must not pause the engine twice.
            if (minimized) break;
            minimized = true;
            ReleasePointer(engine);
            engine.SendApplicationPause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // Any of the three can end the minimised state, and the flag pairs one resume with
            // each pause. A window shown for the first time therefore sends none.
            if (minimized) {
                minimized = false;
                engine.SendApplicationPause(false);
            }
            renderer->Invalidate();
            break;
        default:
            break;
    }
}

void SdlWindow::HandleKey(Engine& engine, const SDL_KeyboardEvent& event) {
    // Holding a key down must not flip full screen back and forth or send Back repeatedly.
    if (event.repeat) return;
    const SDL_Keycode key = event.keysym.sym;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        ToggleFullscreen();
    } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        // Routed with the taps of the same frame, in the order they came.
        engine.input().PushKey(Key::Back);
    } else if (key == SDLK_F3) {
        // Calling an empty std::function throws, and the app may not have set one.
        if (onDeveloperKey) onDeveloperKey();
    }
}

}  // namespace engine::sdl
