// Animator: named states made of keyframed tracks on the object and its descendants.
// Play(state, layer, normalizedTime) jumps to a state at a point of its clip and applies that
// pose at once; the state then advances by Time::deltaTime x speed from the next Update.
//
// Fields (scenes and templates):
//   "controller": "Anim/Loading"      optional: a resource JSON {"states": [STATE...],
//                                     "defaultState": "..."} shared by many objects
//   "states": [STATE, ...]            inline states (added after the controller's; same name wins)
//   "defaultState": "Idle"            played from its start whenever the object becomes active,
//                                     unless Play was called while it was inactive
//   "speed": 1
// STATE:
//   {"name": "AnimLoadingOpen",
//    "clip": "Anim/LoadingOpen" | {CLIP},     a clip file path or an inline clip (AnimationClip.h)
//    "loop": true,                            optional: overrides the clip's own loop flag
//    "speed": 1,                              optional
//    "next": "Idle"}                          optional: a non-looping state moves on to this
//                                             state when it reaches its end
//
// Layers are independent players (0, 1, ...) evaluated in increasing order, so a higher layer
// wins where both animate the same property. normalizedTime is elapsed time / clip length and
// keeps growing past 1 (its whole part counts the loops); a non-looping state holds its last
// pose. IsPlaying: some layer plays a looping state or one that has not reached its end.
// Clip events (AnimationClip.h) are raised through onEvent with their name, after the pose of
// that frame is applied.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Action.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

struct AnimatorState {
  std::string name;
  nlohmann::json clip;  // a path string or an inline clip object
  nlohmann::json loop;  // null: the clip's flag
  float speed = 1;
  std::string next;
  void Fields(FieldIO& f);
};

class Animator : public Component {
  PW_COMPONENT(Animator)
 public:
  void Fields(FieldIO& f) override;
  void Play(const std::string& state, int layer = 0, float normalizedTime = 0);
  const std::string& currentState() const { return current_; }
  float normalizedTime() const;
  bool IsPlaying() const;
  float speed = 1;
  // Raised with an event's name when playback passes it (not copied with the object).
  Action<const std::string&> onEvent;

  std::string controller;
  std::vector<AnimatorState> states;
  std::string defaultState;

  // Per layer (an unused layer reports "" and 0).
  const std::string& CurrentState(int layer) const;
  float NormalizedTime(int layer) const;
  bool HasState(const std::string& name) const;
  // The clip of a state (loading it if needed), or null.
  std::shared_ptr<AnimationClip> ClipOf(const std::string& state);
  // Stops every layer; the pose stays as it is.
  void StopPlayback();
  // Advances by dt seconds (times speed) and applies the pose; Update calls it with the frame time.
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Resolved {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    bool loop = false;
    float speed = 1;
    std::string next;
  };
  struct Layer {
    int state = -1;  // index into resolvedStates_
    float time = 0;  // seconds into the clip, unwrapped
    std::vector<Ref<Transform>> targets;
    int64_t startedFrame = -1;
    bool fresh = false;  // no time has passed since the state started
  };
  void Resolve();
  int Find(const std::string& name) const;
  void ApplyLayer(Layer& l);
  void AdvanceLayer(size_t layer, float dt);
  void FireEvents(int state, float from, float to, bool includeFrom);
  float LayerNormalized(const Layer& l) const;
  void StartState(Layer& l, int state, float normalizedTime);
  static const std::string kNone;

  std::string current_;
  bool resolved_ = false;
  std::vector<Resolved> resolvedStates_;
  std::vector<Layer> layers_;
  bool playedWhileInactive_ = false;
  std::vector<std::string> reportedMissing_;
};

}  // namespace engine
