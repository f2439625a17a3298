#include "engine/backends/web/WebWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

#include "engine/Engine.h"
#include "engine/backends/web/Page.h"

namespace engine::web {

namespace {

WebWindow* instance = nullptr;
uintptr_t loops = 0;  // each Run's animation frame loop by its number, so only the latest goes on

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    return static_cast<WebWindow*>(user)->HandleTouch(type, event);
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
    return static_cast<WebWindow*>(user)->HandleMouse(type, event);
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* user) {
    return static_cast<WebWindow*>(user)->HandleKey(type, event);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    static_cast<WebWindow*>(user)->HandleVisibility(event->hidden != 0);
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
    static_cast<WebWindow*>(user)->HandleFocus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

// clang-format off
// Whether the runtime has stopped on a fatal error: the frames stop then, as emscripten's own main
// loop stops them.
EM_JS(int, timberfit_aborted, (), {
    return ABORT ? 1 : 0;
});

// The page keeps one history entry of its own: the browser's back button takes it and comes here
// (the back key), and the entry is put back so the next press does the same.
EM_JS(void, timberfit_keep_history_entry, (), {
    try {
        history.pushState({timberfit: true}, "");
        window.addEventListener("popstate", () => {
            history.pushState({timberfit: true}, "");
            _timberfit_back();
        });
    } catch (e) {
        console.warn("history: " + e);
    }
});
// clang-format on

EM_JS(void, timberfit_canvas_origin, (const char* selector, double* left, double* top), {
    const canvas = document.querySelector(UTF8ToString(selector));
    const box = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0};
    HEAPF64[left >> 3] = box.left;
    HEAPF64[top >> 3] = box.top;
});

}  // namespace

WebWindow::WebWindow(Engine& engine_, render::FrameRenderer& renderer_) : engine(engine_), renderer(renderer_) {
    instance = this;
    FitCanvas();
    timberfit_canvas_origin(CANVAS, &canvasLeft, &canvasTop);
    const PageSize& size = CurrentPageSize();
    renderer.SetSafeArea(size.safeTop, size.safeRight, size.safeBottom, size.safeLeft);
    renderer.RefreshViewport();
    const char* canvas = CANVAS;
    emscripten_set_touchstart_callback(canvas, this, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_FALSE, OnMouse);
    // Moves and the release are heard on the whole document: a drag may leave the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnFocus);
    timberfit_keep_history_entry();
}

WebWindow::~WebWindow() {
    emscripten_html5_remove_all_event_listeners();
    if (instance == this) instance = nullptr;
}

void WebWindow::Run(std::function<void(float)> frame_) {
    frame = std::move(frame_);
    lastFrameMs = emscripten_get_now();
    // The browser's animation frames as html5.h asks for them: emscripten's main loop would bring
    // its whole browser glue into the page's script for the same frames.
    emscripten_request_animation_frame_loop(
        [](double, void* loop) -> EM_BOOL {
            WebWindow* self = instance;
            if (!self || reinterpret_cast<uintptr_t>(loop) != self->loop || timberfit_aborted()) return EM_FALSE;
            const double now = emscripten_get_now();
            const float seconds = float((now - self->lastFrameMs) / 1000.0);
            self->lastFrameMs = now;
            // A hidden tab gets no animation frames; one that does is not played meanwhile.
            if (!self->hidden && self->frame) self->frame(std::clamp(seconds, 0.0f, MAXIMUM_FRAME_SECONDS));
            return EM_TRUE;
        },
        reinterpret_cast<void*>(loop = ++loops));
}

void WebWindow::BeforeFrame() {
    Refit();
    pointer.Flush(engine.input());
}

void WebWindow::Refit() {
    if (FitCanvas()) {
        renderer.Invalidate();
        timberfit_canvas_origin(CANVAS, &canvasLeft, &canvasTop);
        const PageSize& size = CurrentPageSize();
        renderer.SetSafeArea(size.safeTop, size.safeRight, size.safeBottom, size.safeLeft);
    }
    const render::Viewport& view = renderer.RefreshViewport();
    const ScreenInfo& known = engine.Screen();
    // A phone's browser sizes its CSS pixel as the platform's reference pixel, a 160th of an inch
    // (device pixels a CSS pixel is the density the game's banner estimate buckets by); the 96th
    // of an inch is a desktop monitor's figure, which would put a 3x phone among the 2x ones.
    const float dpi = 160.0f * view.pointsToPixels;
    if (known.width != view.pixelWidth || known.height != view.pixelHeight || known.dpi != dpi)
        engine.SetScreen({view.pixelWidth, view.pixelHeight, dpi});
}

