// The daily pack's counters: claims left today for gold and for tickets, refilled every local
// midnight by the timer "KEY_DAILY".
#pragma once

#include "game/data/Data.h"

namespace game {

class DataIAP : public Data<DataIAP> {
 public:
  static constexpr const char* kDataName = "DataIAP";
  void Fields(engine::FieldIO& f);
  // First run: full counters and the daily refill timer.
  void Init() override;
  // Full counters, saved.
  void Reset();

  int maxGold = 3;
  int maxTicket = 3;
  int currClaimGold = 3;
  int currTicket = 3;
};

}  // namespace game
