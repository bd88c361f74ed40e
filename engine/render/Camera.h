// Orthographic camera looking along +z at its object's (x, y). Screen points are pixels with
// the origin at the lower-left and y up; the screen is the Device's screen size.
#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Component {
  PW_COMPONENT(Camera)
 public:
  void Fields(FieldIO& f) override;
  // Installs Input::worldToScreen (through the main camera) when nothing else has, so world
  // points in input scripts work in any run with a camera, drawn or not.
  void Awake() override;
  static void InstallWorldToScreen();

  float orthographicSize = 5;  // half the visible height in world units
  Color backgroundColor{0.12f, 0.1f, 0.08f, 1};
  bool clearBackground = true;
  int depth = 0;           // cameras draw in increasing depth
  bool grayscale = false;  // draw everything desaturated
  // The part of the screen this camera draws into, normalised (x, y, width, height from the
  // lower-left). The view still spans the whole screen: this only clips, so two cameras can
  // show the same world side by side (one of them grey).
  std::array<float, 4> clipRect{0, 0, 1, 1};

  // The first active, enabled camera in hierarchy order (surviving objects first), or null.
  static Camera* main();

  float aspect() const;  // screen width / height
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // World units of the visible area.
  Vec2 ViewSize() const { return {orthographicSize * 2 * aspect(), orthographicSize * 2}; }
  // Screen pixels per world unit.
  float PixelsPerUnit() const;
  // World -> screen as a matrix (for drawing).
  Mat2x3 WorldToScreenMatrix() const;

  // Draws the world as this camera sees it (clear, then every sprite renderer in order).
  void Render() const;
};

}  // namespace engine
