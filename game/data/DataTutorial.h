// Which in-game tutorials the player has completed.
#pragma once

#include "game/data/Data.h"

namespace game {

enum class Tutorial : int { UnScew = 0, Replay = 1, Undo = 2, Drilling = 3, FeatureScreen = 4 };

class DataTutorial : public Data<DataTutorial> {
 public:
  static constexpr const char* kDataName = "DataTutorial";
  void Fields(engine::FieldIO& f);
  void Init() override;
  // Sets the flag of that tutorial and saves.
  void DoneTutorial(Tutorial tutorial);

  bool IsUnlockItemUnScew = false;
  bool IsUnlockItemReplay = false;
  bool IsUnlockItemUndo = false;
  bool IsUnlockItemDrilling = false;
  bool IsIntroFeaureScreen = false;
};

}  // namespace game
