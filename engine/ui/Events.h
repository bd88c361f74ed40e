// Pointer events of the UI. A component receives them by also deriving from a handler
// interface:
//
//   class RippleButton : public Component, public IPointerDownHandler,
//                        public IPointerUpHandler, public IPointerClickHandler { ... };
//
// The event system raycasts the pointer against the Graphics of every canvas (topmost drawn
// wins; raycastTarget off, a CanvasGroup with blocksRaycasts off or a RectMask2D clip exclude
// a graphic) and sends each event to the nearest object, from the hit upwards, that has a
// handler for it:
//   down   on press, to the down handler above the hit;
//   up     on release, to the object that got the down (or earlier, when a drag takes over);
//   click  on release over the same click handler that was pressed, unless a drag started;
//   begin drag / drag / end drag  once the pointer moved past the drag threshold, to the
//          nearest drag handler above the pressed hit (scroll views).
// All components of that object that implement the interface get the call, in order.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;

struct PointerEventData {
  Vec2 position;       // screen pixels, origin lower-left
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the last event (drags)
  bool dragging = false;
  GameObject* pointerPress = nullptr;   // the object that got the down
  GameObject* raycastObject = nullptr;  // the graphic under the pointer
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

class EventSystem {
 public:
  // Switches pointer events off and on as a whole (a press in progress is dropped).
  static void SetEnabled(bool on);
  static bool IsEnabled();
  // Screen pixels the pointer must move before a press becomes a drag.
  static float dragThreshold;

  // The graphic's object under a screen point, or null.
  static GameObject* Raycast(Vec2 screen);
  // Whether the pointer is over a raycast target now (world taps can ignore such presses).
  static bool IsPointerOverGameObject();
  // Whether the latest press went to a UI element that handles it (a down, click or drag
  // handler), even when it was released in the same frame: such a press is the UI's, not a
  // tap on the world.
  static bool PressTaken();
  // Sends this frame's pointer events (runs at the start of every frame, before updates).
  static void Process();
  // Makes the per-frame hook run; idempotent. Canvases call it when they wake.
  static void Install();
  static void Reset();
};

}  // namespace engine
