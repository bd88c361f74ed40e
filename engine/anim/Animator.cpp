/*
 * Plays named states, each with a clip, on independent layers. Resolve merges the controller's
 * states with the component's own into resolvedStates_, and every layer refers to a state by its
 * index in that list. Play starts a state and poses the object at once; Update then moves each
 * layer's time on through AdvanceLayer, which hands over to a following state, applies the pose
 * and raises the clip's events last. Layer times are kept unwrapped, and ApplyLayer maps them into
 * the clip.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"

namespace engine {

PW_REGISTER_COMPONENT(Animator)

const std::string Animator::kNone;

namespace {
// Bounds how far Play can grow layers_: the valid layers are 0 to 15.
constexpr int kMaxLayers = 16;
// Frame times summed in floats fall a hair short of round lengths; this much counts as there.
constexpr float kEpsilon = 1e-5f;

// Walks up the parents and puts each name in front, giving "Root/Panel/Title". Used for messages
// only.
std::string ObjectPath(const GameObject* go) {
  std::string p = go->name();
  for (const GameObject* g = go->parentObject(); g; g = g->parentObject()) p = g->name() + "/" + p;
  return p;
}
}  // namespace

void AnimatorState::Fields(FieldIO& f) {
  f("name", name);
  // clip and loop stay raw JSON here, because each may be absent or of several types; Resolve
  // checks and interprets them.
  f("clip", clip);
  f("loop", loop);
  f("speed", speed);
  f("next", next);
}

void Animator::Fields(FieldIO& f) {
  f("controller", controller);
  f("states", states);
  f("defaultState", defaultState);
  f("speed", speed);
  // Newly read fields make the resolved list stale; the next Resolve rebuilds it.
  if (f.reading()) resolved_ = false;
}

void Animator::Resolve() {
  if (resolved_) return;
  // Set before the work, so a controller that cannot be read is reported once and not tried again
  // until the fields are read anew.
  resolved_ = true;
  resolvedStates_.clear();
  // The layers hold indices into the list just cleared, so none may go on playing.
  for (auto& l : layers_) l.state = -1;
  std::string who = "Animator on '" + (gameObject() ? ObjectPath(gameObject()) : std::string("?")) + "'";
  // The controller's states with this animator's own ones over them (by name), taken where they
  // are: the inline clips are large.
  std::vector<AnimatorState> cs;
  // These pointers lead into cs and states, so neither may change until the loop at the end has
  // copied what it needs.
  std::vector<const AnimatorState*> all;
  if (!controller.empty()) {
    if (auto j = Resources::LoadJson(controller)) {
      std::string where = controller + ".json#";
      if (!j->is_object()) {
        Log::Error(where + ": an animator controller is {\"states\": [...]}");
      } else {
        FieldIO r = FieldIO::Reader(*j, where);
        r("states", cs);
        std::string def;
        r("defaultState", def);
        // The component's own default wins. OnEnable reads this field without resolving, so the
        // controller's default counts there only if Awake has run Resolve first.
        if (defaultState.empty()) defaultState = def;
        for (const AnimatorState& c : cs) all.push_back(&c);
      }
    } else {
      Log::Error(who + ": controller '" + controller + "' could not be read");
    }
  }
  for (const AnimatorState& s : states) {
    // An own state replaces the controller's state of that name as a whole, in its place, with no
    // merging of single fields. Idle and Run overlaid with Run and Jump give Idle, the own Run,
    // and Jump.
    auto it = std::find_if(all.begin(), all.end(), [&](const AnimatorState* a) { return a->name == s.name; });
    if (it != all.end())
      *it = &s;
    else
      all.push_back(&s);
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const AnimatorState& s = *all[i];
    Resolved r;
    r.name = s.name;
    r.speed = s.speed;
    r.next = s.next;
    std::string where = who + " state '" + s.name + "'";
    // A clip that is absent or fails to load leaves r.clip null. The state still exists and can be
    // played; it has length 0 and moves nothing.
    if (s.clip.is_string()) {
      r.clip = AnimationClip::Load(s.clip.get<std::string>());
    } else if (s.clip.is_object()) {
      r.clip = AnimationClip::FromJson(s.clip, where + " clip");
    } else if (!s.clip.is_null()) {
      Log::Error(where + ": \"clip\" is a clip path or a clip object");
    }
    // The clip's own flag is the default, and a boolean in the state overrides it either way.
    r.loop = r.clip ? r.clip->loop : false;
    if (s.loop.is_boolean())
      r.loop = s.loop.get<bool>();
    else if (!s.loop.is_null())
      Log::Error(where + ": \"loop\" is true or false");
    resolvedStates_.push_back(std::move(r));
  }
}

int Animator::Find(const std::string& name) const {
  for (size_t i = 0; i < resolvedStates_.size(); ++i)
    if (resolvedStates_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Animator::HasState(const std::string& name) const {
  // Resolving is put off until needed, so even this const query may have to build the list first.
  const_cast<Animator*>(this)->Resolve();
  return Find(name) >= 0;
}

std::shared_ptr<AnimationClip> Animator::ClipOf(const std::string& state) {
  Resolve();
  int i = Find(state);
  // Null means either that no such state exists or that it has no clip; HasState tells the two
  // apart.
  return i >= 0 ? resolvedStates_[static_cast<size_t>(i)].clip : nullptr;
}

void Animator::StartState(Layer& l, int state, float normalizedTime) {
  const Resolved& s = resolvedStates_[static_cast<size_t>(state)];
  l.state = state;
  float len = s.clip ? s.clip->length : 0;
  if (!std::isfinite(normalizedTime)) normalizedTime = 0;
  // Not limited to 0..1: with a length of 0.8, 0.5 starts at 0.4 and 1.5 at 1.2, which ApplyLayer
  // wraps or clamps.
  l.time = normalizedTime * len;
  // The cached targets belong to the old clip's tracks and are looked up again for the new ones.
  l.targets.clear();
  l.startedFrame = Time::frameCount;
  // Lets the first advance include an event that lies exactly at the start time.
  l.fresh = true;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  Resolve();
  if (layer < 0) layer = 0;
  if (layer >= kMaxLayers) {
    Log::Error("Animator: layer " + std::to_string(layer) + " is out of range (0.." + std::to_string(kMaxLayers - 1) +
               ")");
    return;
  }
  int idx = Find(state);
  if (idx < 0) {
    // Each missing name is warned about once per animator, so calling Play every frame does not
    // flood the log.
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), state) == reportedMissing_.end()) {
      reportedMissing_.push_back(state);
      Log::Warning("Animator on '" + (gameObject() ? ObjectPath(gameObject()) : std::string("?")) +
                   "': no state named '" + state + "'");
    }
    return;
  }
  if (layers_.size() <= static_cast<size_t>(layer)) layers_.resize(static_cast<size_t>(layer) + 1);
  Layer& l = layers_[static_cast<size_t>(layer)];
  StartState(l, idx, normalizedTime);
  if (layer == 0) current_ = state;
  // Tells OnEnable to keep this state and not start the default over it.
  if (!gameObject() || !gameObject()->IsLive()) playedWhileInactive_ = true;
  // Poses the object now, so it is not seen in its old pose until the next advance.
  ApplyLayer(l);
}

float Animator::LayerNormalized(const Layer& l) const {
  if (l.state < 0) return 0;
  const Resolved& s = resolvedStates_[static_cast<size_t>(l.state)];
  float len = s.clip ? s.clip->length : 0;
  // A state without a clip or with zero length counts as finished.
  if (len <= 0) return 1;
  // Grows past 1 while looping: 1.25 seconds into a clip of 0.5 gives 2.5.
  return l.time / len;
}

float Animator::normalizedTime() const { return NormalizedTime(0); }

float Animator::NormalizedTime(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return 0;
  return LayerNormalized(layers_[static_cast<size_t>(layer)]);
}

const std::string& Animator::CurrentState(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || layers_[static_cast<size_t>(layer)].state < 0)
    return kNone;
  return resolvedStates_[static_cast<size_t>(layers_[static_cast<size_t>(layer)].state)].name;
}

bool Animator::IsPlaying() const {
  if (!enabled() || !gameObject() || !gameObject()->activeInHierarchy()) return false;
  for (auto& l : layers_) {
    if (l.state < 0) continue;
    const Resolved& s = resolvedStates_[static_cast<size_t>(l.state)];
    float len = s.clip ? s.clip->length : 0;
    // A looping state never ends, while a one-shot state stops counting as soon as its time
    // reaches the clip's end.
    if (s.loop || l.time < len - kEpsilon) return true;
  }
  return false;
}

void Animator::StopPlayback() {
  // The objects keep the pose they have; nothing is put back.
  for (auto& l : layers_) l.state = -1;
  current_.clear();
}

void Animator::ApplyLayer(Layer& l) {
  if (l.state < 0) return;
  const Resolved& s = resolvedStates_[static_cast<size_t>(l.state)];
  if (!s.clip) return;
  const AnimationClip& clip = *s.clip;
  float len = clip.length;
  float t = l.time;
  if (len > 0) {
    if (s.loop) {
      // fmod keeps the sign, so time running backwards needs the shift: with length 0.5, 1.2
      // becomes 0.2, and -0.1 becomes 0.4.
      t = std::fmod(t, len);
      if (t < 0) t += len;
    } else {
      t = std::clamp(t, 0.0f, len);
    }
  } else {
    t = 0;
  }
  if (l.targets.size() != clip.tracks.size()) l.targets.assign(clip.tracks.size(), Ref<Transform>());
  Transform* root = transform();
  if (!root) return;
  // Keep the state alive while applying: an "active" track may switch this object off.
  std::shared_ptr<AnimationClip> keep = s.clip;
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const ClipTrack& tr = clip.tracks[i];
    Transform* target = l.targets[i].Get();
    // Found objects are remembered, and a track without one searches again on each apply, so an
    // object that appears later is picked up.
    if (!target) {
      target = tr.path.empty() ? root : root->Find(tr.path);
      l.targets[i] = target;
    }
    if (target) AnimationClip::ApplyTrack(tr, target, t);
  }
}

void Animator::AdvanceLayer(size_t li, float dt) {
  Layer& l = layers_[li];
  if (l.state < 0) return;
  const int state = l.state;
  const Resolved& s = resolvedStates_[static_cast<size_t>(state)];
  float len = s.clip ? s.clip->length : 0;
  float before = l.time;
  bool fresh = l.fresh;
  l.fresh = false;
  l.time += dt * speed * s.speed;
  // Taken before a hand-over resets l.time, so the finished state's events are still raised up to
  // here.
  float after = l.time;
  int nextState = -1;
  // True only on the advance that reaches the end; a one-shot that already lies beyond it does not
  // hand over again.
  if (!s.loop && !s.next.empty() && before < len + kEpsilon && l.time >= len - kEpsilon) {
    int nx = Find(s.next);
    if (nx >= 0) {
      // Properties the next clip does not animate then stay at this clip's end values.
      ApplyLayer(l);  // the finished state's last pose first
      float over = std::max(0.0f, l.time - len);
      float nextSpeed = resolvedStates_[static_cast<size_t>(nx)].speed;
      StartState(l, nx, 0);
      // Removes the frame mark StartState set, so the hold Update gives to a state started by Play
      // does not apply here.
      l.startedFrame = -1;
      // The start of the next state is covered by the FireEvents call below; left true, an event
      // exactly at the carried time would be raised again.
      l.fresh = false;
      // The overshoot is in the old state's clip time, so it is converted by the ratio of the
      // speeds: 0.04 over at speed 2 is 0.02 at speed 1.
      l.time = s.speed != 0 ? over * nextSpeed / s.speed : 0;
      if (li == 0) current_ = s.next;
      nextState = nx;
    } else if (before < len) {
      // Testing before against len keeps the warning from repeating once the time is past the end.
      Log::Warning("Animator: state '" + s.name + "' moves on to unknown state '" + s.next + "'");
    }
  }
  ApplyLayer(l);
  // Copied because a listener that calls Play on a higher layer can resize layers_ and leave l
  // dangling.
  float nextTime = l.time;
  // Listeners may play other states: nothing of `l` is used after this point.
  if (!onEvent.Empty()) {
    FireEvents(state, before, after, fresh);
    if (nextState >= 0) FireEvents(nextState, 0, nextTime, true);
  }
}

void Animator::FireEvents(int state, float from, float to, bool includeFrom) {
  const Resolved& s = resolvedStates_[static_cast<size_t>(state)];
  // Time running backwards raises no events.
  if (!s.clip || s.clip->events.empty() || to < from) return;
  // Names are gathered before the first call, so a listener that changes the states cannot disturb
  // the loops over them.
  std::vector<std::string> names;
  float len = s.clip->length;
  auto in = [&](float t) { return (t > from || (includeFrom && t >= from)) && t <= to + kEpsilon; };
  if (s.loop && len > 0) {
    // Each pass k shifts the event times by k lengths. With length 0.5 and an event at 0.4, going
    // from 0.3 to 1.0 tries 0.4, 0.9 and 1.4 and raises it twice. At most 1000 passes are looked
    // at in one call, which bounds the work for a very short clip.
    long first = static_cast<long>(std::floor(from / len));
    long last = static_cast<long>(std::floor((to + kEpsilon) / len));
    for (long k = first; k <= last && k - first < 1000; ++k)
      for (const auto& e : s.clip->events) {
        if (in(e.time + static_cast<float>(k) * len)) names.push_back(e.name);
      }
  } else {
    for (const auto& e : s.clip->events)
      if (in(e.time)) names.push_back(e.name);
  }
  for (const auto& n : names) onEvent(n);
}

void Animator::Advance(float dt) {
  Resolve();
  // Goes by index and reads the size each time, since listeners may add layers meanwhile. Unlike
  // Update, this also advances a state started in the current frame.
  for (size_t i = 0; i < layers_.size(); ++i) AdvanceLayer(i, dt);
}

void Animator::Awake() { Resolve(); }

void Animator::OnEnable() {
  // The default state restarts from its beginning at each enable, unless Play chose a state while
  // the object was not live.
  if (!playedWhileInactive_ && !defaultState.empty()) Play(defaultState, 0, 0);
  playedWhileInactive_ = false;
}

// Drops an older mark, so that only a Play made after this point can hold back the default state.
void Animator::OnDisable() { playedWhileInactive_ = false; }

void Animator::Update() {
  Resolve();
  // A state started this frame (by Play) keeps its jump pose and counts from the next frame.
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].startedFrame != Time::frameCount) AdvanceLayer(i, Time::deltaTime);
}

}  // namespace engine
