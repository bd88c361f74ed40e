/*
 * Keeps four lists of shop items, each first filled from a constant catalogue, and turns the
 * selected entry of a list into its pictures. The helpers work on one list at a time; the class
 * methods pick the list and save after a change. Item 0 starts out selected, and selecting another
 * item turns the previous one into an owned item, so a list has at most one selection. After
 * loading, Repair rebuilds each list against its catalogue, which also restores the id order that
 * GetSkin's position depends on.
 */
#include "game/data/DataShop.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace game {

namespace {
// The shipped catalogues: item count and gold price of each.
struct Catalogue {
  const char* name;
  int count, cost;
};
// The count also fixes the valid ids, 0 to count - 1, for RepairList, and the price replaces a
// negative one found in the file.
constexpr Catalogue kCharacters{"shopScewCharacter", 11, 200};
constexpr Catalogue kBackgrounds{"shopBG", 4, 200};
constexpr Catalogue kBoards{"shopBoard", 4, 150};
constexpr Catalogue kScrews{"shopScew", 11, 150};

// Appends to the list, so it expects an empty one. Item 0 is selected from the start and carries
// the same price as the rest.
void Fill(std::vector<ItemGame>& list, int count, int cost) {
  for (int p = 0; p < count; ++p)
    list.push_back({p, p == 0 ? TypeStatusItemGame::Select : TypeStatusItemGame::Lock, cost});
}

// One pass both sets the new selection and demotes the old one. The item's current status is not
// looked at, so a locked item becomes selected too, and the caller has to settle ownership first.
// An id that is not in the list leaves nothing selected.
void Select(std::vector<ItemGame>& list, int i) {
  for (auto& it : list) {
    if (it.id == i)
      it.typeStatusGame = TypeStatusItemGame::Select;
    else if (it.typeStatusGame == TypeStatusItemGame::Select)
      it.typeStatusGame = TypeStatusItemGame::Unlock;
  }
}

// The pointer refers to an element inside the list and is valid only until the list is refilled or
// replaced, as RepairList does.
ItemGame* ById(std::vector<ItemGame>& list, int id) {
  for (auto& it : list)
    if (it.id == id) return &it;
  return nullptr;
}

const ItemGame* Selected(const std::vector<ItemGame>& list) {
  for (auto& it : list)
    if (it.typeStatusGame == TypeStatusItemGame::Select) return &it;
  return nullptr;
}

std::shared_ptr<engine::Sprite> Picture(const std::string& prefix, int id) {
  return engine::Sprite::LoadAsset(prefix + std::to_string(id));
}
}  // namespace

void DataShop::Fields(engine::FieldIO& f) {
  f("shopScewCharacter", shopScewCharacter);
  f("shopBG", shopBG);
  f("shopBoard", shopBoard);
  f("shopScew", shopScew);
  f("ads", ads);
  f("adsRemain", adsRemain);
}

void DataShop::Init() {
  Fill(shopScewCharacter, kCharacters.count, kCharacters.cost);
  Fill(shopBG, kBackgrounds.count, kBackgrounds.cost);
  Fill(shopBoard, kBoards.count, kBoards.cost);
  Fill(shopScew, kScrews.count, kScrews.cost);
  ads = 5;
}

namespace {
void Report(const Catalogue& c, const std::string& what) {
  engine::Log::Error(std::string("[DataShop] ") + c.name + ": " + what);
}

// One entry per shipped id, in id order (an empty list: the first-run one): unknown or repeated ids are dropped,
// missing ones come back locked at the shipped price, a status out of range reads as locked, a negative price as the
// shipped one, and a second selected item as owned.
void RepairList(std::vector<ItemGame>& list, const Catalogue& c) {
  // Filling here gives item 0 selected, whereas the loop for missing ids below would add each item
  // locked and leave no selection.
  if (list.empty()) {
    Report(c, "no items; the first-run catalogue is used");
    Fill(list, c.count, c.cost);
    return;
  }
  // The result is built aside and replaces the list at the end. With four shipped items and ids 2,
  // 0, 2, 7 in the file, the first 2 and the 0 stay, the second 2 and the 7 are dropped, 1 and 3
  // are added locked, and sorting gives 0, 1, 2, 3.
  std::vector<ItemGame> out;
  std::vector<bool> seen(static_cast<size_t>(c.count), false);
  for (ItemGame it : list) {
    // The range is tested before the id is used as an index into seen, which has exactly c.count
    // entries.
    if (it.id < 0 || it.id >= c.count || seen[static_cast<size_t>(it.id)]) {
      Report(c, "item id " + std::to_string(it.id) + " is unknown or repeated; dropped");
      continue;
    }
    seen[static_cast<size_t>(it.id)] = true;
    int status = static_cast<int>(it.typeStatusGame);
    if (status < 0 || status > 2) {
      Report(c, "item " + std::to_string(it.id) + " has status " + std::to_string(status) + "; read as locked");
      it.typeStatusGame = TypeStatusItemGame::Lock;
    }
    if (it.cost < 0) {
      Report(c, "item " + std::to_string(it.id) + " has price " + std::to_string(it.cost) + "; read as " +
                    std::to_string(c.cost));
      it.cost = c.cost;
    }
    out.push_back(it);
  }
  for (int id = 0; id < c.count; ++id)
    if (!seen[static_cast<size_t>(id)]) {
      Report(c, "item " + std::to_string(id) + " was missing; added locked");
      out.push_back({id, TypeStatusItemGame::Lock, c.cost});
    }
  // Missing items were appended at the end, so the order is restored here. It also decides which
  // selection survives below: the one with the lowest id.
  std::sort(out.begin(), out.end(), [](const ItemGame& a, const ItemGame& b) { return a.id < b.id; });
  bool selected = false;
  for (ItemGame& it : out) {
    if (it.typeStatusGame != TypeStatusItemGame::Select) continue;
    if (selected) {
      Report(c, "item " + std::to_string(it.id) + " was a second selection; read as owned");
      it.typeStatusGame = TypeStatusItemGame::Unlock;
    }
    selected = true;
  }
  list = std::move(out);
}
}  // namespace

