// Level rewards: a 30 x 6 table, row r for player level r + 1, columns in TypeItem order
// (gold, tickets, unscrew, replay, undo, drilling machine). Static, never saved.
#pragma once

#include <array>
#include <vector>

namespace game {

class DataRewad {
 public:
  static constexpr int kLevels = 30;
  static constexpr int kColumns = 6;
  static const std::array<std::array<int, kColumns>, kLevels>& arrayReward();
  // The six values for level lv (1..30). A level outside the table is reported and gives
  // no reward (six zeros).
  static std::vector<int> GetReward(int lv);
};

}  // namespace game
