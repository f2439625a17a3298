/*
 * Keeps one process-wide stack of open dialogs and animates each of them in and out. Show pushes
 * the dialog and starts the slide. Close only marks it and starts the closing animation, whose end
 * calls CompleteClose; that takes the dialog off the stack, runs the caller's action, then the
 * queued close callbacks if no dialog is left, and destroys the node.
 */
#include "ui/Dialog.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"
#include "timing/Timer.h"

namespace {

// Bottom first; entries may outlive their dialogs (a scene change destroys dialogs unclosed).
std::vector<engine::Ref<Dialog<>>> dialogs;
// Actions waiting for the stack to empty; each runs once, in the order it was added.
std::vector<std::function<void()>> dialogCloseCallBack;

// Dialogs draw above every scene canvas and below the scene-change curtain.
constexpr int DIALOG_SORTING_ORDER = 100;

// Removes dead entries from the top only. One lying beneath a live dialog stays and still counts
// in StackSize.
void PurgeDeadTop() {
    while (!dialogs.empty() && !dialogs.back()) dialogs.pop_back();
}

}  // namespace

// --- the stack ---

bool Dialog<>::TryCloseDialog() {
    PurgeDeadTop();
    if (dialogs.empty()) return false;
    Dialog<>* top = dialogs.back().Get();
    if (!top->HandleBackEvent()) {
        // Popped before Close, so the next key press reaches the dialog below while this one
        // slides out. CompleteClose allows for the entry being gone already.
        dialogs.pop_back();
        top->Close();
    }
    return true;
}

bool Dialog<>::HandleBackEvent() {
    // Answering true spends the key, so a press during the slide-out neither clicks the button
    // again nor pops the entry early.
    if (closing) return true;
    engine::Button* button = BackKeyButton();
    if (!button) return false;
    button->Click();
    return true;
}

void Dialog<>::AppendCloseCallBack(std::function<void()> callBack) {
    if (!dialogs.empty()) {
        if (callBack) dialogCloseCallBack.push_back(std::move(callBack));
    } else if (callBack) {
        callBack();
    }
}

bool Dialog<>::CheckDialogShowing(const std::string& dialogName) {
    return std::any_of(dialogs.begin(), dialogs.end(), [&](const engine::Ref<Dialog<>>& entry) {
        return entry && entry->node->name.find(dialogName) != std::string::npos;
    });
}

bool Dialog<>::HasDialogShowing() { return !dialogs.empty(); }

void Dialog<>::CloseDialog(const std::string& dialogName) {
    // Closing changes the stack only when each close completes; walk a copy all the same.
    const auto snapshot = dialogs;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (Dialog<>* dialog = it->Get(); dialog && dialog->node->name.find(dialogName) != std::string::npos)
            dialog->Close();
    }
}

void Dialog<>::ClearAllDialogs() { dialogs.clear(); }

void Dialog<>::CloseAllDialogs() {
    const auto snapshot = dialogs;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (Dialog<>* dialog = it->Get()) dialog->Close();
    }
    // The stack is empty from here on, although the slide-outs are still running. Each
    // CompleteClose then finds no entry of its own to pop, and the first to finish can already run
    // the queued callbacks.
    dialogs.clear();
}

std::vector<std::string> Dialog<>::LiveDialogNames() {
    std::vector<std::string> names;
    for (const auto& entry : dialogs) {
        if (entry) names.push_back(entry->node->name);
    }
    return names;
}

size_t Dialog<>::StackSize() { return dialogs.size(); }

void Dialog<>::ResetStatics() {
    dialogs.clear();
    dialogCloseCallBack.clear();
}

void Dialog<>::InvokeCloseCallBack() {
    PurgeDeadTop();
    // While another dialog is open the callbacks stay queued for the close that empties the stack.
    if (!dialogs.empty()) return;
    // Taken out first: a callback may open a dialog and append a callback for its close.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(dialogCloseCallBack);
    for (auto& callback : callbacks) callback();
}

// --- opening and closing ---

void Dialog<>::Show() { Show(nullptr); }

