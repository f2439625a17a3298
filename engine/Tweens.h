#pragma once

#include <functional>

#include "engine/Math.h"
#include "engine/Tween.h"

// Shortcuts that create a tween on a node or component, add it to the engine and return it. Each
// tween's target is the animated object, so KillTweensOf finds it and it dies with the object.
namespace engine {
class Node;
class Image;
class Text;
class CanvasGroup;
class AudioSource;
}  // namespace engine

namespace engine::tween {

TweenPtr MoveAnchored(Node* node, Vec2 to, float seconds, bool snapping = false);
TweenPtr MoveLocal(Node* node, Vec3 to, float seconds, bool snapping = false);
TweenPtr MoveWorld(Node* node, Vec3 to, float seconds, bool snapping = false);
TweenPtr ScaleTo(Node* node, Vec3 to, float seconds);
TweenPtr ScaleTo(Node* node, float to, float seconds);
// Local Euler angles.
TweenPtr RotateTo(Node* node, Vec3 to, float seconds);
TweenPtr SizeTo(Node* node, Vec2 to, float seconds);
TweenPtr FadeImage(Image* image, float alpha, float seconds);
TweenPtr FadeText(Text* text, float alpha, float seconds);
TweenPtr ColorTo(Image* image, Color to, float seconds);
TweenPtr FadeGroup(CanvasGroup* group, float alpha, float seconds);
TweenPtr FadeVolume(AudioSource* source, float volume, float seconds);
// Shakes the anchored position around where it starts and returns there: `vibrato` moves a second,
// `randomness` in degrees (0..180) between successive directions, fading out when fadeOut.
TweenPtr ShakeAnchored(Node* node, float seconds, Vec2 strength, int vibrato = 10, float randomness = 90,
                       bool snapping = false, bool fadeOut = true);
// Shakes the local z rotation by up to strength degrees.
TweenPtr ShakeRotation(Node* node, float seconds, float strength, int vibrato = 10, float randomness = 90,
                       bool fadeOut = true);
// Moves to `to` in arcs: numJumps hops rising jumpPower units above the straight line.
TweenPtr JumpAnchored(Node* node, Vec2 to, float jumpPower, int numJumps, float seconds, bool snapping = false);
TweenPtr JumpLocal(Node* node, Vec3 to, float jumpPower, int numJumps, float seconds, bool snapping = false);
// Any float through a getter and setter; target may be null.
TweenPtr FloatTo(std::function<float()> getter, std::function<void(const float&)> setter, float to, float seconds,
                 const Object* target = nullptr);
// A plain float field, written directly: the cheap path for fades and counters. The field must
// outlive the tween; give the owner as target so the tween dies with it.
TweenPtr FloatTo(float* value, float to, float seconds, const Object* target = nullptr);
// An empty sequence, playing; give it a target so it dies with its owner.
SequencePtr NewSequence(const Object* target = nullptr);
// A delay with a callback, as a tween (for timelines).
TweenPtr DelayedCall(float seconds, std::function<void()> callback, const Object* target = nullptr);

int KillTweensOf(const Object* target, bool complete = false);

}  // namespace engine::tween
