// The introductions the tutorial opens over a paused stage: a new booster (PopupUnlockItem)
// and the tilt feature (PopupUnlockFeaureScreen). Each ignores taps for the first second the
// player sees it; the first new press after that resumes the stage.
#pragma once

#include <functional>

#include "engine/scene/Object.h"
#include "game/core/TypeItem.h"
#include "game/ui/Menu.h"

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game {

// Waits until `delay` seconds have passed with no loading overlay over the screen, then for a
// new press of the primary pointer; then runs `done` once. Returns the per-frame step.
std::function<void()> TapAfterDelay(float delay, std::function<void()> done);

// A booster met for the first time: its picture and what it does. Closing it marks the
// booster unlocked and flies its icon to the booster's HUD button, which refreshes on arrival.
class PopupUnlockItem : public Panel {
  PW_COMPONENT(PopupUnlockItem)
 public:
  PopupUnlockItem() { physicBackEnable = true; }
  void Fields(engine::FieldIO& f) override;
  void Update() override;
  void Init(TypeItem item);

  engine::Ref<engine::Text> txtTittle, txtDescription;
  engine::Ref<engine::Image> imgIcon;
  bool init = false;
  TypeItem item = TypeItem::ItemUndo;
  std::function<void()> actionUpdate;

 private:
  void Close();
};

// The tilt feature: a phone drawing rocking side to side and the plates sliding with it.
class PopupUnlockFeaureScreen : public Panel {
  PW_COMPONENT(PopupUnlockFeaureScreen)
 public:
  PopupUnlockFeaureScreen() { physicBackEnable = true; }
  void Fields(engine::FieldIO& f) override;
  void Update() override;
  void Init();

  engine::Ref<engine::Text> txtDes;
  engine::Ref<engine::Transform> transPhone;  // rocked by the popup's own step
  bool init = false;
  std::function<void()> actionUpdate;

 private:
  float rock_ = 0;
};

}  // namespace game
