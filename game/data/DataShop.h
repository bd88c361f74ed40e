// The skin catalogue: four lists (screw characters, backgrounds, boards, screws) of items with
// an id, a status and a gold price, and one counter of rewarded advertisements watched toward a
// free unlock, shared by all items. At most one item per catalogue is selected.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "game/data/Data.h"

namespace engine {
class Sprite;
}

namespace game {

enum class TypeStatusItemGame : int { Lock = 0, Unlock = 1, Select = 2 };
enum class TypeShop : int { Shop1 = 0, Shop2 = 1, Shop3 = 2, Shop4 = 3 };

struct ItemGame {
  int id = 0;
  TypeStatusItemGame typeStatusGame = TypeStatusItemGame::Lock;
  int cost = 0;
  void Fields(engine::FieldIO& f) {
    f("id", id);
    f("typeStatusGame", typeStatusGame);
    f("cost", cost);
  }
};

class DataShop : public Data<DataShop> {
 public:
  static constexpr const char* kDataName = "DataShop";
  void Fields(engine::FieldIO& f);
  void Init() override;
  // Each catalogue holds every shipped item once, at most one of them selected; the counters
  // stay in 0 <= adsRemain < ads.
  void Repair() override;

  void SetSelectScrewCharacter(int i);
  void SetSelectBG(int i);
  void SetSelectBoard(int i);
  void SetSelectScew(int i);

  ItemGame* GetItemShopScewCharacter(int id);
  ItemGame* GetItemShopBG(int id);
  ItemGame* GetItemShopBoard(int id);
  ItemGame* GetItemScew(int id);

  // (head, tail) of the selected screw; (null, null) when none is selected.
  std::pair<std::shared_ptr<engine::Sprite>, std::shared_ptr<engine::Sprite>> GetSpriteScew() const;
  std::shared_ptr<engine::Sprite> GetSpriteBoard() const;
  std::shared_ptr<engine::Sprite> GetSpriteBG() const;
  // Position of the selected screw character; the number of characters when none is selected.
  int GetSkin() const;
  // Every locked item becomes owned; selections stay.
  void OpenAll();

  std::vector<ItemGame> shopScewCharacter;
  std::vector<ItemGame> shopBG;
  std::vector<ItemGame> shopBoard;
  std::vector<ItemGame> shopScew;
  int ads = 5;
  int adsRemain = 0;
};

}  // namespace game

template <>
struct engine::EnumNames<game::TypeStatusItemGame> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Lock"}, {1, "Unlock"}, {2, "Select"}};
};
