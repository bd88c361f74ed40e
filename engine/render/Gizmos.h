// Developer drawings over the world: wire lines in world units, drawn after every camera and
// overlay when the gizmo view is on (pinwood --gizmos). Authoring aids add a drawer; each
// drawer lives while its owner object does and draws with DrawLine / DrawWireRect.
#pragma once

#include <functional>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Gizmos {
 public:
  // Turns the gizmo view on (installs the drawing pass once) or off.
  static void SetEnabled(bool on);
  static bool enabled();

  // Adds a drawer that runs every drawn frame while `owner` exists (null: for the run).
  static void AddDrawer(GameObject* owner, std::function<void()> draw);
  static int drawerCount();

  // Drawing calls for drawers: the colour of the next lines, and lines in world units
  // (through the main camera; z is ignored).
  static Color color;
  static void DrawLine(Vec3 from, Vec3 to);
  static void DrawWireRect(Vec2 centre, Vec2 size);

  // Lines drawn in the last frame (tests).
  static int linesDrawn();
  static void Reset();
};

}  // namespace engine
