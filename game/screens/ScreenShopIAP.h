// The shop tab: a vertical scroll view of shop panels (the daily pack "PackDaily" and the
// gold-for-tickets trading "PackTrading"). Each panel is a PackIAP: set up once over its life,
// refreshed whenever GameAction::actionUpdateUIIAP is raised (each showing of the shop, the
// daily timer, a claim).
#pragma once

#include <vector>

#include "engine/core/Action.h"
#include "engine/scene/Object.h"
#include "game/ui/Menu.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace game {

// Base of the shop panels. The shop screen calls Init; OnInit runs the first time only, OnRefresh
// on every actionUpdateUIIAP while the panel lives.
class PackIAP : public engine::Component {
  PW_COMPONENT(PackIAP)
 public:
  void Init();
  bool initialised() const { return initialised_; }
  void OnDestroy() override { sub_.Reset(); }

 protected:
  virtual void OnInit() {}
  virtual void OnRefresh() {}

 private:
  bool initialised_ = false;
  engine::Subscription sub_;
};

class ScreenShopIAP : public Panel {
  PW_COMPONENT(ScreenShopIAP)
 public:
  void Fields(engine::FieldIO& f) override;
  void Update() override;
  // First call: collects and sets up the panels; every call: RefershUI.
  void Init();
  void RefershUI();
  // Scrolls to the trading panel.
  void OpenTicketPack();
  // The rectangle of the shop panel whose object has that name, or null.
  engine::RectTransform* FindPack(const std::string& name) const;
  // Scrolls so the target lies half its height plus 100 units below the view's reference point.
  void SnapTo(engine::RectTransform* target);

  // Keeps `body` between the main frame's bars at the frame's scale, at least minBodyHeight
  // units tall (PopUpFeatureGame::FitBetweenBars).
  void FitBody();

  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::RectTransform> contentPanel;
  // The screen's content between the main frame's top bar and its tab bar: the scroll view.
  engine::Ref<engine::RectTransform> body;
  float minBodyHeight = 1000;  // the title and the whole daily pack
  std::vector<engine::Ref<PackIAP>> allPack;
  bool init = false;
};

}  // namespace game
