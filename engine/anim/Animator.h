// Animator: named states made of keyframed tracks on the object and its descendants.
// Clips live in JSON (see the module's docs); Play(state, layer, normalizedTime) jumps to a
// state at a point of its clip.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace engine {

class Animator : public Component {
  PW_COMPONENT(Animator)
 public:
  void Fields(FieldIO& f) override;
  void Play(const std::string& state, int layer = 0, float normalizedTime = 0);
  const std::string& currentState() const { return current_; }
  float normalizedTime() const;
  bool IsPlaying() const;
  float speed = 1;

 private:
  std::string current_;
};

}  // namespace engine
