// A monkey: seeded random input for soak runs (--monkey SEED). Each frame it may tap, start or
// continue a drag, or press a key, anywhere on the screen; the same seed and screen size give
// the same events, so a run that fails can be replayed exactly (or recorded with --record).
#pragma once

#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace engine {

class MonkeyInput {
 public:
  MonkeyInput(uint32_t seed, int width, int height);
  // Feeds this frame's events into Input (call after Input::BeginFrame).
  void Apply();

 private:
  std::mt19937 rng_;
  float w_, h_;
  int dragLeft_ = 0;     // frames of the current drag still to go
  bool upNext_ = false;  // a tap's release is due
  Vec2 at_{};
  int keyUp_ = 0;  // a key to release (Key value), 0 when none
  float Uniform(float lo, float hi);
};

}  // namespace engine
