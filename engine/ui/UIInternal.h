// Shared by the UI's drawing and its event system: one walk over a canvas in drawing order.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace engine {

class Canvas;
class GameObject;

namespace ui_detail {
struct Visit {
  GameObject* go;
  RectTransform* rt;     // null for an object without one
  Mat2x3 worldToScreen;  // of the canvas
  float alpha;           // product of the CanvasGroups above (and on) the object
  bool blocksRaycasts;   // no CanvasGroup above turned raycasts off
  Rect clip;             // screen clip of the RectMask2Ds above (when clipped)
  bool clipped;
};
// Visits the canvas's active objects in drawing order (depth first, parents first).
void Walk(Canvas* canvas, const std::function<void(const Visit&)>& f);
}  // namespace ui_detail

}  // namespace engine
