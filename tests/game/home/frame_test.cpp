// The home frame: tab slides (geometry, timing, taps during a slide), the tab looks, the
// counters, and the ticket button's jump to the trading panel.
#include <array>
#include <cmath>
#include <utility>

#include "engine/device/Device.h"
#include "engine/ui/Widgets.h"
#include "game/core/GameAction.h"
#include "game/home/HomeHarness.h"
#include "game/screens/ScreenShopIAP.h"
#include "game/screens/ScreenShopSkin.h"

using namespace hometest;
using game::TypeTabMain;

namespace {

class FrameTest : public HomeTest {
 protected:
  engine::Transform* Screen(TypeTabMain t) { return frame->GetPanels(t); }
  float X(TypeTabMain t) { return Screen(t)->localPosition().x; }
  bool Active(TypeTabMain t) { return Screen(t)->gameObject()->activeSelf(); }
  // Frames until the running slide has ended; returns how many.
  int Settle() {
    int n = 0;
    while (frame->sliding() && n < 120) Frames(1), ++n;
    return n;
  }
  bool Selected(std::array<engine::Ref<engine::Transform>, 2>& looks) {
    return !looks[0]->gameObject()->activeSelf() && looks[1]->gameObject()->activeSelf();
  }
};

TEST_F(FrameTest, TabsSlideByWholeWidthsInTheSameTime) {
  StartHome(5, 5);
  const float w = frame->width();
  EXPECT_NEAR(w, 1080, 1);
  EXPECT_TRUE(Selected(frame->tabHome));
  EXPECT_EQ(game::ScreenUI::Instance()->GetPanelByName<game::ScreenShopIAP>(), nullptr)
      << "the side screens wait for the first slide";

  // Home -> skins: every screen one width to the left.
  Tap(frame->btnShopSkin.Get());
  EXPECT_TRUE(Selected(frame->tabSkin));
  EXPECT_FALSE(Selected(frame->tabHome));
  Frames(3);
  EXPECT_LT(X(TypeTabMain::TabHome), 0);
  EXPECT_GT(X(TypeTabMain::TabHome), -w) << "mid-slide";
  int oneStep = 3 + Settle();
  EXPECT_NEAR(X(TypeTabMain::TabIAP), -2 * w, 0.5f);
  EXPECT_NEAR(X(TypeTabMain::TabHome), -w, 0.5f);
  EXPECT_NEAR(X(TypeTabMain::TabShopSkin), 0, 0.5f);
  EXPECT_TRUE(Active(TypeTabMain::TabShopSkin));
  EXPECT_FALSE(Active(TypeTabMain::TabHome)) << "only the shown screen stays active";

  // Skins -> shop: two widths in the same time.
  Tap(frame->btnShopIAP.Get());
  int twoSteps = Settle();
  EXPECT_NEAR(twoSteps, oneStep, 1);
  EXPECT_GE(oneStep + 3, 17);  // about 0.3 s
  EXPECT_NEAR(X(TypeTabMain::TabIAP), 0, 0.5f);
  EXPECT_NEAR(X(TypeTabMain::TabHome), w, 0.5f);
  EXPECT_NEAR(X(TypeTabMain::TabShopSkin), 2 * w, 0.5f);

  // The shown tab again only refreshes the looks.
  Tap(frame->btnShopIAP.Get());
  EXPECT_FALSE(frame->sliding());
  // Taps during a slide: the latest one is taken when the running slide has come to rest.
  Tap(frame->btnHome.Get());
  Tap(frame->btnShopIAP.Get());
  Tap(frame->btnShopSkin.Get());
  EXPECT_EQ(frame->typeTab, TypeTabMain::TabHome) << "the running slide goes on to its tab";
  EXPECT_TRUE(frame->tapPending());
  EXPECT_TRUE(Selected(frame->tabSkin)) << "the looks show the tab tapped last";
  EXPECT_FALSE(Selected(frame->tabHome));
  int n = 0;
  while (frame->typeTab == TypeTabMain::TabHome && n < 60) Frames(1), ++n;
  EXPECT_NEAR(X(TypeTabMain::TabHome), 0, 0.5f) << "the first slide ended on whole widths";
  EXPECT_EQ(frame->typeTab, TypeTabMain::TabShopSkin);
  EXPECT_FALSE(frame->tapPending());
  Settle();
  for (TypeTabMain t : {TypeTabMain::TabIAP, TypeTabMain::TabHome, TypeTabMain::TabShopSkin})
    EXPECT_NEAR(X(t), (static_cast<int>(t) - 2) * w, 0.5f) << static_cast<int>(t);
  EXPECT_TRUE(Active(TypeTabMain::TabShopSkin));
  EXPECT_FALSE(Active(TypeTabMain::TabHome));
}

TEST_F(FrameTest, CountersFollowTheProfile) {
  StartHome(5, 5);
  Player().SetCoins(345);
  Player().SetTicket(12);
  game::GameAction::ActionUpdateDataPlayer.Invoke(Player());
  EXPECT_EQ(frame->txtGold->text(), "345");
  EXPECT_EQ(frame->txtTickets->text(), "12");
  ASSERT_TRUE(frame->iconCoins && frame->iconTicket);
}

// From the home tab the ticket button slides to the shop and scrolls the trading panel to half
// its height plus 100 units below the scroll view's reference point.
TEST_F(FrameTest, TicketButtonScrollsTheShopToTheTradingPanel) {
  StartHome(5, 5);
  Tap(frame->btnPackTicket.Get());
  auto* shop = game::ScreenUI::Instance()->GetPanelByName<game::ScreenShopIAP>();
  ASSERT_NE(shop, nullptr);
  engine::RectTransform* trading = shop->FindPack("PackTrading");
  ASSERT_NE(trading, nullptr);
  EXPECT_EQ(shop->FindPack("NoSuchPack"), nullptr);
  ASSERT_EQ(shop->allPack.size(), 2u);
  for (auto& p : shop->allPack) EXPECT_TRUE(p->initialised());
  Settle();
  Frames(30);
  EXPECT_EQ(frame->typeTab, TypeTabMain::TabIAP);
  EXPECT_TRUE(Selected(frame->tabShopIAP));
  engine::Transform* view = shop->scrollRect->transform();
  engine::Vec2 at = view->InverseTransformPoint(trading->position().xy());
  EXPECT_NEAR(at.y, -(trading->rect().height * 0.5f + 100), 1);
  // ... which leaves the whole panel on screen, between the top bar and the tab bar.
  auto screenY = [](engine::RectTransform* r, int corner) {
    engine::Vec2 k[4];
    r->GetWorldCorners(k);
    return r->gameObject()->GetComponentInParent<engine::Canvas>()->WorldToScreenPoint(k[corner]).y;
  };
  EXPECT_GT(screenY(trading, 0), screenY(frame->btnHome->gameObject()->rectTransform(), 1));
  EXPECT_LT(screenY(trading, 1), screenY(frame->btnSetting->gameObject()->rectTransform(), 0));
}

// The shop tab's body fills the room between the frame's bars and is drawn at the frame's
// scale (its canvas follows the width, the screens' the height), shrunk only where the title
// and the whole daily pack would not fit; the daily pack then shows whole.
class ShopTabScreens : public FrameTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // Lower and upper screen edge and screen pixels per unit of a rectangle.
  static std::array<float, 3> Edges(engine::RectTransform* r) {
    engine::Vec2 k[4];
    r->GetWorldCorners(k);
    engine::Canvas* canvas = r->gameObject()->GetComponentInParent<engine::Canvas>();
    float lo = canvas->WorldToScreenPoint(k[0]).y, hi = canvas->WorldToScreenPoint(k[1]).y;
    return {lo, hi, (hi - lo) / r->rect().height};
  }
};

