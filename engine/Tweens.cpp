/*
 * Builds tweens for positions, scales, rotations, colours, volumes and plain floats, and hands
 * them to the engine's tween list. Each factory allocates a shared tween, sets its target, adds it
 * and returns that same object, so a caller may go on configuring it or ignore the result. Values
 * are reached either through a getter and setter pair or through a raw pointer to the field. End
 * values are fixed at creation, but the tween classes here that need a start value read it in
 * Startup, so changes made in between still count. Apply then turns progress into a written value.
 */
#include "engine/Tweens.h"

#include <cmath>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ui.h"

namespace engine::tween {

namespace {

// Returns the concrete type instead of TweenPtr, because MoveLocal and MoveWorld still set
// snapping on the tween after it has been added.
template <class T>
std::shared_ptr<ValueTween<T>> Make(std::function<T()> get, std::function<void(const T&)> set, T to, float seconds,
                                    const Object* target) {
    auto t = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), to, seconds);
    t->SetTarget(target);
    Engine::Get().tweens().Add(t);
    return t;
}

// Offsets for a shake: random directions, successive ones `randomness` apart, decaying.
class ShakeTween : public Tween {
public:
    ShakeTween(std::function<Vec3()> get, std::function<void(const Vec3&)> set, float seconds, Vec3 strength_,
               int vibrato_, float randomness_, bool snapping_, bool fadeOut_)
        : getter(std::move(get)), setter(std::move(set)), strength(strength_), vibrato(vibrato_),
          randomness(randomness_), snapping(snapping_), fadeOut(fadeOut_) {
        duration = seconds;
        // Linear progress spreads the points evenly over the duration; another ease would bunch
        // them up.
        ease = Ease::Linear;
    }

protected:
    // Fixes the whole path up front: count offsets, then a zero one. The angles come from the
    // engine's shared generator, so a different count shifts what its later users draw.
    void Startup() override {
        origin = getter();
        // With vibrato 10 and 0.5 seconds, count is 5, which makes six points. A very short shake
        // still gets two offsets before the zero.
        const int count = std::max(2, int(float(vibrato) * duration));
        Random& rng = Engine::Get().random();
        float angle = rng.Range(0.0f, 360.0f);
        points.assign(size_t(count) + 1, Vec3{});
        for (int i = 0; i < count; ++i) {
            // For a count of 5 the fading factors are 1, 0.8, 0.6, 0.4 and 0.2, and the closing
            // zero point continues that slope. The first factor is 1, so the shake begins at full
            // strength, not at the origin.
            const float decay = fadeOut ? 1.0f - float(i) / float(count) : 1.0f;
            const float rad = angle * DEG2RAD;
            // The angle steers only x and y; z flips its sign from point to point instead.
            points[size_t(i)] = {strength.x * std::cos(rad) * decay, strength.y * std::sin(rad) * decay,
                                 strength.z * (i % 2 == 0 ? 1.0f : -1.0f) * decay};
            // The next direction is the opposite one, turned by up to randomness degrees either
            // way. From 30 degrees with randomness 90 it lands between 120 and 300; with
            // randomness 0 the shake runs back and forth on one line.
            angle += 180.0f + rng.Range(-randomness, randomness);
        }
        points.back() = {};
    }
    void Apply(float eased, float, int) override {
        // Without points, the unsigned size() - 2 below would wrap around to a huge index.
        if (points.empty()) return;
        // Six points make five segments: at eased 0.5, f is 2.5, so i is 2 and u is 0.5, halfway
        // between points 2 and 3.
        const float f = Clamp01(eased) * float(points.size() - 1);
        // At eased 1, f equals the last index; capping i one below it keeps points[i + 1] inside
        // the vector.
        const size_t i = std::min(points.size() - 2, size_t(f));
        const float u = f - float(i);
        Vec3 offset = Vec3::Lerp(points[i], points[i + 1], u);
        if (eased >= 1.0f) offset = {};
        Vec3 value = origin + offset;
        if (snapping) value = {std::round(value.x), std::round(value.y), value.z};
        setter(value);
    }

private:
    std::function<Vec3()> getter;
    std::function<void(const Vec3&)> setter;
    Vec3 strength;
    int vibrato;
    float randomness;
    bool snapping;
    bool fadeOut;
    // The value found by Startup. Offsets are added to this and not to the current value, so the
    // shake does not drift, but anything else written to the value meanwhile is overwritten.
    Vec3 origin;
    std::vector<Vec3> points;
};

