// The shop tab's daily pack and trading, and the reward flight into the frame's counters: what
// is credited when, what the counters show as icons land, and the daily limits.
#include <vector>

#include "engine/device/Device.h"
#include "engine/platform/NativeBridge.h"
#include "engine/ui/UI.h"
#include "game/core/GameAction.h"
#include "game/data/DataIAP.h"
#include "game/data/ResourceAnim.h"
#include "game/home/HomeHarness.h"
#include "game/platform/AdsManager.h"
#include "game/platform/FakePhone.h"
#include "game/screens/ScreenShopIAP.h"
#include "game/screens/ShopPacks.h"
#include "game/ui/GameText.h"
#include "game/ui/Notification.h"

using namespace hometest;

namespace {

game::DataIAP& Iap() { return game::GameData::GetData<game::DataIAP>(); }

class EconomyTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    phone = std::make_shared<platformtest::FakePhone>();
    engine::NativeBridge::Install(phone);
  }
  void TearDown() override {
    engine::Device::SetClockOverride(std::nullopt);
    HomeTest::TearDown();
  }
  void OpenShop() {
    Tap(frame->btnShopIAP.Get());
    Frames(40);
    shop = game::ScreenUI::Instance()->GetPanelByName<game::ScreenShopIAP>();
    ASSERT_NE(shop, nullptr);
    daily = engine::FindObjectOfType<game::PackDaily>();
    trading = engine::FindObjectOfType<game::PackTrading>();
    ASSERT_TRUE(daily && trading);
  }
  // The rewarded advertisement the last tap asked for ends with `state`; tag is the placement
  // the phone reports back (the game pays only for the tag it asked with).
  void AdEnds(int state, int tag) {
    const game::DelegateShowAdsCb& cb = game::AdsManager::Instance()->PendingGift();
    ASSERT_TRUE(cb) << "no rewarded advertisement was asked for";
    cb(state, game::ADS_IRON_C, tag);
    Frames(2);
  }
  size_t AdsAsked() { return phone->Calls("showGiftWithType").size(); }
  std::string Notice() { return gm()->notification->txtNotif->text(); }
  // Runs frames until no icon flies (at most three seconds).
  void Land() {
    for (int i = 0; i < 180 && game::ResourceAnim::Get()->flying() > 0; ++i) Frames(1);
    Frames(2);
  }
  std::shared_ptr<platformtest::FakePhone> phone;
  game::ScreenShopIAP* shop = nullptr;
  game::PackDaily* daily = nullptr;
  game::PackTrading* trading = nullptr;
};

// Credit first; then 100 gold lands as five icons of 20, 25 as one, 10 as none.
TEST_F(EconomyTest, FlightCreditsAtOnceAndCountsUpAsIconsLand) {
  StartHome(5, 5);
  struct Case {
    int amount, icons;
  } cases[] = {{100, 5}, {25, 1}, {10, 0}};
  for (Case c : cases) {
    Player().gold = 40;
    std::vector<int> seen;
    int finals = 0;
    auto sub = game::GameAction::ActionUpdateDataPlayer.Subscribe([&](game::DataPlayer&) { ++finals; });
    game::ResourceAnim::AddRs<game::RsCoins>(c.amount, {540, 0, 0}, frame->iconCoins.Get(),
                                             [&](int v) { seen.push_back(v); });
    EXPECT_EQ(Player().gold, 40 + c.amount) << "credited before any icon moves";
    EXPECT_EQ(game::ResourceAnim::Get()->flying(), c.icons);
    Land();
    ASSERT_EQ(static_cast<int>(seen.size()), c.icons) << c.amount;
    for (int i = 0; i < c.icons; ++i) EXPECT_EQ(seen[i], 40 + (i + 1) * (c.amount / c.icons));
    EXPECT_EQ(finals, 1) << "one final counter update per batch end";
  }
}

// A second flight started before the first lands: the first stops writing once the balance
// passed its goal, so the counter never shows less than the last credit told it.
TEST_F(EconomyTest, OverlappingFlightsNeverShowAStaleValueAndEndOnce) {
  StartHome(5, 5);
  Player().gold = 0;
  std::vector<int> first, second;
  int finals = 0;
  auto sub = game::GameAction::ActionUpdateDataPlayer.Subscribe([&](game::DataPlayer&) { ++finals; });
  game::ResourceAnim::AddRs<game::RsCoins>(25, {540, 0, 0}, frame->iconCoins.Get(), [&](int v) { first.push_back(v); });
  game::ResourceAnim::AddRs<game::RsCoins>(100, {540, 0, 0}, frame->iconCoins.Get(),
                                           [&](int v) { second.push_back(v); });
  Land();
  EXPECT_TRUE(first.empty()) << "balance 125 is past the first flight's goal of 25";
  EXPECT_EQ(second, (std::vector<int>{45, 65, 85, 105, 125}));
  EXPECT_EQ(finals, 1);
}

TEST_F(EconomyTest, SceneChangeMidFlightDropsIconsAndKeepsTheCredit) {
  StartHome(5, 5);
  Player().tickets = 2;
  game::ResourceAnim::AddRs<game::RsTicket>(3, {540, 0, 0}, frame->iconTicket.Get());
  Frames(5);
  auto* anim = game::ResourceAnim::Get();
  EXPECT_EQ(anim->flying(), 3);
  game::GameAction::ActionStartScenePlay.Invoke();
  EXPECT_EQ(anim->flying(), 0);
  EXPECT_TRUE(anim->AllItem.empty());
  EXPECT_EQ(Player().tickets, 5);
}

