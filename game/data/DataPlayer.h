// The player's profile: level reached, gold and tickets, booster stock and display language.
// Every setter saves at once. The profile never checks balances and raises no events:
// callers check the price first and raise GameAction::ActionUpdateDataPlayer themselves.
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
  std::vector<int> useItem;  // 0 unscrew, 1 replay, 2 undo, 3 drilling machine

 private:
  // A list shorter than four (a damaged or hand-edited file) reads 0 for the missing boosters
  // and grows when one of them is set.
  int ItemAt(size_t i) const { return i < useItem.size() ? useItem[i] : 0; }
  void SetItemAt(size_t i, int amount);
};

}  // namespace game
