/*
 * Records the player's consent and then runs the continuation given to InitData. Start wires the
 * buttons, and InitData should run before the accept tap, since without a continuation the popup
 * just closes.
 */
#include "game/screens/PopUpPolicy.h"

#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/data/Config.h"
#include "game/platform/GameHelper.h"

namespace game {

PW_REGISTER_COMPONENT(PopUpPolicy)

void PopUpPolicy::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("btnAccept", btnAccept);
  f("btnPolicy", btnPolicy);
  f("btnTerms", btnTerms);
}

void PopUpPolicy::Start() {
  if (btnAccept) subs_[0] = btnAccept->onClick.Subscribe([this] { OnAcceptClick(); });
  if (btnPolicy) subs_[1] = btnPolicy->onClick.Subscribe([this] { OpenLinkClick(0); });
  if (btnTerms) subs_[2] = btnTerms->onClick.Subscribe([this] { OpenLinkClick(1); });
}

void PopUpPolicy::InitData(std::function<void()> act) {
  mAct = std::move(act);
  GameHelper::SetFirUserProperty("vermo_pr_step", "OpenGame");
}

void PopUpPolicy::OpenLinkClick(int index) {
  // An index other than 0 opens the terms.
  GameHelper::OpenUrl(index == 0 ? Config::LINK_POLICY() : Config::LINK_TERMS());
}

void PopUpPolicy::OnAcceptClick() {
  // Consent is saved before the continuation runs, so an interrupted load does not lose it.
  engine::Prefs::SetInt(Config::KEY_POLICY, 1);
  engine::Prefs::Save();
  if (auto* menu = PopupUI::Instance()) menu->Hide<PopUpPolicy>();
  // The continuation may load a scene; keep a copy in case this popup is gone by then.
  auto act = mAct;
  if (act) act();
  // The popup may be gone here, so nothing after act() may touch its members.
  GameHelper::SetFirUserProperty("vermo_pr_step", "LoadingScreen");
}

}  // namespace game
