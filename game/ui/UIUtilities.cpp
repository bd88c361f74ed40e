/*
 * Fits UI and background sprites to the device: unsafe screen edges, canvas scaling, a
 * camera-filling sprite and a grey camera view. The two edge fitters share one path: insets are
 * read in pixels, converted to root canvas units, applied once in Start, then compared in
 * LateUpdate with the stored applied_ value. One fitter adds the change to its rectangle while the
 * other sets absolute sizes, so their Fit methods take different input. The remaining components
 * set properties on a canvas, a sprite's transform or a camera.
 */
#include "game/ui/UIUtilities.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"
#include "game/platform/AdsManager.h"
#include "game/platform/GameHelper.h"

namespace game {

PW_REGISTER_COMPONENT(SafeAreaUI)
PW_REGISTER_COMPONENT(SafeAreaUIWordSpace)
PW_REGISTER_COMPONENT(PanelsSafeArea)
PW_REGISTER_COMPONENT(CanvasController)
PW_REGISTER_COMPONENT(FullScreenSprite)
PW_REGISTER_COMPONENT(GrayscaleCamera)

SafeInsets SafeInsets::Current() {
  SafeInsets in;
  in.top = GameHelper::GetUpSafeArea();
  float banner = 0;
  if (AdsManager* ads = AdsManager::Instance()) banner = static_cast<float>(ads->GetHeightBanner());
  in.bottom = GameHelper::GetBottomSafeArea() + banner;
  return in;
}

bool SafeInsets::SameAs(const SafeInsets& o) const {
  return std::fabs(top - o.top) < 0.01f && std::fabs(bottom - o.bottom) < 0.01f;
}

SafeInsets SafeInsets::InCanvasUnits(const engine::Component* ui) {
  SafeInsets in = Current();
  // Nested canvases are climbed until the root one, whose scale factor is used; each step restarts
  // from the canvas's parent, and running out of parents leaves null and a factor of 1.
  engine::Canvas* canvas = ui->gameObject()->GetComponentInParent<engine::Canvas>();
  while (canvas && !canvas->isRoot()) {
    engine::Transform* up = canvas->transform()->parent();
    canvas = up ? up->gameObject()->GetComponentInParent<engine::Canvas>() : nullptr;
  }
  float k = canvas ? canvas->ScaleFactor() : 1.0f;
  // A 120 pixel inset at factor 1.5 becomes 80 units; a factor of zero or less leaves the values
  // in pixels instead of dividing by it.
  if (k > 0) {
    in.top /= k;
    in.bottom /= k;
  }
  return in;
}

// ---------------------------------------------------------------- SafeAreaUI

void SafeAreaUI::Fields(engine::FieldIO& f) {
  f("isChangeWithHigh", isChangeWithHigh);
  f("isTop", isTop);
  f("isTwoSide", isTwoSide);
}

void SafeAreaUI::Start() {
  applied_ = SafeInsets::InCanvasUnits(this);
  fitted_ = true;
  Fit(applied_);
}

void SafeAreaUI::LateUpdate() {
  if (!fitted_) return;
  SafeInsets now = SafeInsets::InCanvasUnits(this);
  if (now.SameAs(applied_)) return;
  // Fit adds to the current rectangle, so only the difference may be passed: a bottom inset going
  // from 0 to 50 passes 50, and back to 0 passes -50, which restores the place.
  Fit({now.top - applied_.top, now.bottom - applied_.bottom});
  applied_ = now;
}

void SafeAreaUI::Fit(const SafeInsets& in) {
  engine::RectTransform* r = gameObject()->rectTransform();
  if (!r) {
    engine::Log::Warning(std::string("[") + TypeName() + "] " + gameObject()->name() + " has no rectangle");
    return;
  }
  if (isTwoSide) {
    if (isChangeWithHigh) {
      r->SetSizeDelta(r->sizeDelta() + engine::Vec2{in.top, in.bottom});
    } else {
      // Both edges move inwards: with top 80 and bottom 50 the element loses 130 units of height.
      r->SetOffsetMin(r->offsetMin() + engine::Vec2{0, in.bottom});
      r->SetOffsetMax(r->offsetMax() - engine::Vec2{0, in.top});
    }
  } else if (isChangeWithHigh) {
    r->SetSizeDelta(r->sizeDelta() + engine::Vec2{0, isTop ? -in.top : in.bottom});
  } else {
    r->SetAnchoredPosition(r->anchoredPosition() + engine::Vec2{0, isTop ? -in.top : in.bottom});
  }
}

// ---------------------------------------------------------------- PanelsSafeArea

void PanelsSafeArea::Fields(engine::FieldIO& f) {
  f("Top", Top);
  f("Down", Down);
}

void PanelsSafeArea::Start() {
  applied_ = SafeInsets::InCanvasUnits(this);
  fitted_ = true;
  Fit(applied_);
}

void PanelsSafeArea::LateUpdate() {
  if (!fitted_) return;
  SafeInsets now = SafeInsets::InCanvasUnits(this);
  if (now.SameAs(applied_)) return;
  applied_ = now;
  // The full insets go in, not a difference, because this Fit overwrites the panel heights and
  // keeps their widths.
  Fit(now);
}

void PanelsSafeArea::Fit(const SafeInsets& in) {
  if (auto* t = Top.Get()) t->SetSize({t->rect().width, in.top});
  if (auto* d = Down.Get()) d->SetSize({d->rect().width, in.bottom});
}

// ---------------------------------------------------------------- CanvasController

void CanvasController::Fields(engine::FieldIO& f) { f("canvasScaler", canvasScaler); }

void CanvasController::Awake() { Apply(); }

void CanvasController::Apply() {
  engine::Canvas* c = canvasScaler.Get();
  if (!c) c = gameObject()->GetComponent<engine::Canvas>();
  if (!c) return;
  c->referenceResolution = {1080, 1920};
  c->matchWidthOrHeight = engine::Canvas::MatchForScreen(engine::Device::screenWidth(), engine::Device::screenHeight());
}

// ---------------------------------------------------------------- FullScreenSprite

void FullScreenSprite::Fields(engine::FieldIO& f) { f("spriteRenderer", spriteRenderer); }

void FullScreenSprite::Start() {
  Init();
  // The handler captures this, so the subscription held in sub_ must not outlive the component.
  sub_ = GameAction::ActionStartToPlay.Subscribe([this]() { Init(); });
}

void FullScreenSprite::Init() {
  if (!spriteRenderer) spriteRenderer = gameObject()->GetComponent<engine::SpriteRenderer>();
  engine::SpriteRenderer* sr = spriteRenderer.Get();
  if (!sr) {
    engine::Log::Error("[FullScreenSprite] " + gameObject()->name() + " has no SpriteRenderer");
    return;
  }
  engine::Camera* cam = engine::Camera::main();
  if (!cam || !sr->sprite) return;
  engine::Vec2 size = sr->sprite->size();
  int w = engine::Device::screenWidth(), h = engine::Device::screenHeight();
  if (size.x <= 0 || size.y <= 0 || w <= 0 || h <= 0) return;
  float s = cam->orthographicSize;
  // Each axis is scaled on its own, so the picture's proportions can change. The float s comes
  // first to keep w / h from being an integer division, which gives 0 in portrait: size 5 on 1080
  // x 1920 makes a view 5.625 wide and 10 high.
  transform()->SetLocalScale({2 * s * w / h / size.x, 2 * s / size.y, 1});
}

// ---------------------------------------------------------------- GrayscaleCamera

void GrayscaleCamera::Fields(engine::FieldIO& f) { f("active", active); }

void GrayscaleCamera::Start() {
  camera_ = gameObject()->GetComponent<engine::Camera>();
  grayscaleMaterial = static_cast<bool>(camera_);
  LateUpdate();
}

void GrayscaleCamera::LateUpdate() {
  // Written again on each call, so a change of active shows without further calls, and a value set
  // on the camera elsewhere is overwritten.
  if (engine::Camera* c = camera_.Get()) c->grayscale = active && grayscaleMaterial;
}

}  // namespace game
