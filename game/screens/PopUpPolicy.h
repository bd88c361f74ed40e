// The consent popup: the game does not continue until the privacy terms are accepted. Its
// buttons: accept, and two links (policy, terms).
#pragma once

#include <functional>

#include "engine/core/Action.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
}

namespace game {

class PopUpPolicy : public Panel {
  PW_COMPONENT(PopUpPolicy)
 public:
  // There is no way on without accepting: the back key leaves it open.
  PopUpPolicy() { physicBackEnable = false; }
  bool HandleBackKey() override { return true; }
  void Fields(engine::FieldIO& f) override;
  void Start() override;

  void InitData(std::function<void()> act);
  // 0: the privacy policy, 1: the terms of service.
  void OpenLinkClick(int index);
  void OnAcceptClick();

  std::function<void()> mAct;
  engine::Ref<engine::Button> btnAccept;
  engine::Ref<engine::Button> btnPolicy;
  engine::Ref<engine::Button> btnTerms;

 private:
  engine::Subscription subs_[3];
};

}  // namespace game