class JumpTween : public Tween {
public:
    JumpTween(std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 to, float power, int jumps,
              float seconds, bool snapping_)
        : getter(std::move(get)), setter(std::move(set)), end(to), jumpPower(power),
          numJumps(std::max(1, jumps)), snapping(snapping_) {
        duration = seconds;
    }

protected:
    void Startup() override { start = getter(); }
    // The straight line follows eased progress while the hops follow raw time, so all hops last
    // equally long whatever the ease.
    void Apply(float eased, float raw, int) override {
        Vec3 value = Vec3::Lerp(start, end, eased);
        // Each hop is a parabola over its share of the duration (up OutQuad, down InQuad).
        const float phase = raw >= 1.0f ? 0.0f : std::fmod(raw * float(numJumps), 1.0f);
        // phase * (1 - phase) peaks at 0.25, so the factor 4 makes the peak exactly jumpPower.
        // With two jumps, raw 0.25 gives phase 0.5 and full height, and raw 0.5 gives phase 0,
        // back on the line.
        value.y += jumpPower * 4.0f * phase * (1.0f - phase);
        if (snapping) value = {std::round(value.x), std::round(value.y), value.z};
        setter(value);
    }

private:
    std::function<Vec3()> getter;
    std::function<void(const Vec3&)> setter;
    Vec3 end;
    Vec3 start;
    float jumpPower;
    int numJumps;
    bool snapping;
};

// A float field written in place by the base tween's step: no getter or setter call.
class DirectFloatTween : public Tween {
public:
    DirectFloatTween(float* value, float to, float seconds) {
        // directValue, directStart and directEnd are inherited, and Tween itself does the writing
        // with them, which is why Apply is empty.
        directValue = value;
        directEnd = to;
        duration = seconds;
    }

protected:
    void Startup() override { directStart = *directValue; }
    void Apply(float, float, int) override {}
};