TEST_P(ShopTabScreens, BodySitsBetweenTheBarsAtTheFrameScale) {
  engine::Device::SetScreenSize(GetParam().first, GetParam().second);
  StartHome(5, 5);
  Tap(frame->btnShopIAP.Get());
  Settle();
  Frames(5);
  auto* shop = game::ScreenUI::Instance()->GetPanelByName<game::ScreenShopIAP>();
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(shop->body.Get(), nullptr);
  auto top = Edges(frame->topBar.Get());
  auto bar = Edges(frame->tabBar.Get());
  auto view = Edges(shop->scrollRect->gameObject()->rectTransform());
  EXPECT_NEAR(view[1], top[0], 1);
  EXPECT_NEAR(view[0], bar[1], 1);
  auto pack = Edges(shop->FindPack("PackDaily"));
  EXPECT_LE(pack[2], top[2] + 0.01f);
  const float bodyUnits = (view[1] - view[0]) / pack[2];
  EXPECT_TRUE(std::abs(pack[2] - top[2]) < 0.01f || std::abs(bodyUnits - shop->minBodyHeight) < 1)
      << pack[2] << " " << top[2] << " " << bodyUnits;
  EXPECT_GT(pack[0], bar[1]) << "the daily pack shows whole";
  EXPECT_LT(pack[1], top[0]);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShopTabScreens,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{1600, 1920}, std::pair{540, 960},
                                           std::pair{1080, 2400}));

TEST_F(FrameTest, BackKeyClosesTheTopPopupButNeverTheFrame) {
  StartHome(5, 5);
  Key(engine::Key::Escape);
  EXPECT_TRUE(frame->gameObject()->activeSelf()) << "the bare frame ignores the back key";
  Tap(frame->btnSetting.Get());
  auto* menu = game::PopupUI::Instance();
  ASSERT_TRUE(menu->GetActivingPanelByName("PopupSetting"));
  Key(engine::Key::Escape);
  EXPECT_FALSE(menu->GetActivingPanelByName("PopupSetting"));
  EXPECT_TRUE(frame->gameObject()->activeSelf());
}

}  // namespace
