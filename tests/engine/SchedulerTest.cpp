/*
 * Checks when queued work runs: tasks are tied to a host component, the engine is stepped by whole
 * frames, and counters or a journal show what ran and in which frame. Time comes from the steps
 * handed to the engine, 60 to the second, so no test waits for a real clock. The cases cover waits
 * in game time and in real time, end-of-frame tasks, cancelling, and hosts that go away while work
 * is still queued.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"

using namespace enginetest;
using engine::Node;
using Journal = std::vector<std::string>;

namespace {

class EngineScheduler : public EngineTest {
protected:
    engine::Scheduler& S() { return E().scheduler(); }
    engine::Component* Host(const std::string& name = "host") {
        auto* r = Root(name)->AddComponent<Recorder>(&journal, name);
        r->recordUpdates = false;
        return r;
    }
};

// Schedules from inside its Update, to check what "later" means mid-frame.
class Scheduling : public engine::Component {
public:
    std::function<void(Scheduling&)> onUpdate, onLateUpdate;
    void Update() override {
        // Calling an empty std::function throws, and a test may set just one of the two hooks.
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate(*this);
    }
};

}  // namespace

TEST_F(EngineScheduler, ZeroDelayRunsInALaterFrameNeverInsideTheCall) {
    auto* host = Host();
    int runs = 0;
    S().RunAfter(host, 0, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    Frames(1);
    EXPECT_EQ(runs, 1);

    auto* scheduler = Root("scheduler")->AddComponent<Scheduling>();
    long ranInFrame = -1, scheduledInFrame = -1;
    scheduler->onUpdate = [&](Scheduling& self) {
        // Schedule once. If each Update scheduled anew, the last frame would move scheduledInFrame
        // on while its own task still waited, and the difference checked below would be 0 instead
        // of 1.
        if (scheduledInFrame >= 0) return;
        scheduledInFrame = E().FrameCount();
        S().RunAfter(&self, 0, [&] { ranInFrame = E().FrameCount(); });
    };
    Frames(3);
    EXPECT_EQ(ranInFrame, scheduledInFrame + 1) << "a wait scheduled during a frame is due the frame after";
}

TEST_F(EngineScheduler, TaskScheduledByATaskWaitsForTheNextFrame) {
    auto* host = Host();
    Journal order;
    S().RunAfter(host, 0, [&] {
        order.push_back("outer " + std::to_string(E().FrameCount()));
        // Queued while frame 1 is running its tasks, the inner one must not join that pass;
        // otherwise a task that requeues itself without delay could keep a frame from ending.
        S().RunAfter(host, 0, [&] { order.push_back("inner " + std::to_string(E().FrameCount())); });
    });
    Frames(3);
    EXPECT_EQ(order, (Journal{"outer 1", "inner 2"}));
}

TEST_F(EngineScheduler, DecimalDelaysFallDueOnTheExpectedFrame) {
    struct Case {
        float delay;
        long frame;
    };
    // At 60 frames a second 0.3 s is 18 frames. Neither 1/60 nor 0.3 is exact in binary, so a
    // summed clock may fall a hair short of the delay; the task must still run on frame 18, not
    // 19.
    for (const Case c : {Case{1.0f / 60, 1}, Case{0.3f, 18}, Case{0.5f, 30}, Case{1.0f, 60}}) {
        SCOPED_TRACE(c.delay);
        // Each case counts frames from a new engine. The reset destroys the old one before the new
        // one is built; assignment alone would have both alive at once.
        engine.reset();
        engine = std::make_unique<engine::Engine>(engine::Platform{}, Config());
        long ranAt = -1;
        S().RunAfter(Host(), c.delay, [&] { ranAt = E().FrameCount(); });
        Frames(90);
        EXPECT_EQ(ranAt, c.frame);
    }
}

TEST_F(EngineScheduler, TasksOfAHostThatDiesOrDeactivatesFirstNeverRun) {
    struct Case {
        const char* what;
        std::function<void(engine::Engine&, Node*)> act;
    };
    const Case cases[] = {
        {"destroyed", [](engine::Engine& e, Node* n) { e.Destroy(n); }},
        {"parent destroyed", [](engine::Engine& e, Node* n) { e.Destroy(n->Parent()); }},
        {"deactivated", [](engine::Engine&, Node* n) { n->SetActive(false); }},
        {"deactivated and reactivated", [](engine::Engine&, Node* n) {
             // Losing activity even for a moment drops the tasks. A check of the host made only
             // when they fall due would miss this.
             n->SetActive(false);
             n->SetActive(true);
         }},
        {"component destroyed", [](engine::Engine& e, Node* n) { e.Destroy(n->GetComponent<Recorder>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Root("parent");
        // Some cases destroy the parent itself; the Ref then tests false and the cleanup below
        // leaves the dead node alone.
        const engine::Ref<Node> parentRef(parent);
        Node* n = parent->AddChild("n");
        auto* host = n->AddComponent<Recorder>(&journal, "n");
        int runs = 0;
        S().RunAfter(host, 0.1f, [&] { ++runs; });
        S().RunAfter(host, 0.1f, [&] { ++runs; }, true);
        S().RunAtEndOfFrame(host, [&] { ++runs; });
        c.act(E(), n);
        Frames(20);
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(S().PendingCount(), 0u) << "dropped tasks are released";
        if (parentRef) E().DestroyImmediate(parent);
    }
}

TEST_F(EngineScheduler, TimeScaleZeroHoldsGameTimeWaitsButNotRealTimeWaits) {
    auto* host = Host();
    Journal ran;
    S().RunAfter(host, 0.5f, [&] { ran.push_back("game"); });
    S().RunAfter(host, 0.5f, [&] { ran.push_back("real"); }, true);
    E().SetTimeScale(0);
    Frames(120);
    EXPECT_EQ(ran, (Journal{"real"}));
    EXPECT_DOUBLE_EQ(E().Time(), 0.0);
    EXPECT_NEAR(E().RealTime(), 2.0, 1e-4);
    E().SetTimeScale(1);
    // The wait of 0.5 s is 30 frames of game time, and none passed while the scale was 0, so 29
    // frames leave it one short.
    Frames(29);
    EXPECT_EQ(ran.size(), 1u);
    Frames(1);
    EXPECT_EQ(ran, (Journal{"real", "game"}));
}

TEST_F(EngineScheduler, EndOfFrameTasksRunAfterLateUpdateOfTheSameFrame) {
    auto* c = Root("c")->AddComponent<Scheduling>();
    Journal order;
    bool scheduled = false;
    c->onUpdate = [&](Scheduling& self) {
        order.push_back("update");
        if (scheduled) return;
        scheduled = true;
        S().RunAtEndOfFrame(&self, [&] { order.push_back("end of frame"); });
    };
    c->onLateUpdate = [&](Scheduling&) { order.push_back("late"); };
    Frames(2);
    EXPECT_EQ(order, (Journal{"update", "late", "end of frame", "update", "late"}));
}

TEST_F(EngineScheduler, CancelDropsOnlyThatTask) {
    auto* host = Host("a");
    auto* other = Host("b");
    Journal ran;
    const auto first = S().RunAfter(host, 0.1f, [&] { ran.push_back("first"); });
    S().RunAfter(host, 0.1f, [&] { ran.push_back("second"); });
    S().RunAfter(other, 0.1f, [&] { ran.push_back("other"); });
    EXPECT_TRUE(S().IsPending(first));
    S().Cancel(first);
    EXPECT_FALSE(S().IsPending(first));
    Frames(10);
    EXPECT_EQ(ran, (Journal{"second", "other"}));
    S().RunAfter(host, 0.1f, [&] { ran.push_back("late"); });
    S().CancelAll(host);
    Frames(10);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(EngineScheduler, HostlessTasksRunAndDueTasksRunInScheduleOrder) {
    Journal ran;
    S().RunAfter(nullptr, 0.2f, [&] { ran.push_back("b"); });
    S().RunAfter(nullptr, 0.1f, [&] { ran.push_back("a"); });
    S().RunAfter(nullptr, 0.1f, [&] { ran.push_back("c"); });
    // A delay of 0.1 s is 6 frames and 0.2 s is 12. The tasks a and c fall due together and run in
    // the order they were queued, while b, queued first, waits for its own time.
    Frames(6);
    EXPECT_EQ(ran, (Journal{"a", "c"}));
    Frames(6);
    EXPECT_EQ(ran, (Journal{"a", "c", "b"}));
}

TEST_F(EngineScheduler, ABrokenClockDoesNotPoisonTime) {
    auto* host = Host();
    int runs = 0;
    S().RunAfter(host, 0.05f, [&] { ++runs; });
    // NaN or infinity, once added to a running clock, never leaves it, and later waits could not
    // be compared with it. The 0.05 s wait needs 3 good frames and gets 4.
    for (float bad : {std::nanf(""), -1.0f, -INFINITY, INFINITY}) E().Frame(bad);
    EXPECT_TRUE(std::isfinite(E().Time()));
    EXPECT_TRUE(std::isfinite(E().RealTime()));
    Frames(4);
    EXPECT_EQ(runs, 1);
}

TEST_F(EngineScheduler, GameTimeIsCappedPerFrameButRealTimeIsNot) {
    E().Frame(5.0f);
    EXPECT_NEAR(E().RealTime(), 5.0, 1e-6);
    EXPECT_LT(E().Time(), 0.5) << "a stall does not skip animations";
    E().SetTimeScale(-3);
    EXPECT_FLOAT_EQ(E().TimeScale(), 0);
    E().SetTargetFrameRate(30);
    EXPECT_EQ(E().TargetFrameRate(), 30);
}
