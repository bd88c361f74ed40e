// Popups of the home scene: the reward chest of every fifth level and the settings (sound,
// music, vibration, language). Both are Panels on the popup menu, shown with NotHide and then
// filled by Init.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/scene/Object.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Dropdown;
class SkeletonAnimation;
class Transform;
}  // namespace engine

namespace game {

class UIReward;

// Opens a chest; 1 s later grants the rewards and shows them row by row (0.2 s apart per
// position); from 2 s after opening the first press anywhere closes it.
class PopupReward : public Panel {
  PW_COMPONENT(PopupReward)
 public:
  static constexpr float kLoadAt = 1.0f, kCloseFrom = 2.0f, kRowStep = 0.2f;
  PopupReward() { physicBackEnable = true; }
  void Fields(engine::FieldIO& f) override;
  void Update() override;
  // One amount per TypeItem value.
  void Init(const std::vector<int>& rewards);
  // Grants every non-zero amount and schedules its row.
  void Load(const std::vector<int>& rewards);
  // Back closes it only once it may close by a press.
  bool PhysicBackEnable() const override { return physicBackEnable && elapsed_ >= kCloseFrom; }

  engine::Ref<UIReward> ui;
  engine::Ref<engine::SkeletonAnimation> anim;
  engine::Ref<engine::Transform> transRewardUI;
  std::vector<engine::Ref<UIReward>> uIRewards;
  // Per-frame steps (the timer and the delayed rows); a step that returns false is removed.
  std::vector<std::function<bool()>> actionUpdate;

 private:
  float elapsed_ = 0;
  void LayoutRows();
};

class PopupSetting : public Panel {
  PW_COMPONENT(PopupSetting)
 public:
  PopupSetting() { physicBackEnable = true; }
  void Fields(engine::FieldIO& f) override;
  void Init();
  // Switch looks and the language from what is stored.
  void UpdateSetiing();
  // The drop-down's handler: stores the language and refreshes every open text.
  void SetLanguage();
  // One option per language column of the text table, each named in its own language.
  static std::vector<std::string> LanguageOptions();

  engine::Ref<engine::Button> btnX, btnSound, btnMusic, btnVibration;
  std::array<engine::Ref<engine::Transform>, 2> btnOnOffSound, btnOnOffMusic, btnOnOffVibration;
  engine::Ref<engine::Dropdown> dropDownLangauge;
  bool init = false;
};

}  // namespace game