void Dialog<>::Show(std::function<void()> onComplete) { Show(std::move(onComplete), 0.0f); }

void Dialog<>::Show(std::function<void()> onComplete, float delay) {
    if (auto* canvas = node->GetComponent<engine::Canvas>()) canvas->sortingOrder = DIALOG_SORTING_ORDER;
    dialogs.emplace_back(this);
    OpenSound();
    showSequence = engine::tween::NewSequence(node);
    if (background) background->node->SetActive(true);
    SlideFrameTo(0.0f);
    if (background) engine::tween::FadeImage(background.Get(), SHOWN_BACKGROUND_ALPHA, FADE_SECONDS);
    if (delay > 0) {
        // The dialog hosts the wait, so the callback is dropped if the dialog is destroyed first.
        if (onComplete) Timer::Schedule(delay, std::move(onComplete), this);
    } else if (onComplete) {
        onComplete();
    }
}

void Dialog<>::Close() { Close(nullptr); }

void Dialog<>::Close(std::function<void()> onComplete) {
    // A second close (a double tap, or the same instance closed from two places) would run the
    // caller's action twice; the first close decides.
    if (closing) return;
    // Set before the animation starts and never cleared, so an instance can be closed only once.
    closing = true;
    PlayCloseAnim([this, onComplete = std::move(onComplete)] { CompleteClose(onComplete); });
    CloseSound();
}

void Dialog<>::PlayCloseAnim(std::function<void()> completion) {
    showSequence = engine::tween::NewSequence(node);
    if (background) background->node->SetActive(true);
    SlideFrameTo(CLOSED_FRAME_Y);
    if (background) {
        // The end of the fade, not of the slide, completes the close. At 0.3 s of the 0.5 s slide,
        // OutQuart has covered 1 - 0.4^4, about 97% of the way, so a frame that started at 0 is
        // near 1754 of 1800 when the node is destroyed.
        engine::tween::FadeImage(background.Get(), 0.0f, FADE_SECONDS)->OnComplete(std::move(completion));
    } else {
        // Without a backdrop the close still completes on the same beat.
        engine::tween::DelayedCall(FADE_SECONDS, std::move(completion), node);
    }
}

void Dialog<>::CompleteClose(const std::function<void()>& onComplete) {
    const engine::Ref<Dialog<>> self(this);
    // The loop below stops only at this dialog, so without this check a dialog already off the
    // stack would empty it of all the others. Entries above this one go with it: with A, B, C
    // stacked and B finishing, C and B are popped and A stays.
    if (std::any_of(dialogs.begin(), dialogs.end(), [&](const auto& entry) { return entry == self; })) {
        while (!dialogs.empty()) {
            const bool wasThis = dialogs.back() == self;
            dialogs.pop_back();
            if (wasThis) break;
        }
    }
    // Runs after the pop and before the queued callbacks, so if it opens another dialog the stack
    // is no longer empty and those callbacks keep waiting.
    if (onComplete) onComplete();
    InvokeCloseCallBack();
    engine::Engine::Get().Destroy(node);
}

// Needs a fresh showSequence, which both callers assign just before. The setter reads the position
// again at each step and changes y alone, so x and z keep whatever values they have. Without a
// frame it does nothing.
void Dialog<>::SlideFrameTo(float y) {
    engine::Node* frame = frameImage.Get();
    if (!frame) return;
    auto slide = engine::tween::FloatTo([frame] { return frame->LocalPosition().y; },
                                        [frame](const float& value) {
                                            engine::Vec3 p = frame->LocalPosition();
                                            p.y = value;
                                            frame->SetLocalPosition(p);
                                        },
                                        y, SLIDE_SECONDS, frame);
    slide->SetEase(engine::Ease::OutQuart);
    showSequence->Insert(0.0f, slide);
}

void Dialog<>::OpenSound() { (void)isOpenSoundOn(); }

void Dialog<>::CloseSound() { (void)isCloseSoundOn(); }

void Dialog<>::FadeIn() {
    if (background) engine::tween::FadeImage(background.Get(), 0.75f, 0.75f);
}
