// The board controller's HUD and popup calls.
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/board/GameController.h"
#include "game/screens/BoardPopups.h"
#include "game/screens/ScreenGamePlay.h"
#include "game/ui/Menu.h"

namespace game {

void GameController::ShowHud() {
  // With no ScreenUI the reference is left as it was and only an error is logged. The other HUD
  // calls here test screenGamePlay for themselves, so the stage can run without a HUD.
  ScreenUI* menu = ScreenUI::Instance();
  if (!menu) {
    engine::Log::Error("[GameController] the stage has no ScreenUI for the HUD");
    return;
  }
  menu->Show(screenGamePlay, {}, ShowType::DissmissCurrent);
  if (screenGamePlay) screenGamePlay->Init();
}

void GameController::SetHudAnim(bool active) {
  if (screenGamePlay) screenGamePlay->SetAnim(active);
}

void GameController::SetHudTimer(const std::string& text) {
  // The panel belongs to the stage's ScreenUI, which may destroy it before this controller goes,
  // so the reference is tested on each call, and the label inside it separately.
  if (screenGamePlay && screenGamePlay->txtTimeUpdate) screenGamePlay->txtTimeUpdate->SetText(text);
}

void GameController::SetWarringShown(bool shown) {
  if (screenGamePlay && screenGamePlay->transWarring) screenGamePlay->transWarring->gameObject()->SetActive(shown);
}

void GameController::ShowPausePopup() {
  PopUpPause* p = nullptr;
  // p stays null when there is no PopupUI, which is what keeps Init from running. The lose, win,
  // unlock and bonus popups rely on the same test.
  if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
  if (p) p->Init();
}

void GameController::ShowLosePopup(float bonusTime) {
  PopUpLoseGame* p = nullptr;
  if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
  if (p) p->Init(bonusTime);
}

void GameController::ShowWinPopup(int lv) {
  PopUpWinGame* p = nullptr;
  if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
  if (p) p->Init(lv);
}

void GameController::ShowUnlockScewPopup(std::function<void()> done) {
  PopupUnlockScew* p = nullptr;
  // Unlike the other popups here, this one is shown with DissmissCurrent instead of NotHide. The
  // callback is moved into Init, so it is handed on only if a popup came up.
  if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::DissmissCurrent);
  if (p) p->Init(std::move(done));
}

void GameController::ShowBonusItemPopup(TypeItem typeItem) {
  PopupBonusItem* p = nullptr;
  if (PopupUI* menu = PopupUI::Instance()) menu->Show(p, {}, ShowType::NotHide);
  if (p) p->Init(typeItem);
}

void GameController::HideAllPopups() {
  if (PopupUI* menu = PopupUI::Instance()) menu->HideAll();
}

engine::Transform* GameController::PopupRoot() {
  // Null without a PopupUI, so callers must test the result.
  PopupUI* menu = PopupUI::Instance();
  return menu ? menu->transform() : nullptr;
}

}  // namespace game
