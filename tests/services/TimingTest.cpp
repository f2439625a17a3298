/*
 * Drives the timers, the rolling score counter and two animations by stepping a headless engine
 * one sixtieth of a second per frame. Tests schedule work on a host component, advance a chosen
 * number of frames and compare what the callbacks recorded. Setting the time scale to zero
 * separates waits in game time from those in real time. Callbacks write into locals of the test,
 * so a task has to finish or be dropped with its host before those locals go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/Node.h"
#include "timing/CoinAnim.h"
#include "timing/RotateAnimation.h"
#include "timing/ScoreUpdater.h"
#include "timing/Timer.h"

using servicestest::ServicesTest;

namespace {

using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

// Every progress value and the completion value of one counter run to its end.
struct CounterRun {
    Ints progress;
    Ints completed;
    // Both frame numbers stay at -1 until their event has happened.
    long progressFrameOfTarget = -1;
    long completionFrame = -1;
};

class TimerTest : public ServicesTest {
  protected:
    CounterRun RunCounter(int from, int to) {
        CounterRun run;
        auto* host = Host();
        auto updater = Timer::ScheduleScoreUpdater(
            from, to,
            [&](int v) {
                run.progress.push_back(v);
                if (v == to) run.progressFrameOfTarget = E().FrameCount();
            },
            [&](int v) {
                run.completed.push_back(v);
                run.completionFrame = E().FrameCount();
            },
            host);
        // The limit of 600 frames, ten seconds, makes a counter that never completes fail the test
        // instead of hanging it.
        for (int i = 0; i < 600 && !updater->IsCompleted(); ++i) Frames(1);
        Frames(3);  // a finished counter stays quiet
        return run;
    }
};

// Writes the node's world position after the frame's tweens, so the last flight position survives
// the node.
class PositionProbe : public engine::Component {
  public:
    // The pointer is borrowed, so its target must outlive the component.
    explicit PositionProbe(engine::Vec3* out) : out(out) {}
    void LateUpdate() override { *out = node->Position(); }
    engine::Vec3* out;
};

// Gives the signed turn in the range above -180 up to 180, which hides the jump at a full circle:
// from 10 to 350 is -20, not 340. A turn of more than half a circle cannot be told from the
// shorter one the other way.
float TurnedBy(float before, float after) {
    float d = std::fmod(after - before, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace

TEST_F(TimerTest, ZeroDelayRunsInALaterFrameNotInsideTheCall) {
    int runs = 0;
    Timer::Schedule(
        0.0f, [&] { ++runs; }, Host());
    EXPECT_EQ(runs, 0);
    Frames(1);
    EXPECT_EQ(runs, 1);
    // Further frames show that the task runs once and does not repeat.
    Frames(5);
    EXPECT_EQ(runs, 1);
}

TEST_F(TimerTest, GameTimeWaitsHoldWhileTheGameIsStoppedRealTimeOnesDoNot) {
    auto* host = Host();
    Strings ran;
    Timer::Schedule(
        0.1f, [&] { ran.push_back("game"); }, host);
    Timer::ScheduleRealtime(
        0.1f, [&] { ran.push_back("real"); }, host);
    E().SetTimeScale(0);
    // Half a second of real time passes while game time stands still, so only the real-time wait
    // of 0.1 seconds can end.
    Frames(30);
    EXPECT_EQ(ran, Strings{"real"});
    E().SetTimeScale(1);
    // Six frames make exactly 0.1 seconds, where rounding could decide; the seventh puts the wait
    // clearly past its end.
    Frames(7);
    EXPECT_EQ(ran, (Strings{"real", "game"}));
}

TEST_F(TimerTest, EndOfFrameTaskRunsAtTheEndOfTheFrameThatScheduledIt) {
    struct Scheduler : engine::Component {
        std::vector<long>* ranAt;
        explicit Scheduler(std::vector<long>* r) : ranAt(r) {}
        void Update() override {
            // A task put off to the following frame would record 3 instead of 2.
            if (E().FrameCount() == 2)
                Timer::ScheduleEndOfFrame([this] { ranAt->push_back(E().FrameCount()); }, this);
        }
        static engine::Engine& E() { return engine::Engine::Get(); }
    };
    std::vector<long> ranAt;
    E().CreateNode("scheduler")->AddComponent<Scheduler>(&ranAt);
    Frames(4);
    EXPECT_EQ(ranAt, std::vector<long>{2});
}

TEST_F(TimerTest, TasksAreDroppedWithTheirHost) {
    using Schedule = std::function<void(engine::Component*, int&)>;
    const std::vector<std::pair<const char*, Schedule>> kinds = {
        {"game time",
         [](engine::Component* h, int& runs) {
             Timer::Schedule(
                 0.1f, [&runs] { ++runs; }, h);
         }},
        {"real time",
         [](engine::Component* h, int& runs) {
             Timer::ScheduleRealtime(
                 0.1f, [&runs] { ++runs; }, h);
         }},
        {"end of frame",
         [](engine::Component* h, int& runs) { Timer::ScheduleEndOfFrame([&runs] { ++runs; }, h); }},
        {"score counter",
         [](engine::Component* h, int& runs) {
             Timer::ScheduleScoreUpdater(
                 0, 100, [&runs](int) { ++runs; }, [&runs](int) { ++runs; }, h);
         }},
    };
    using Fate = std::function<void(engine::Engine&, engine::Node*)>;
    // The flag tells whether the task may still run. A host switched off and on again before the
    // next frame has lost its tasks all the same, so a check of its state at the due time would
    // not be enough. Switching off the parent counts as well, although the host's own flag is
    // untouched.
    const std::vector<std::tuple<const char*, Fate, bool>> fates = {
        {"host kept", [](engine::Engine&, engine::Node*) {}, true},
        {"host destroyed", [](engine::Engine& e, engine::Node* n) { e.Destroy(n); }, false},
        {"host deactivated", [](engine::Engine&, engine::Node* n) { n->SetActive(false); }, false},
        {"host deactivated and active again",
         [](engine::Engine&, engine::Node* n) {
             n->SetActive(false);
             n->SetActive(true);
         },
         false},
        {"parent deactivated", [](engine::Engine&, engine::Node* n) { n->Parent()->SetActive(false); },
         false},
    };
    for (const auto& [kind, schedule] : kinds) {
        for (const auto& [fate, apply, runsExpected] : fates) {
            SCOPED_TRACE(std::string(kind) + ", " + fate);
            engine::Node* parent = E().CreateNode("parent");
            engine::Node* hostNode = parent->AddChild("host");
            auto* host = hostNode->AddComponent<engine::Component>();
            int runs = 0;
            schedule(host, runs);
            apply(E(), hostNode);
            // One second, ten times the waits above, so a task that has not run by now was
            // dropped.
            Frames(60);
            // The counter reports several times in one run, hence more than zero rather than
            // exactly one.
            EXPECT_EQ(runs > 0, runsExpected);
            // Removes the kept host too, before the count its tasks refer to goes out of scope.
            E().DestroyImmediate(parent);
        }
    }
}

TEST(ScoreUpdater, StepGrowsWithTheRemainingDifference) {
    // Up to 30 the step is the whole difference, so the last one lands on the target. The step
    // then rises with the size of the difference, but drops once: 1000000 gives 333330 and 1000001
    // gives 33330.
    const std::vector<std::pair<int, int>> steps = {
        {1, 1},
        {29, 29},
        {30, 30},
        {99, 30},
        {100, 30},
        {999, 30},
        {1000, 330},
        {9999, 330},
        {10000, 3330},
        {99999, 3330},
        {100000, 33330},
        {999999, 33330},
        {1000000, 333330},
        {1000001, 33330},
        {9999999, 33330},
        {10000000, 333330},
        {99999999, 333330},
        {2147483647, 33333330},
    };
    for (const auto& [difference, step] : steps) {
        EXPECT_EQ(ScoreUpdater::StepFor(difference), step) << "difference " << difference;
        // A step larger than the difference would carry the counter past its target.
        EXPECT_LE(ScoreUpdater::StepFor(difference), difference);
    }
}

TEST_F(TimerTest, CounterRollsToItsTargetThenCompletesTheNextFrame) {
    // From 0 to 1000 the first step is 330. The remaining 670 calls for steps of 30 up to 990, and
    // the last 10 are taken at once.
    Ints toThousand{330};
    for (int v = 360; v <= 990; v += 30) toThousand.push_back(v);
    toThousand.push_back(1000);
    struct Case {
        int from, to;
        Ints progress;
        int completed;
    };
    // A target at or below the start shows no progress and completes with the target itself, as in
    // 5 to 3. From -40 to -5 the difference is 35, so a step of 30 reaches -10 and the last 5
    // follow.
    const std::vector<Case> cases = {
        {0, 0, {}, 0},
        {5, 3, {}, 3},
        {0, 25, {25}, 25},
        {0, 100, {30, 60, 90, 100}, 100},
        {0, 1000, toThousand, 1000},
        {-40, -5, {-10, -5}, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        const CounterRun run = RunCounter(c.from, c.to);
        EXPECT_EQ(run.progress, c.progress);
        EXPECT_EQ(run.completed, Ints{c.completed});
        // Without progress the frame of the target is still -1, and there is nothing to compare.
        if (!c.progress.empty()) {
            EXPECT_EQ(run.completionFrame, run.progressFrameOfTarget + 1);
        }
    }
}

TEST_F(TimerTest, CounterStepsAboutThirtyTimesASecondAndCatchesUpAfterAStall) {
    Ints progress;
    // Built directly instead of being scheduled, so the 60 frames pass without an update and the
    // steps fall due together.
    ScoreUpdater counter(
        0, 100000, [&](int v) { progress.push_back(v); }, nullptr);
    Frames(60);
    // All forty calls share one frame; 30 steps are due and the spare calls add nothing. Reaching
    // 100000 takes more than 30 steps, so it is the time that stops the count here.
    for (int i = 0; i < 40; ++i) counter.Update();  // one second of real time has passed
    EXPECT_EQ(progress.size(), 30u);
    counter.Update();
    EXPECT_EQ(progress.size(), 30u);
}

TEST_F(TimerTest, CompleteStopsAtOnceAndOnlyOnce) {
    struct Case {
        bool first, second;
        Ints completed;
    };
    // The argument decides whether the completion callback runs, and the first call settles it:
    // after false, a later true reports nothing, and after true, a second true does not report
    // again.
    for (const auto& c : std::vector<Case>{{false, true, {}}, {true, true, {500}}, {true, false, {500}}}) {
        Ints progress, completed;
        auto counter = Timer::ScheduleScoreUpdater(
            0, 500, [&](int v) { progress.push_back(v); }, [&](int v) { completed.push_back(v); }, Host());
        Frames(4);
        const size_t shown = progress.size();
        // Makes sure the counter is stopped on its way; four frames are too few to reach 500.
        ASSERT_GT(shown, 0u);
        counter->Complete(c.first);
        EXPECT_TRUE(counter->IsCompleted());
        counter->Complete(c.second);
        Frames(30);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(progress.size(), shown);
        // The value stays at the last one shown, even where the completion callback was given 500.
        EXPECT_EQ(counter->CurrentValue(), progress.back());
    }
}

using RotateAnimationTest = ServicesTest;

TEST_F(RotateAnimationTest, TurnsClockwiseInRealTimeEvenWhileTheGameIsStopped) {
    engine::Node* parent = E().CreateNode("rays");
    parent->localEulerAngles.z = 30;
    engine::Node* spinner = parent->AddChild("spinner");
    auto* rotate = spinner->AddComponent<RotateAnimation>();
    Frames(1);
    E().SetTimeScale(0);
    float before = spinner->WorldRotationZ();
    Frames(60);
    // Sixty frames are one second at 75 degrees, negative because clockwise lowers the z angle.
    // Comparing two world angles cancels the parent's tilt of 30.
    EXPECT_NEAR(TurnedBy(before, spinner->WorldRotationZ()), -75.0f, 0.5f);

    rotate->StopAnim();
    before = spinner->WorldRotationZ();
    Frames(60);
    EXPECT_NEAR(TurnedBy(before, spinner->WorldRotationZ()), 0.0f, 1e-3f);
    rotate->StartAnim();
    Frames(1);  // the whole stop is made up at once
    // Measured from the moment of the stop: 60 frames standing and 1 after the start, so 75 * 61 /
    // 60 = 76.25 degrees.
    EXPECT_NEAR(TurnedBy(before, spinner->WorldRotationZ()), -75.0f * 61 / 60, 0.5f);
}

using CoinAnimTest = ServicesTest;

TEST_F(CoinAnimTest, FliesToTheCoinCounterInWorldSpaceThenIsDestroyed) {
    engine::Node* counter = E().CreateNode("hud");
    counter->anchoredPosition = {200, 600};
    engine::Node* icon = counter->AddChild("Coin");
    // In world space the icon sits at 200 + 100 and 600 + 200, the 300 and 800 expected at the
    // end.
    icon->anchoredPosition = {100, 200};
    engine::Node* dialog = E().CreateNode("dialog");
    dialog->anchoredPosition = {-150, -300};
    // The dialog is offset and halved in size, so a flight reckoned in the coin's local
    // coordinates would miss the icon.
    dialog->localScale = {0.5f, 0.5f, 1};
    engine::Node* coin = dialog->AddChild("coin");
    engine::Vec3 last{};
    coin->AddComponent<PositionProbe>(&last);
    const engine::Ref<engine::Node> coinRef(coin);
    coin->AddComponent<CoinAnim>();

    // After a tenth of a second the coin has to be alive and strictly between start and target,
    // which rules out a jump.
    Frames(6);
    ASSERT_TRUE(coinRef);
    EXPECT_GT(last.x, -150.0f);
    EXPECT_LT(last.x, 300.0f);
    Frames(12);
    EXPECT_FALSE(coinRef);
    // The node is gone by now; the probe's copy still holds where the coin was last seen.
    EXPECT_NEAR(last.x, 300.0f, 0.5f);
    EXPECT_NEAR(last.y, 800.0f, 0.5f);
}

TEST_F(CoinAnimTest, WithoutACoinCounterTheCoinDoesNotLinger) {
    engine::Node* coin = E().CreateNode("coin");
    const engine::Ref<engine::Node> coinRef(coin);
    coin->AddComponent<CoinAnim>();
    // With nowhere to fly to, the coin has to be gone within a single frame.
    Frames(1);
    EXPECT_FALSE(coinRef);
}