// The development keys: A flies 100 gold, S on the main frame 100 gold and 100 tickets into its
// counters; each credits at once.
TEST_F(EconomyTest, DevelopmentKeysFlyCurrencyIntoTheCounters) {
  StartHome(5, 5);
  Player().gold = 10;
  Player().tickets = 1;
  Key(engine::Key::S);
  EXPECT_EQ(Player().gold, 110);
  EXPECT_EQ(Player().tickets, 101);
  EXPECT_EQ(game::ResourceAnim::Get()->flying(), 5 + 100);
  Key(engine::Key::A);
  EXPECT_EQ(Player().gold, 210);
  Land();
  EXPECT_EQ(frame->txtGold->text(), "210");
  EXPECT_EQ(frame->txtTickets->text(), "101");
}

TEST_F(EconomyTest, PulseRunningIsNotRestarted) {
  StartHome(5, 5);
  auto* anim = game::ResourceAnim::Get();
  engine::Transform* t = frame->txtGold->transform();
  anim->PlayAnim(t);
  Frames(3);
  float mid = t->localScale().x;
  EXPECT_GT(mid, 1.0f);
  anim->PlayAnim(t);
  EXPECT_EQ(std::count(anim->containAnim.begin(), anim->containAnim.end(), t), 1);
  Frames(20);
  EXPECT_FALSE(anim->pulsing(t));
  EXPECT_FLOAT_EQ(t->localScale().x, 1.0f);
}

// Three gold claims leave 0/3 and a dead button; tickets are counted apart; an advertisement
// closed early pays nothing; at midnight the timer refills the pack and the open shop shows 3/3.
TEST_F(EconomyTest, DailyPackClaimsThreeTimesThenRefillsAtMidnight) {
  const int64_t evening = 20811LL * 86400 + 23 * 3600 + 59 * 60;  // 2026-12-24 23:59:00
  engine::Device::SetClockOverride(evening);
  StartHome(5, 5);
  Player().gold = 0;
  Player().tickets = 0;
  OpenShop();
  EXPECT_EQ(daily->txtAdsGold->text(), "3/3");
  for (int i = 0; i < 3; ++i) {
    Tap(daily->btnClaimGold.Get());
    AdEnds(game::ADS_S_COM_C, 3);
  }
  EXPECT_EQ(Player().gold, 75) << "25 per claim, credited before the coins land";
  EXPECT_EQ(daily->txtAdsGold->text(), "0/3");
  EXPECT_EQ(Iap().currClaimGold, 0);
  EXPECT_FALSE(daily->btnClaimGold->interactable);
  EXPECT_NE(daily->btnClaimGold->gameObject()->GetComponent<engine::Image>()->color, engine::Color::White())
      << "drawn dimmed";
  size_t asked = AdsAsked();
  Tap(daily->btnClaimGold.Get());
  EXPECT_EQ(AdsAsked(), asked) << "no advertisement from a spent button";

  EXPECT_EQ(daily->txtAdsTickets->text(), "3/3");
  Tap(daily->btnClaimTicket.Get());
  AdEnds(game::ADS_S_COM_C, 4);
  EXPECT_EQ(Player().tickets, 1);
  EXPECT_EQ(daily->txtAdsTickets->text(), "2/3");
  Tap(daily->btnClaimTicket.Get());
  AdEnds(game::ADS_S_NOT_COM_C, 4);
  EXPECT_EQ(Player().tickets, 1) << "closed before its end";
  EXPECT_EQ(daily->txtAdsTickets->text(), "2/3");
  Land();
  EXPECT_EQ(frame->txtGold->text(), "75");

  engine::Device::SetClockOverride(evening + 59);
  Frames(1);
  EXPECT_EQ(daily->txtAdsGold->text(), "0/3");
  engine::Device::SetClockOverride(evening + 61);
  Frames(1);
  EXPECT_EQ(daily->txtAdsGold->text(), "3/3");
  EXPECT_EQ(daily->txtAdsTickets->text(), "3/3");
  EXPECT_TRUE(daily->btnClaimGold->interactable);
  EXPECT_EQ(daily->btnClaimGold->gameObject()->GetComponent<engine::Image>()->color, engine::Color::White());
}

// The ticket button brings the trading panel into view; its buttons pay gold for tickets or
// show the notice when the balance is short.
TEST_F(EconomyTest, TradingPaysGoldForTicketsOrRefuses) {
  StartHome(5, 5);
  OpenShop();
  Tap(frame->btnHome.Get());
  Frames(40);
  Tap(frame->btnPackTicket.Get());
  Frames(40);
  struct Case {
    int gold;
    bool big;
    int goldAfter, ticketsAfter;
  } cases[] = {{299, true, 299, 0}, {299, false, 199, 3}, {100, false, 0, 3}, {300, true, 0, 10}};
  for (Case c : cases) {
    SCOPED_TRACE(std::to_string(c.gold) + (c.big ? " for 10" : " for 3"));
    Player().gold = c.gold;
    Player().tickets = 0;
    gm()->notification->txtNotif->SetText("");
    Tap((c.big ? trading->btnTradeGoldGold : trading->btnTradeGoldSliver).Get());
    EXPECT_EQ(Player().gold, c.goldAfter);
    EXPECT_EQ(Player().tickets, c.ticketsAfter);
    EXPECT_EQ(game::ResourceAnim::Get()->flying(), c.ticketsAfter) << "one icon per ticket";
    EXPECT_EQ(Notice(), c.ticketsAfter ? "" : game::GameText::GetText(game::TypeText::NOTI_NOT_ENOUGH_RESOURCES));
    Land();
    if (c.ticketsAfter) {
      EXPECT_EQ(frame->txtTickets->text(), std::to_string(c.ticketsAfter));
    }
  }
}

}  // namespace
