#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class Button;
class Image;
class Node;
}  // namespace engine

// Dialog<> is the base of every modal window; Dialog<T> adds a context record of type T.
// One template name serves both, so the base is the specialisation for void.
template <class T = void>
class Dialog;

// The base of every modal window: the process-wide stack of open dialogs, the shared slide-in and
// slide-out, and the close callbacks. Opened through DialogUtil; the back key reaches TryCloseDialog.
template <>
class Dialog<void> : public engine::Component {
public:
    // --- the dialog stack, shared by all dialogs ---

    // The back key: the topmost live dialog answers it (HandleBackEvent), or is closed when it
    // leaves the key to the stack; false when no dialog is open, so the caller may act on the key.
    static bool TryCloseDialog();
    // Runs callBack once the stack has emptied, or at once when it is empty now.
    static void AppendCloseCallBack(std::function<void()> callBack);
    // Whether a live dialog whose object name contains dialogName is on the stack.
    static bool CheckDialogShowing(const std::string& dialogName);
    // Whether the stack holds any entry (dead ones count).
    static bool HasDialogShowing();
    // Closes every live dialog whose object name contains dialogName.
    static void CloseDialog(const std::string& dialogName);
    // Forgets the stack without closing anything.
    static void ClearAllDialogs();
    // Closes every live dialog and empties the stack at once.
    static void CloseAllDialogs();

    // Object names of the live entries, bottom first (the automation snapshot).
    static std::vector<std::string> LiveDialogNames();
    // Entries on the stack, dead ones included (tests).
    static size_t StackSize();
    // Empties the stack and drops the callbacks: a fresh process (game::ResetStatics).
    static void ResetStatics();

    // --- one dialog ---

    engine::Ref<engine::Image> background;  // full-screen dimming behind the panel
    engine::Ref<engine::Node> frameImage;    // the panel, slid vertically
    engine::SequencePtr showSequence;        // the sequence last started by opening or closing

    virtual void Show();
    virtual void Show(std::function<void()> onComplete);
    // Pushes the dialog and slides it in; onComplete runs after delay seconds of game time (at
    // once when delay is 0), without waiting for the animation.
    virtual void Show(std::function<void()> onComplete, float delay);
    virtual void Close();
    // Slides the dialog out; 0.3 s later it leaves the stack, onComplete runs, then the close
    // callbacks when the stack is empty, and the object is destroyed.
    virtual void Close(std::function<void()> onComplete);

    // Whether Close has begun (a closing dialog ignores further closes).
    bool IsClosing() const { return closing; }

    static constexpr float SHOWN_BACKGROUND_ALPHA = 0.7f;
    static constexpr float SLIDE_SECONDS = 0.5f;
    static constexpr float FADE_SECONDS = 0.3f;
    static constexpr float CLOSED_FRAME_Y = 1800.0f;

protected:
    virtual bool isOpenSoundOn() const { return true; }
    virtual bool isCloseSoundOn() const { return true; }
    virtual float BgAlpha() const { return 0.4f; }
    virtual float AppearTime() const { return 0.25f; }
    virtual void OpenSound();
    virtual void CloseSound();
    // The back key's answer; true keeps the dialog on the stack. By default the key presses
    // BackKeyButton() when the dialog names one, and is spent on a dialog already closing; false
    // (pop and close) only for a dialog with no such button.
    virtual bool HandleBackEvent();
    // The button the back key stands for: the close, decline or cancel button, or the one way out
    // of a dialog that has no other (and which does something). None: the key just closes it.
    virtual engine::Button* BackKeyButton() const { return nullptr; }
    // Fades the background to 0.75 over 0.75 s.
    void FadeIn();

private:
    void PlayCloseAnim(std::function<void()> completion);
    void CompleteClose(const std::function<void()>& onComplete);
    static void InvokeCloseCallBack();
    void SlideFrameTo(float y);

    bool closing = false;
};

// A dialog with parameters: the context of its current opening.
template <class T>
class Dialog : public Dialog<void> {
public:
    // Stores the context, then shows the dialog.
    void ShowWithContext(T context) {
        SetContext(std::move(context));
        Show();
    }
    using Dialog<void>::Show;

protected:
    void SetContext(T context) { dialogContext = std::move(context); }
    T dialogContext{};
};
