// The home screen's leaderboard entries.
#pragma once

#include <string>
#include <vector>

#include "game/data/Data.h"

namespace game {

struct PlayerLeader {
  std::string name;
  int score = 0;
  void Fields(engine::FieldIO& f) {
    f("name", name);
    f("score", score);
  }
};

class DataLeaderBoard : public Data<DataLeaderBoard> {
 public:
  static constexpr const char* kDataName = "DataLeaderBoard";
  static constexpr int MAX = 150;
  void Fields(engine::FieldIO& f) { f("AllPlayerLeader", AllPlayerLeader); }
  // MAX entries named "0".."149" with score 0.
  void Init() override;

  std::vector<PlayerLeader> AllPlayerLeader;
};

}  // namespace game
