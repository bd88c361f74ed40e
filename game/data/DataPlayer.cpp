/*
 * Holds the player's profile and keeps its stored copy in step with each change. Simple setters
 * change one field and save, while rewards go through Grant, which changes several balances
 * without saving, so that AddReward and RecordWin can put everything into one save. The field
 * levelRewardPending ties a win to its reward: RecordWin sets it, AddReward clears it, and
 * GrantPendingReward pays what is still marked. Repair brings stored values back into the ranges
 * the other methods work with.
 */
#include "game/data/DataPlayer.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/render/Sprite.h"
#include "game/data/DataIAP.h"
#include "game/data/DataRewad.h"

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
  f("levelRewardPending", levelRewardPending);
}

namespace {
// Puts v into [lo, hi], reporting a change.
void InRange(int& v, int lo, int hi, const char* name) {
  int fixed = v < lo ? lo : (v > hi ? hi : v);
  if (fixed == v) return;
  engine::Log::Error("[DataPlayer] " + std::string(name) + " " + std::to_string(v) + " is out of range; read as " +
                     std::to_string(fixed));
  v = fixed;
}
constexpr int kIntMax = std::numeric_limits<int>::max();

// Subtraction overflows only when a and b have opposite signs, so the sign of b tells which end
// was passed: a negative b overflows upwards, a positive one downwards.
int SaturatingSub(int a, int b) {
  int out;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b < 0 ? kIntMax : std::numeric_limits<int>::min();
}
}  // namespace

// The level is corrected first because it is the upper bound for levelUI and for the pending
// reward. With level 0 and levelUI 7 in the file, level becomes 1 and then levelUI becomes 1 as
// well.
void DataPlayer::Repair() {
  InRange(level, 1, kLevelEnd, "level");
  InRange(levelUI, 1, level, "levelUI");
  InRange(gold, 0, kIntMax, "gold");
  InRange(tickets, 0, kIntMax, "tickets");
  InRange(indexCountry, 0, 1, "indexCountry");
  InRange(skin1, 0, kIntMax, "skin1");
  InRange(skin2, 0, kIntMax, "skin2");
  InRange(skin3, 0, kIntMax, "skin3");
  for (int& n : useItem) InRange(n, 0, kIntMax, "booster count");
  // Zero means nothing is owed and passes. The upper bound includes level itself, since a win
  // recorded without advancing can leave both equal, and stops at the last row of the reward
  // table: at level 31 the highest pending value is 30.
  if (levelRewardPending != 0 && (levelRewardPending < 1 || levelRewardPending > std::min(level, DataRewad::kLevels))) {
    engine::Log::Error("[DataPlayer] levelRewardPending " + std::to_string(levelRewardPending) +
                       " is not a level already won; dropped");
    levelRewardPending = 0;
  }
}

// An overflowing sum has two operands of the same sign, so the sign of b alone picks the limit.
int DataPlayer::SaturatingAdd(int a, int b) {
  int out;
  if (!__builtin_add_overflow(a, b, &out)) return out;
  return b > 0 ? kIntMax : std::numeric_limits<int>::min();
}

void DataPlayer::Init() {
  GameData::GetData<DataIAP>().Load();
  levelUI = 1;
  level = 1;
  tickets = 0;
  gold = 0;
  // Appends one of each booster, so the list has to be empty beforehand for the positions 0 to 3
  // to hold.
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
  gold = SaturatingAdd(gold, coins);
  Save();
}
void DataPlayer::MinusCoins(int coins) {
  gold = SaturatingSub(gold, coins);
  Save();
}
void DataPlayer::SetTicket(int t) {
  tickets = t;
  Save();
}
void DataPlayer::AddTicket(int tikets) {
  tickets = SaturatingAdd(tickets, tikets);
  Save();
}
void DataPlayer::MinusTicks(int t) {
  tickets = SaturatingSub(tickets, t);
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

// Item types without a booster slot fall to the default and read 0, which a caller can't tell from
// an empty stock.
int DataPlayer::ItemCount(TypeItem type) const {
  switch (type) {
    case TypeItem::ItemUnScew:
      return remainItemUnScew();
    case TypeItem::ItemReplay:
      return remainItemReplay();
    case TypeItem::ItemUndo:
      return remainItemUndo();
    case TypeItem::ItemDrillMachine:
      return remainItemDrilling();
    default:
      return 0;
  }
}

bool DataPlayer::SetItemCount(TypeItem type, int count) {
  switch (type) {
    case TypeItem::ItemUnScew:
      SetItemUnScew(count);
      return true;
    case TypeItem::ItemReplay:
      SetItemReplay(count);
      return true;
    case TypeItem::ItemUndo:
      SetItemUndo(count);
      return true;
    case TypeItem::ItemDrillMachine:
      SetItemDrilling(count);
      return true;
    default:
      return false;
  }
}

// Growing fills the gap with zeros: setting index 3 in a list of one entry gives four entries,
// with 1 and 2 at zero.
void DataPlayer::SetItemAt(size_t i, int amount) {
  if (useItem.size() <= i) useItem.resize(i + 1, 0);
  useItem[i] = amount;
  Save();
}

// Changes memory only; the caller must save. Position 0 is gold, 1 is tickets, and position p from
// 2 on is booster p - 2, so {20, 0, 0, 0, 1, 0} adds 20 gold and one to useItem[2]. Shorter lists
// are accepted and entries past the sixth are ignored.
void DataPlayer::Grant(const std::vector<int>& amounts) {
  for (size_t p = 0; p < amounts.size() && p < 6; ++p) {
    int a = amounts[p];
    if (a == 0) continue;
    if (p == 0) {
      gold = SaturatingAdd(gold, a);
    } else if (p == 1) {
      tickets = SaturatingAdd(tickets, a);
    } else {
      size_t i = p - 2;
      if (useItem.size() <= i) useItem.resize(i + 1, 0);
      useItem[i] = SaturatingAdd(useItem[i], a);
    }
  }
}

void DataPlayer::AddReward(const std::vector<int>& amounts, int forLevel) {
  Grant(amounts);
  // A reward granted for another level, or with forLevel 0, leaves the owed one in place.
  if (forLevel != 0 && levelRewardPending == forLevel) levelRewardPending = 0;
  Save();
}

void DataPlayer::RecordWin(int lvCurr, bool advance, bool rewardOwed) {
  // The older debt is paid before the field is reused below; otherwise the new win would overwrite
  // it and that reward would be lost.
  if (levelRewardPending != 0) {
    engine::Log::Info("[DataPlayer] the reward of level " + std::to_string(levelRewardPending) + " is granted now");
    Grant(DataRewad::GetReward(levelRewardPending));
    levelRewardPending = 0;
  }
  levelUI = lvCurr;
  if (advance) level = lvCurr + 1;
  if (rewardOwed && lvCurr >= 1 && lvCurr <= DataRewad::kLevels) levelRewardPending = lvCurr;
  Save();
}

int DataPlayer::GrantPendingReward() {
  // The level is copied first because AddReward sets the field to zero before this method returns
  // it.
  int lv = levelRewardPending;
  if (lv == 0) return 0;
  engine::Log::Info("[DataPlayer] the reward of level " + std::to_string(lv) + " was still owed; granted now");
  AddReward(DataRewad::GetReward(lv), lv);
  return lv;
}

std::shared_ptr<engine::Sprite> DataPlayer::GetSpriteBG() const {
  return engine::Sprite::LoadAsset("SkinBg/" + std::to_string(skin1));
}

}  // namespace game
