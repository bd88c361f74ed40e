/*
 * Gives a button press feedback and a click action of its own. OnPointerDown reads the Button's
 * state, plays the sound and sets grow_, which Update steps until it returns false; OnPointerUp
 * drops it and restores baseScale. The interactable value read at the press also decides whether
 * OnPointerClick runs onClick.
 */
#include "game/ui/RippleButton.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/ui/SoundManager.h"

namespace game {

PW_REGISTER_COMPONENT(RippleButton)

void RippleButton::Fields(engine::FieldIO& f) {
  f("invokeOnce", invokeOnce);
  f("activeScale", activeScale);
  f("interactable", interactable);
  f("playSoundClick", playSoundClick);
  f("Sound", Sound);
}

void RippleButton::TakeBase() {
  // Runs once, from Start or from an earlier press, so that baseScale is taken before this
  // component grows the button.
  if (started_) return;
  started_ = true;
  baseScale = transform()->localScale();
  mButton = gameObject()->GetComponent<engine::Button>();
}

void RippleButton::Start() { TakeBase(); }

void RippleButton::OnEnable() { invoked = false; }

void RippleButton::Update() {
  if (grow_ && !grow_()) grow_ = nullptr;
}

void RippleButton::OnPointerDown(engine::PointerEventData&) {
  TakeBase();
  if (engine::Button* b = mButton.Get()) interactable = b->IsInteractable();
  if (!interactable) return;
  if (SoundManager* s = SoundManager::Instance()) s->PlayAudioClip(AudioClipDefine::ButtonClick);
  float t = 0;
  grow_ = [this, t]() mutable {
    t += engine::Time::deltaTime;
    float k = std::clamp(t / ZoomOutTime, 0.f, 1.f);
    // At 0.05 s k is 0.5, so an activeScale of 1.2 gives 1.1 times baseScale.
    transform()->SetLocalScale(baseScale + (baseScale * activeScale - baseScale) * k);
    return t < ZoomOutTime;
  };
}

void RippleButton::OnPointerUp(engine::PointerEventData&) {
  grow_ = nullptr;
  if (started_) transform()->SetLocalScale(baseScale);
}

void RippleButton::OnPointerClick(engine::PointerEventData&) {
  if (!interactable || (invokeOnce && invoked)) return;
  onClick.Invoke();
  invoked = true;
}

}  // namespace game
