// The daily pack's counters: claims left today for gold and for tickets, refilled every local
// midnight by the timer "KEY_DAILY".
#pragma once

#include "game/data/Data.h"

namespace game {

class DataIAP : public Data<DataIAP> {
 public:
  static constexpr const char* kDataName = "DataIAP";
  static constexpr const char* kDailyTimer = "KEY_DAILY";
  static constexpr int kDailyClaims = 3;
  void Fields(engine::FieldIO& f);
  // First run: full counters and the daily refill timer.
  void Init() override;
  // Full counters, saved.
  void Reset();
  // Counters read from the file: none negative, claims left at most the daily allowance.
  void Repair() override;
  // The daily refill timer is registered again when the timer list lost it (a damaged or
  // missing Time.txt), so the pack keeps refilling at local midnight.
  void OnLoaded() override;

  int maxGold = 3;
  int maxTicket = 3;
  int currClaimGold = 3;
  int currTicket = 3;
};

}  // namespace game
