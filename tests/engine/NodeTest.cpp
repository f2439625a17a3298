/*
 * Checks how a tree of engine nodes places, reparents, orders and looks up its members. Tests
 * build a small tree from Root() and AddChild, set local fields such as anchoredPosition and
 * localScale, then compare the sizes, positions and matrices the nodes derive from them with
 * figures worked out by hand. Reparenting tests read the world placement before the move and again
 * after it. The fixture supplies the engine and a journal in which Recorder components log their
 * callbacks.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

using namespace enginetest;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

class EngineNode : public EngineTest {};

std::vector<std::string> ChildNames(const Node* parent) {
    std::vector<std::string> names;
    for (const auto& c : parent->Children()) names.push_back(c->name);
    return names;
}

}  // namespace

TEST_F(EngineNode, RectTransformPlacesThePivotFromAnchorsAndAnchoredPosition) {
    // Size is the anchor span times the parent's size, plus sizeDelta. The local position is the
    // point between the anchors picked by the pivot, plus anchoredPosition, and the rect's minimum
    // is minus pivot times size. For the bottom-pivot case, the width is 400 * 1 + 0 = 400, y is
    // -100 + 12 = -88, and the minimum x is -0.5 * 400 = -200.
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vec2 expectedSize, expectedLocal, expectedRectMin;
    };
    // The parent is 400 by 200 with its pivot at the centre, so its rect spans (-200,-100)..(200,100).
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 30}, {50, 30}, {10, 20}, {-25, -15}},
        {"top-left anchor", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 30}, {50, 30}, {-195, 95}, {0, -30}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {380, 190}, {0, 0}, {-190, -95}},
        {"stretched horizontally, bottom pivot", {0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {0, 40}, {400, 40}, {0, -88},
         {-200, 0}},
        {"right anchor", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {60, 60}, {60, 60}, {190, 0}, {-60, -30}},
    };
    Node* parent = Root();
    parent->sizeDelta = {400, 200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = parent->AddChild(c.what);
        n->anchorMin = c.anchorMin;
        n->anchorMax = c.anchorMax;
        n->pivot = c.pivot;
        n->anchoredPosition = c.anchoredPosition;
        n->sizeDelta = c.sizeDelta;
        ExpectNear(n->Size(), c.expectedSize);
        ExpectNear(n->LocalPosition().xy(), c.expectedLocal);
        ExpectNear(n->RectMin(), c.expectedRectMin);
        // The setters run the derivation backwards: moving the local position by (7,-3) must move
        // anchoredPosition by the same amount, whatever the anchors, and SetSize must allow for
        // the part of the size that comes from stretching.
        n->SetLocalPosition({c.expectedLocal.x + 7, c.expectedLocal.y - 3, 0});
        ExpectNear(n->anchoredPosition, c.anchoredPosition + Vec2{7, -3});
        n->SetSize(c.expectedSize + Vec2{4, 4});
        ExpectNear(n->Size(), c.expectedSize + Vec2{4, 4});
    }
}

TEST_F(EngineNode, WorldPositionComposesScaleAndRotationOfAncestors) {
    Node* parent = Root();
    parent->anchoredPosition = {100, 50};
    parent->localScale = {2, 2, 1};
    parent->localEulerAngles.z = 90;
    Node* child = parent->AddChild("child");
    child->anchoredPosition = {10, 0};
    // Ancestor scale applies before rotation and translation: (10,0) doubles to (20,0), turns 90
    // degrees to (0,20), and lands at (100,50) + (0,20) = (100,70).
    ExpectNear(child->Position().xy(), {100, 70});
    EXPECT_NEAR(child->WorldRotationZ(), 90, 1e-3);
    ExpectNear(child->LossyScale(), {2, 2});
    // Setting a world position undoes the same steps in reverse. The offset from the parent is
    // (-100,-50), which turned back by 90 degrees is (-50,100) and halved is (-25,50).
    child->SetPosition({0, 0, 0});
    ExpectNear(child->Position().xy(), {0, 0});
    ExpectNear(child->anchoredPosition, {-25, 50});
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({3, 4})), {3, 4});
}

TEST_F(EngineNode, ReparentingKeepsWorldPlacementUnderScaleAndRotation) {
    struct Case {
        const char* what;
        Vec2 oldPos; float oldRot; Vec2 oldScale;
        Vec2 newPos; float newRot; Vec2 newScale;
    };
    // Every scale has the same magnitude on both axes. The moving node is itself turned by 15
    // degrees, so unequal parent scales would add a shear that a position, a z rotation and a
    // scale cannot reproduce, and the world matrix could not be kept.
    const Case cases[] = {
        {"translation only", {100, 0}, 0, {1, 1}, {-50, 30}, 0, {1, 1}},
        {"new parent scaled", {0, 0}, 0, {1, 1}, {20, 20}, 0, {2.5f, 2.5f}},
        {"old parent mirrored", {0, 0}, 0, {-1, 1}, {20, 20}, 0, {1, 1}},
        {"new parent rotated", {10, 10}, 0, {1, 1}, {-40, 5}, 30, {1, 1}},
        {"both rotated and scaled", {200, -100}, -45, {1.5f, 1.5f}, {-40, 5}, 120, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* from = Root("from");
        from->anchoredPosition = c.oldPos;
        from->localEulerAngles.z = c.oldRot;
        from->localScale = {c.oldScale.x, c.oldScale.y, 1};
        Node* to = Root("to");
        to->anchoredPosition = c.newPos;
        to->localEulerAngles.z = c.newRot;
        to->localScale = {c.newScale.x, c.newScale.y, 1};
        Node* moving = from->AddChild("moving");
        moving->anchoredPosition = {30, -20};
        moving->localEulerAngles.z = 15;
        moving->sizeDelta = {40, 40};
        // World placement has to be captured before SetParent, since it is computed from the
        // current ancestors. The corner catches a wrong turn or scale that the pivot position
        // alone would not show.
        const Vec2 corner = moving->TransformPoint({20, 20});
        const Vec2 centre = moving->Position().xy();
        const engine::Affine world = moving->WorldMatrix();

        moving->SetParent(to, true);
        EXPECT_EQ(moving->Parent(), to);
        ExpectNear(moving->Position().xy(), centre);
        ExpectNear(moving->TransformPoint({20, 20}), corner);
        const engine::Affine now = moving->WorldMatrix();  // rotation, scale and mirroring together
        EXPECT_NEAR(now.a, world.a, 1e-4);
        EXPECT_NEAR(now.b, world.b, 1e-4);
        EXPECT_NEAR(now.c, world.c, 1e-4);
        EXPECT_NEAR(now.d, world.d, 1e-4);
        E().DestroyImmediate(from);
        E().DestroyImmediate(to);
    }
}

TEST_F(EngineNode, ReparentingWithoutKeepingWorldKeepsLocalValues) {
    Node* a = Root("a");
    Node* b = Root("b");
    b->anchoredPosition = {500, 500};
    b->localScale = {3, 3, 1};
    Node* n = a->AddChild("n");
    n->anchoredPosition = {5, 6};
    n->localEulerAngles.z = 10;
    n->SetParent(b, false);
    ExpectNear(n->anchoredPosition, {5, 6});
    EXPECT_FLOAT_EQ(n->localEulerAngles.z, 10);
    EXPECT_FLOAT_EQ(n->localScale.x, 1);
    // The unchanged local offset is now read through the new parent: 500 + 3 * 5 = 515 and 500 + 3
    // * 6 = 518.
    ExpectNear(n->Position().xy(), {515, 518});
}

TEST_F(EngineNode, ReparentingToARootAndRefusingCycles) {
    Node* a = Root("a");
    a->anchoredPosition = {10, 0};
    Node* b = a->AddChild("b");
    Node* c = b->AddChild("c");
    // At this point c is a grandchild of a, so accepting the move would cut all three nodes off
    // into a loop. A refused call leaves the old parent in place, as does the attempt to put b
    // under itself.
    a->SetParent(c);
    EXPECT_EQ(a->Parent(), nullptr) << "a node cannot move under its own descendant";
    b->SetParent(b);
    EXPECT_EQ(b->Parent(), a);
    // A null parent turns b into a root. With no second argument the world placement is kept, so b
    // stays at the (10,0) it had from a. The roots are then a and b, with c still below b.
    b->SetParent(nullptr);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->Root(), b);
    ExpectNear(b->Position().xy(), {10, 0});
    EXPECT_TRUE(b->ActiveInHierarchy());
    EXPECT_EQ(E().Roots().size(), 2u);
}

TEST_F(EngineNode, ReparentingUnderAnInactiveParentDeactivates) {
    Node* hidden = Root("hidden");
    hidden->SetActive(false);
    Node* n = Root("n");
    n->AddComponent<Recorder>(&journal, "n");
    // Drop whatever adding the component logged, so that the journal holds only what the move
    // causes.
    journal.clear();
    n->SetParent(hidden);
    EXPECT_FALSE(n->ActiveInHierarchy());
    EXPECT_EQ(journal, (std::vector<std::string>{"n:OnDisable"}));
}

TEST_F(EngineNode, SiblingOrderMovesAndClamps) {
    Node* p = Root();
    for (const char* name : {"a", "b", "c", "d"}) p->AddChild(name);
    p->Find("d")->SetAsFirstSibling();
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"d", "a", "b", "c"}));
    p->Find("a")->SetAsLastSibling();
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"d", "b", "c", "a"}));
    // The index is the final position, counted with the node already taken out: removing d from
    // d,b,c,a leaves b,c,a, and inserting at 2 gives b,c,d,a.
    p->Find("d")->SetSiblingIndex(2);
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"b", "c", "d", "a"}));
    // Out-of-range indexes are clamped when moving, 99 to the end and -5 to the front, whereas
    // GetChild below returns null for them.
    p->Find("b")->SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"c", "d", "a", "b"}));
    p->Find("b")->SetSiblingIndex(-5);
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"b", "c", "d", "a"}));
    EXPECT_EQ(p->Find("d")->GetSiblingIndex(), 2);
    EXPECT_EQ(p->GetChild(4), nullptr);
    EXPECT_EQ(p->GetChild(-1), nullptr);
}

TEST_F(EngineNode, FindByNameAndByPath) {
    Node* canvas = Root("Canvas");
    Node* board = canvas->AddChild("Board");
    Node* cell = board->AddChild("Cell");
    Node* hiddenPanel = canvas->AddChild("Hidden");
    Node* hiddenChild = hiddenPanel->AddChild("Deep");
    hiddenPanel->SetActive(false);

    EXPECT_EQ(canvas->Find("Board/Cell"), cell);
    EXPECT_EQ(canvas->Find("Board/Nope"), nullptr);
    EXPECT_EQ(canvas->Find(""), nullptr);
    EXPECT_EQ(canvas->Find("Hidden/Deep"), hiddenChild) << "a node's own lookup includes inactive children";
    EXPECT_EQ(canvas->FindDeep("Deep"), hiddenChild);
    EXPECT_EQ(cell->Path(), "Canvas/Board/Cell");
    EXPECT_TRUE(cell->IsChildOf(canvas));
    EXPECT_FALSE(canvas->IsChildOf(cell));

    // A bare name matches at any depth here, while a path has to start from a root's name.
    EXPECT_EQ(E().Find("Cell"), cell);
    EXPECT_EQ(E().Find("Canvas/Board/Cell"), cell);
    EXPECT_EQ(E().Find("Deep"), nullptr) << "the engine's lookup sees active nodes only";
    EXPECT_EQ(E().Find("Canvas/Hidden/Deep"), nullptr);
    EXPECT_EQ(E().Find("Other/Board/Cell"), nullptr);
}

TEST_F(EngineNode, ComponentLookupsSkipPendingDestroysAndHonourActivation) {
    Node* root = Root();
    Node* child = root->AddChild("child");
    auto* r = child->AddComponent<Recorder>(&journal, "r");
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    // The search upwards begins at the node itself, as the component sits on child.
    EXPECT_EQ(child->GetComponentInParent<Recorder>(), r);
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
    // Destroy, unlike DestroyImmediate, leaves the component pending, yet even a lookup that
    // includes inactive nodes must no longer return it.
    E().Destroy(r);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), nullptr);
}

TEST_F(EngineNode, ZeroScaleNodesContainNoPoint) {
    Node* n = Root();
    n->sizeDelta = {100, 100};
    // With a centred pivot the rect runs from -50 to 50 on each axis, so 49 is inside and 51
    // outside.
    EXPECT_TRUE(n->ContainsWorldPoint({49, -49}));
    EXPECT_FALSE(n->ContainsWorldPoint({51, 0}));
    // A zero scale has no inverse, so a world point cannot be brought into local space. The answer
    // must be false even at the node's own position.
    n->localScale = {0, 0, 0};
    EXPECT_FALSE(n->ContainsWorldPoint({0, 0}));
}
