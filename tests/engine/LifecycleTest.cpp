/*
 * Tests the life of nodes and components: which hook runs when, how activation, destruction and
 * scene loads spread through the tree, and how a frame goes on after a hook throws. Components
 * write tagged strings to a journal, and tests compare it after stepping frames. Awake and
 * OnEnable run as soon as a component is added to an active node. A frame then runs its Start,
 * Update and LateUpdate passes in the order the components awoke, and carries out pending destroys
 * and scene loads at its end.
 */
#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "engine/Tweens.h"
#include "EngineTestSupport.h"

using namespace enginetest;
using engine::Node;
using engine::Ref;
using Journal = std::vector<std::string>;

namespace {

class EngineLifecycle : public EngineTest {};

// Component that does something in a hook, to exercise changes made from inside hooks.
class Hooked : public engine::Component {
public:
    // On an active node Awake has already run when AddComponent returns, so an onAwake set
    // afterwards is too late; the other three can still be set in time. An empty function is
    // skipped, because calling one would throw.
    std::function<void(Hooked&)> onAwake, onStart, onUpdate, onDestroy;
    void Awake() override {
        if (onAwake) onAwake(*this);
    }
    void Start() override {
        if (onStart) onStart(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
};

}  // namespace

TEST_F(EngineLifecycle, HooksRunInEngineOrderOverAFullLife) {
    Node* node = Root();
    node->AddComponent<Recorder>(&journal, "a");
    EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable"})) << "awake and enable run on creation";
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (Journal{"a:Start", "a:Update", "a:LateUpdate"}));
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (Journal{"a:Update", "a:LateUpdate"})) << "start runs once";
    journal.clear();
    node->SetActive(false);
    node->SetActive(true);
    EXPECT_EQ(journal, (Journal{"a:OnDisable", "a:OnEnable"})) << "re-enabling does not awake again";
    journal.clear();
    // A node pending destruction still takes part in the frame: Update and LateUpdate run once
    // more before OnDisable and OnDestroy at its end.
    E().Destroy(node);
    EXPECT_TRUE(journal.empty()) << "destroy waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(journal, (Journal{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(EngineLifecycle, EveryStartOfAFrameRunsBeforeAnyUpdate) {
    Root("first")->AddComponent<Recorder>(&journal, "a");
    Root("second")->AddComponent<Recorder>(&journal, "b");
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (Journal{"a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
}

TEST_F(EngineLifecycle, ComponentsCreatedDuringAFrameStartInTheNextOne) {
    Node* root = Root();
    auto* spawner = root->AddComponent<Hooked>();
    int spawned = 0;
    spawner->onUpdate = [&](Hooked& self) {
        // The counter lets only the first frame spawn; otherwise the second frame would add
        // another recorder and its hooks to the journal.
        if (spawned++ == 0) self.node->AddChild("late")->AddComponent<Recorder>(&journal, "late");
    };
    Frames(1);
    EXPECT_EQ(journal, (Journal{"late:Awake", "late:OnEnable"})) << "no Start or Update in the frame of creation";
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (Journal{"late:Start", "late:Update", "late:LateUpdate"}));
}

TEST_F(EngineLifecycle, InactiveComponentsWaitForActivationToAwake) {
    Node* parent = Root();
    parent->SetActive(false);
    Node* child = parent->AddChild("child");
    // Added under an inactive parent, so Awake is put off. Activating the parent runs it at once,
    // without waiting for a frame.
    child->AddComponent<Recorder>(&journal, "c");
    Frames(2);
    EXPECT_TRUE(journal.empty()) << "nothing runs under an inactive parent";
    parent->SetActive(true);
    EXPECT_EQ(journal, (Journal{"c:Awake", "c:OnEnable"}));
    EXPECT_TRUE(child->ActiveInHierarchy());
}

TEST_F(EngineLifecycle, ActivationReachesParentsBeforeChildren) {
    Node* parent = Root("p");
    parent->SetActive(false);
    parent->AddComponent<Recorder>(&journal, "p");
    Node* child = parent->AddChild("c");
    child->AddComponent<Recorder>(&journal, "c");
    // Each node gets both of its hooks before its children get theirs, so a child that wakes up
    // finds its parent awake and enabled.
    child->AddChild("g")->AddComponent<Recorder>(&journal, "g");
    parent->SetActive(true);
    EXPECT_EQ(journal, (Journal{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable", "g:Awake", "g:OnEnable"}));
}

TEST_F(EngineLifecycle, ChildInactiveSelfStaysInactiveWhenParentActivates) {
    Node* parent = Root();
    Node* child = parent->AddChild("child");
    child->SetActive(false);
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_FALSE(child->ActiveSelf());
    EXPECT_TRUE(parent->ActiveInHierarchy());
}

TEST_F(EngineLifecycle, DisabledComponentStartsOnlyOnceEnabled) {
    Node* node = Root();
    auto* r = node->AddComponent<Recorder>(&journal, "r");
    // Awake and OnEnable have already run by now and are cleared from the journal with this
    // OnDisable. Enabling later runs OnEnable again, and the put-off Start comes with the next
    // frame.
    r->SetEnabled(false);
    journal.clear();
    Frames(2);
    EXPECT_TRUE(journal.empty());
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(journal, (Journal{"r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(EngineLifecycle, TemplatesRunNoHookUntilPlaced) {
    // Starts at -1 so that a builder that was not called cannot pass for one that saw an empty
    // journal. A value of 0 means that adding the recorder to the template ran no hook.
    int awakeWhileBuilding = -1;
    E().resources().RegisterTemplate("Things/Box", [&](Node& root) {
        root.AddComponent<Recorder>(&journal, "box");
        awakeWhileBuilding = int(journal.size());
    });
    Node* parent = Root();
    Node* box = E().resources().Instantiate("Things/Box", parent);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name, "Box");
    EXPECT_EQ(box->Parent(), parent);
    EXPECT_EQ(awakeWhileBuilding, 0);
    EXPECT_EQ(journal, (Journal{"box:Awake", "box:OnEnable"}));
    EXPECT_EQ(E().resources().Instantiate("Things/Missing", parent), nullptr);
}

TEST_F(EngineLifecycle, ApplicationEventsReachEveryLiveEnabledComponent) {
    Root("a")->AddComponent<Recorder>(&journal, "a");
    Node* off = Root("off");
    off->AddComponent<Recorder>(&journal, "off");
    off->SetActive(false);
    Frames(1);
    journal.clear();
    // The flag picks the entry: pause with true gives Pause and with false Resume, focus with
    // false gives FocusLost and with true Focus. The recorder on the inactive node adds nothing.
    E().SendApplicationPause(true);
    E().SendApplicationPause(false);
    E().SendApplicationFocus(false);
    E().SendApplicationFocus(true);
    E().SendApplicationQuit();
    EXPECT_EQ(journal, (Journal{"a:Pause", "a:Resume", "a:FocusLost", "a:Focus", "a:Quit"}));
}

// --- deferred destroy and weak references ---

TEST_F(EngineLifecycle, DestroyedNodeStaysUsableUntilTheEndOfTheFrame) {
    Node* node = Root();
    Node* child = node->AddChild("child");
    Ref<Node> ref(node), childRef(child);
    auto* component = child->AddComponent<Recorder>(&journal, "c");
    Ref<engine::Component> componentRef(component);
    bool seenDuringFrame = false;
    auto* watcher = Root("watcher")->AddComponent<Hooked>();
    watcher->onUpdate = [&](Hooked&) {
        E().Destroy(node);
        // These have to be checked from inside the frame; once Frames returns, the node is gone
        // and the refs are empty.
        seenDuringFrame = ref && childRef && node->IsDestroyPending() && E().Find("Root") == nullptr;
    };
    Frames(1);
    EXPECT_TRUE(seenDuringFrame) << "alive but pending, and no longer found, until the frame ends";
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef) << "children die with their parent";
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(EngineLifecycle, DestroyTwiceAndDestroyFromOnDestroyAreSafe) {
    Node* a = Root("a");
    Node* b = Root("b");
    auto* hooked = a->AddComponent<Hooked>();
    Ref<Node> refB(b);
    // This runs while the flush is destroying a, so b joins a flush already under way and must not
    // be left for the next frame.
    hooked->onDestroy = [&](Hooked&) { E().Destroy(b); };
    E().Destroy(a);
    E().Destroy(a);
    Frames(1);
    EXPECT_FALSE(refB) << "a destroy requested by OnDestroy happens in the same flush";
    EXPECT_TRUE(E().Roots().empty());
}

TEST_F(EngineLifecycle, DestroyedComponentLeavesItsNodeAlive) {
    Node* node = Root();
    auto* r = node->AddComponent<Recorder>(&journal, "r");
    Ref<engine::Component> ref(r);
    E().Destroy(r);
    EXPECT_EQ(node->GetComponent<Recorder>(), nullptr) << "a pending component is no longer found";
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(node->IsAlive());
    EXPECT_TRUE(node->Components().empty());
    EXPECT_EQ(journal.back(), "r:OnDestroy");
}

TEST_F(EngineLifecycle, RefsCompareByTargetAndResetToEmpty) {
    Node* node = Root();
    Ref<Node> a(node), b(node), none;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == node);
    EXPECT_FALSE(none);
    a.Reset();
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
}

// --- scenes ---

TEST_F(EngineLifecycle, SceneLoadReplacesTheTreeButKeepsSurvivors) {
    // A scene is a function that builds its nodes. It runs at the end of the frame that loads it,
    // so its components awake there and start in the following frame, which is why one:Start
    // appears in the journal of the second load.
    E().RegisterScene("One", [&] { E().CreateNode("OneRoot")->AddComponent<Recorder>(&journal, "one"); });
    E().RegisterScene("Two", [&] { E().CreateNode("TwoRoot"); });
    E().LoadScene("One");
    EXPECT_EQ(E().Find("OneRoot"), nullptr) << "the load happens at the end of the frame";
    Frames(1);
    Node* keeper = Root("Keeper");
    keeper->AddChild("inner");
    E().DontDestroyOnLoad(keeper->GetChild(0));
    Ref<Node> oneRoot(E().Find("OneRoot"));
    ASSERT_TRUE(oneRoot);
    EXPECT_EQ(E().ActiveScene(), "One");
    journal.clear();
    // The old scene still gets this frame in full; its OnDisable and OnDestroy run at the end,
    // when the load replaces it.
    E().LoadScene("Two");
    EXPECT_TRUE(E().SceneLoadPending());
    Frames(1);
    EXPECT_FALSE(oneRoot);
    EXPECT_EQ(journal, (Journal{"one:Start", "one:Update", "one:LateUpdate", "one:OnDisable", "one:OnDestroy"}));
    EXPECT_NE(E().Find("Keeper"), nullptr) << "marking a child keeps its whole root";
    EXPECT_NE(E().Find("TwoRoot"), nullptr);
    EXPECT_EQ(E().ActiveScene(), "Two");
    E().LoadScene("NoSuchScene");
    EXPECT_FALSE(E().SceneLoadPending());
}

// --- faults in game code ---

TEST_F(EngineLifecycle, AThrowingHookOrCallbackDoesNotStopTheFrame) {
    struct Case {
        const char* what;
        std::function<void(engine::Engine&, Node*)> arm;
    };
    const Case cases[] = {
        {"Update", [](engine::Engine&, Node* n) {
             n->AddComponent<Hooked>()->onUpdate = [](Hooked&) { throw std::runtime_error("update"); };
         }},
        {"Start", [](engine::Engine&, Node* n) {
             n->AddComponent<Hooked>()->onStart = [](Hooked&) { throw std::runtime_error("start"); };
         }},
        {"timed task", [](engine::Engine& e, Node* n) {
             // Throws an int, so handling that caught only std::exception would let it through.
             e.scheduler().RunAfter(n->AddComponent<Hooked>(), 0, [] { throw 42; });
         }},
        {"tween completion", [](engine::Engine&, Node* n) {
             // The move is very short because it has to complete within the three frames below;
             // otherwise the callback would not run and no fault would be reported.
             engine::tween::MoveAnchored(n, {1, 0}, 0.01f)->OnComplete([] { throw std::runtime_error("tween"); });
         }},
        {"OnDestroy", [](engine::Engine& e, Node* n) {
             n->AddComponent<Hooked>()->onDestroy = [](Hooked&) { throw std::runtime_error("destroy"); };
             e.Destroy(n);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        Node* faulty = Root("faulty");
        Root("healthy")->AddComponent<Recorder>(&journal, "ok");
        float moved = 0;
        engine::tween::FloatTo(&moved, 1, 0.5f);
        testing::internal::CaptureStderr();
        // Armed after the healthy recorder was added, so the faulty component comes later in
        // awakening order. What a throw could cut off is the rest of its frame and the frames
        // after it, hence three frames and a count of exactly 3.
        c.arm(E(), faulty);
        Frames(3);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("exception in"), std::string::npos) << "the fault is reported";
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "ok:Update"), 3) << "other components go on";
        EXPECT_GT(moved, 0.0f) << "other tweens go on";
        // The tween holds a pointer to moved, a local of this loop body, so it has to be killed
        // before the body ends. Destroying the roots then leaves the next case an empty tree.
        E().tweens().KillAll();
        for (Node* root : E().RootsInDrawOrder()) E().DestroyImmediate(root);
    }
}

// --- the frame's passes: only components with frame hooks, in the order they awoke ---

namespace {

// Journals its Update and LateUpdate, and runs `during` in its Update.
class Acting : public engine::Component {
public:
    Acting(Journal* journal_, std::string tag_) : journal(journal_), tag(std::move(tag_)) {}
    // The U entry is journaled before this runs, so whatever it causes appears after that entry.
    std::function<void()> during;
    void OnEnable() override { journal->push_back(tag + ":OnEnable"); }
    void Update() override {
        journal->push_back(tag + ":U");
        if (during) during();
    }
    void LateUpdate() override { journal->push_back(tag + ":L"); }
    void OnDisable() override { journal->push_back(tag + ":OnDisable"); }
    void OnDestroy() override { journal->push_back(tag + ":OnDestroy"); }

private:
    Journal* journal;
    std::string tag;
};

// Frame hooks that come from a base class, or only a late one, or none.
class InheritsUpdate : public Acting {
public:
    using Acting::Acting;
};
// Has no Update, so it shows up in the start and late passes only.
class LateOnly : public engine::Component {
public:
    explicit LateOnly(Journal* journal_) : journal(journal_) {}
    void Start() override { journal->push_back("late:Start"); }
    void LateUpdate() override { journal->push_back("late:L"); }
    Journal* journal;
};
class StartOnly : public engine::Component {
public:
    explicit StartOnly(Journal* journal_) : journal(journal_) {}
    void Start() override { journal->push_back("quiet:Start"); }
    Journal* journal;
};

}  // namespace

TEST_F(EngineLifecycle, ChangesDuringAnUpdateTakeEffectInAwakeningOrder) {
    // The four are created in the order a, b, c, d, which is their awakening order. The change is
    // made in b's Update, when a has had its turn and c and d have not.
    struct Scene {
        Acting* a;
        Acting* b;
        Acting* c;
        Acting* d;
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> before;  // after every one has started, before the frame watched
        std::function<void(Scene&)> inB;     // in b's Update of the frame watched
        Journal expected;
    };
    // Some lambdas below hold this variable by reference, because the table is built once while
    // each case gets an engine of its own. It is set before a case uses it.
    engine::Engine* e = nullptr;
    const Case cases[] = {
        {"a later one disabled is skipped", nullptr, [](Scene& s) { s.c->SetEnabled(false); },
         {"a:U", "b:U", "c:OnDisable", "d:U", "a:L", "b:L", "d:L"}},
        {"a later one enabled has its turn", [](Scene& s) { s.c->SetEnabled(false); },
         [](Scene& s) { s.c->SetEnabled(true); },
         {"a:U", "b:U", "c:OnEnable", "c:U", "d:U", "a:L", "b:L", "c:L", "d:L"}},
        {"an earlier one enabled waits for the late pass", [](Scene& s) { s.a->SetEnabled(false); },
         [](Scene& s) { s.a->SetEnabled(true); },
         {"b:U", "a:OnEnable", "c:U", "d:U", "a:L", "b:L", "c:L", "d:L"}},
        {"an earlier one disabled and enabled keeps its place", nullptr,
         [](Scene& s) {
             // Its turn in this pass is over, so a does not update twice. Its place is kept, so
             // a:L still comes first in the late pass.
             s.a->SetEnabled(false);
             s.a->SetEnabled(true);
         },
         {"a:U", "b:U", "a:OnDisable", "a:OnEnable", "c:U", "d:U", "a:L", "b:L", "c:L", "d:L"}},
        {"a later node deactivated and activated keeps its turn", nullptr,
         [](Scene& s) {
             // Both changes happen before the pass reaches c, so it gets exactly one Update, still
             // ahead of d.
             s.c->node->SetActive(false);
             s.c->node->SetActive(true);
         },
         {"a:U", "b:U", "c:OnDisable", "c:OnEnable", "c:U", "d:U", "a:L", "b:L", "c:L", "d:L"}},
        {"an earlier and a later one destroyed at once are gone", nullptr,
         [&e](Scene& s) {
             // Unlike Destroy, this runs OnDisable and OnDestroy on the spot, in the middle of the
             // pass. The pass must still go on to d although components before and after b are
             // gone.
             e->DestroyImmediate(s.a->node);
             e->DestroyImmediate(s.c->node);
         },
         {"a:U", "b:U", "a:OnDisable", "a:OnDestroy", "c:OnDisable", "c:OnDestroy", "d:U", "b:L", "d:L"}},
        {"ones destroyed at the end of the frame update no more", nullptr,
         [&e](Scene& s) {
             // Given a component rather than a node, Destroy ends its frame hooks at once: c
             // misses Update and a misses LateUpdate. OnDisable and OnDestroy wait for the end of
             // the frame, after d:L.
             e->Destroy(s.a);
             e->Destroy(s.c);
         },
         {"a:U", "b:U", "d:U", "b:L", "d:L", "a:OnDisable", "a:OnDestroy", "c:OnDisable", "c:OnDestroy"}},
        {"one added waits for the next frame", nullptr,
         [&e, this](Scene&) { e->CreateNode("e")->AddComponent<Acting>(&journal, "e"); },
         {"a:U", "b:U", "e:OnEnable", "c:U", "d:U", "a:L", "b:L", "c:L", "d:L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case starts a new awakening order. The member and the namespace share a
        // name; before :: C++ ignores variables in the lookup, so both uses work.
        engine = std::make_unique<engine::Engine>(engine::Platform{}, Config());
        e = engine.get();
        Scene s{Root("a")->AddComponent<Acting>(&journal, "a"), Root("b")->AddComponent<Acting>(&journal, "b"),
                Root("c")->AddComponent<Acting>(&journal, "c"), Root("d")->AddComponent<Acting>(&journal, "d")};
        Frames(1);
        if (c.before) c.before(s);
        bool done = false;
        s.b->during = [&] {
            if (done) return;
            done = true;
            c.inB(s);
        };
        // Drops what the set-up and the before step wrote, so the expected journal covers the
        // watched frame alone.
        journal.clear();
        Frames(1);
        EXPECT_EQ(journal, c.expected);
        journal.clear();
        engine.reset();
    }
}

TEST_F(EngineLifecycle, StartsAndFrameHooksRunForEveryKindOfComponentInAwakeningOrder) {
    Root("a")->AddComponent<Acting>(&journal, "a");
    Root("quiet")->AddComponent<StartOnly>(&journal);
    Root("late")->AddComponent<LateOnly>(&journal);
    Root("i")->AddComponent<InheritsUpdate>(&journal, "i");
    journal.clear();
    // The second frame shows that starts are not repeated. Each pass lists only components with
    // that hook: late is absent from the update pass, and quiet from both passes after its Start.
    Frames(2);
    EXPECT_EQ(journal, (Journal{"quiet:Start", "late:Start", "a:U", "i:U", "a:L", "late:L", "i:L", "a:U", "i:U",
                                "a:L", "late:L", "i:L"}));

    // A Start that enables others: the later one starts in the same pass, the earlier one next frame.
    journal.clear();
    auto* early = Root("early")->AddComponent<Recorder>(&journal, "early");
    early->SetEnabled(false);
    auto* starter = Root("starter")->AddComponent<Hooked>();
    auto* later = Root("later")->AddComponent<Recorder>(&journal, "later");
    later->SetEnabled(false);
    // The start pass follows awakening order. When it reaches starter it has already passed early,
    // which gets OnEnable now but no Start, and so no Update, until the next frame. The component
    // later is still ahead and gets its Start, Update and LateUpdate in this one.
    starter->onStart = [&](Hooked&) {
        early->SetEnabled(true);
        later->SetEnabled(true);
    };
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (Journal{"early:OnEnable", "later:OnEnable", "later:Start", "a:U", "i:U", "later:Update",
                                "a:L", "late:L", "i:L", "later:LateUpdate"}));
    journal.clear();
    Frames(1);
    // Here early updates ahead of later although it started a frame after it: the order is that of
    // awaking, not of starting.
    EXPECT_EQ(journal, (Journal{"early:Start", "a:U", "i:U", "early:Update", "later:Update", "a:L", "late:L", "i:L",
                                "early:LateUpdate", "later:LateUpdate"}));
}
