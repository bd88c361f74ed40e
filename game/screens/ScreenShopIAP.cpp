/*
 * Runs the shop tab: it finds the shop panels under the screen, sets each one up once and then
 * refreshes them through one shared hook. Every Init settles the layout, fits the body and raises
 * the hook, and the panels answer in OnRefresh. Update fits the body again each frame, and the
 * scrolling half moves the content to a named panel.
 */
#include "game/screens/ScreenShopIAP.h"

#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "engine/ui/Widgets.h"
#include "game/core/GameAction.h"
#include "game/screens/PopUpFeatureGame.h"

namespace game {

PW_REGISTER_COMPONENT(PackIAP)
PW_REGISTER_COMPONENT(ScreenShopIAP)

void PackIAP::Init() {
  if (initialised_) return;
  // Set before OnInit so a nested Init call returns at once. The subscription lasts until
  // OnDestroy resets it.
  initialised_ = true;
  sub_ = GameAction::actionUpdateUIIAP.Subscribe([this] { OnRefresh(); });
  OnInit();
}

void ScreenShopIAP::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("scrollRect", scrollRect);
  f("contentPanel", contentPanel);
  f("body", body);
  f("minBodyHeight", minBodyHeight);
}

void ScreenShopIAP::Update() { FitBody(); }

void ScreenShopIAP::FitBody() {
  PopupUI* popups = PopupUI::Instance();
  if (auto* frame = popups ? popups->GetPanelByName<PopUpFeatureGame>() : nullptr)
    frame->FitBetweenBars(body.Get(), minBodyHeight);
}

void ScreenShopIAP::Init() {
  if (!init) {
    allPack.clear();
    for (PackIAP* pack : gameObject()->GetComponentsInChildren<PackIAP>(true)) {
      allPack.emplace_back(pack);
      pack->Init();
    }
    init = true;
  }
  engine::Canvas::ForceUpdateCanvases();
  FitBody();
  RefershUI();
}

void ScreenShopIAP::RefershUI() { GameAction::actionUpdateUIIAP.Invoke(); }

void ScreenShopIAP::OpenTicketPack() { SnapTo(FindPack("PackTrading")); }

engine::RectTransform* ScreenShopIAP::FindPack(const std::string& name) const {
  for (auto& r : allPack)
    if (PackIAP* p = r.Get(); p && p->gameObject()->name() == name) return p->gameObject()->rectTransform();
  return nullptr;
}

void ScreenShopIAP::SnapTo(engine::RectTransform* target) {
  if (!target || !scrollRect || !contentPanel) return;
  engine::Canvas::ForceUpdateCanvases();
  engine::Transform* view = scrollRect->transform();
  engine::Vec2 a = view->InverseTransformPoint(contentPanel->position().xy());
  engine::Vec2 b = view->InverseTransformPoint(target->position().xy());
  // The first move lines the target up with the content's origin; the second lowers it and zeroes
  // x. With a.y - b.y = 700 and a target 400 high, y ends at 700 - (200 + 100) = 400.
  contentPanel->SetAnchoredPosition(a - b);
  engine::Vec2 pos = contentPanel->anchoredPosition();
  contentPanel->SetAnchoredPosition({0, pos.y - (target->rect().height * 0.5f + 100)});
  scrollRect->StopMovement();
}

}  // namespace game