Vec2 WebWindow::CanvasPoint(double cssX, double cssY) const {
    return renderer.CurrentViewport().PointToCanvas({float(cssX), float(cssY)});
}

void WebWindow::ReleasePointer() {
    pointer.Release(engine.input(), engine.input().PointerPosition());
}

bool WebWindow::HandleTouch(int type, const void* raw) {
    const auto& event = *static_cast<const EmscriptenTouchEvent*>(raw);
    if (onUserGesture && type == EMSCRIPTEN_EVENT_TOUCHEND) onUserGesture();
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        // The browser took the gesture (a system swipe, an alert): as the desktop's focus loss.
        // A cancel cannot be cancelled itself.
        ReleasePointer();
        return false;
    }
    if (pointer.MouseHeld()) return true;
    Input& input = engine.input();
    for (int i = 0; i < event.numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event.touches[i];
        if (!touch.isChanged) continue;
        const Vec2 at = CanvasPoint(double(touch.targetX), double(touch.targetY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // The press waits for the next frame (BeforeFrame).
            if (pointer.FingerDown(input, touch.identifier, at)) renderer.RefreshViewport();
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            pointer.FingerMove(input, touch.identifier, at);
        } else {
            pointer.FingerUp(input, touch.identifier, at);
        }
    }
    // Handled: no scrolling, zooming, pull to refresh, nor the mouse events browsers make of touches.
    return true;
}

bool WebWindow::HandleMouse(int type, const void* raw) {
    const auto& event = *static_cast<const EmscriptenMouseEvent*>(raw);
    Input& input = engine.input();
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (event.button != 0 || pointer.FingersDown() > 0 || pointer.FingerHeld()) return true;
        renderer.RefreshViewport();
        pointer.MouseDown(input, CanvasPoint(double(event.clientX) - canvasLeft, double(event.clientY) - canvasTop));
        return true;
    }
    if (!pointer.MouseHeld()) return false;
    // Heard on the document: placed by the page's coordinates, relative to the canvas.
    const Vec2 at = CanvasPoint(double(event.clientX) - canvasLeft, double(event.clientY) - canvasTop);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        pointer.MouseMove(input, at);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && event.button == 0) {
        pointer.MouseUp(input, at);
        if (onUserGesture) onUserGesture();
    }
    return true;
}

bool WebWindow::HandleKey(int type, const void* raw) {
    const auto& event = *static_cast<const EmscriptenKeyboardEvent*>(raw);
    if (type != EMSCRIPTEN_EVENT_KEYDOWN) return false;
    if (onUserGesture) onUserGesture();
    if (event.repeat) return false;
    if (std::strcmp(event.key, "Escape") == 0) {
        HandleBack();
        return true;
    }
    return false;
}

void WebWindow::HandleVisibility(bool nowHidden) {
    if (nowHidden == hidden) return;
    hidden = nowHidden;
    if (hidden) {
        // The same hooks as the desktop's minimise: the classic game is saved as on pause.
        ReleasePointer();
        engine.SendApplicationPause(true);
    } else {
        engine.SendApplicationPause(false);
        lastFrameMs = emscripten_get_now();
        renderer.Invalidate();
    }
    if (onHidden) onHidden(hidden);
}

void WebWindow::HandleFocus(bool focused) {
    // As the desktop window's focus: a press must not outlive its loss.
    if (!focused) ReleasePointer();
    engine.SendApplicationFocus(focused);
}

void WebWindow::HandleBack() {
    // Routed with the taps of the same frame, in the order they came, as the desktop's Esc.
    engine.input().PushKey(Key::Back);
}

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void timberfit_back() {
    if (engine::web::instance) engine::web::instance->HandleBack();
}
