// The home scene's main frame: a popup that stays open over the three tab screens (shop on the
// left, home with the level map in the centre, skins on the right). It carries the tab bar,
// the settings button, the gold and ticket counters (whose icons are where reward flights
// land) and the ticket-pack button, and slides the tab screens sideways.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/core/Action.h"
#include "engine/scene/Object.h"
#include "game/ui/Menu.h"

namespace engine {
class Button;
class Text;
class Transform;
class RectTransform;
}  // namespace engine

namespace game {

class DataPlayer;

// The tab screens in their left-to-right order; a slide moves by the difference of two values.
enum class TypeTabMain : int { None = -1, TabIAP = 0, TabHome = 1, TabShopSkin = 2 };

class PopUpFeatureGame : public Panel {
  PW_COMPONENT(PopUpFeatureGame)
 public:
  PopUpFeatureGame() {
    typeTab = TypeTabMain::TabHome;
    physicBackEnable = true;
  }
  void Fields(engine::FieldIO& f) override;
  void Update() override;
  // The back key on the bare frame does nothing (it never closes the home scene's frame).
  bool HandleBackKey() override { return true; }

  // First showing: buttons, counters, the side screens' preparation, the home tab.
  void Init();
  // Tab-button looks: the given tab selected, the others not.
  void OpenTab(TypeTabMain type);
  // Slides every tab screen by (typeStart - typeTo) frame widths over 1 / speedTranslation s.
  // A tab or ticket tap while a slide runs selects its tab look at once and starts its slide
  // when the running one ends (the latest such tap wins): slides never overlap, so the screens
  // always come to rest on whole widths, and the tab tapped last is the one shown.
  void Translation(TypeTabMain typeStart, TypeTabMain typeTo);
  void ShowAll();
  void InitPanel(TypeTabMain type);
  engine::Transform* GetPanels(TypeTabMain type);
  void ActivePanels(TypeTabMain type);
  void UpdateData(DataPlayer& player);
  // The width of the canvas that holds the popup stack: one tab step.
  float width() const;
  // Fits a tab screen's `body` between the bottom of the top bar and the top of the tab bar,
  // across the body parent's whole width, and draws it at the frame's scale (the frame's
  // canvas follows the screen's width while the screens' canvas keeps the camera's height, so
  // the two differ on screens that are not 9:16), shrunk where the room would be under
  // minBodyHeight units. Does nothing while the frame is hidden or without the bars.
  void FitBetweenBars(engine::RectTransform* body, float minBodyHeight) const;
  bool sliding() const { return static_cast<bool>(actionUpdate); }
  // Whether a tap waits for the running slide to end.
  bool tapPending() const { return static_cast<bool>(pendingTap_); }

  engine::Ref<engine::Button> btnShopIAP, btnHome, btnShopSkin, btnSetting, btnPackTicket;
  std::array<engine::Ref<engine::Transform>, 2> tabShopIAP, tabHome, tabSkin;
  engine::Ref<engine::Text> txtGold, txtTickets;
  engine::Ref<engine::Transform> iconCoins, iconTicket;
  // The bars along the top and bottom edges: they lie over the tab screens.
  engine::Ref<engine::RectTransform> topBar, tabBar;
  float speedTranslation = 3.5f;
  TypeTabMain typeTab;
  std::function<void()> actionStart;
  std::function<void()> actionUpdate;
  bool init = false;

 private:
  void TabTap(TypeTabMain type);
  void TicketTap();
  std::function<void()> pendingTap_;
  engine::Subscription subData_;
};

}  // namespace game
