// Small UI components the screens and scenes are built from: the safe-area fitters, the filler
// panels of the unsafe edges, the canvas scaler rule, the full-screen background fitter and the
// grey view used while a move is undone. Each acts on its own object only.
#pragma once

#include "engine/core/Action.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
class RectTransform;
class Canvas;
class Camera;
class SpriteRenderer;
}  // namespace engine

namespace game {

// The unsafe edges in UI units: top = the top inset, bottom = the bottom inset plus the
// advertisement banner's height (the screen pixels are used as they are).
struct SafeInsets {
  float top = 0, bottom = 0;
  // Differences under a hundredth of a unit are rounding, not a change of the edges.
  bool SameAs(const SafeInsets& o) const;
  // Screen pixels: the unsafe edges, the bottom one raised by the banner's height.
  static SafeInsets Current();
  // In units of the root canvas above `ui` (pixels / its scale factor); pixels without one.
  static SafeInsets InCanvasUnits(const engine::Component* ui);
};

// Keeps a UI element clear of the unsafe edges: moves it (or resizes it with isChangeWithHigh)
// away from the top edge (isTop), the bottom edge, or both (isTwoSide). Fitted at start, and
// again by the difference whenever the edges change later (a banner that appears or hides, a
// window that is resized).
class SafeAreaUI : public engine::Component {
  PW_COMPONENT(SafeAreaUI)
 public:
  void Fields(engine::FieldIO& f) override;
  void Start() override;
  void LateUpdate() override;
  // Moves the element by given insets (Start and LateUpdate pass the current ones, or the
  // change since the last fit).
  void Fit(const SafeInsets& in);

  bool isChangeWithHigh = false;
  bool isTop = false;
  bool isTwoSide = false;

 private:
  SafeInsets applied_;  // what the element has been moved by
  bool fitted_ = false;
};

// The same fitter for elements of world-space canvases.
class SafeAreaUIWordSpace : public SafeAreaUI {
  PW_COMPONENT(SafeAreaUIWordSpace)
};

// Sizes the top and bottom filler panels to the unsafe edges, at start and whenever they change.
class PanelsSafeArea : public engine::Component {
  PW_COMPONENT(PanelsSafeArea)
 public:
  void Fields(engine::FieldIO& f) override;
  void Start() override;
  void LateUpdate() override;
  void Fit(const SafeInsets& in);

  engine::Ref<engine::RectTransform> Top, Down;

 private:
  SafeInsets applied_;
  bool fitted_ = false;
};

// Sets its canvas scaler to match the width on screens taller than 9:16 and the height
// otherwise, once at creation.
class CanvasController : public engine::Component {
  PW_COMPONENT(CanvasController)
 public:
  void Fields(engine::FieldIO& f) override;
  void Awake() override;
  void Apply();

  engine::Ref<engine::Canvas> canvasScaler;
};

// Stretches its sprite to cover the main camera's view; again at every level start.
class FullScreenSprite : public engine::Component {
  PW_COMPONENT(FullScreenSprite)
 public:
  void Fields(engine::FieldIO& f) override;
  void Start() override;
  void Init();

  engine::Ref<engine::SpriteRenderer> spriteRenderer;

 private:
  engine::Subscription sub_;
};

// Draws its camera's view grey while active (the undo replay).
class GrayscaleCamera : public engine::Component {
  PW_COMPONENT(GrayscaleCamera)
 public:
  void Fields(engine::FieldIO& f) override;
  void Start() override;
  void LateUpdate() override;

  bool active = true;
  // The grey pass is the engine camera's desaturated drawing mode.
  bool grayscaleMaterial = false;  // made at start: the camera supports the grey pass

 private:
  engine::Ref<engine::Camera> camera_;
};

}  // namespace game
