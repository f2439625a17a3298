/*
 * Evaluates easing curves, steps tweens through delay, start, loops and completion, and drives
 * whole timelines of nested tweens. TweenManager::Update calls Advance on each tween it holds;
 * Advance turns elapsed time into a position within a loop, ApplyAt turns that into eased
 * progress, and the value is then written directly or through the virtual Apply. A sequence has no
 * value of its own: its Seek moves child tweens with GotoNested and runs callbacks as the position
 * passes them. The killed, completed, started and nested flags are shared by all these paths, and
 * user callbacks can change them at almost every step, which is why they are tested again after
 * callbacks run.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr float BACK = 1.70158f;

// Four parabolas of equal steepness, each shifted so that its lowest point falls in the middle of
// its bounce. For t = 0.5 the second branch applies: t becomes about -0.0455, and 7.5625 * t * t +
// 0.75 gives about 0.766.
float OutBounceCurve(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float EaseLinear(float t) { return t; }
float EaseInSine(float t) { return 1 - std::cos(t * PI / 2); }
float EaseOutSine(float t) { return std::sin(t * PI / 2); }
float EaseInOutSine(float t) { return -(std::cos(PI * t) - 1) / 2; }
float EaseInQuad(float t) { return t * t; }
float EaseOutQuad(float t) { return 1 - (1 - t) * (1 - t); }
// The InOut curves run the In shape at half scale up to 0.5, then its mirror image, so both halves
// meet at 0.5. Here t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float EaseInOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2; }
float EaseInCubic(float t) { return t * t * t; }
float EaseOutCubic(float t) { return 1 - std::pow(1 - t, 3.0f); }
float EaseInOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2; }
float EaseInQuart(float t) { return t * t * t * t; }
float EaseOutQuart(float t) { return 1 - std::pow(1 - t, 4.0f); }
float EaseInOutQuart(float t) { return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2; }
float EaseInQuint(float t) { return t * t * t * t * t; }
float EaseOutQuint(float t) { return 1 - std::pow(1 - t, 5.0f); }
float EaseInOutQuint(float t) { return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2; }
// The power alone gives 2^-10, about 0.001, at t = 0, so the end is returned exactly; the other
// exponential curves pin their ends for the same reason.
float EaseInExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
float EaseOutExpo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float EaseInOutExpo(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}
// The max keeps rounding from handing sqrt a slightly negative number, which would turn the
// animated value into NaN.
float EaseInCirc(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
float EaseOutCirc(float t) { return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1))); }
float EaseInOutCirc(float t) {
    return t < 0.5f ? (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2
                    : (std::sqrt(std::max(0.0f, 1 - std::pow(-2 * t + 2, 2.0f))) + 1) / 2;
}
// Leaves the 0 to 1 range on purpose: t = 0.5 gives about -0.088, so the value first moves away
// from its end. Code that receives eased progress must accept values below 0 and above 1.
float EaseInBack(float t) { return (BACK + 1) * t * t * t - BACK * t * t; }
float EaseOutBack(float t) { return 1 + (BACK + 1) * std::pow(t - 1, 3.0f) + BACK * std::pow(t - 1, 2.0f); }
float EaseInOutBack(float t) {
    const float c2 = BACK * 1.525f;
    return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                    : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
}
// The oscillation does not reach 0 exactly at t = 0, so both ends are returned as constants and
// the tween starts and finishes on its true values.
float EaseInElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * PI / 3));
}
float EaseOutElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * PI / 3)) + 1;
}
float EaseInOutElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float c5 = 2 * PI / 4.5f;
    return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                    : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
}
float EaseInBounce(float t) { return 1 - OutBounceCurve(1 - t); }
float EaseOutBounce(float t) { return OutBounceCurve(t); }
// The first half is the bounce mirrored and halved, the second the plain bounce in the upper half.
// For t = 0.25 the curve is read at 0.5, and (1 - 0.766) / 2 gives about 0.117.
float EaseInOutBounce(float t) {
    return t < 0.5f ? (1 - OutBounceCurve(1 - 2 * t)) / 2 : (1 + OutBounceCurve(2 * t - 1)) / 2;
}

// Indexed by the numeric value of Ease, so the order here must match the enum entry for entry; a
// new curve has to be added at the same place in both.
constexpr EaseFunction EASES[] = {
    EaseLinear,     EaseInSine,    EaseOutSine,     EaseInOutSine,   EaseInQuad,    EaseOutQuad,
    EaseInOutQuad,  EaseInCubic,   EaseOutCubic,    EaseInOutCubic,  EaseInQuart,   EaseOutQuart,
    EaseInOutQuart, EaseInQuint,   EaseOutQuint,    EaseInOutQuint,  EaseInExpo,    EaseOutExpo,
    EaseInOutExpo,  EaseInCirc,    EaseOutCirc,     EaseInOutCirc,   EaseInBack,    EaseOutBack,
    EaseInOutBack,  EaseInElastic, EaseOutElastic,  EaseInOutElastic, EaseInBounce, EaseOutBounce,
    EaseInOutBounce};

// Safety bound on loops processed in one step; beyond it whole loops are skipped at once.
constexpr int MAX_LOOPS_PER_STEP = 256;

}  // namespace

EaseFunction EaseFunctionFor(Ease e) { return EASES[static_cast<int>(e)]; }
float EvaluateEase(Ease e, float t) { return EaseFunctionFor(e)(t); }

// ease and easeFn must change together: ApplyAtInline tests ease for its two inlined curves and
// calls easeFn for the rest. Like every chained setter here, it needs the tween to be owned by a
// shared_ptr already, because of shared_from_this.
TweenPtr Tween::SetEase(Ease value) {
    ease = value;
    easeFn = EaseFunctionFor(value);
    return shared_from_this();
}
TweenPtr Tween::SetDelay(float seconds) {
    delay = std::max(0.0f, seconds);
    return shared_from_this();
}
// A count of 0 becomes 1, so a finite tween has at least one loop; negative counts mean endless.
TweenPtr Tween::SetLoops(int count, LoopType type) {
    loops = count == 0 ? 1 : count;
    loopType = type;
    return shared_from_this();
}
TweenPtr Tween::SetUpdate(bool independentOfTimeScale) {
    timeIndependent = independentOfTimeScale;
    return shared_from_this();
}
TweenPtr Tween::SetTarget(const Object* target) {
    targetObject = target;
    // The token is stored before its raw pointer is taken below, since extras owns what
    // targetAlive points to. Clearing the target of a tween without extras allocates nothing.
    if (target || extras) More().targetLife = target ? target->LifetimeToken() : nullptr;
    targetAlive = target ? extras->targetLife.get() : nullptr;
    return shared_from_this();
}
TweenPtr Tween::SetId(std::string value) {
    More().id = std::move(value);
    return shared_from_this();
}
TweenPtr Tween::OnComplete(std::function<void()> callback) {
    More().onComplete = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnUpdate(std::function<void()> callback) {
    // Mirrors whether a callback is set, so that FireUpdate can skip extras on each step of a
    // tween that has none.
    hasUpdate = bool(callback);
    More().onUpdate = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnKill(std::function<void()> callback) {
    More().onKill = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnStart(std::function<void()> callback) {
    More().onStart = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::SetAutoKill(bool value) {
    autoKill = value;
    return shared_from_this();
}

const std::string Tween::NO_ID;

// Creates the rarely used block on first need; a tween without target, id or callbacks goes
// without the allocation.
Tween::Extras& Tween::More() {
    if (!extras) extras = std::make_unique<Extras>();
    return *extras;
}

void Tween::FireComplete() {
    if (extras && extras->onComplete) {
        auto callback = extras->onComplete;  // the callback may replace or kill this tween
        callback();
    }
}

void Tween::FireStart() {
    if (extras && extras->onStart) {
        auto callback = extras->onStart;
        callback();
    }
}

void Tween::FireUpdate() {
    if (hasUpdate && extras->onUpdate) extras->onUpdate();
}

// Looks up the curve on the first application, as a tween whose SetEase was not called has only
// the default in ease. Once easeFn is set, Advance can take its short path.
void Tween::ApplyAt(float loopPosition, int loopIndex) {
    if (!easeFn) easeFn = EaseFunctionFor(ease);
    ApplyAtInline(loopPosition, loopIndex);
}

void Tween::ApplyAtInline(float loopPosition, int loopIndex) {
    if (duration != inverseOf) {  // a sequence grows as it is built
        inverseOf = duration;
        inverseDuration = duration > 0 ? 1.0f / duration : 0.0f;
    }
    // A tween of zero length counts as finished, so its end value is applied at once.
    float raw = duration > 0 ? std::clamp(loopPosition * inverseDuration, 0.0f, 1.0f) : 1.0f;
    // Odd loops run backwards, and the curve is applied to the mirrored progress: a quarter of the
    // way through loop 1, raw is 0.75.
    if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) raw = 1.0f - raw;
    // The two curves most tweens use are inlined; the rest go through the table.
    const float eased = ease == Ease::OutQuad ? EaseOutQuad(raw) : ease == Ease::Linear ? raw : easeFn(raw);
    if (directValue) {
        // Incremental loops carry on from where the last one ended: from 10 to 20, the third loop
        // (index 2) ends at t = 3, which is 40.
        const float t = loopType == LoopType::Incremental ? eased + float(loopIndex) : eased;
        *directValue = directStart + (directEnd - directStart) * t;
        return;
    }
    Apply(eased, raw, loopIndex);
}

void Tween::Seek(float, float, int) {}

void Tween::Kill(bool complete) {
    if (killed) return;
    if (complete && !completed) {
        // Forcing autoKill makes Complete finish through Kill(false), which runs onKill; the
        // return below then keeps it from running a second time. The caller's setting is put back
        // afterwards.
        const bool keep = autoKill;
        autoKill = true;
        Complete();
        autoKill = keep;
        if (killed) return;
    }
    // Set before the callback, so that a Kill from inside onKill returns at once.
    killed = true;
    if (extras && extras->onKill) {
        auto callback = extras->onKill;
        callback();
    }
}

void Tween::Complete() {
    if (killed || completed) return;
    if (TargetDead()) {
        Kill(false);
        return;
    }
    // A tween completed before its first step, even during its delay, still has to read its start
    // values, or the end of a yoyo or incremental tween would be computed from nothing.
    if (!started) {
        started = true;
        Startup();
        FireStart();
    }
    // The index decides the final value: a yoyo of 2 loops ends on index 1 and so back at its
    // start, one of 3 loops on index 2 at its end. An endless tween finishes the loop it is in.
    const int lastLoop = loops < 0 ? completedLoops : loops - 1;
    SeekIf(position, duration, lastLoop);
    position = duration;
    completedLoops = loops < 0 ? completedLoops + 1 : loops;
    ApplyAt(duration, lastLoop);
    // Set before the callbacks, so that they see a completed tween and a nested call to Complete
    // does nothing.
    completed = true;
    FireUpdate();
    FireComplete();
    // The completion callback may have killed the tween already.
    if (autoKill && !killed) Kill(false);
}

// The delay is waited out again, but started stays set, so the start values from the first run are
// reused and OnStart does not fire again. A killed tween cannot be brought back.
void Tween::Restart() {
    if (killed) return;
    SeekIf(-1, -1, 0);  // a sequence rewinds its timeline and replays its callbacks
    position = 0;
    completedLoops = 0;
    completed = false;
    delayElapsed = 0;
    playing = true;
    // Before the first run no start value has been read, so there is nothing to apply yet.
    if (started) ApplyAt(0, 0);
}

bool Tween::Advance(float dt) {
    // The common step: a running plain tween that stays inside its current loop.
    if (started && playing && !killed && !completed && !seeks && easeFn && delayElapsed >= delay && !TargetDead()) {
        const float next = position + dt;
        // A step that reaches the end leaves the state untouched here, and AdvanceSlow takes the
        // whole dt again.
        if (next < duration) {
            position = next;
            ApplyAtInline(next, completedLoops);
            FireUpdate();
            return !killed;
        }
    }
    return AdvanceSlow(dt);
}

// Covers what the short path leaves out: delay, first start, loop ends, completion and sequences.
// A paused tween, or a completed one with auto-kill off, returns true so that the manager keeps
// it.
bool Tween::AdvanceSlow(float dt) {
    if (killed) return false;
    if (TargetDead()) {
        Kill(false);
        return false;
    }
    if (!playing || completed) return true;
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay) return true;
        // Time beyond the delay goes into the animation: with a delay of 0.5, 0.4 elapsed and a dt
        // of 0.25, the tween starts 0.15 seconds in.
        dt = delayElapsed - delay;
        delayElapsed = delay;
    }
    if (!started) {
        started = true;
        Startup();
        FireStart();
        if (killed) return false;
    }
    // Double precision: hundreds of loops may be subtracted from one large step.
    double remaining = dt;
    // Each pass finishes one loop or stops inside it. With duration 1, position 0.75 and a dt of
    // 2.5 on an endless tween, three loops end, leaving 2.25, 1.25 and 0.25, and the position
    // becomes 0.25.
    for (int step = 0;; ++step) {
        const double target = double(position) + remaining;
        if (duration > 0 && target < double(duration)) {
            SeekIf(position, float(target), completedLoops);
            position = float(target);
            ApplyAt(position, completedLoops);
            FireUpdate();
            return !killed;
        }
        SeekIf(position, duration, completedLoops);
        remaining = duration > 0 ? target - double(duration) : 0.0;
        position = duration;
        // Applied before the counter goes up, so that yoyo and incremental see the index of the
        // loop that just ended.
        ApplyAt(duration, completedLoops);
        ++completedLoops;
        if (killed) return false;
        if (loops >= 0 && completedLoops >= loops) {
            completed = true;
            FireUpdate();
            FireComplete();
            if (autoKill && !killed) Kill(false);
            return !killed;
        }
        // Next loop.
        position = 0;
        SeekIf(-1, -1, completedLoops);  // lets a sequence rewind its timeline
        if (duration <= 0) {
            if (loops < 0) return true;  // an empty infinite loop waits for the next frame
            continue;
        }
        // Position is already 0 here, so remaining counts from the start of a loop, and duration
        // is known to be above zero for the division.
        if (step >= MAX_LOOPS_PER_STEP) SkipWholeLoops(remaining);
    }
}

void Tween::SkipWholeLoops(double& remaining) {
    // Skipped loops replay no callbacks; the loop count still advances so that a finite tween
    // ends on time and a yoyo keeps its direction.
    double skip = std::floor(remaining / double(duration));
    // Keeps the last loop for the normal path, which applies the end value and fires the
    // completion. With 1000 loops and 257 done, at most 742 are skipped.
    if (loops >= 0) skip = std::min(skip, double(loops - completedLoops - 1));
    if (skip <= 0) return;
    remaining = std::max(0.0, remaining - skip * double(duration));
    if (loops >= 0) {
        completedLoops += int(skip);
    } else {
        completedLoops = int(std::fmod(double(completedLoops) + skip, 2.0));  // small, same parity
    }
}

// Takes an absolute time rather than a step, and ignores the delay because Place has moved it into
// the entry's start time.
void Tween::GotoNested(float local) {
    if (killed) return;
    if (TargetDead()) {
        // Its target is gone: the sequence goes on without it.
        killed = completed = true;
        return;
    }
    if (!started) {
        started = true;
        Startup();
        FireStart();
    }
    const float total = TotalDuration();
    const float clamped = std::clamp(local, 0.0f, total);
    const int count = loops < 0 ? 1 : loops;
    // For duration 2 and 3 loops, local 5 gives loop 2 and 1 second within it. At local 6 the
    // division gives 3, and the min holds it at the last loop.
    int loopIndex = duration > 0 ? std::min(count - 1, int(clamped / duration)) : count - 1;
    float within = duration > 0 ? clamped - float(loopIndex) * duration : 0;
    // Lands exactly on the end, whatever rounding the subtraction left.
    if (clamped >= total) within = duration;
    // Callbacks of a nested sequence fire as its own position passes them.
    const float previousTotal = float(completedLoops) * duration + position;
    if (loopIndex == completedLoops) {
        SeekIf(position, within, loopIndex);
    } else if (loopIndex > completedLoops) {
        // When loop ends were passed, the current loop is played out, then each later one is
        // rewound and played, so a nested sequence's callbacks fire in every loop.
        SeekIf(position, duration, completedLoops);
        for (int i = completedLoops + 1; i <= loopIndex; ++i) {
            SeekIf(-1, -1, i);
            SeekIf(0, i == loopIndex ? within : duration, i);
        }
    }
    (void)previousTotal;
    completedLoops = loopIndex;
    position = within;
    ApplyAt(within, loopIndex);
    FireUpdate();
    // Fires the completion once per pass; ResetNested clears the flag when the parent rewinds.
    if (clamped >= total && !completed) {
        completed = true;
        FireComplete();
    }
}

// started stays set, so a child reads its start values once and replays from them in later loops
// of the parent. The seek passes the rewind on to a nested sequence's own entries.
void Tween::ResetNested() {
    completed = false;
    position = 0;
    completedLoops = 0;
    SeekIf(-1, -1, 0);
}

namespace {

inline float LerpValue(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 LerpValue(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
inline Vec3 LerpValue(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, t); }
inline Color LerpValue(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
inline float Snap(float v) { return std::round(v); }
inline Vec2 Snap(Vec2 v) { return {std::round(v.x), std::round(v.y)}; }
inline Vec3 Snap(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
// Leaves colours unrounded; the overload is needed for ValueTween<Color> to compile.
inline Color Snap(Color c) { return c; }

}  // namespace

template <class T>
void ValueTween<T>::Apply(float eased, float, int loopIndex) {
    float t = eased;
    if (loopType == LoopType::Incremental) t += float(loopIndex);
    T value = LerpValue(startValue, endValue, t);
    if (snapping) value = Snap(value);
    if (setter) setter(value);
}

// Apply is defined in this file, so each value type needs its line here, along with matching
// LerpValue and Snap overloads.
template class ValueTween<float>;
template class ValueTween<Vec2>;
template class ValueTween<Vec3>;
template class ValueTween<Color>;

// --- Sequence ---

void Sequence::Place(float at, TweenPtr tween, std::function<void()> callback) {
    if (tween) {
        // Hands the tween over to the sequence: the manager stops stepping it and drops it from
        // its list.
        tween->nested = true;
        // The delay becomes part of the start time: placed at 2 with a delay of 0.5 and a length
        // of 1, the tween starts at 2.5 and ends at 3.5. A delay set after placing is therefore
        // ignored.
        at += tween->delay;
        tween->delay = 0;
        // An endless child counts as a single loop, as TotalDuration gives one loop's length for
        // it.
        duration = std::max(duration, at + tween->TotalDuration());
    } else {
        duration = std::max(duration, at);
    }
    lastStart = at;
    Entry entry{at, std::move(tween), std::move(callback)};
    // upper_bound puts a new entry after those with the same time; Seek depends on this order to
    // fire them as they were added.
    const auto pos = std::upper_bound(entries.begin(), entries.end(), at,
                                      [](float value, const Entry& e) { return value < e.at; });
    entries.insert(pos, std::move(entry));
}

SequencePtr Sequence::Append(TweenPtr tween) {
    Place(duration, std::move(tween), nullptr);
    return Self();
}
SequencePtr Sequence::Join(TweenPtr tween) {
    Place(lastStart, std::move(tween), nullptr);
    return Self();
}
SequencePtr Sequence::Insert(float atSeconds, TweenPtr tween) {
    Place(std::max(0.0f, atSeconds), std::move(tween), nullptr);
    return Self();
}
SequencePtr Sequence::AppendCallback(std::function<void()> callback) {
    Place(duration, nullptr, std::move(callback));
    return Self();
}
SequencePtr Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    Place(std::max(0.0f, atSeconds), nullptr, std::move(callback));
    return Self();
}
SequencePtr Sequence::AppendInterval(float seconds) {
    duration += std::max(0.0f, seconds);
    // A Join after an interval starts at the end of the gap.
    lastStart = duration;
    return Self();
}
SequencePtr Sequence::PrependInterval(float seconds) {
    const float shift = std::max(0.0f, seconds);
    // Every entry moves by the same amount, so the list stays sorted.
    for (auto& e : entries) e.at += shift;
    duration += shift;
    return Self();
}

void Sequence::Seek(float fromPosition, float toPosition, int) {
    // A negative position is the signal to rewind; otherwise only toPosition matters, and the done
    // marks keep entries from firing twice.
    if (fromPosition < 0) {  // a new loop: rewind
        for (auto& e : entries) {
            e.done = false;
            if (e.tween) e.tween->ResetNested();
        }
        return;
    }
    // Entries are in time order, so callbacks and tweens fire in the order of the timeline. A
    // callback may add entries, so each is looked up by index again after user code ran.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].done || entries[i].at > toPosition) continue;
        // An earlier callback may have killed this sequence; the entries after it are then left
        // alone.
        if (killed) return;
        if (TweenPtr child = entries[i].tween) {  // a copy: kept alive across callbacks
            child->GotoNested(toPosition - entries[i].at);
            if (child->completed) entries[i].done = true;
        } else {
            // Marked before the call, so that a callback which seeks this sequence again does not
            // fire itself. The callback is copied because adding entries can move the vector's
            // storage.
            entries[i].done = true;
            if (auto callback = entries[i].callback) callback();
        }
    }
}

// --- TweenManager ---

void TweenManager::Add(TweenPtr tween) {
    // A tween added from a callback waits in pending and takes its first step in the next Update.
    if (!tween) return;
    (updating ? pending : live).push_back(std::move(tween));
}

void TweenManager::Update(float dt, float unscaledDt) {
    updating = true;
    // Callbacks may walk the list (KillTweensOf, IsTweening): it stays whole until the pass is over.
    bool anyDone = false;
    for (size_t i = 0; i < live.size(); ++i) {
        Tween* t = live[i].get();
        bool alive = false;  // a tween whose callback throws is killed
        if (!log::Guarded("tween", [&] { alive = !t->nested && t->Advance(t->timeIndependent ? unscaledDt : dt); }))
            t->killed = true;
        // A nested tween is left unkilled: it only leaves this list, and its sequence goes on
        // driving it.
        if (!alive && !t->nested) t->killed = true;
        anyDone = anyDone || !alive;
    }
    // Most frames end no tween: the list is walked a second time only when one did.
    if (anyDone) {
        live.erase(std::remove_if(live.begin(), live.end(), [](const TweenPtr& t) { return t->killed || t->nested; }),
                   live.end());
    }
    updating = false;
    for (auto& t : pending) {
        // Tweens killed or placed in a sequence since they were added are dropped here.
        if (!t->killed && !t->nested) live.push_back(std::move(t));
    }
    pending.clear();
}

int TweenManager::KillTweensOf(const Object* target, bool complete) {
    if (!target) return 0;
    int count = 0;
    for (auto* list : {&live, &pending}) {
        // Completion callbacks may add tweens; walk by index over a stable copy.
        std::vector<TweenPtr> matches;
        for (auto& t : *list) {
            // Nested tweens are not matched; they end with their sequence. The copies also keep
            // the matches alive while callbacks run.
            if (!t->killed && !t->nested && t->targetObject == target) matches.push_back(t);
        }
        for (auto& t : matches) {
            // Killing an earlier match may have killed this one through a callback; it is then not
            // counted.
            if (t->killed) continue;
            t->Kill(complete);
            ++count;
        }
    }
    return count;
}

int TweenManager::KillById(const std::string& tweenId, bool complete) {
    int count = 0;
    for (auto* list : {&live, &pending}) {
        std::vector<TweenPtr> matches;
        for (auto& t : *list) {
            if (!t->killed && !t->nested && t->Id() == tweenId) matches.push_back(t);
        }
        for (auto& t : matches) {
            t->Kill(complete);
            ++count;
        }
    }
    return count;
}

void TweenManager::KillAll(bool complete) {
    std::vector<TweenPtr> all = live;
    all.insert(all.end(), pending.begin(), pending.end());
    for (auto& t : all) {
        if (!t->nested) t->Kill(complete);
    }
    if (updating) return;  // the running update drops them; its list must not change under it
    live.clear();
    pending.clear();
}

// Counts tweens still waiting in pending and leaves out killed ones, which can stay in the list
// until the next Update erases them.
int TweenManager::LiveCount() const {
    int count = 0;
    for (auto* list : {&live, &pending}) {
        for (auto& t : *list) count += (!t->killed && !t->nested) ? 1 : 0;
    }
    return count;
}

bool TweenManager::IsTweening(const Object* target) const {
    for (auto* list : {&live, &pending}) {
        for (auto& t : *list) {
            if (!t->killed && !t->nested && t->targetObject == target) return true;
        }
    }
    return false;
}

}  // namespace engine
