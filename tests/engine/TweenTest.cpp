/*
 * Checks tweens, which move a value from where it stands to a target over time, and sequences,
 * which place tweens and callbacks on one timeline. Most tests create a tween, step the manager by
 * exact amounts and compare the value with one worked out by hand; others run whole engine frames
 * where destruction or the time scale matters. A single step may cross several loops, callbacks or
 * nested parts, and the results must be the same as if they had been passed one at a time.
 * Killing, completing and the death of a target are followed through their callbacks and the count
 * of live tweens.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "engine/Tweens.h"
#include "engine/Ui.h"

using namespace enginetest;
using engine::Ease;
using engine::LoopType;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
namespace tween = engine::tween;
using Journal = std::vector<std::string>;

namespace {

class EngineTween : public EngineTest {
protected:
    // Steps the tween manager directly: exact times, no frame-rate rounding.
    void Advance(float seconds) { E().tweens().Update(seconds, seconds); }
    // A tween of a plain float owned by the test.
    engine::TweenPtr FloatTween(float* value, float to, float seconds, const engine::Object* target = nullptr) {
        // The tween reads and writes through a bare pointer, so the float must outlive it or the
        // tween must be killed first. Without a target it is tied to no object's lifetime.
        return tween::FloatTo([value] { return *value; }, [value](const float& v) { *value = v; }, to, seconds,
                              target);
    }
};

}  // namespace

TEST_F(EngineTween, EasingCurvesHitTheirEndsAndKnownMidpoints) {
    struct Case {
        Ease ease;
        float atHalf;
    };
    // The midpoints follow from the powers: 0.5 squared is 0.25 for InQuad, and 1 - 0.5^4 = 0.9375
    // for OutQuart. InBack dips below 0 and OutBack overshoots 1 by the same amount, since 1 -
    // (-0.0876975) = 1.0876975.
    const Case cases[] = {{Ease::Linear, 0.5f},   {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},
                          {Ease::InCubic, 0.125f}, {Ease::OutCubic, 0.875f}, {Ease::OutQuart, 0.9375f},
                          {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ease));
        EXPECT_NEAR(engine::EvaluateEase(c.ease, 0.0f), 0.0f, 1e-5);
        EXPECT_NEAR(engine::EvaluateEase(c.ease, 1.0f), 1.0f, 1e-5);
        EXPECT_NEAR(engine::EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-4);
    }
    // The loop casts plain numbers and so relies on the enumerators being contiguous. A curve
    // placed after InOutBounce would not be covered.
    for (int e = 0; e <= int(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(engine::EvaluateEase(Ease(e), 1.0f), 1.0f, 1e-4) << "ease " << e;
    }
}

TEST_F(EngineTween, DefaultEaseIsOutQuad) {
    Node* n = Root();
    tween::MoveAnchored(n, {100, 0}, 1.0f);
    Advance(0.5f);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, where a linear tween would stand at 50.
    EXPECT_NEAR(n->anchoredPosition.x, 75.0f, 1e-3);
}

TEST_F(EngineTween, StartValueIsReadWhenTheTweenFirstRunsAfterItsDelay) {
    Node* n = Root();
    tween::MoveAnchored(n, {100, 0}, 1.0f)->SetEase(Ease::Linear)->SetDelay(0.5f);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(n->anchoredPosition.x, 0) << "nothing moves during the delay";
    n->anchoredPosition.x = 60;  // moved by someone else before the tween starts
    // This step uses up the delay and the next is half the tween: 60 + 0.5 * 40 = 80. A start
    // value read at creation would give 50.
    Advance(0.25f);
    Advance(0.5f);
    EXPECT_NEAR(n->anchoredPosition.x, 80.0f, 1e-3) << "halfway from 60 to 100";
}

TEST_F(EngineTween, KillWithCompleteJumpsToTheEndAndRunsCompletion) {
    Node* n = Root();
    Journal events;
    auto t = tween::ScaleTo(n, 3.0f, 1.0f)
                 ->OnComplete([&] { events.push_back("complete"); })
                 ->OnKill([&] { events.push_back("kill"); });
    // Nothing has been stepped yet, so the tween has not read its start value, and completing must
    // still reach the end. Completion is reported before the kill.
    t->Kill(true);
    EXPECT_FLOAT_EQ(n->localScale.x, 3.0f) << "end value even before the first update";
    EXPECT_EQ(events, (Journal{"complete", "kill"}));
    t->Kill(true);
    Advance(1.0f);
    EXPECT_EQ(events.size(), 2u) << "a dead tween does nothing more";
    EXPECT_FALSE(t->IsActive());
}

TEST_F(EngineTween, KillWithoutCompleteStopsWhereItStands) {
    Node* n = Root();
    bool completed = false;
    auto t = tween::MoveAnchored(n, {100, 0}, 1.0f)->SetEase(Ease::Linear)->OnComplete([&] { completed = true; });
    Advance(0.25f);
    // Killing leaves the value where the last step put it, 25 after a quarter of the way, and
    // skips the completion callback.
    t->Kill();
    Advance(1.0f);
    EXPECT_NEAR(n->anchoredPosition.x, 25.0f, 1e-3);
    EXPECT_FALSE(completed);
}

TEST_F(EngineTween, KillTweensOfATargetLeavesOtherTargetsRunning) {
    // With complete set, the node's tween jumps to 100 and reports completion, and KillAll later
    // does the same for the fade: 2 completions. Without it both stop where they are and report
    // nothing.
    struct Case {
        bool complete;
        float expectedA;
        int completions;
    };
    for (const Case c : {Case{false, 25.0f, 0}, Case{true, 100.0f, 2}}) {
        SCOPED_TRACE(c.complete);
        Node* a = Root("a");
        Node* b = Root("b");
        int completions = 0;
        tween::MoveAnchored(a, {100, 0}, 1.0f)->SetEase(Ease::Linear)->OnComplete([&] { ++completions; });
        // The fade's target is the Image component, not the node that carries it, so a search by
        // node does not find it.
        tween::FadeImage(a->AddComponent<engine::Image>(), 0.0f, 1.0f)->OnComplete([&] { ++completions; });
        tween::MoveAnchored(b, {100, 0}, 1.0f)->SetEase(Ease::Linear);
        Advance(0.25f);
        EXPECT_EQ(tween::KillTweensOf(a, c.complete), 1) << "only tweens whose target is the node itself";
        EXPECT_NEAR(a->anchoredPosition.x, c.expectedA, 1e-3);
        Advance(0.25f);
        EXPECT_NEAR(b->anchoredPosition.x, 50.0f, 1e-3);
        // The fade on a's image is still running here, yet it does not count as tweening the node.
        EXPECT_FALSE(E().tweens().IsTweening(a));
        EXPECT_TRUE(E().tweens().IsTweening(b));
        E().tweens().KillAll(c.complete);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(E().tweens().LiveCount(), 0);
        E().DestroyImmediate(a);
        E().DestroyImmediate(b);
    }
}

TEST_F(EngineTween, TweensDieWithTheirTarget) {
    Node* n = Root();
    Node* child = n->AddChild("child");
    bool completed = false;
    tween::MoveAnchored(child, {100, 0}, 1.0f)->OnComplete([&] { completed = true; });
    Frames(1);
    // The parent is destroyed, not the tweened node itself: a tween must also end when its target
    // goes down with an ancestor.
    E().Destroy(n);
    Frames(2);
    Advance(2.0f);  // an access to the freed node would be caught by the sanitizers
    EXPECT_FALSE(completed);
    EXPECT_EQ(E().tweens().LiveCount(), 0);
}

TEST_F(EngineTween, LoopsAcrossALargeStepLandInTheRightLoop) {
    // One update covers the whole step, so a case checks both where the value lands and that
    // crossing many loops reports completion at most once.
    struct Case {
        const char* what;
        int loops;
        LoopType type;
        float step;
        float expected;
        bool complete;
    };
    // A 0.1 s linear tween of x from 0 to 10.
    const Case cases[] = {
        {"restart, mid third loop", 3, LoopType::Restart, 0.25f, 5.0f, false},
        {"restart, past the end", 3, LoopType::Restart, 0.45f, 10.0f, true},
        {"yoyo, on the way back", 2, LoopType::Yoyo, 0.175f, 2.5f, false},
        {"yoyo, past the end", 2, LoopType::Yoyo, 5.0f, 0.0f, true},
        {"incremental", 3, LoopType::Incremental, 0.25f, 25.0f, false},
        {"infinite restart", -1, LoopType::Restart, 100.025f, 2.5f, false},
        {"many loops in one huge step", 1000, LoopType::Restart, 1000.0f, 10.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float x = 0;
        int completions = 0;
        auto t = FloatTween(&x, 10, 0.1f)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type)->OnComplete([&] {
            ++completions;
        });
        // With loops of 0.1 s, 0.25 s is two and a half: restart stands at 5, and incremental at 2
        // * 10 + 5 = 25. Yoyo at 0.175 s is 75% of the way back, at 2.5, and after two loops it
        // ends where it began, at 0. The infinite case passes 1000 whole loops and stands a
        // quarter into the next.
        Advance(c.step);
        EXPECT_NEAR(x, c.expected, 1e-2);
        EXPECT_EQ(completions, c.complete ? 1 : 0);
        EXPECT_EQ(t->IsActive(), !c.complete);
        // The infinite case never ends by itself, and the setter points at x, which goes out of
        // scope with this iteration.
        t->Kill();
        Advance(0);
    }
}

TEST_F(EngineTween, SequenceCallbacksAtEqualTimesFireInInsertionOrder) {
    Node* n = Root();
    Journal calls;
    auto s = tween::NewSequence(n);
    s->Append(tween::MoveAnchored(n, {10, 0}, 0.5f));
    // Three callbacks share the time 0.5: two inserted by time and one appended at the end of the
    // move. They are told apart by insertion order alone, however they were added.
    s->InsertCallback(0.5f, [&] { calls.push_back("first at 0.5"); });
    s->AppendCallback([&] { calls.push_back("second at 0.5"); });
    s->InsertCallback(0.5f, [&] { calls.push_back("third at 0.5"); });
    s->InsertCallback(0.2f, [&] { calls.push_back("at 0.2"); });
    s->InsertCallback(0.0f, [&] { calls.push_back("at 0"); });
    EXPECT_FLOAT_EQ(s->Duration(), 0.5f);
    Advance(0.1f);
    EXPECT_EQ(calls, (Journal{"at 0"}));
    // This step crosses all remaining times at once. The callback at 0.2 was added after those at
    // 0.5 and still has to fire before them.
    Advance(1.0f);
    EXPECT_EQ(calls, (Journal{"at 0", "at 0.2", "first at 0.5", "second at 0.5", "third at 0.5"}));
}

TEST_F(EngineTween, SequencePlacesAppendsJoinsInsertsAndIntervals) {
    Node* n = Root();
    Journal calls;
    auto s = tween::NewSequence(n);
    s->AppendInterval(0.2f);
    s->Append(tween::MoveAnchored(n, {100, 0}, 0.4f)->SetEase(Ease::Linear));  // 0.2 .. 0.6
    s->Join(tween::ScaleTo(n, 2.0f, 0.2f)->SetEase(Ease::Linear));            // 0.2 .. 0.4
    // Insert takes an absolute time and leaves the end of the timeline alone, so the callback
    // appended next lands at 0.6.
    s->Insert(0.0f, tween::RotateTo(n, {0, 0, 90}, 0.1f)->SetEase(Ease::Linear));
    s->AppendCallback([&] { calls.push_back("end"); });
    EXPECT_NEAR(s->Duration(), 0.6f, 1e-5);
    Advance(0.1f);
    EXPECT_NEAR(n->localEulerAngles.z, 90, 1e-3);
    EXPECT_FLOAT_EQ(n->anchoredPosition.x, 0);
    Advance(0.2f);  // t = 0.3
    // At 0.3 s the move is 0.1 s into its 0.4 s, a quarter of 100. The joined scale is halfway
    // through its 0.2 s, so it stands at 1 + 0.5 = 1.5.
    EXPECT_NEAR(n->anchoredPosition.x, 25, 1e-2);
    EXPECT_NEAR(n->localScale.x, 1.5f, 1e-2);
    // This brings the time to 0.59, just short of the end callback at 0.6; the next step crosses
    // it.
    Advance(0.29f);
    EXPECT_TRUE(calls.empty());
    Advance(0.02f);
    EXPECT_NEAR(n->anchoredPosition.x, 100, 1e-3);
    EXPECT_EQ(calls, (Journal{"end"}));
}

TEST_F(EngineTween, NestedTweensReadTheirStartWhenTheSequenceReachesThem) {
    Node* n = Root();
    auto s = tween::NewSequence(n);
    s->Append(tween::MoveAnchored(n, {100, 0}, 0.5f)->SetEase(Ease::Linear));
    s->Append(tween::MoveAnchored(n, {100, 100}, 0.5f)->SetEase(Ease::Linear));
    // One step finishes the first move and goes halfway into the second, from (100, 0) to (100,
    // 50). Had the second read its start at creation, it would run from (0, 0) and stand at (50,
    // 50).
    Advance(0.75f);
    ExpectNear(n->anchoredPosition, {100, 50});
}

TEST_F(EngineTween, InfiniteSequenceRestartsAndRefiresItsCallbacksEveryLoop) {
    Node* n = Root();
    int beats = 0;
    auto s = tween::NewSequence(n);
    s->Append(tween::MoveAnchored(n, {100, 0}, 1.0f)->SetEase(Ease::Linear));
    s->AppendCallback([&] { ++beats; });
    // The trailing pause belongs to the loop, which lasts 1.0 + 0.9 = 1.9 s with the beat at 1.0
    // s. At 2.4 s the second beat, due at 2.9 s, has not come yet.
    s->AppendInterval(0.9f);
    s->SetLoops(-1, LoopType::Restart);
    Advance(0.5f);
    EXPECT_NEAR(n->anchoredPosition.x, 50, 1e-3);
    Advance(1.9f);  // t = 2.4: in the second loop, 0.5 s in, the move restarted from 0
    EXPECT_NEAR(n->anchoredPosition.x, 50, 1e-2);
    EXPECT_EQ(beats, 1);
    Advance(19.0f);  // ten more loops in one step
    // Each of the ten loops crosses the beat once, giving 1 + 10 = 11, and the time ends 0.5 s
    // into a loop again: 21.4 = 11 * 1.9 + 0.5.
    EXPECT_EQ(beats, 11);
    EXPECT_TRUE(s->IsActive());
}

TEST_F(EngineTween, NestedSequencesRunOnTheParentTimeline) {
    Node* n = Root();
    Journal calls;
    auto inner = std::make_shared<engine::Sequence>();
    inner->AppendCallback([&] { calls.push_back("inner start"); });
    inner->Append(tween::ScaleTo(n, 2.0f, 0.2f));
    inner->AppendCallback([&] { calls.push_back("inner end"); });
    auto outer = tween::NewSequence(n);
    outer->AppendCallback([&] { calls.push_back("outer start"); });
    outer->AppendInterval(0.1f);
    // The inner sequence lies from 0.1 to 0.3 s on the outer timeline, so its own time 0 is the
    // outer 0.1.
    outer->Append(inner);
    outer->AppendCallback([&] { calls.push_back("outer end"); });
    outer->OnComplete([&] { calls.push_back("outer complete"); });
    Advance(0.15f);
    EXPECT_EQ(calls, (Journal{"outer start", "inner start"}));
    Advance(0.2f);
    // The inner end and the outer end both fall at 0.3 s; the nested callback comes first, and
    // completion of the outer sequence follows last.
    EXPECT_EQ(calls, (Journal{"outer start", "inner start", "inner end", "outer end", "outer complete"}));
    EXPECT_FLOAT_EQ(n->localScale.x, 2.0f);
}

TEST_F(EngineTween, KillingASequenceWithCompleteFinishesEveryPart) {
    Node* n = Root();
    Journal calls;
    auto s = tween::NewSequence(n);
    s->Append(tween::MoveAnchored(n, {100, 0}, 1.0f));
    s->AppendCallback([&] { calls.push_back("callback"); });
    s->Append(tween::ScaleTo(n, 2.0f, 1.0f));
    s->OnComplete([&] { calls.push_back("complete"); });
    Advance(0.5f);
    // At 0.5 s the first move is halfway, and the callback and the scale are still ahead.
    // Completing runs them in timeline order, the callback once, before completion is reported.
    s->Kill(true);
    EXPECT_FLOAT_EQ(n->anchoredPosition.x, 100);
    EXPECT_FLOAT_EQ(n->localScale.x, 2.0f);
    EXPECT_EQ(calls, (Journal{"callback", "complete"}));
}

TEST_F(EngineTween, SequenceSkipsANestedTweenWhoseTargetDied) {
    Node* owner = Root("owner");
    Node* doomed = owner->AddChild("doomed");
    bool reached = false;
    // The sequence belongs to the owner, which survives, so only the nested move loses its target.
    // Its 0.5 s stay on the timeline and the callback after it is still reached.
    auto s = tween::NewSequence(owner);
    s->Append(tween::MoveAnchored(doomed, {100, 0}, 0.5f));
    s->AppendCallback([&] { reached = true; });
    Frames(1);
    E().Destroy(doomed);
    Frames(1);
    Advance(1.0f);  // the move must not touch the freed node
    EXPECT_TRUE(reached) << "the rest of the sequence goes on";
}

TEST_F(EngineTween, PauseHoldsAndPlayResumes) {
    float x = 0;
    auto t = FloatTween(&x, 10, 1.0f)->SetEase(Ease::Linear);
    Advance(0.2f);
    t->Pause();
    Advance(5.0f);
    EXPECT_NEAR(x, 2, 1e-3);
    EXPECT_FALSE(t->IsPlaying());
    t->Play();
    // The 5 s spent paused count for nothing: 0.2 + 0.3 = 0.5 s of play gives 5.
    Advance(0.3f);
    EXPECT_NEAR(x, 5, 1e-3);
}

TEST_F(EngineTween, RestartReplaysAKeptSequenceWithItsCallbacks) {
    Node* n = Root();
    int calls = 0;
    auto s = tween::NewSequence(n);
    s->AppendInterval(0.1f);
    s->AppendCallback([&] { ++calls; });
    // A finished tween is otherwise killed, and a dead one could not be restarted. Kept, it counts
    // as complete until Restart takes it back to time 0, and the callback at 0.1 s fires again.
    s->SetAutoKill(false);
    Advance(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s->IsComplete());
    s->Restart();
    Advance(0.2f);
    EXPECT_EQ(calls, 2);
}

TEST_F(EngineTween, GameTimeTweensHoldAtTimeScaleZeroAndRealTimeOnesRun) {
    Node* n = Root();
    tween::MoveAnchored(n, {60, 0}, 1.0f)->SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on real time. In 30 frames, half a second, it turns 30 of
    // its 60 degrees while the game-time move stands still, and it is done when that move is
    // halfway.
    tween::RotateTo(n, {0, 0, 60}, 1.0f)->SetEase(Ease::Linear)->SetUpdate(true);
    E().SetTimeScale(0);
    Frames(30);
    EXPECT_FLOAT_EQ(n->anchoredPosition.x, 0);
    EXPECT_NEAR(n->localEulerAngles.z, 30, 0.1);
    E().SetTimeScale(1);
    Frames(30);
    EXPECT_NEAR(n->anchoredPosition.x, 30, 0.1);
    EXPECT_NEAR(n->localEulerAngles.z, 60, 1e-3);
}

TEST_F(EngineTween, TweensCreatedInsideACallbackStartInTheNextUpdate) {
    float a = 0, b = 0;
    // The new tween must not be stepped by the update that created it, or b would already have
    // moved. After the next 0.5 s it is exactly halfway, at 5.
    FloatTween(&a, 1, 0.1f)->OnComplete([&] { FloatTween(&b, 10, 1.0f)->SetEase(Ease::Linear); });
    Advance(0.1f);
    EXPECT_FLOAT_EQ(b, 0);
    Advance(0.5f);
    EXPECT_NEAR(b, 5, 1e-3);
}

TEST_F(EngineTween, DelayedCallFiresOnceAfterItsDelay) {
    int calls = 0;
    tween::DelayedCall(0.3f, [&] { ++calls; });
    Advance(0.29f);
    EXPECT_EQ(calls, 0);
    // This crosses the delay at 0.31 s; the long step after it would reveal a call that repeats.
    Advance(0.02f);
    Advance(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTween, ShakeStaysWithinStrengthAndSettlesBackOnItsOrigin) {
    struct Case {
        const char* what;
        bool snapping;
        bool fadeOut;
    };
    for (const Case c : {Case{"plain", false, true}, Case{"snapping", true, true}, Case{"no fade", false, false}}) {
        SCOPED_TRACE(c.what);
        Node* n = Root();
        n->anchoredPosition = {100, 200};
        tween::ShakeAnchored(n, 1.0f, {5, 5}, 10, 90, c.snapping, c.fadeOut);
        float maxOffset = 0, lateMaxOffset = 0;
        bool moved = false;
        // The 59 steps end at 0.983 s, just before the shake's 1 s is over, so every sample is
        // taken while it is still running.
        for (int i = 0; i < 59; ++i) {
            Advance(1.0f / 60);
            const Vec2 offset = n->anchoredPosition - Vec2{100, 200};
            maxOffset = std::max(maxOffset, offset.Length());
            // Samples from i = 50 on lie in the last stretch, from 51/60 = 0.85 s, where a fading
            // shake has lost most of its strength.
            if (i >= 50) lateMaxOffset = std::max(lateMaxOffset, offset.Length());
            moved = moved || offset.Length() > 0.5f;
            if (c.snapping) {
                EXPECT_FLOAT_EQ(n->anchoredPosition.x, std::round(n->anchoredPosition.x));
            }
        }
        EXPECT_TRUE(moved);
        // With a strength of 5 on both axes the offset can reach the diagonal, 5 * sqrt(2), about
        // 7.07. The extra 0.5 leaves room for the rounding in the snapping case.
        EXPECT_LE(maxOffset, 5.0f * std::sqrt(2.0f) + 0.5f);
        if (c.fadeOut) {
            EXPECT_LT(lateMaxOffset, 2.5f) << "the amplitude fades towards the end";
        }
        // This passes the end, where the node has to be back on its origin, also in the case
        // without fading, whose amplitude does not shrink to nothing by itself.
        Advance(0.1f);
        ExpectNear(n->anchoredPosition, {100, 200});
        E().DestroyImmediate(n);
    }
}

TEST_F(EngineTween, RotationShakeTurnsAboutTheFacingAxisOnly) {
    Node* n = Root();
    tween::ShakeRotation(n, 0.8f, 60, 5, 10, true);
    float maxAngle = 0;
    // The 40 steps cover 0.667 of the 0.8 s, so the shake is still going. The size of the angle is
    // taken because it swings to both sides.
    for (int i = 0; i < 40; ++i) {
        Advance(1.0f / 60);
        maxAngle = std::max(maxAngle, std::fabs(n->localEulerAngles.z));
        EXPECT_FLOAT_EQ(n->localEulerAngles.x, 0);
        EXPECT_FLOAT_EQ(n->localEulerAngles.y, 0);
    }
    EXPECT_GT(maxAngle, 10);
    EXPECT_LE(maxAngle, 60.01f);
    Advance(1.0f);
    EXPECT_FLOAT_EQ(n->localEulerAngles.z, 0);
}

TEST_F(EngineTween, JumpArcsAboveTheLineAndLandsExactly) {
    struct Case {
        const char* what;
        int jumps;
        float at;
        float expectedLift;  // height above the straight line from start to end
    };
    // The hop is a parabola over the straight line, 4 * height * u * (1 - u) with u running from 0
    // to 1 in each hop. A quarter of the way into one jump gives 4 * 1500 * 0.1875 = 1125. With
    // two jumps the same moment is the middle of the first hop, hence the full 1500, and at half
    // time the node touches the line.
    const Case cases[] = {
        {"one jump, top of the arc", 1, 0.5f, 1500},
        {"one jump, quarter way", 1, 0.25f, 1125},
        {"two jumps, between hops", 2, 0.5f, 0},
        {"two jumps, top of the first hop", 2, 0.25f, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = Root();
        n->anchoredPosition = {10, 0};
        tween::JumpAnchored(n, {210, -2000}, 1500, c.jumps, 1.5f, false)->SetEase(Ease::Linear);
        Advance(1.5f * c.at);
        const Vec2 line = Vec2::Lerp({10, 0}, {210, -2000}, c.at);
        EXPECT_NEAR(n->anchoredPosition.x, line.x, 1e-2);
        EXPECT_NEAR(n->anchoredPosition.y - line.y, c.expectedLift, 0.5f);
        // The step overshoots the end on purpose: the landing must be exact whatever the size of
        // the last step.
        Advance(1.5f);
        ExpectNear(n->anchoredPosition, {210, -2000});
        E().DestroyImmediate(n);
    }
}

TEST_F(EngineTween, SnappingJumpMovesInWholeUnits) {
    Node* n = Root();
    tween::JumpAnchored(n, {123.4f, -2000}, 1500, 1, 1.5f, true)->SetEase(Ease::Linear);
    // The 20 steps reach 0.74 s of the 1.5 s, so the samples are taken in flight, where the
    // unrounded position would rarely be whole.
    for (int i = 0; i < 20; ++i) {
        Advance(0.037f);
        EXPECT_FLOAT_EQ(n->anchoredPosition.x, std::round(n->anchoredPosition.x));
        EXPECT_FLOAT_EQ(n->anchoredPosition.y, std::round(n->anchoredPosition.y));
    }
}

TEST_F(EngineTween, CallbacksMaySearchAndKillTweensWhileTheListIsStepped) {
    Node* a = Root("a");
    Node* b = Root("b");
    float x = 0;
    FloatTween(&x, 1, 0.1f);  // ends in the same step, ahead of the callback below
    tween::MoveAnchored(b, {1, 0}, 5.0f);
    bool sawB = false;
    // The callback runs while the manager is walking its list, in which the first tween has
    // already ended. Searching and killing from here must neither trip over that entry nor upset
    // the walk.
    tween::MoveAnchored(a, {1, 0}, 0.1f)->OnComplete([&] {
        sawB = E().tweens().IsTweening(b);
        tween::KillTweensOf(b);
    });
    Advance(0.2f);
    EXPECT_TRUE(sawB);
    EXPECT_FALSE(E().tweens().IsTweening(b));
    // Nothing is left: the float tween and the move of a ended within the 0.2 s step, and b's 5 s
    // move was killed by the callback.
    EXPECT_EQ(E().tweens().LiveCount(), 0);
}
