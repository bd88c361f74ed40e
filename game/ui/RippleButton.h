// Press feedback for every tappable control: on press it plays "ButtonClick" and grows to
// activeScale over 0.1 s, on release it snaps back; a click runs onClick, at most once until
// reset when invokeOnce is set. A disabled underlying Button (or a CanvasGroup above that
// blocks interaction) makes the press silent and the click do nothing.
//
// The engine Button on the same object keeps its own onClick (the screens bind there); this
// component adds the feedback and its own onClick for handlers that need invokeOnce.
#pragma once

#include <functional>

#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Events.h"

namespace engine {
class Button;
}

namespace game {

enum class TypeSoundClick : int {
  Button_Select = 0,
  Button_Start = 1,
  Button_Login = 2,
  Button_Back = 3,
  ButtonClick = 4
};

class RippleButton : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler {
  PW_COMPONENT(RippleButton)
 public:
  static constexpr float ZoomOutTime = 0.1f;
  static constexpr float ZoomInTime = 0.1f;

  void Fields(engine::FieldIO& f) override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnPointerClick(engine::PointerEventData& e) override;
  void ResetInvokeState() { invoked = false; }
  // Whether the grow animation is running.
  bool IsGrowing() const { return static_cast<bool>(grow_); }

  bool invokeOnce = false;
  float activeScale = 1.2f;
  bool interactable = true;
  bool playSoundClick = true;  // kept for the templates: every press plays "ButtonClick"
  engine::Action<> onClick;
  bool invoked = false;
  TypeSoundClick Sound = TypeSoundClick::ButtonClick;
  engine::Vec3 baseScale{1, 1, 1};
  engine::Ref<engine::Button> mButton;

 private:
  void TakeBase();
  bool started_ = false;
  std::function<bool()> grow_;  // per-frame grow step; false when done
};

}  // namespace game
