#include "game/data/DataShop.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace game {

namespace {
void Fill(std::vector<ItemGame>& list, int count, int cost) {
  for (int p = 0; p < count; ++p)
    list.push_back({p, p == 0 ? TypeStatusItemGame::Select : TypeStatusItemGame::Lock, cost});
}

void Select(std::vector<ItemGame>& list, int i) {
  for (auto& it : list) {
    if (it.id == i)
      it.typeStatusGame = TypeStatusItemGame::Select;
    else if (it.typeStatusGame == TypeStatusItemGame::Select)
      it.typeStatusGame = TypeStatusItemGame::Unlock;
  }
}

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
  Fill(shopScewCharacter, 11, 200);
  Fill(shopBG, 4, 200);
  Fill(shopBoard, 4, 150);
  Fill(shopScew, 11, 150);
  ads = 5;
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

int DataShop::GetSkin() const {
  int count = 0;
  for (auto& it : shopScewCharacter) {
    ++count;
    if (it.typeStatusGame == TypeStatusItemGame::Select) return count - 1;
  }
  return static_cast<int>(shopScewCharacter.size());
}

void DataShop::OpenAll() {
  for (auto* list : {&shopScewCharacter, &shopBG, &shopBoard, &shopScew})
    for (auto& it : *list)
      if (it.typeStatusGame == TypeStatusItemGame::Lock) it.typeStatusGame = TypeStatusItemGame::Unlock;
  Save();
}

}  // namespace game
