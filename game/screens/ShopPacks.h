// The shop tab's two panels. PackDaily: a rewarded advertisement for 25 gold or for 1 ticket,
// each up to three times a day (counters in DataIAP, refilled at local midnight). PackTrading:
// gold for tickets at two fixed rates. Both credit through the reward flight into the main
// frame's counters.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/screens/ScreenShopIAP.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class PackDaily : public PackIAP {
  PW_COMPONENT(PackDaily)
 public:
  static constexpr int kGold = 25, kTickets = 1;
  void Fields(engine::FieldIO& f) override;
  // Credits and flies to the frame's counter (advertisement tags 3 and 4 lead here).
  void ClaimRewardGold(int amount);
  void ClaimRewardTicket(int amount);
  // The claims an advertisement pays out.
  void OnGoldWatched();
  void OnTicketWatched();

  engine::Ref<engine::Text> txtAdsGold, txtAdsTickets;
  engine::Ref<engine::Button> btnClaimGold, btnClaimTicket;

 protected:
  void OnInit() override;
  void OnRefresh() override;
};

class PackTrading : public PackIAP {
  PW_COMPONENT(PackTrading)
 public:
  struct Offer {
    int gold, tickets;
  };
  static constexpr Offer kSliver{100, 3}, kGoldOffer{300, 10};
  void Fields(engine::FieldIO& f) override;
  // Not enough gold: the notice only. Otherwise pays and flies the tickets in.
  void Trade(Offer offer);
  void ClaimRewardTicket(int amount);

  engine::Ref<engine::Button> btnTradeGoldSliver, btnTradeGoldGold;

 protected:
  void OnInit() override;
};

// Flies `amount` gold (or tickets) from a screen point (default: the bottom centre) into the
// main frame's counter, writing and pulsing its text as icons land. Credits even without a frame.
void FlyGold(int amount, std::optional<engine::Vec3> from = std::nullopt);
void FlyTickets(int amount, std::optional<engine::Vec3> from = std::nullopt);

}  // namespace game
