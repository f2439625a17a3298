/*
 * Tests how pointer and key events travel from the input queue to components: a raycast picks a
 * node, a press climbs to an ancestor that handles it, buttons turn presses into clicks, and
 * canvases convert coordinates. The fixture gives each test a root canvas, and its helpers build
 * boxes and buttons there and push events. Pushed events wait until a frame runs, so the pointer
 * helper also steps one frame. Handlers write tagged strings to a journal, which lets a test
 * compare the whole order at once. Points are in canvas units, with the origin in the centre and y
 * upwards.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/Input.h"
#include "engine/Ui.h"

using namespace enginetest;
using engine::Node;
using engine::PointerPhase;
using engine::Vec2;
using Journal = std::vector<std::string>;

namespace {

// Records every pointer event it receives, with the touch count of presses.
class PointerProbe : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler,
                     public engine::IBeginDragHandler, public engine::IDragHandler, public engine::IEndDragHandler {
public:
    // The probe keeps a raw pointer to the journal and does not own it, so the journal must
    // outlive the node that carries the probe.
    PointerProbe(Journal* journal_, std::string tag_) : journal(journal_), tag(std::move(tag_)) {}
    void OnPointerDown(const engine::PointerEvent& e) override {
        journal->push_back(tag + ":down" + std::to_string(e.touchCount));
    }
    void OnPointerUp(const engine::PointerEvent&) override { journal->push_back(tag + ":up"); }
    void OnBeginDrag(const engine::PointerEvent&) override { journal->push_back(tag + ":begin"); }
    void OnDrag(const engine::PointerEvent& e) override {
        journal->push_back(tag + ":drag");
        lastDrag = e.position;
    }
    void OnEndDrag(const engine::PointerEvent&) override { journal->push_back(tag + ":end"); }
    Vec2 lastDrag;

private:
    Journal* journal;
    std::string tag;
};

class EngineInput : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = Root("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // The Image is what makes the node a raycast target. The size spreads evenly around the
    // anchored position, so {0, 0} with {300, 300} covers -150 to 150 on both axes.
    Node* Box(Node* parent, const std::string& name, Vec2 at, Vec2 size) {
        Node* n = parent->AddChild(name);
        n->anchoredPosition = at;
        n->sizeDelta = size;
        n->AddComponent<engine::Image>();
        return n;
    }
    // The listener holds the journal by reference, so the journal must outlive any click; the name
    // is copied. Each button is 200 by 100, so one at {0, 300} reaches from y 250 to y 350.
    engine::Button* ButtonAt(const std::string& name, Vec2 at, Journal& clicks) {
        Node* n = Box(canvas, name, at, {200, 100});
        auto* b = n->AddComponent<engine::Button>();
        b->onClick.Add([&clicks, name] { clicks.push_back(name); });
        return b;
    }
    void Pointer(PointerPhase phase, Vec2 at, int touches = 1) {
        E().input().Push(phase, at, touches);
        Frames(1);
    }
    void Tap(Vec2 down, Vec2 up) {
        Pointer(PointerPhase::Down, down);
        Pointer(PointerPhase::Up, up);
    }
    Node* canvas = nullptr;
};

}  // namespace

// The point {0, 120} lies inside below, which reaches y 150, but outside above, which stops at y
// 50. The canvas has no Image of its own, so {500, 500} hits nothing although it lies on the
// canvas.
TEST_F(EngineInput, RaycastFindsTheTopmostTargetInDrawOrder) {
    Node* below = Box(canvas, "below", {0, 0}, {300, 300});
    Node* above = Box(canvas, "above", {50, 0}, {100, 100});
    Node* child = Box(below, "child", {-100, 0}, {50, 50});
    EXPECT_EQ(E().input().Raycast({50, 0}), above) << "the later sibling draws on top";
    EXPECT_EQ(E().input().Raycast({-100, 0}), child) << "a child draws over its parent";
    EXPECT_EQ(E().input().Raycast({0, 120}), below);
    EXPECT_EQ(E().input().Raycast({500, 500}), nullptr);
    above->SetAsFirstSibling();
    EXPECT_EQ(E().input().Raycast({50, 0}), below);

    Node* overlay = Root("Overlay");
    overlay->AddComponent<engine::Canvas>()->sortingOrder = 5;
    Node* cover = Box(overlay, "cover", {0, 0}, {1080, 1920});
    // This canvas is created last, so a raycast that followed creation order instead of sorting
    // order would return its box.
    Node* back = Root("Back");
    back->AddComponent<engine::Canvas>()->sortingOrder = -5;
    Box(back, "behind", {0, 0}, {1080, 1920});
    EXPECT_EQ(E().input().Raycast({50, 0}), cover) << "a canvas with a higher sorting order is on top";
    cover->SetActive(false);
    EXPECT_EQ(E().input().Raycast({50, 0}), below);
}

TEST_F(EngineInput, NonTargetsAndNonBlockingGroupsLetThePointerThrough) {
    Node* below = Box(canvas, "below", {0, 0}, {300, 300});
    Node* glass = Box(canvas, "glass", {0, 0}, {300, 300});
    glass->GetComponent<engine::Image>()->raycastTarget = false;
    EXPECT_EQ(E().input().Raycast({0, 0}), below);
    Node* ghost = Box(canvas, "ghost", {0, 0}, {300, 300});
    Box(ghost, "ghostChild", {0, 0}, {100, 100});
    ghost->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(E().input().Raycast({0, 0}), below) << "the group exempts its whole subtree";
    Node* label = canvas->AddChild("label");
    label->sizeDelta = {300, 300};
    label->AddComponent<engine::Text>()->text = "hello";
    EXPECT_EQ(E().input().Raycast({0, 0}), below) << "labels do not catch the pointer by default";
}

// The size 400 by 40 is scaled first, to 200 by 40, and then turned by 90 degrees, which leaves a
// bar 40 wide and 200 tall. So y 90 is inside the limit of 100, y 110 is past it, and x 30 is past
// 20. Turning before scaling would give 20 by 400 and let y 110 hit.
TEST_F(EngineInput, RaycastHonoursRotationAndScale) {
    Node* n = Box(canvas, "bar", {0, 0}, {400, 40});
    n->localEulerAngles.z = 90;
    n->localScale = {0.5f, 1, 1};
    EXPECT_EQ(E().input().Raycast({0, 90}), n);
    EXPECT_EQ(E().input().Raycast({0, 110}), nullptr);
    EXPECT_EQ(E().input().Raycast({30, 0}), nullptr);
}

TEST_F(EngineInput, ClickNeedsPressAndReleaseOnTheSameButton) {
    Journal clicks;
    ButtonAt("a", {0, 300}, clicks);
    ButtonAt("b", {0, -300}, clicks);
    struct Case {
        const char* what;
        Vec2 down, up;
        Journal expected;
    };
    // The release has to land on the pressed button, not on the pressed spot: {10, 310} is still
    // within a. The point {0, 0} lies between the buttons, whose near edges are at y 250 and y
    // -250.
    const Case cases[] = {
        {"tap on a", {0, 300}, {10, 310}, {"a"}},
        {"press a, release on b", {0, 300}, {0, -300}, {}},
        {"press a, release outside", {0, 300}, {0, 0}, {}},
        {"press outside, release on a", {0, 0}, {0, 300}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.expected);
    }
}

TEST_F(EngineInput, NonInteractableButtonsAndGroupsSwallowClicks) {
    Journal clicks;
    auto* b = ButtonAt("a", {0, 0}, clicks);
    b->interactable = false;
    Tap({0, 0}, {0, 0});
    // The button's own flag is set back before the group is added, so the second tap is held off
    // by the group alone.
    b->interactable = true;
    auto* group = canvas->AddComponent<engine::CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(b->IsInteractable());
    Tap({0, 0}, {0, 0});
    EXPECT_TRUE(clicks.empty());
    group->interactable = true;
    Tap({0, 0}, {0, 0});
    EXPECT_EQ(clicks, (Journal{"a"}));
}

TEST_F(EngineInput, ButtonGivesUnderTheFingerAndRestoresItsScale) {
    Journal clicks;
    auto* b = ButtonAt("a", {0, 0}, clicks);
    // A starting scale of 2 shows that the release puts back the scale the node had before the
    // press, not a fixed 1. It must do so even when the finger lifts far off the button.
    b->node->localScale = {2, 2, 1};
    Pointer(PointerPhase::Down, {0, 0});
    EXPECT_LT(b->node->localScale.x, 2.0f);
    Pointer(PointerPhase::Up, {500, 500});
    EXPECT_FLOAT_EQ(b->node->localScale.x, 2.0f);
}

TEST_F(EngineInput, DragBeginsPastTheThresholdAndFollowsThePressedNode) {
    Node* piece = Box(canvas, "piece", {0, 0}, {100, 100});
    auto* probe = piece->AddComponent<PointerProbe>(&journal, "p");
    Pointer(PointerPhase::Down, {0, 0});
    Pointer(PointerPhase::Move, {3, 3});
    EXPECT_EQ(journal, (Journal{"p:down1"})) << "a small wobble is not a drag";
    // The earlier offset {3, 3} is only about 4.2 units long. This move passes the threshold and
    // sends begin and drag from one event; the next sends drag only. The release sends up before
    // end.
    Pointer(PointerPhase::Move, {300, 0});
    Pointer(PointerPhase::Move, {400, 10});
    Pointer(PointerPhase::Up, {400, 10});
    EXPECT_EQ(journal, (Journal{"p:down1", "p:begin", "p:drag", "p:drag", "p:up", "p:end"}));
    ExpectNear(probe->lastDrag, {400, 10});  // drags continue far outside the pressed node
    journal.clear();
    Pointer(PointerPhase::Move, {0, 0});
    EXPECT_TRUE(journal.empty()) << "moves without a press reach nobody";
}

TEST_F(EngineInput, PressesReachTheNearestHandlingAncestor) {
    Node* piece = Box(canvas, "piece", {0, 0}, {300, 300});
    piece->AddComponent<PointerProbe>(&journal, "piece");
    // The block has an Image and so takes the hit, but it has no handler, so the press climbs to
    // its parent. Once the block has a probe of its own, the parent hears nothing.
    Node* block = Box(piece, "block", {0, 0}, {50, 50});
    Pointer(PointerPhase::Down, {0, 0});
    Pointer(PointerPhase::Up, {0, 0});
    EXPECT_EQ(journal, (Journal{"piece:down1", "piece:up"}));
    journal.clear();
    block->AddComponent<PointerProbe>(&journal, "block");
    Pointer(PointerPhase::Down, {0, 0});
    Pointer(PointerPhase::Up, {0, 0});
    EXPECT_EQ(journal, (Journal{"block:down1", "block:up"}));
}

TEST_F(EngineInput, TouchCountFollowsFingersOnTheScreen) {
    Node* piece = Box(canvas, "piece", {0, 0}, {100, 100});
    piece->AddComponent<PointerProbe>(&journal, "p");
    EXPECT_EQ(E().input().TouchCount(), 0);
    Pointer(PointerPhase::Down, {0, 0}, 2);
    EXPECT_EQ(journal, (Journal{"p:down2"}));
    EXPECT_EQ(E().input().TouchCount(), 2);
    // The count passed with a release includes the finger being lifted, so an Up with 2 leaves 1
    // and an Up with 1 leaves 0.
    Pointer(PointerPhase::Up, {0, 0}, 2);
    EXPECT_EQ(E().input().TouchCount(), 1);
    Pointer(PointerPhase::Down, {0, 0}, 1);
    Pointer(PointerPhase::Up, {0, 0}, 1);
    EXPECT_EQ(E().input().TouchCount(), 0);
    EXPECT_FALSE(E().input().IsPressed());
}

TEST_F(EngineInput, ASecondPressEndsTheHeldGestureWithoutAClick) {
    Journal clicks;
    ButtonAt("a", {0, 300}, clicks);
    Node* piece = Box(canvas, "piece", {0, 0}, {100, 100});
    piece->AddComponent<PointerProbe>(&journal, "p");
    Pointer(PointerPhase::Down, {0, 0});
    Pointer(PointerPhase::Move, {40, 0});
    // No Up was pushed for the first press. This second Down closes it, sending up and end to the
    // probe, and the Up that follows completes a press on the button.
    Pointer(PointerPhase::Down, {0, 300}, 2);
    EXPECT_EQ(journal, (Journal{"p:down1", "p:begin", "p:drag", "p:up", "p:end"}));
    Pointer(PointerPhase::Up, {0, 300}, 2);
    EXPECT_EQ(clicks, (Journal{"a"})) << "the new press is a gesture of its own";
}

TEST_F(EngineInput, HandlersThatDieOrDeactivateMidGestureGetNothingMore) {
    struct Case {
        const char* what;
        bool destroy;
    };
    for (const Case c : {Case{"destroyed", true}, Case{"deactivated", false}}) {
        SCOPED_TRACE(c.what);
        journal.clear();
        Node* piece = Box(canvas, "piece", {0, 0}, {100, 100});
        piece->AddComponent<PointerProbe>(&journal, "p");
        Pointer(PointerPhase::Down, {0, 0});
        Pointer(PointerPhase::Move, {50, 0});
        // SetActive acts at once, while Destroy takes effect at the end of a frame, so a frame has
        // to pass before the next events are pushed.
        if (c.destroy) E().Destroy(piece); else piece->SetActive(false);
        Frames(1);
        Pointer(PointerPhase::Move, {100, 0});
        Pointer(PointerPhase::Up, {100, 0});
        EXPECT_EQ(journal, (Journal{"p:down1", "p:begin", "p:drag"}));
        // In the destroyed case the pointer is still non-null although its node is gone, so the
        // destroy flag is what keeps it from being used here.
        if (piece && !c.destroy) E().DestroyImmediate(piece);
    }
}

TEST_F(EngineInput, EventsQueuedBetweenFramesAreRoutedInOrderAtTheNextFrame) {
    Journal clicks;
    ButtonAt("a", {0, 0}, clicks);
    E().input().Push(PointerPhase::Down, {0, 0});
    E().input().Push(PointerPhase::Up, {0, 0});
    EXPECT_TRUE(clicks.empty());
    Frames(1);
    EXPECT_EQ(clicks, (Journal{"a"}));
}

TEST_F(EngineInput, CanvasConvertsBetweenScreenPixelsAndCanvasPoints) {
    struct Case {
        const char* what;
        engine::ScreenInfo screen;
        float match;
        Vec2 pixel, canvasPoint;
    };
    // Pixels count from the top left with y down, canvas points from the centre with y up. Match 0
    // scales by width over 1080, match 1 by height over 1920. At 1080 by 2400 with match 1 the
    // scale is 1.25, so half the width, 540, becomes 432. Halfway, the ratios combine by their
    // geometric mean: 1920/1080 times 1080/1920 is 1, so pixel {1920, 1080} lies at {960, -540}.
    const Case cases[] = {
        {"reference screen, centre", {1080, 1920, 160}, 0, {540, 960}, {0, 0}},
        {"reference screen, top left", {1080, 1920, 160}, 0, {0, 0}, {-540, 960}},
        {"half size", {540, 960, 160}, 0, {0, 960}, {-540, -960}},
        {"tall phone matching height", {1080, 2400, 160}, 1, {0, 0}, {-432, 960}},
        {"tall phone matching width", {1080, 2400, 160}, 0, {0, 0}, {-540, 1200}},
        {"wide screen halfway", {1920, 1080, 160}, 0.5f, {1920, 1080}, {960, -540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear(engine::Canvas::PixelToCanvas(c.pixel, c.screen, c.match), c.canvasPoint, 0.01f);
        ExpectNear(engine::Canvas::CanvasToPixel(c.canvasPoint, c.screen, c.match), c.pixel, 0.01f);
    }
    EXPECT_FLOAT_EQ(engine::Canvas::ScaleFactor({0, 0, 0}, 0), 1.0f) << "no screen yet";
}

TEST_F(EngineInput, CanvasConvertsBetweenCanvasAndLocalPoints) {
    Node* n = Box(canvas, "n", {100, 50}, {10, 10});
    n->localScale = {2, 2, 1};
    Vec2 local;
    // The node sits at {100, 50} with scale 2, so a point 20 units to its right is 10 units away
    // in the node's own space. A scale of zero has no inverse, which is why the conversion reports
    // false further down.
    ASSERT_TRUE(engine::Canvas::ScreenPointToLocalPoint(n, {120, 50}, local));
    ExpectNear(local, {10, 0});
    ExpectNear(engine::Canvas::LocalPointToScreen(n, local), {120, 50});
    n->localScale = {0, 0, 0};
    EXPECT_FALSE(engine::Canvas::ScreenPointToLocalPoint(n, {0, 0}, local));
    EXPECT_FALSE(engine::Canvas::ScreenPointToLocalPoint(nullptr, {0, 0}, local));
    ExpectNear(canvas->Size(), {1080, 1920});
}

TEST_F(EngineInput, AKeyIsRoutedInOrderWithThePointerEventsOfItsFrame) {
    Journal clicks;
    ButtonAt("b", {0, 0}, clicks);
    E().input().onKey = [&clicks](engine::Key) { clicks.push_back("back"); };
    // The click fires on the release, so a key pushed between press and release must be journaled
    // before it. Routing keys after all pointer events would swap the two entries.
    E().input().Push(PointerPhase::Down, {0, 0});
    E().input().PushKey(engine::Key::Back);
    E().input().Push(PointerPhase::Up, {0, 0});
    EXPECT_TRUE(clicks.empty()) << "nothing is routed before the frame";
    Frames(1);
    EXPECT_EQ(clicks, (Journal{"back", "b"}));
    E().input().onKey = nullptr;
    E().input().PushKey(engine::Key::Back);
    Frames(1);
    EXPECT_EQ(clicks.size(), 2u) << "a key nobody answers is dropped";
}

TEST_F(EngineInput, ClickRunsTheListenersOnlyOfAButtonATapCouldReach) {
    Journal clicks;
    engine::Button* button = ButtonAt("b", {0, 0}, clicks);
    EXPECT_TRUE(button->Click());
    button->interactable = false;
    EXPECT_FALSE(button->Click());
    button->interactable = true;
    button->node->SetActive(false);
    EXPECT_FALSE(button->Click());
    button->node->SetActive(true);
    // Destroy only marks the canvas and no frame runs after it, so the button pointer is still
    // valid. Click must refuse because an ancestor is pending, though the button itself is active
    // and interactable.
    E().Destroy(canvas);
    EXPECT_FALSE(button->Click()) << "on its way out with its screen";
    EXPECT_EQ(clicks, Journal{"b"});
}
