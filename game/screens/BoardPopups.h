// The popups the board opens during a stage, in the first cut the board needs: pause, lose,
// win, the booster offer and the locked-hole offer. Each is a Panel on the popup menu that the
// caller shows and then fills with Init.
#pragma once

#include <functional>

#include "engine/core/Action.h"
#include "engine/scene/Object.h"
#include "game/data/TypeItem.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class GameController;
class DataPlayer;

// Resume, replay from stage 1, home.
class PopUpPause : public Panel {
  PW_COMPONENT(PopUpPause)
 public:
  void Init();
  bool init = false;

 private:
  GameController* gameController_ = nullptr;
};

// More time for an advertisement or for 35 gold, retry, or home.
class PopUpLoseGame : public Panel {
  PW_COMPONENT(PopUpLoseGame)
 public:
  void Fields(engine::FieldIO& f) override;
  void Init(float bonusTime);
  void UpdateItem(DataPlayer& player);

  engine::Ref<engine::Button> btnBuyTimeAds, btnBuyTime, btnReplay, btnX;
  engine::Ref<engine::Text> txtConis, txtTime;
  GameController* GameCtrl = nullptr;
  int cPlay = 0;
  bool init = false;

 private:
  engine::Subscription sub_;
};

// Level cleared: grants the level's reward and leads on.
class PopUpWinGame : public Panel {
  PW_COMPONENT(PopUpWinGame)
 public:
  void Init(int lv);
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

  engine::Ref<engine::Text> txtTittle, txtAmount, txtTickets;
  engine::Ref<engine::Button> btnClaimAds, btnBuyItem, btnX;
  bool init = false;
  GameController* gameController = nullptr;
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

  engine::Ref<engine::Button> btnBuy, btnBuyAds, btnX;
  engine::Ref<engine::Text> txtTickets;
  bool init = false;
  GameController* gameController = nullptr;
  std::function<void()> actionDone;

 private:
  engine::Subscription sub_;
};

}  // namespace game