void DataShop::Repair() {
  RepairList(shopScewCharacter, kCharacters);
  RepairList(shopBG, kBackgrounds);
  RepairList(shopBoard, kBoards);
  RepairList(shopScew, kScrews);
  // The total is corrected before adsRemain, whose upper bound is ads - 1. With ads 0 and
  // adsRemain 9 in the file, they become 5 and 4.
  if (ads < 1) {
    engine::Log::Error("[DataShop] ads " + std::to_string(ads) + " is below 1; read as 5");
    ads = 5;
  }
  if (adsRemain < 0 || adsRemain >= ads) {
    int fixed = adsRemain < 0 ? 0 : ads - 1;
    engine::Log::Error("[DataShop] adsRemain " + std::to_string(adsRemain) + " is out of range; read as " +
                       std::to_string(fixed));
    adsRemain = fixed;
  }
}

void DataShop::SetSelectScrewCharacter(int i) {
  Select(shopScewCharacter, i);
  Save();
}
void DataShop::SetSelectBG(int i) {
  Select(shopBG, i);
  Save();
}
void DataShop::SetSelectBoard(int i) {
  Select(shopBoard, i);
  Save();
}
void DataShop::SetSelectScew(int i) {
  Select(shopScew, i);
  Save();
}

ItemGame* DataShop::GetItemShopScewCharacter(int id) { return ById(shopScewCharacter, id); }
ItemGame* DataShop::GetItemShopBG(int id) { return ById(shopBG, id); }
ItemGame* DataShop::GetItemShopBoard(int id) { return ById(shopBoard, id); }
ItemGame* DataShop::GetItemScew(int id) { return ById(shopScew, id); }

// Head and tail share one id, so both pictures belong to the same screw.
std::pair<std::shared_ptr<engine::Sprite>, std::shared_ptr<engine::Sprite>> DataShop::GetSpriteScew() const {
  const ItemGame* s = Selected(shopScew);
  if (!s) return {nullptr, nullptr};
  return {Picture("Skin/Screw/Scew/screw_", s->id), Picture("Skin/Screw/TailScew/screw_", s->id)};
}

std::shared_ptr<engine::Sprite> DataShop::GetSpriteBoard() const {
  const ItemGame* s = Selected(shopBoard);
  return s ? Picture("Skin/Board/broad_", s->id) : nullptr;
}

std::shared_ptr<engine::Sprite> DataShop::GetSpriteBG() const {
  const ItemGame* s = Selected(shopBG);
  if (!s) {
    engine::Log::Info("ID : 0");
    return nullptr;
  }
  engine::Log::Info("ID : " + std::to_string(s->id));
  return Picture("Skin/BG/bgr_", s->id);
}

// Counts entries up to the selected one and returns its zero-based position. This equals the
// item's id while the list runs in id order from 0, as Fill and RepairList leave it.
int DataShop::GetSkin() const {
  int count = 0;
  for (auto& it : shopScewCharacter) {
    ++count;
    if (it.typeStatusGame == TypeStatusItemGame::Select) return count - 1;
  }
  return static_cast<int>(shopScewCharacter.size());
}

void DataShop::OpenAll() {
  // Going through pointers changes the member lists themselves, and one save covers all four.
  for (auto* list : {&shopScewCharacter, &shopBG, &shopBoard, &shopScew})
    for (auto& it : *list)
      if (it.typeStatusGame == TypeStatusItemGame::Lock) it.typeStatusGame = TypeStatusItemGame::Unlock;
  Save();
}

}  // namespace game
