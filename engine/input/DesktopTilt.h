// The accelerometer of a desktop run that behaves as a phone (--phone): the arrow keys tilt
// the device (left/right about its long axis, up/down towards and away from the player), and
// a drag with the right mouse button tilts it by the drag's offset from where it began (half
// the window's width is a full tilt). The reading eases towards the tilt held, as a hand
// turns a phone, and back to flat when nothing is held.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class DesktopTilt {
 public:
  // Tilt of one axis for a full key press (g units; a phone on its side reads 1).
  static constexpr float kKeyTilt = 0.6f;
  // Fraction of the way to the target covered per second (exponential ease).
  static constexpr float kEaseRate = 8.0f;

  // The reading that the held keys and the right-button drag ask for. `dragFraction` is the
  // drag's offset divided by half the window size (x right, y up), used while `dragging`.
  static Vec3 Target(bool left, bool right, bool up, bool down, bool dragging, Vec2 dragFraction);
  // One frame of easing from `current` towards `target`.
  static Vec3 Ease(Vec3 current, Vec3 target, float dt);

  // Reads the keys and the drag state and feeds the accelerometer (once per frame).
  static void Update(float dt);
  // The right mouse button (window back end).
  static void FeedRightDown(Vec2 screen);
  static void FeedRightUp();
  static void SetHalfSize(Vec2 halfSize);
  static void Reset();
};

}  // namespace engine
