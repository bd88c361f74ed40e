// The player's profile: level reached, gold and tickets, booster stock and display language.
// Every setter saves at once. The profile never checks balances and raises no events:
// callers check the price first and raise GameAction::ActionUpdateDataPlayer themselves.
// Additions saturate at the int range instead of wrapping. A won level and the reward the win
// popup grants for it are kept consistent across a kill: the win saves the new level together
// with the level whose reward is still owed (`levelRewardPending`), and the grant saves the
// reward together with clearing it; a reward still owed at start-up is granted then.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/TypeItem.h"
#include "game/data/Data.h"

namespace engine {
class Sprite;
}

namespace game {

class DataPlayer : public Data<DataPlayer> {
 public:
  static constexpr const char* kDataName = "DataPlayer";
  void Fields(engine::FieldIO& f);
  // First run: level 1, no gold or tickets, one of each booster, language from the region.
  void Init() override;
  // Values read from the file into range: level 1..kLevelEnd, levelUI 1..level, balances,
  // booster counts and skins not negative, language 0 or 1, a pending reward only for a level
  // already won.
  void Repair() override;

  void SetCoins(int coins);
  void AddCoins(int coins);
  void MinusCoins(int coins);
  void SetTicket(int tickets);
  void AddTicket(int tikets);
  void MinusTicks(int tickets);
  void SetLevel(int level);
  void SetItemUnScew(int amount);
  void SetItemReplay(int amount);
  void SetItemUndo(int amount);
  void SetItemDrilling(int amount);

  // A level won on its last stage, as one save: levelUI = lvCurr; the level becomes lvCurr + 1
  // when `advance`; when `rewardOwed` the reward of lvCurr is kept owed until AddReward grants
  // it. A reward still owed from an earlier win is granted in the same save.
  void RecordWin(int lvCurr, bool advance, bool rewardOwed);
  // Grants six amounts in reward-table order (gold, tickets, unscrew, replay, undo, drilling
  // machine) as one save; settles the owed reward when it is the one of `forLevel`.
  void AddReward(const std::vector<int>& amounts, int forLevel = 0);
  // Grants a reward that a win left owed (the game stopped before the win popup). Returns the
  // level it belonged to, or 0 when none was owed.
  int GrantPendingReward();

  // One past the highest level: the player has won every level.
  static constexpr int kLevelEnd = 31;
  // a + b, kept within the int range.
  static int SaturatingAdd(int a, int b);

  int remainItemUnScew() const { return ItemAt(0); }
  int remainItemReplay() const { return ItemAt(1); }
  int remainItemUndo() const { return ItemAt(2); }
  int remainItemDrilling() const { return ItemAt(3); }

  // Booster stock by item: 0 for the currencies (gold, tickets). Setting a currency changes
  // nothing and returns false.
  int ItemCount(TypeItem type) const;
  bool SetItemCount(TypeItem type, int count);

  // The picture "SkinBg/" + skin1.
  std::shared_ptr<engine::Sprite> GetSpriteBG() const;

  std::string countryName;
  int indexCountry = 0;
  int levelUI = 1;
  int level = 1;
  int tickets = 0;
  int gold = 0;
  int skin1 = 0;
  int skin2 = 0;
  int skin3 = 0;
  std::vector<int> useItem;    // 0 unscrew, 1 replay, 2 undo, 3 drilling machine
  int levelRewardPending = 0;  // level whose win-popup reward is still owed (0: none)

 private:
  // A list shorter than four (a damaged or hand-edited file) reads 0 for the missing boosters
  // and grows when one of them is set.
  int ItemAt(size_t i) const { return i < useItem.size() ? useItem[i] : 0; }
  void SetItemAt(size_t i, int amount);
  void Grant(const std::vector<int>& amounts);
};

}  // namespace game
