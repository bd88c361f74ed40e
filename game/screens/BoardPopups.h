// The popups the board opens during a stage: pause, lose, win (with its reward rows), the
// booster offer and the locked-hole offer. Each is a Panel on the popup menu that the caller
// shows and then fills with Init; handlers are bound on the first Init of a popup object.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Action.h"
#include "engine/scene/Object.h"
#include "game/core/TypeItem.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Text;
class Image;
class Transform;
class SkeletonAnimation;
}  // namespace engine

namespace game {

class GameController;
class DataPlayer;

// One row of a reward list: the item's icon and the amount.
class UIReward : public engine::Component {
  PW_COMPONENT(UIReward)
 public:
  void Fields(engine::FieldIO& f) override;
  // Icon "Item/" + the item's name at the picture's own size, amount as a plain number.
  void Load(TypeItem item, float amount);

  engine::Ref<engine::Image> imgItem;
  engine::Ref<engine::Text> txt;
};

// Resume, replay from stage 1, home.
class PopUpPause : public Panel {
  PW_COMPONENT(PopUpPause)
 public:
  PopUpPause() { physicBackEnable = true; }
  void Init();
  // Back resumes the stage, as the resume button does.
  bool HandleBackKey() override { return PressButton(btnResume.Get()); }
  engine::Ref<engine::Button> btnResume, btnReplay, btnHome;
  bool init = false;

 private:
  engine::Ref<GameController> gameController_;  // popups outlive the board they were opened over
};

// More time for an advertisement or for 35 gold, retry, or home.
class PopUpLoseGame : public Panel {
  PW_COMPONENT(PopUpLoseGame)
 public:
  static constexpr int kTimePrice = 35;
  PopUpLoseGame() { physicBackEnable = true; }
  void Fields(engine::FieldIO& f) override;
  void Init(float bonusTime);
  void UpdateItem(DataPlayer& player);
  bool HandleBackKey() override { return PressButton(btnX.Get()); }

  engine::Ref<engine::Button> btnBuyTimeAds, btnBuyTime, btnReplay, btnX;
  engine::Ref<engine::Text> txtConis, txtTime;
  GameController* GameCtrl = nullptr;
  int cPlay = 0;
  bool init = false;

 private:
  engine::Subscription sub_;
};

// Level cleared: grants and shows the level's reward, shows the player's screw character
// celebrating, and leads on to the next level or home.
class PopUpWinGame : public Panel {
  PW_COMPONENT(PopUpWinGame)
 public:
  PopUpWinGame() { physicBackEnable = true; }
  void Fields(engine::FieldIO& f) override;
  void Init(int lv);
  // Grants every non-zero amount (position = TypeItem) and adds a row for it.
  void Load(const std::vector<int>& rewards);
  // Back goes on, as the continue button does (the stage behind is finished).
  bool HandleBackKey() override { return PressButton(btnNextLevel.Get()); }

  engine::Ref<engine::SkeletonAnimation> anim;
  engine::Ref<engine::Button> btnNextLevel;
  engine::Ref<UIReward> ui;
  engine::Ref<engine::Transform> transRewardUI;
  std::vector<engine::Ref<UIReward>> uIRewards;
  bool init = false;
  int levelWon = 0;
};

// One more booster for a ticket or a rewarded advertisement.
class PopupBonusItem : public Panel {
  PW_COMPONENT(PopupBonusItem)
 public:
  void Fields(engine::FieldIO& f) override;
  void Init(TypeItem typeItem);
  void UpdateItem(DataPlayer& player);
  // Back closes and resumes the stage, as the close button does.
  bool HandleBackKey() override { return PressButton(btnX.Get()); }

  engine::Ref<engine::Text> txtTittle, txtAmount, txtTickets;
  engine::Ref<engine::Button> btnClaimAds, btnBuyItem, btnX;
  engine::Ref<engine::Image> imgIcon;
  bool init = false;
  engine::Ref<GameController> gameController;  // popups outlive the board they were opened over
  TypeItem typeItem = TypeItem::ItemUnScew;

 private:
  engine::Subscription sub_;
};

// Unlocks a locked board hole for a ticket or a rewarded advertisement.
class PopupUnlockScew : public Panel {
  PW_COMPONENT(PopupUnlockScew)
 public:
  void Fields(engine::FieldIO& f) override;
  void Init(std::function<void()> actionDone);
  void UpdateItem(DataPlayer& player);
  bool HandleBackKey() override { return PressButton(btnX.Get()); }

  engine::Ref<engine::Button> btnBuy, btnBuyAds, btnX;
  engine::Ref<engine::Text> txtTickets;
  bool init = false;
  engine::Ref<GameController> gameController;  // popups outlive the board they were opened over
  std::function<void()> actionDone;

 private:
  engine::Subscription sub_;
};

}  // namespace game
