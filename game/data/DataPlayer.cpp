#include "game/data/DataPlayer.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/render/Sprite.h"
#include "game/data/DataIAP.h"

namespace game {

void DataPlayer::Fields(engine::FieldIO& f) {
  f("countryName", countryName);
  f("indexCountry", indexCountry);
  f("levelUI", levelUI);
  f("level", level);
  f("tickets", tickets);
  f("gold", gold);
  f("skin1", skin1);
  f("skin2", skin2);
  f("skin3", skin3);
  f("useItem", useItem);
}

void DataPlayer::Init() {
  GameData::GetData<DataIAP>().Load();
  levelUI = 1;
  level = 1;
  tickets = 0;
  gold = 0;
  for (int i = 0; i < 4; ++i) useItem.push_back(1);
  GameData::GetData<DataIAP>().Load();
  countryName = engine::Device::regionName();
  engine::Log::Info("Name : " + countryName);
  indexCountry = countryName == "Vietnam" ? 1 : 0;
}

void DataPlayer::SetCoins(int coins) {
  gold = coins;
  Save();
}
void DataPlayer::AddCoins(int coins) {
  gold += coins;
  Save();
}
void DataPlayer::MinusCoins(int coins) {
  gold -= coins;
  Save();
}
void DataPlayer::SetTicket(int t) {
  tickets = t;
  Save();
}
void DataPlayer::AddTicket(int tikets) {
  tickets += tikets;
  Save();
}
void DataPlayer::MinusTicks(int t) {
  tickets -= t;
  Save();
}
void DataPlayer::SetLevel(int lv) {
  level = lv;
  Save();
}
void DataPlayer::SetItemUnScew(int amount) { SetItemAt(0, amount); }
void DataPlayer::SetItemReplay(int amount) { SetItemAt(1, amount); }
void DataPlayer::SetItemUndo(int amount) { SetItemAt(2, amount); }
void DataPlayer::SetItemDrilling(int amount) { SetItemAt(3, amount); }

int DataPlayer::ItemCount(TypeItem type) const {
  switch (type) {
    case TypeItem::ItemUnScew: return remainItemUnScew();
    case TypeItem::ItemReplay: return remainItemReplay();
    case TypeItem::ItemUndo: return remainItemUndo();
    case TypeItem::ItemDrillMachine: return remainItemDrilling();
    default: return 0;
  }
}

bool DataPlayer::SetItemCount(TypeItem type, int count) {
  switch (type) {
    case TypeItem::ItemUnScew: SetItemUnScew(count); return true;
    case TypeItem::ItemReplay: SetItemReplay(count); return true;
    case TypeItem::ItemUndo: SetItemUndo(count); return true;
    case TypeItem::ItemDrillMachine: SetItemDrilling(count); return true;
    default: return false;
  }
}

void DataPlayer::SetItemAt(size_t i, int amount) {
  if (useItem.size() <= i) useItem.resize(i + 1, 0);
  useItem[i] = amount;
  Save();
}

std::shared_ptr<engine::Sprite> DataPlayer::GetSpriteBG() const {
  return engine::Sprite::LoadAsset("SkinBg/" + std::to_string(skin1));
}

}  // namespace game
