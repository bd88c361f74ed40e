// Input state of the current frame: the primary pointer (mouse or first touch) pressed this
// frame / held / released this frame and its screen position, keys pressed this frame, and
// the accelerometer. Screen positions are pixels with the origin at the lower-left corner
// and y up (the camera uses the same convention).
//
// Back ends feed it: the SDL event pump in a window, or a script (ScriptedInput) in
// headless runs and tests. Both go through the same Feed* calls, so a recorded session
// replays exactly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

enum class Key : int {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Escape,
  Space,
  Return,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F12,
  Count
};

class Input {
 public:
  static bool GetMouseButtonDown(int button = 0);
  static bool GetMouseButton(int button = 0);
  static bool GetMouseButtonUp(int button = 0);
  static Vec2 mousePosition();
  static bool GetKeyDown(Key k);
  static bool GetKey(Key k);
  static Vec3 acceleration();
  // Wheel movement this frame in notches: positive away from the user (scroll up).
  static float mouseScrollDelta();
  static bool touchSupported();

  // Takes this frame's pointer presses and releases and key presses away from everything
  // that reads input after the caller (a full-screen overlay on top of the game).
  static void Swallow();

  // Back ends.
  static void BeginFrame();  // clears the "this frame" flags
  static void FeedPointerDown(Vec2 screen);
  static void FeedPointerUp(Vec2 screen);
  static void FeedPointerMove(Vec2 screen);
  static void FeedKeyDown(Key k);
  static void FeedKeyUp(Key k);
  static void FeedAcceleration(Vec3 a);
  static void FeedScroll(float notches);
  // When set, input events are reported here as they are fed (the recorder uses it).
  static std::function<void(const std::string& line)> onFeed;

  // World -> screen mapping of the main camera, installed by the drawing layer; used by
  // scripts that give world points. Identity until set.
  static std::function<Vec2(Vec2)> worldToScreen;

  static Key KeyFromName(std::string_view name);
  static const char* KeyName(Key k);
  static void Reset();
};

}  // namespace engine
