/*
 * Keeps all running tweens in one global list of shared states and moves them on once per frame.
 * The list owns the states; a Tween handle only points at one weakly, so calls on a tween that has
 * left the list do nothing. A step uses up the delay, reads the start value, turns elapsed time
 * into loop progress, eases it and hands it to a setter closure. Those closures and callbacks may
 * destroy targets or make and kill tweens, so a state is only marked dead during a pass and
 * removed after it. Nothing here locks, so all calls belong on the thread that runs the frames.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"

namespace engine {

namespace detail {
struct TweenState {
  Ref<Object> target;  // what the tween changes (empty for delayed calls without owner)
  // Tells "never had a target" from "the target is gone", since the Ref is empty in both cases;
  // hasLink does the same for link.
  bool hasTarget = false;
  Ref<Object> link;
  bool hasLink = false;
  float duration = 0;
  float delay = 0;
  // Seconds moved since the delay ran out, summed over all loops and not reset at a loop's end.
  float elapsed = 0;
  bool started = false;
  bool dead = false;
  int64_t madeFrame = 0;
  int loops = 1;  // -1: forever
  // Whole loops already behind; stays at loops - 1 during the last loop, so its parity still gives
  // that loop's direction.
  int loopsDone = 0;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool useCurve = false;
  AnimationCurve curve;
  std::function<void()> begin;       // takes the start value
  std::function<void(float)> apply;  // eased progress, 0..1 (may overshoot)
  std::function<void()> onComplete, onUpdate;

  bool Alive() const {
    if (hasTarget && !target) return false;
    if (hasLink && !link) return false;
    return true;
  }
  float Eased(float t) const { return useCurve ? curve.Evaluate(t) : EaseValue(ease, t); }
};
}  // namespace detail

namespace {
using detail::TweenState;
// Frame times summed in floats fall a hair short of round durations; this much counts as done.
constexpr float kEpsilon = 1e-5f;

std::vector<std::shared_ptr<TweenState>>& All() {
  static std::vector<std::shared_ptr<TweenState>> v;
  return v;
}

// Registered on the first tween made and only once: a second handler would step every tween twice
// per frame.
bool g_hooked = false;
void Hook() {
  if (g_hooked) return;
  g_hooked = true;
  Runtime::afterLateUpdate.Add([] { Tween::StepAll(Time::deltaTime); });
  Runtime::onReset.Add([] { Tween::KillAll(); });
}

// Progress of one loop turned into the value handed to apply (yoyo loops run backwards).
float LoopProgress(const TweenState& s, float t) {
  // The flip comes before easing, so a backward loop retraces the forward curve: with OutQuad, a
  // quarter of the way back gives Eased(0.75) = 0.9375.
  bool backwards = s.loopType == LoopType::Yoyo && (s.loopsDone % 2 == 1);
  return backwards ? 1 - t : t;
}

void Finish(const std::shared_ptr<TweenState>& s, bool runCallback) {
  if (s->dead) return;
  // Set before the callback runs, so a Kill from inside it returns early and the callback cannot
  // run twice.
  s->dead = true;
  if (runCallback && s->onComplete) {
    // Moved out so that the callback and what it captured are released once it has run, even if a
    // handle or snapshot still holds the state.
    auto fn = std::move(s->onComplete);
    fn();
  }
}

void Step(const std::shared_ptr<TweenState>& s, float dt) {
  if (s->dead) return;
  if (!s->Alive()) {
    s->dead = true;
    return;
  }
  if (s->delay > 0) {
    s->delay -= dt;
    if (s->delay > kEpsilon) return;
    // Time beyond the delay goes into the movement: 0.2 s left and a 0.3 s frame start the tween
    // 0.1 s in. With a remainder inside kEpsilon this dt is slightly negative.
    dt = -s->delay;
    s->delay = 0;
  }
  if (!s->started) {
    s->started = true;
    // Read only now, so changes made to the target during the delay count as the start value.
    if (s->begin) s->begin();
    if (!s->Alive()) {
      s->dead = true;
      return;
    }
  }
  s->elapsed += dt;
  float dur = s->duration;
  bool finished = false;
  float t;
  // Avoids dividing by zero below; delayed calls rely on this branch to finish on their first step
  // after the delay.
  if (dur <= 0) {
    t = 1;
    finished = true;
  } else {
    // Whole loops completed by this step.
    float local = s->elapsed - static_cast<float>(s->loopsDone) * dur;
    // A long frame may pass several loops: with dur 0.5 and elapsed 1.2, two loops are counted and
    // local ends at 0.2, so t is 0.4. On the last loop the count is left alone, which keeps
    // LoopProgress on that loop's direction.
    while (local >= dur - kEpsilon) {
      if (s->loops >= 0 && s->loopsDone + 1 >= s->loops) {
        finished = true;
        break;
      }
      ++s->loopsDone;
      local -= dur;
    }
    // local can be a hair below zero after an early loop end or an early end of the delay, hence
    // the clamp.
    t = finished ? 1 : std::max(0.0f, local) / dur;
  }
  if (s->apply) s->apply(s->Eased(LoopProgress(*s, t)));
  if (s->onUpdate && s->Alive()) s->onUpdate();
  // Alive is asked again because the setter or onUpdate may have destroyed the target; a tween
  // they killed is already dead, and Finish then does nothing.
  if (finished) Finish(s, s->Alive());
}

// Builds the state for a tween on an object. The start value sits in a shared_ptr because two
// separate closures need it: begin writes it, apply reads it. The result goes out through `out`,
// since Make is private to Tween; the returned handle is empty and unused.
template <class T, class Get, class Set, class V>
Tween MakeValueTween(T* target, V to, float duration, Get get, Set set, std::shared_ptr<TweenState>& out) {
  auto s = std::make_shared<TweenState>();
  s->target = static_cast<Object*>(target);
  s->hasTarget = true;
  s->duration = duration;
  Ref<T> ref(target);
  auto from = std::make_shared<V>();
  s->begin = [ref, from, get] {
    if (T* t = ref.Get()) *from = get(t);
  };
  s->apply = [ref, from, to, set](float k) {
    if (T* t = ref.Get()) set(t, *from, to, k);
  };
  out = s;
  return Tween();
}

// Deliberately unclamped, so overshooting eases pass the end: from 0 to 10 with k = 1.1 gives 11.
Vec3 LerpU(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }
Vec2 LerpU(Vec2 a, Vec2 b, float k) { return a + (b - a) * k; }
float LerpU(float a, float b, float k) { return a + (b - a) * k; }
Color LerpU(Color a, Color b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

bool NullTarget(const void* p, const char* what) {
  if (p) return false;
  Log::Warning(std::string("Tween::") + what + ": no target, nothing to animate");
  return true;
}
}  // namespace

// ---------------------------------------------------------------- eases

float EaseValue(Ease e, float t) {
  // Input is clamped, output is not: InBack at 0.5 gives about -0.088 and OutBack about 1.088.
  t = mathf::Clamp01(t);
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
  // Four parabolas that meet at 1. n1 is d1 squared, so the first reaches 1 at x = 1 / d1; the
  // second dips to 0.75 at 1.5 / d1 and is back at 0.25 + 0.75 = 1 at 2 / d1. Changing one
  // constant alone breaks the joins.
  auto outBounce = [](float x) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) {
      x -= 1.5f / d1;
      return n1 * x * x + 0.75f;
    }
    if (x < 2.5f / d1) {
      x -= 2.25f / d1;
      return n1 * x * x + 0.9375f;
    }
    x -= 2.625f / d1;
    return n1 * x * x + 0.984375f;
  };
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InExpo:
      // The formula alone gives 2^-10, about 0.001, at t = 0, so the end is pinned; the other Expo
      // and Elastic eases pin theirs for the same reason.
      return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
      return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0 || t >= 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      // t - 1 is negative here; pow takes a negative base only because the exponents are whole
      // numbers.
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      if (t <= 0 || t >= 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
      if (t <= 0 || t >= 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      if (t <= 0 || t >= 1) return t;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce:
      // The In form is the Out form turned around in time and value; InOutBounce joins half-size
      // copies of both at 0.5.
      return 1 - outBounce(1 - t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  return t;
}

bool ParseEase(const std::string& name, Ease& out) {
  // Must keep the exact order of enum Ease, since the index is cast to it. Matching is
  // case-sensitive, and `out` is untouched on failure.
  static const char* names[] = {"Linear",     "InQuad",       "OutQuad",   "InOutQuad", "InCubic",
                                "OutCubic",   "InOutCubic",   "InQuart",   "OutQuart",  "InOutQuart",
                                "InSine",     "OutSine",      "InOutSine", "InExpo",    "OutExpo",
                                "InOutExpo",  "InBack",       "OutBack",   "InOutBack", "InElastic",
                                "OutElastic", "InOutElastic", "InBounce",  "OutBounce", "InOutBounce"};
  for (size_t i = 0; i < std::size(names); ++i)
    if (name == names[i]) {
      out = static_cast<Ease>(i);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- making

Tween Tween::Make(std::shared_ptr<TweenState> s) {
  // Every maker ends here. Tweens on the same property do not replace each other: they are stepped
  // in the order made, so the last one made wins each frame.
  Hook();
  s->madeFrame = Time::frameCount;
  All().push_back(s);
  return Tween(s);
}

// Declares `s` and returns, so it must be the last statement of a Tween member function. Commas in
// the getter or setter must stand inside parentheses, or the preprocessor splits the argument
// there.
#define PW_TWEEN(T, target, to, dur, get, set)     \
  std::shared_ptr<TweenState> s;                   \
  MakeValueTween<T>(target, to, dur, get, set, s); \
  return Make(s)

Tween Tween::Move(Transform* t, Vec3 to, float d) {
  if (NullTarget(t, "Move")) return {};
  PW_TWEEN(
      Transform, t, to, d, [](Transform* x) { return x->position(); },
      [](Transform* x, Vec3 a, Vec3 b, float k) { x->SetPosition(LerpU(a, b, k)); });
}
Tween Tween::MoveLocal(Transform* t, Vec3 to, float d) {
  if (NullTarget(t, "MoveLocal")) return {};
  PW_TWEEN(
      Transform, t, to, d, [](Transform* x) { return x->localPosition(); },
      [](Transform* x, Vec3 a, Vec3 b, float k) { x->SetLocalPosition(LerpU(a, b, k)); });
}
Tween Tween::MoveAnchored(RectTransform* t, Vec2 to, float d) {
  if (NullTarget(t, "MoveAnchored")) return {};
  PW_TWEEN(
      RectTransform, t, to, d, [](RectTransform* x) { return x->anchoredPosition(); },
      [](RectTransform* x, Vec2 a, Vec2 b, float k) { x->SetAnchoredPosition(LerpU(a, b, k)); });
}
Tween Tween::Scale(Transform* t, Vec3 to, float d) {
  if (NullTarget(t, "Scale")) return {};
  PW_TWEEN(
      Transform, t, to, d, [](Transform* x) { return x->localScale(); },
      [](Transform* x, Vec3 a, Vec3 b, float k) { x->SetLocalScale(LerpU(a, b, k)); });
}
Tween Tween::Scale(Transform* t, float to, float d) {
  if (NullTarget(t, "Scale")) return {};
  // Only x is read as the start, so y takes x's value from the first step; z is read afresh each
  // step and keeps changes made elsewhere.
  PW_TWEEN(
      Transform, t, to, d, [](Transform* x) { return x->localScale().x; },
      [](Transform* x, float a, float b, float k) {
        float v = LerpU(a, b, k);
        x->SetLocalScale({v, v, x->localScale().z});
      });
}
Tween Tween::Rotate(Transform* t, float to, float d) {
  if (NullTarget(t, "Rotate")) return {};
  // Plain number mixing: from 350 to 10 turns back through 180 rather than forward by 20 degrees.
  PW_TWEEN(
      Transform, t, to, d, [](Transform* x) { return x->localRotation(); },
      [](Transform* x, float a, float b, float k) { x->SetLocalRotation(LerpU(a, b, k)); });
}
Tween Tween::Fade(SpriteRenderer* r, float to, float d) {
  if (NullTarget(r, "Fade")) return {};
  // Writes alpha alone, leaving the other channels to other code; ColorTo writes all four and so
  // competes with a fade on the same object.
  PW_TWEEN(
      SpriteRenderer, r, to, d, [](SpriteRenderer* x) { return x->color.a; },
      [](SpriteRenderer* x, float a, float b, float k) { x->color.a = LerpU(a, b, k); });
}
Tween Tween::Fade(Graphic* g, float to, float d) {
  if (NullTarget(g, "Fade")) return {};
  PW_TWEEN(
      Graphic, g, to, d, [](Graphic* x) { return x->color.a; },
      [](Graphic* x, float a, float b, float k) { x->color.a = LerpU(a, b, k); });
}
Tween Tween::Fade(CanvasGroup* g, float to, float d) {
  if (NullTarget(g, "Fade")) return {};
  PW_TWEEN(
      CanvasGroup, g, to, d, [](CanvasGroup* x) { return x->alpha; },
      [](CanvasGroup* x, float a, float b, float k) { x->alpha = LerpU(a, b, k); });
}
Tween Tween::ColorTo(SpriteRenderer* r, Color to, float d) {
  if (NullTarget(r, "ColorTo")) return {};
  PW_TWEEN(
      SpriteRenderer, r, to, d, [](SpriteRenderer* x) { return x->color; },
      [](SpriteRenderer* x, Color a, Color b, float k) { x->color = LerpU(a, b, k); });
}
Tween Tween::ColorTo(Graphic* g, Color to, float d) {
  if (NullTarget(g, "ColorTo")) return {};
  PW_TWEEN(
      Graphic, g, to, d, [](Graphic* x) { return x->color; },
      [](Graphic* x, Color a, Color b, float k) { x->color = LerpU(a, b, k); });
}
#undef PW_TWEEN

Tween Tween::Value(float from, float to, float d, std::function<void(float)> set, Object* owner) {
  auto s = std::make_shared<TweenState>();
  s->duration = d;
  if (owner) {
    s->target = owner;
    s->hasTarget = true;
  }
  // The start is given, so there is no begin closure. Without an owner it runs until it finishes
  // or is killed.
  s->apply = [from, to, set = std::move(set)](float k) {
    if (set) set(LerpU(from, to, k));
  };
  return Make(s);
}

Tween Tween::DelayedCall(float delay, std::function<void()> fn, Object* owner) {
  auto s = std::make_shared<TweenState>();
  s->delay = delay;
  s->duration = 0;
  s->ease = Ease::Linear;
  if (owner) {
    s->target = owner;
    s->hasTarget = true;
  }
  // The call itself is the completion callback, so OnComplete on the returned handle would replace
  // `fn`, and a plain Kill cancels it.
  s->onComplete = std::move(fn);
  return Make(s);
}

// ---------------------------------------------------------------- running

void Tween::StepAll(float dt) {
  auto& all = All();
  if (all.empty()) return;
  // The copy also keeps each state alive while its own callbacks run, even if KillAll empties the
  // list meanwhile.
  auto snapshot = all;  // callbacks may make or kill tweens
  for (auto& s : snapshot) {
    // The skip is off at frame count 0, so tweens made then move on the first StepAll.
    if (s->madeFrame == Time::frameCount && Time::frameCount != 0) continue;  // made this frame
    Step(s, dt);
  }
  all.erase(std::remove_if(all.begin(), all.end(), [](const std::shared_ptr<TweenState>& s) { return s->dead; }),
            all.end());
}

int Tween::Kill(const Object* target, bool complete) {
  if (!target) return 0;
  int n = 0;
  auto snapshot = All();
  for (auto& s : snapshot) {
    if (s->dead) continue;
    // Compares object identity: a tween made on a Transform is not found through its GameObject
    // unless that was linked.
    if ((s->hasTarget && s->target.Get() == target) || (s->hasLink && s->link.Get() == target)) {
      Tween(s).Kill(complete);
      ++n;
    }
  }
  return n;
}

void Tween::KillAll() {
  // Marked dead before the list is emptied, because a StepAll in progress still holds them in its
  // snapshot. No completion callbacks run.
  for (auto& s : All()) s->dead = true;
  All().clear();
}

int Tween::ActiveCount() {
  int n = 0;
  // Includes tweens still waiting out their delay, but not those whose target is gone and which
  // the next step will drop.
  for (auto& s : All()) n += !s->dead && s->Alive();
  return n;
}

// ---------------------------------------------------------------- handle

Tween& Tween::SetEase(Ease e) {
  if (auto s = s_.lock()) {
    s->ease = e;
    s->useCurve = false;
  }
  return *this;
}
Tween& Tween::SetEase(const AnimationCurve& c) {
  if (auto s = s_.lock()) {
    s->curve = c;
    s->useCurve = true;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  // Replaces what is left of the delay rather than adding to it; ignored once the start value has
  // been taken.
  if (auto s = s_.lock())
    if (!s->started) s->delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
  if (auto s = s_.lock()) {
    // 0 counts as one loop, and any negative number means forever.
    s->loops = count < 0 ? -1 : std::max(1, count);
    s->loopType = type;
  }
  return *this;
}
Tween& Tween::SetLink(Object* owner) {
  if (auto s = s_.lock()) {
    s->link = owner;
    // A null owner removes an earlier link, so the tween no longer depends on it.
    s->hasLink = owner != nullptr;
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto s = s_.lock()) s->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (auto s = s_.lock()) s->onUpdate = std::move(fn);
  return *this;
}

bool Tween::IsActive() const {
  auto s = s_.lock();
  return s && !s->dead && s->Alive();
}

void Tween::Kill(bool complete) {
  auto s = s_.lock();
  if (!s || s->dead) return;
  if (complete && s->Alive()) {
    // Killed during its delay, the tween has no start value yet; the setter needs one, above all
    // when a yoyo ends where it began.
    if (!s->started && s->begin) s->begin();
    s->started = true;
    // The end value: a yoyo with an even number of loops ends where it began.
    bool back = s->loopType == LoopType::Yoyo && s->loops > 0 && s->loops % 2 == 0;
    // An endless tween has no last loop and goes to its end value.
    if (s->apply && s->Alive()) s->apply(s->Eased(back ? 0.0f : 1.0f));
    Finish(s, s->Alive());
  } else {
    s->dead = true;
  }
}

float Tween::Elapsed() const {
  auto s = s_.lock();
  // Still readable after the end until the state leaves the list, then 0.
  return s ? s->elapsed : 0;
}

}  // namespace engine
