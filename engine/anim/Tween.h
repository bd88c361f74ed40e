// Small tweens: moves (world, local, anchored), scales, rotations, fades and colours, plain
// values and delayed calls, with eases, delays, loops and an on-complete callback.
//
//   Tween::MoveLocal(tr, {0, 2, 0}, 0.3f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Tween t = Tween::Fade(canvasGroup, 0, 0.2f).SetDelay(0.5f);
//   t.Kill();                       // stops it where it is, no callback
//   t.Kill(true);                   // jumps to the end and runs the callback
//   Tween::DelayedCall(1.0f, [] { ... }, owner);   // skipped if `owner` is destroyed first
//   Tween::Kill(tr);                // every tween on a target
//
// Every tween holds its target weakly: when the target (or the linked owner) is destroyed the
// tween ends silently, without its callback. Tweens advance once per frame by Time::deltaTime
// in Runtime::afterLateUpdate, from the frame after they were made; the start value is taken
// when the tween starts moving (after its delay). A duration of 0 or less finishes on the
// first step. The default ease is OutQuad. Runtime::ResetAll drops every tween.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Math.h"

namespace engine {

class Object;
class Transform;
class RectTransform;
class SpriteRenderer;
class Graphic;
class CanvasGroup;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Eased progress for t in 0..1 (Back and Elastic overshoot; every ease maps 0 to 0 and 1 to 1).
float EaseValue(Ease e, float t);
// Ease names are the enumerator names ("OutBack"); false for an unknown name.
bool ParseEase(const std::string& name, Ease& out);

enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenState;
}

class Tween {
 public:
  Tween() = default;

  // ---- making tweens (the target must be non-null; a null target gives an inactive handle)
  static Tween Move(Transform* t, Vec3 to, float duration);       // world position
  static Tween MoveLocal(Transform* t, Vec3 to, float duration);  // local position
  static Tween MoveAnchored(RectTransform* t, Vec2 to, float duration);
  static Tween Scale(Transform* t, Vec3 to, float duration);
  static Tween Scale(Transform* t, float to, float duration);          // x and y; z stays
  static Tween Rotate(Transform* t, float toDegrees, float duration);  // local, no wrapping
  static Tween Fade(SpriteRenderer* r, float toAlpha, float duration);
  static Tween Fade(Graphic* g, float toAlpha, float duration);
  static Tween Fade(CanvasGroup* g, float toAlpha, float duration);
  static Tween ColorTo(SpriteRenderer* r, Color to, float duration);
  static Tween ColorTo(Graphic* g, Color to, float duration);
  // A value from `from` to `to`, handed to `set` every step; ends when `owner` (optional) dies.
  static Tween Value(float from, float to, float duration, std::function<void(float)> set, Object* owner = nullptr);
  // Runs `fn` once after `delay` seconds; skipped when `owner` (optional) is destroyed first.
  static Tween DelayedCall(float delay, std::function<void()> fn, Object* owner = nullptr);

  // Ends every tween on `target` (the object a tween was made on, or its linked owner).
  // Returns how many were ended.
  static int Kill(const Object* target, bool complete = false);
  static void KillAll();
  static int ActiveCount();
  // Advances every tween by dt seconds (the frame hook calls it with Time::deltaTime).
  static void StepAll(float dt);

  // ---- settings (chainable; harmless on an ended tween)
  Tween& SetEase(Ease e);
  Tween& SetEase(const AnimationCurve& curve);  // progress 0..1 mapped through the curve
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);  // count -1: forever
  // Also ends when `owner` is destroyed.
  Tween& SetLink(Object* owner);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);

  bool IsActive() const;
  // Ends the tween now. With `complete`, it first jumps to its end value and runs OnComplete.
  void Kill(bool complete = false);
  // Seconds it has moved (delay excluded; loops included).
  float Elapsed() const;

 private:
  explicit Tween(std::shared_ptr<detail::TweenState> s) : s_(s) {}
  static Tween Make(std::shared_ptr<detail::TweenState> s);
  std::weak_ptr<detail::TweenState> s_;
};

}  // namespace engine
