/*
 * Builds the level reward table once, on the first request, and hands out copies of single rows.
 * Most levels pay 10 gold, and the levels written out below replace that default row.
 */
#include "game/data/DataRewad.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

const std::array<std::array<int, DataRewad::kColumns>, DataRewad::kLevels>& DataRewad::arrayReward() {
  static const auto table = [] {
    std::array<std::array<int, kColumns>, kLevels> t{};
    for (auto& row : t) row = {10, 0, 0, 0, 0, 0};
    // The index is the level minus one, so level 4 sits in row 3 and pays 20 gold and one undo.
    t[4 - 1] = {20, 0, 0, 0, 1, 0};
    t[9 - 1] = {20, 1, 0, 1, 0, 0};
    t[14 - 1] = {20, 0, 1, 0, 0, 0};
    t[19 - 1] = {20, 1, 0, 0, 0, 1};
    t[24 - 1] = {20, 0, 0, 0, 1, 0};
    t[29 - 1] = {20, 2, 0, 1, 0, 1};
    return t;
  }();
  return table;
}

std::vector<int> DataRewad::GetReward(int lv) {
  if (lv < 1 || lv > kLevels) {
    engine::Log::Error("[DataRewad] no reward for level " + std::to_string(lv));
    return std::vector<int>(kColumns, 0);
  }
  const auto& row = arrayReward()[static_cast<size_t>(lv - 1)];
  return std::vector<int>(row.begin(), row.end());
}

}  // namespace game
