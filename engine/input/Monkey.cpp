/*
 * Produces one step of random input per Apply call: pending releases come first, then a running
 * drag, and a new action is rolled when neither pointer step is due. Every random choice draws
 * from the one seeded generator, so adding, removing or reordering draws changes all later events
 * for a seed.
 */
#include "engine/input/Monkey.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

MonkeyInput::MonkeyInput(uint32_t seed, int width, int height)
    : rng_(seed), w_(static_cast<float>(width)), h_(static_cast<float>(height)) {}

float MonkeyInput::Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

void MonkeyInput::Apply() {
  if (keyUp_) {
    Input::FeedKeyUp(static_cast<Key>(keyUp_));
    keyUp_ = 0;
  }
  if (upNext_) {
    Input::FeedPointerUp(at_);
    upNext_ = false;
    return;
  }
  if (dragLeft_ > 0) {
    at_ = {std::clamp(at_.x + Uniform(-40, 40), 0.0f, w_), std::clamp(at_.y + Uniform(-40, 40), 0.0f, h_)};
    // The last step releases instead of moving: a count of 2 gives a press, one move, then the
    // release.
    if (--dragLeft_ == 0)
      Input::FeedPointerUp(at_);
    else
      Input::FeedPointerMove(at_);
    return;
  }
  // Of the idle frames, about 8% start a tap, 2% a drag, 2% a key press, and the rest do nothing.
  float roll = Uniform(0, 1);
  if (roll < 0.08f) {  // a tap
    at_ = {Uniform(0, w_), Uniform(0, h_)};
    Input::FeedPointerDown(at_);
    upNext_ = true;
  } else if (roll < 0.10f) {  // a drag of a few frames
    at_ = {Uniform(0, w_), Uniform(0, h_)};
    Input::FeedPointerDown(at_);
    dragLeft_ = std::uniform_int_distribution<int>(2, 20)(rng_);
  } else if (roll < 0.12f) {  // a key
    int k = std::uniform_int_distribution<int>(static_cast<int>(Key::A), static_cast<int>(Key::Count) - 1)(rng_);
    Input::FeedKeyDown(static_cast<Key>(k));
    keyUp_ = k;
  }
}

}  // namespace engine
