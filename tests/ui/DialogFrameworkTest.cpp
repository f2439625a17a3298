/*
 * Tests the dialog framework on a bare engine stepped by hand, with small templates instead of the
 * game's own. A test opens dialogs by template name, advances frames and then checks three things
 * that can disagree: the static stack of entries, the dialog objects themselves, and the callbacks
 * waiting for the stack to empty. Stack entries can outlive their dialog, and a dialog can outlive
 * its entry, which is what many of the cases turn on. Because the stack is static, it has to be
 * reset around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"
#include "ui/Dialog.h"
#include "ui/DialogContext.h"
#include "ui/DialogUtil.h"
#include "ui/LoadingDialog.h"

namespace {

// Fixed step of the simulated clock; no real time passes, so the timing checks below are
// repeatable.
constexpr float FRAME = 1.0f / 60.0f;

// A plain dialog with the parts the framework animates.
class PlainDialog : public Dialog<> {};

// The default of 0 differs from both the 42 a test passes and the -1 that marks a dialog not yet
// shown, so a context attached too late would be noticed.
struct NumberContext : DialogContext {
    int number = 0;
};

// A dialog with a context, recording what it was shown with.
class NumberDialog : public Dialog<NumberContext> {
public:
    using Dialog<NumberContext>::Show;
    // Overriding this one overload would hide the base's others, such as the one taking a callback
    // and delay; the using line above keeps them callable.
    void Show() override {
        Dialog<NumberContext>::Show();
        shownWith = dialogContext.number;
    }
    int shownWith = -1;
};

// Builds the least a dialog needs: the component, a canvas, a background image to dim and a frame
// to slide. Both pointers are set here by hand, since the animation works through them.
template <class T>
void BuildDialog(engine::Node& root) {
    auto* dialog = root.AddComponent<T>();
    root.AddComponent<engine::Canvas>();
    engine::Node* back = root.AddChild("Background");
    dialog->background = back->AddComponent<engine::Image>();
    engine::Node* frame = root.AddChild("Frame");
    // Starts well off its resting place, so a slide that never ran would leave y at 1800 and fail
    // the check for 0.
    frame->anchoredPosition = {0, 1800};
    dialog->frameImage = frame;
}

// A bare engine with test dialog templates; the stack starts empty as in a fresh process.
class DialogFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stack and the loading dialog are held in statics, which an earlier test in the same
        // process may have left filled.
        Dialog<>::ResetStatics();
        LoadingDialog::ResetStatics();
        engine = std::make_unique<engine::Engine>(engine::Platform{}, engine::EngineConfig{});
        auto& resources = engine->resources();
        resources.RegisterTemplate("DialogTemplates/PlainDialog", BuildDialog<PlainDialog>);
        // The same class under a second name, so that two open dialogs can be told apart in the
        // list of names.
        resources.RegisterTemplate("DialogTemplates/OtherDialog", BuildDialog<PlainDialog>);
        resources.RegisterTemplate("DialogTemplates/NumberDialog", BuildDialog<NumberDialog>);
        resources.RegisterTemplate("DialogTemplates/LoadingDialog", BuildDialog<LoadingDialog>);
        resources.RegisterTemplate("DialogTemplates/LoadingPanel", BuildDialog<LoadingDialog>);
        // Adds no dialog component at all, for the case where a template exists but is not a
        // dialog.
        resources.RegisterTemplate("DialogTemplates/NotADialog", [](engine::Node&) {});
    }
    void TearDown() override {
        // The engine goes first, taking its dialogs with it; the statics are cleared afterwards so
        // that nothing left by that teardown reaches the next test.
        engine.reset();
        Dialog<>::ResetStatics();
        LoadingDialog::ResetStatics();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(FRAME);
    }
    // Rounds to the nearest whole frame: 0.25 s gives 15 frames and 0.35 s gives 21. The added
    // half keeps a product just under a whole number from losing a frame.
    void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }
    // Takes the bare name, while the templates are registered under "DialogTemplates/".
    Dialog<>* Open(const std::string& name = "PlainDialog") { return DialogUtil::ShowDialog(name); }
    std::vector<std::string> Names() { return Dialog<>::LiveDialogNames(); }

    std::unique_ptr<engine::Engine> engine;
};

TEST_F(DialogFrameworkTest, CreateDialogRefusesEmptyUnknownAndForeignTemplates) {
    EXPECT_EQ(DialogUtil::CreateDialog(""), nullptr);
    EXPECT_EQ(DialogUtil::ShowDialog("NoSuchDialog"), nullptr);
    EXPECT_EQ(DialogUtil::ShowDialog("NotADialog"), nullptr);
    // A dialog of another kind than asked for opens nothing and leaves nothing on screen.
    EXPECT_EQ(DialogUtil::ShowDialogWithContext("PlainDialog", NumberContext{}), nullptr);
    // Gives removals that wait for the end of a frame the chance to happen before the lookups.
    Frames(1);
    EXPECT_EQ(engine->Find("PlainDialog"), nullptr);
    EXPECT_EQ(engine->Find("NotADialog"), nullptr);
    EXPECT_FALSE(Dialog<>::HasDialogShowing());
}

TEST_F(DialogFrameworkTest, ShowWithContextAttachesTheContextBeforeShowing) {
    NumberContext context;
    context.number = 42;
    auto* dialog = dynamic_cast<NumberDialog*>(DialogUtil::ShowDialogWithContext("NumberDialog", context));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shownWith, 42);
    EXPECT_EQ(Names(), std::vector<std::string>{"NumberDialog"});
}

TEST_F(DialogFrameworkTest, OpeningSlidesThePanelInAndDimsTheBackground) {
    Dialog<>* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Seconds(0.6f);
    EXPECT_NEAR(dialog->frameImage->LocalPosition().y, 0.0f, 0.01f);
    EXPECT_NEAR(dialog->background->color.a, Dialog<>::SHOWN_BACKGROUND_ALPHA, 0.001f);
}

TEST_F(DialogFrameworkTest, CloseCompletesThreeTenthsOfASecondAfterItBegins) {
    Dialog<>* dialog = Open();
    // A Ref turns false once its dialog is destroyed, where the raw pointer would dangle, so only
    // the Ref may be used after the close completes.
    engine::Ref<Dialog<>> ref(dialog);
    Frames(10);
    bool completed = false;
    dialog->Close([&] { completed = true; });
    // 15 frames stop short of the 0.3 s close; the 6 further ones below bring the total to 21, or
    // 0.35 s, just past it.
    Seconds(0.25f);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(Dialog<>::HasDialogShowing());
    Seconds(0.1f);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(Dialog<>::HasDialogShowing());
    EXPECT_FALSE(ref);  // destroyed at the end of the completing frame
}

TEST_F(DialogFrameworkTest, TryCloseDialogWithNoLiveDialogReturnsFalseAndPurgesDeadEntries) {
    EXPECT_FALSE(Dialog<>::TryCloseDialog());
    Open();
    Open("OtherDialog");
    // A scene change destroys dialogs without closing them.
    engine->DestroyImmediate(engine->Find("PlainDialog"));
    engine->DestroyImmediate(engine->Find("OtherDialog"));
    EXPECT_EQ(Dialog<>::StackSize(), 2u);
    EXPECT_TRUE(Dialog<>::HasDialogShowing());  // dead entries still count here
    EXPECT_FALSE(Dialog<>::TryCloseDialog());
    EXPECT_EQ(Dialog<>::StackSize(), 0u);
}

TEST_F(DialogFrameworkTest, TryCloseDialogClosesTheTopmostLiveDialog) {
    Dialog<>* lower = Open();
    Dialog<>* upper = Open("OtherDialog");
    EXPECT_TRUE(Dialog<>::TryCloseDialog());
    EXPECT_TRUE(upper->IsClosing());
    EXPECT_FALSE(lower->IsClosing());
    // The closing dialog is already missing from the names, although its stack entry remains until
    // the close completes.
    EXPECT_EQ(Names(), std::vector<std::string>{"PlainDialog"});
}

TEST_F(DialogFrameworkTest, TryCloseDialogLeavesALoadingDialogOpen) {
    Open();
    LoadingDialog* loading = LoadingDialog::StartLoading();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(Dialog<>::TryCloseDialog());
    EXPECT_FALSE(loading->IsClosing());
    // Names leave out closing dialogs, so seeing both here proves that the call did not fall
    // through to the plain dialog under the loading one, even though it returned true.
    EXPECT_EQ(Names(), (std::vector<std::string>{"PlainDialog", "LoadingDialog"}));
}

TEST_F(DialogFrameworkTest, ClosingTheLowerOfTwoPopsBothAndRunsTheCallbacks) {
    Dialog<>* lower = Open();
    Dialog<>* upper = Open("OtherDialog");
    engine::Ref<Dialog<>> upperRef(upper);
    int callbacks = 0;
    Dialog<>::AppendCloseCallBack([&] { ++callbacks; });
    // Completion pops entries from the top down to and including the closing dialog's own, so the
    // upper entry goes too. That empties the stack, which releases the callback.
    lower->Close();
    Seconds(0.35f);
    EXPECT_EQ(Dialog<>::StackSize(), 0u);
    EXPECT_EQ(callbacks, 1);
    // The upper one was discarded from the stack, not closed: it stays on screen.
    ASSERT_TRUE(upperRef);
    EXPECT_FALSE(upperRef->IsClosing());
}

TEST_F(DialogFrameworkTest, AppendCloseCallBackRunsAtOnceOnAnEmptyStack) {
    int calls = 0;
    Dialog<>::AppendCloseCallBack([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    Dialog<>::AppendCloseCallBack(nullptr);  // nothing to run, nothing kept
    Open()->Close();
    Seconds(0.4f);
    EXPECT_EQ(calls, 1);
}

TEST_F(DialogFrameworkTest, CloseCallbacksRunOnceAfterTheLastOfTwoDialogsCloses) {
    Dialog<>* first = Open();
    Dialog<>* second = Open("OtherDialog");
    std::vector<int> order;
    Dialog<>::AppendCloseCallBack([&] { order.push_back(1); });
    Dialog<>::AppendCloseCallBack([&] { order.push_back(2); });
    second->Close();
    Seconds(0.4f);
    // One entry is still on the stack, so the callbacks keep waiting; they then run in the order
    // they were added.
    EXPECT_TRUE(order.empty());
    first->Close();
    Seconds(0.4f);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Open()->Close();
    Seconds(0.4f);
    EXPECT_EQ(order.size(), 2u);  // the list was emptied by its run
}

TEST_F(DialogFrameworkTest, ADialogOpenedFromACloseCompletionHoldsBackTheCallbacks) {
    Dialog<>* first = Open();
    int callbacks = 0;
    Dialog<>::AppendCloseCallBack([&] { ++callbacks; });
    // The entry of the first dialog must be popped before this action runs, or popping down to it
    // would take the new dialog as well. The check for an empty stack comes after the action, so
    // it finds OtherDialog and holds the callbacks.
    first->Close([&] { Open("OtherDialog"); });
    Seconds(0.4f);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"OtherDialog"});
}

TEST_F(DialogFrameworkTest, TheSameInstanceShownTwiceIsPushedTwiceAndOneClosePopsOnlyTheTopEntry) {
    Dialog<>* bottom = Open("OtherDialog");
    Dialog<>* twice = Open();
    // Show does not look for an existing entry: the stack becomes OtherDialog, PlainDialog,
    // PlainDialog, and the one close below removes just the last.
    twice->Show();
    EXPECT_EQ(Names(), (std::vector<std::string>{"OtherDialog", "PlainDialog", "PlainDialog"}));
    int callbacks = 0;
    Dialog<>::AppendCloseCallBack([&] { ++callbacks; });
    twice->Close();
    Seconds(0.4f);
    EXPECT_EQ(Dialog<>::StackSize(), 2u);  // its lower entry stays, dead once the dialog is gone
    EXPECT_EQ(Names(), std::vector<std::string>{"OtherDialog"});
    EXPECT_EQ(callbacks, 0);
    // Closing the bottom one pops the dead entry above it too.
    bottom->Close();
    Seconds(0.4f);
    EXPECT_EQ(Dialog<>::StackSize(), 0u);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(DialogFrameworkTest, ASecondCloseOfTheSameDialogDoesNotRunItsActionAgain) {
    Dialog<>* dialog = Open();
    int actions = 0;
    dialog->Close([&] { ++actions; });
    // Three frames are 0.05 s, so the second call lands while the first close is still under way.
    Frames(3);
    dialog->Close([&] { ++actions; });
    Seconds(0.5f);
    EXPECT_EQ(actions, 1);
}

TEST_F(DialogFrameworkTest, CloseAllDialogsEmptiesTheStackAtOnceAndRunsTheCallbacksOnce) {
    Dialog<>* first = Open();
    Dialog<>* second = Open("OtherDialog");
    engine::Ref<Dialog<>> a(first), b(second);
    int callbacks = 0;
    Dialog<>::AppendCloseCallBack([&] { ++callbacks; });
    Dialog<>::CloseAllDialogs();
    EXPECT_EQ(Dialog<>::StackSize(), 0u);
    EXPECT_TRUE(first->IsClosing());
    EXPECT_TRUE(second->IsClosing());
    Seconds(0.4f);
    // Two dialogs finish closing over an already empty stack, yet the callback is counted once.
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(DialogFrameworkTest, ClearAllDialogsForgetsTheStackWithoutClosing) {
    Dialog<>* dialog = Open();
    Dialog<>::ClearAllDialogs();
    EXPECT_FALSE(Dialog<>::HasDialogShowing());
    // Only the bookkeeping is dropped; the dialog stays open and usable, hence the close below.
    EXPECT_FALSE(dialog->IsClosing());
    // Its later close finds nothing to pop and still completes.
    bool completed = false;
    dialog->Close([&] { completed = true; });
    Seconds(0.4f);
    EXPECT_TRUE(completed);
}

TEST_F(DialogFrameworkTest, NameLookupsMatchLiveDialogsByPartOfTheirName) {
    Dialog<>* plain = Open();
    Open("OtherDialog");
    EXPECT_TRUE(Dialog<>::CheckDialogShowing("Plain"));
    EXPECT_TRUE(Dialog<>::CheckDialogShowing("Dialog"));
    EXPECT_FALSE(Dialog<>::CheckDialogShowing("Shop"));
    Dialog<>::CloseDialog("Plain");
    EXPECT_TRUE(plain->IsClosing());
    EXPECT_EQ(Dialog<>::StackSize(), 2u);  // the stack changes only when the close completes
    Seconds(0.4f);
    EXPECT_EQ(Dialog<>::StackSize(), 0u);  // closing the lower dialog popped the upper entry too
    EXPECT_FALSE(Dialog<>::CheckDialogShowing("Plain"));
}

TEST_F(DialogFrameworkTest, ShowCallbackWaitsItsDelayInGameTime) {
    // Created but not yet shown, so that the Show with a callback is its first.
    Dialog<>* dialog = DialogUtil::CreateDialog("PlainDialog");
    bool called = false;
    dialog->Show([&] { called = true; }, 1.5f);
    // 84 frames leave 0.1 s of the delay. The second at time scale 0 uses up none of it, and the
    // last 9 frames reach 1.55 s, past the 1.5 s mark.
    Seconds(1.4f);
    EXPECT_FALSE(called);
    engine->SetTimeScale(0.0f);  // a video holds game time
    Seconds(1.0f);
    EXPECT_FALSE(called);
    engine->SetTimeScale(1.0f);
    Seconds(0.15f);
    EXPECT_TRUE(called);

    bool atOnce = false;
    // With no delay the callback runs inside Show itself, so no frame is stepped before the check.
    Open("OtherDialog")->Show([&] { atOnce = true; }, 0.0f);
    EXPECT_TRUE(atOnce);
}

TEST_F(DialogFrameworkTest, StartLoadingOpensOneDialogAndEndLoadingAtOnceRemovesItSilently) {
    LoadingDialog* first = LoadingDialog::StartLoading();
    ASSERT_NE(first, nullptr);
    // While one loading dialog is open, a further start hands back the same one and pushes no
    // second entry.
    EXPECT_EQ(LoadingDialog::StartLoading(), first);
    EXPECT_EQ(Dialog<>::StackSize(), 1u);
    int callbacks = 0;
    Dialog<>::AppendCloseCallBack([&] { ++callbacks; });
    LoadingDialog::EndLoading(true);
    Frames(1);
    EXPECT_EQ(engine->Find("LoadingDialog"), nullptr);
    EXPECT_EQ(callbacks, 0);                // no close, no callbacks
    EXPECT_EQ(Dialog<>::StackSize(), 1u);  // its entry is left dead
    LoadingDialog::EndLoading(true);        // nothing open: nothing happens
    // The next start opens a new one.
    LoadingDialog* second = LoadingDialog::StartLoading();
    ASSERT_NE(second, nullptr);
    // Without the immediate flag it goes through the normal close, so the object still exists to
    // be asked.
    LoadingDialog::EndLoading(false);
    EXPECT_TRUE(second->IsClosing());
}

TEST_F(DialogFrameworkTest, LoadingPanelClosesAfterItsTimeAndThenCallsBack) {
    bool dismissed = false;
    LoadingDialog* panel = LoadingDialog::ShowDialog(1.0f, [&] { dismissed = true; });
    ASSERT_NE(panel, nullptr);
    Seconds(0.9f);
    EXPECT_FALSE(panel->IsClosing());
    EXPECT_FALSE(dismissed);
    // Brings the total to 66 frames, or 1.1 s. The panel is still closing when the callback has
    // already run, so the callback does not wait for the slide-out to finish.
    Seconds(0.2f);
    EXPECT_TRUE(panel->IsClosing());
    EXPECT_TRUE(dismissed);
}

TEST_F(DialogFrameworkTest, LoadingTemplatesOfAnotherKindOpenNothing) {
    // Registering the name again replaces the fixture's template, so the loading code gets a
    // dialog of the wrong class. It must return null and also remove the node it built.
    engine->resources().RegisterTemplate("DialogTemplates/LoadingDialog", BuildDialog<PlainDialog>);
    EXPECT_EQ(LoadingDialog::StartLoading(), nullptr);
    Frames(1);
    EXPECT_EQ(engine->Find("LoadingDialog"), nullptr);
}

}  // namespace
