#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

// Tweens and sequences. A tween animates a value from its start (read when it first runs, after
// its delay) to an end over a duration with an easing curve; a sequence places tweens, callbacks
// and intervals on one timeline. Tweens run in game time unless made time-independent, and are
// dropped when their target object is destroyed.
namespace engine {

enum class Ease : uint8_t {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce
};

// The standard easing curves on t in [0, 1].
float EvaluateEase(Ease ease, float t);
using EaseFunction = float (*)(float);
EaseFunction EaseFunctionFor(Ease ease);

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

class Tween;
class Sequence;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    TweenPtr SetEase(Ease value);
    TweenPtr SetDelay(float seconds);
    // loops = -1 for infinite.
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: the tween runs in real time, unaffected by the time scale.
    TweenPtr SetUpdate(bool independentOfTimeScale);
    // The object the tween belongs to: it dies with it and KillTweensOf finds it.
    TweenPtr SetTarget(const Object* target);
    TweenPtr SetId(std::string value);
    TweenPtr OnComplete(std::function<void()> callback);
    TweenPtr OnUpdate(std::function<void()> callback);
    TweenPtr OnKill(std::function<void()> callback);
    TweenPtr OnStart(std::function<void()> callback);
    TweenPtr SetAutoKill(bool value);

    // Stops the tween; with complete, it first jumps to its end values and runs its completion.
    void Kill(bool complete = false);
    // Jumps to the end (of every loop) and runs its completion; killed unless auto-kill is off.
    void Complete();
    void Pause() { playing = false; }
    void Play() { playing = true; }
    void Restart();
    bool IsActive() const { return !killed; }
    bool IsPlaying() const { return !killed && playing; }
    bool IsComplete() const { return completed; }
    // One loop's length, without the delay.
    float Duration() const { return duration; }
    float Elapsed() const { return position; }
    const Object* Target() const { return targetObject; }
    const std::string& Id() const { return extras ? extras->id : NO_ID; }
    bool IsTimeIndependent() const { return timeIndependent; }

    // Advances by dt seconds; false once the tween is finished and should be removed.
    bool Advance(float dt);

protected:
    Tween() = default;
    friend class Sequence;
    friend class TweenManager;

    // Applies the value at eased progress e of one loop (loopIndex counts completed loops).
    // raw is the linear progress of the loop, eased the curve's value for it.
    virtual void Apply(float eased, float raw, int loopIndex) = 0;
    // Reads start values; called when the tween first runs.
    virtual void Startup() {}
    // Sequences fire their own callbacks between positions; plain tweens do nothing.
    virtual void Seek(float fromPosition, float toPosition, int loopIndex);
    bool TargetDead() const { return targetAlive && !targetAlive->alive; }
    void ApplyAt(float loopPosition, int loopIndex);
    bool AdvanceSlow(float dt);
    // ApplyAt once the easing function is known; inlined into the common step.
    inline void ApplyAtInline(float loopPosition, int loopIndex);
    // Moves a tween nested in a sequence to `local` seconds of its own timeline.
    void GotoNested(float local);
    void ResetNested();
    void FireComplete();
    void FireStart();
    void FireUpdate();
    void SeekIf(float fromPosition, float toPosition, int loopIndex) {
        if (seeks) Seek(fromPosition, toPosition, loopIndex);
    }
    // After many loops in one step, jumps over the whole loops left in `remaining`.
    void SkipWholeLoops(double& remaining);
    float TotalDuration() const { return loops < 0 ? duration : duration * float(loops); }

    // What one step reads sits together at the front; the rarely used rest lives in `extras`,
    // so a running tween and its subclass's fields share a cache line or two.
    float duration = 0.0f;
    float position = 0.0f;  // within the current loop
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    int loops = 1;
    int completedLoops = 0;
    EaseFunction easeFn = nullptr;
    float inverseDuration = 0.0f;  // 1 / duration, for the duration it was computed for
    float inverseOf = -1.0f;
    // A float field animated in place (tween::FloatTo on a field, fades): written here without a
    // virtual call, the cheapest step there is.
    float* directValue = nullptr;
    float directStart = 0.0f;
    float directEnd = 0.0f;
    const Lifetime* targetAlive = nullptr;  // kept alive by extras->targetLife
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool playing = true;
    bool killed = false;
    bool started = false;
    bool completed = false;
    bool autoKill = true;
    bool timeIndependent = false;
    bool nested = false;
    bool seeks = false;      // a timeline with entries of its own (sequences)
    bool hasUpdate = false;  // an OnUpdate callback is set
    const Object* targetObject = nullptr;

    struct Extras {
        std::shared_ptr<Lifetime> targetLife;
        std::string id;
        std::function<void()> onComplete, onUpdate, onKill, onStart;
    };
    Extras& More();
    std::unique_ptr<Extras> extras;
    static const std::string NO_ID;
};

// A value tween through a getter and setter.
template <class T>
class ValueTween : public Tween {
public:
    ValueTween(std::function<T()> getter_, std::function<void(const T&)> setter_, T end, float seconds)
        : getter(std::move(getter_)), setter(std::move(setter_)), endValue(end) {
        duration = seconds;
    }
    bool snapping = false;
    bool fromMode = false;

protected:
    void Startup() override {
        startValue = getter ? getter() : endValue;
        if (fromMode) std::swap(startValue, endValue);
    }
    void Apply(float eased, float raw, int loopIndex) override;

    std::function<T()> getter;
    std::function<void(const T&)> setter;
    T startValue{};
    T endValue{};
};

class Sequence : public Tween {
public:
    Sequence() {
        ease = Ease::Linear;
        seeks = true;
    }
    // Places a tween at the end of the timeline.
    SequencePtr Append(TweenPtr tween);
    // Places a tween to start together with the last appended or inserted one.
    SequencePtr Join(TweenPtr tween);
    // Places a tween to start at the given time.
    SequencePtr Insert(float atSeconds, TweenPtr tween);
    SequencePtr AppendCallback(std::function<void()> callback);
    SequencePtr InsertCallback(float atSeconds, std::function<void()> callback);
    SequencePtr AppendInterval(float seconds);
    SequencePtr PrependInterval(float seconds);

protected:
    void Apply(float, float, int) override {}
    void Seek(float fromPosition, float toPosition, int loopIndex) override;

private:
    struct Entry {
        float at;
        TweenPtr tween;                  // or
        std::function<void()> callback;  // a callback at `at`
        bool done = false;
    };
    void Place(float at, TweenPtr tween, std::function<void()> callback);
    std::vector<Entry> entries;  // sorted by start time, insertion order among equals
    float lastStart = 0.0f;
    SequencePtr Self() { return std::static_pointer_cast<Sequence>(shared_from_this()); }
};

// Owns the live tweens and steps them once a frame.
class TweenManager {
public:
    void Add(TweenPtr tween);
    // Steps every live tween: game-time ones by dt, time-independent ones by unscaledDt.
    void Update(float dt, float unscaledDt);
    // Kills every tween whose target is `target`; returns how many.
    int KillTweensOf(const Object* target, bool complete = false);
    int KillById(const std::string& id, bool complete = false);
    void KillAll(bool complete = false);
    int LiveCount() const;
    bool IsTweening(const Object* target) const;

private:
    std::vector<TweenPtr> live;
    std::vector<TweenPtr> pending;  // added while updating
    bool updating = false;
};

}  // namespace engine