// A vector or colour field written in place (positions, scales, rotations, colours): no getter
// or setter call per step.
inline Vec2 Lerped(Vec2 a, Vec2 b, float t) { return Vec2::Lerp(a, b, t); }
inline Vec3 Lerped(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, t); }
inline Color Lerped(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
inline Vec2 Snapped(Vec2 v) { return {std::round(v.x), std::round(v.y)}; }
inline Vec3 Snapped(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
// Colours are not rounded, but FieldTween calls Snapped for every T, so this overload is needed
// for it to compile with Color.
inline Color Snapped(Color c) { return c; }

template <class T>
class FieldTween : public Tween {
public:
    FieldTween(T* field_, T to, float seconds, bool snapping_) : field(field_), endValue(to), snapping(snapping_) {
        duration = seconds;
    }

protected:
    void Startup() override { startValue = *field; }
    void Apply(float eased, float, int loopIndex) override {
        // For incremental loops the weight keeps growing from loop to loop instead of starting
        // again at 0: at loop index 1 and eased 0.5 it is 1.5.
        const float t = loopType == LoopType::Incremental ? eased + float(loopIndex) : eased;
        const T value = Lerped(startValue, endValue, t);
        *field = snapping ? Snapped(value) : value;
    }

private:
    T* field;
    T startValue{};
    T endValue;
    bool snapping;
};

// The tween keeps only a raw pointer, so field should lie inside target, as it does for the
// callers here: target is what ties the tween to that object's life.
template <class T>
TweenPtr AddField(T* field, T to, float seconds, bool snapping, const Object* target) {
    auto t = std::make_shared<FieldTween<T>>(field, to, seconds, snapping);
    t->SetTarget(target);
    Engine::Get().tweens().Add(t);
    return t;
}

TweenPtr AddDirect(float* value, float to, float seconds, const Object* target) {
    auto t = std::make_shared<DirectFloatTween>(value, to, seconds);
    t->SetTarget(target);
    Engine::Get().tweens().Add(t);
    return t;
}

class DelayTween : public Tween {
public:
    explicit DelayTween(float seconds) {
        duration = seconds;
        ease = Ease::Linear;
    }

protected:
    void Apply(float, float, int) override {}
};

// Widens the 2D anchored position to the Vec3 that the shake and jump tweens work in.
std::function<Vec3()> AnchoredGetter(Node* n) {
    return [n] { return Vec3(n->anchoredPosition, n->localZ); };
}
// Drops z, so a shake or jump of the anchored position leaves localZ alone.
std::function<void(const Vec3&)> AnchoredSetter(Node* n) {
    return [n](const Vec3& v) { n->anchoredPosition = v.xy(); };
}

}  // namespace

TweenPtr MoveAnchored(Node* node, Vec2 to, float seconds, bool snapping) {
    return AddField(&node->anchoredPosition, to, seconds, snapping, node);
}

TweenPtr MoveLocal(Node* node, Vec3 to, float seconds, bool snapping) {
    auto t = Make<Vec3>([node] { return node->LocalPosition(); }, [node](const Vec3& v) { node->SetLocalPosition(v); },
                        to, seconds, node);
    t->snapping = snapping;
    return t;
}

TweenPtr MoveWorld(Node* node, Vec3 to, float seconds, bool snapping) {
    auto t = Make<Vec3>([node] { return node->Position(); }, [node](const Vec3& v) { node->SetPosition(v); }, to,
                        seconds, node);
    t->snapping = snapping;
    return t;
}

TweenPtr ScaleTo(Node* node, Vec3 to, float seconds) { return AddField(&node->localScale, to, seconds, false, node); }

TweenPtr ScaleTo(Node* node, float to, float seconds) { return ScaleTo(node, Vec3{to, to, to}, seconds); }

TweenPtr RotateTo(Node* node, Vec3 to, float seconds) {
    return AddField(&node->localEulerAngles, to, seconds, false, node);
}

TweenPtr SizeTo(Node* node, Vec2 to, float seconds) {
    return Make<Vec2>([node] { return node->Size(); }, [node](const Vec2& v) { node->SetSize(v); }, to, seconds, node);
}

// Writes only the alpha. ColorTo writes the whole colour, so if both run on one image, the one
// stepped last decides the alpha.
TweenPtr FadeImage(Image* image, float alpha, float seconds) { return AddDirect(&image->color.a, alpha, seconds, image); }

TweenPtr FadeText(Text* text, float alpha, float seconds) { return AddDirect(&text->color.a, alpha, seconds, text); }

TweenPtr ColorTo(Image* image, Color to, float seconds) { return AddField(&image->color, to, seconds, false, image); }

TweenPtr FadeGroup(CanvasGroup* group, float alpha, float seconds) {
    return AddDirect(&group->alpha, alpha, seconds, group);
}

TweenPtr FadeVolume(AudioSource* source, float volume, float seconds) {
    return Make<float>([source] { return source->Volume(); }, [source](const float& v) { source->SetVolume(v); },
                       volume, seconds, source);
}

TweenPtr ShakeAnchored(Node* node, float seconds, Vec2 strength, int vibrato, float randomness, bool snapping,
                       bool fadeOut) {
    auto t = std::make_shared<ShakeTween>(AnchoredGetter(node), AnchoredSetter(node), seconds,
                                          Vec3{strength.x, strength.y, 0}, vibrato, randomness, snapping, fadeOut);
    t->SetTarget(node);
    Engine::Get().tweens().Add(t);
    return t;
}

// Only z has a strength, so x and y are written back as they were at the start. With strength 10,
// fadeOut and a count of 5, the z offsets are 10, -8, 6, -4, 2 and 0 degrees.
TweenPtr ShakeRotation(Node* node, float seconds, float strength, int vibrato, float randomness, bool fadeOut) {
    auto t = std::make_shared<ShakeTween>([node] { return node->localEulerAngles; },
                                          [node](const Vec3& v) { node->localEulerAngles = v; }, seconds,
                                          Vec3{0, 0, strength}, vibrato, randomness, false, fadeOut);
    t->SetTarget(node);
    Engine::Get().tweens().Add(t);
    return t;
}

TweenPtr JumpAnchored(Node* node, Vec2 to, float jumpPower, int numJumps, float seconds, bool snapping) {
    auto t = std::make_shared<JumpTween>(AnchoredGetter(node), AnchoredSetter(node), Vec3{to, node->localZ}, jumpPower,
                                         numJumps, seconds, snapping);
    t->SetTarget(node);
    Engine::Get().tweens().Add(t);
    return t;
}

TweenPtr JumpLocal(Node* node, Vec3 to, float jumpPower, int numJumps, float seconds, bool snapping) {
    auto t = std::make_shared<JumpTween>([node] { return node->LocalPosition(); },
                                         [node](const Vec3& v) { node->SetLocalPosition(v); }, to, jumpPower, numJumps,
                                         seconds, snapping);
    t->SetTarget(node);
    Engine::Get().tweens().Add(t);
    return t;
}

TweenPtr FloatTo(std::function<float()> getter, std::function<void(const float&)> setter, float to, float seconds,
                 const Object* target) {
    return Make<float>(std::move(getter), std::move(setter), to, seconds, target);
}

TweenPtr FloatTo(float* value, float to, float seconds, const Object* target) {
    return AddDirect(value, to, seconds, target);
}

SequencePtr NewSequence(const Object* target) {
    auto s = std::make_shared<Sequence>();
    s->SetTarget(target);
    Engine::Get().tweens().Add(s);
    return s;
}

TweenPtr DelayedCall(float seconds, std::function<void()> callback, const Object* target) {
    auto t = std::make_shared<DelayTween>(seconds);
    t->SetTarget(target);
    // Attached before Add, so the tween is never in the engine's list without its callback.
    t->OnComplete(std::move(callback));
    Engine::Get().tweens().Add(t);
    return t;
}

int KillTweensOf(const Object* target, bool complete) { return Engine::Get().tweens().KillTweensOf(target, complete); }

}  // namespace engine::tween
