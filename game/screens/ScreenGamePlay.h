// The gameplay HUD shown over the board: level label and stage markers, countdown, tickets,
// the four booster buttons with counts, lock icons and add badges, pause and the no-moves
// warning button. It forwards presses to the board controller; the rules live there.
#pragma once

#include <array>

#include "engine/core/Action.h"
#include "engine/scene/Object.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Text;
class Transform;
class Animator;
}  // namespace engine

namespace game {

class GameController;
class DataPlayer;

class ScreenGamePlay : public Panel {
  PW_COMPONENT(ScreenGamePlay)
 public:
  void Fields(engine::FieldIO& f) override;

  void Init();
  void UpdateItem(DataPlayer& player);
  // "Anim_1" (shown) when true, "Anim_2" (hidden) when false, layer 0 from the start.
  void SetAnim(bool active);
  void SetActive(bool isActive);

  engine::Ref<engine::Button> btnItem1, btnItem2, btnItem3, btnItem4;
  engine::Ref<engine::Button> btnAddItem1, btnAddItem2, btnAddItem3, btnAddItem4;
  engine::Ref<engine::Button> btnPause;
  engine::Ref<engine::Text> txtTimeUpdate;
  engine::Ref<engine::Text> txtUnScew, txtReplay, txtUndo, txtDrilling;
  engine::Ref<engine::Text> txtCoins;
  engine::Ref<engine::Text> txtLevel;
  std::array<engine::Ref<engine::Transform>, 4> transLock;
  std::array<engine::Ref<engine::Transform>, 2> transUnScew, transReplay, transUndo, transDrilling;
  engine::Ref<engine::Transform> transIndex1, transIndex2;
  engine::Ref<engine::Button> transWarring;
  bool init = false;
  GameController* GameCtrl = nullptr;

 private:
  engine::Subscription subUpdateItem_;
};

}  // namespace game
