// DataTutorial, DataLeaderBoard, DataIAP and Config.
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "game/data/Config.h"
#include "game/data/DataIAP.h"
#include "game/data/DataLeaderBoard.h"
#include "game/data/DataTutorial.h"
#include "game/data/GameTimer.h"

namespace game {

// ---------------------------------------------------------------- Config

namespace {
// A variable that is set but empty counts as unset, so def is used for it.
std::string SettingOr(const char* env, const char* def) {
  const char* v = std::getenv(env);
  return (v && *v) ? std::string(v) : std::string(def);
}
}  // namespace

// The static reads the environment on the first call only. A change to the variable after that has
// no effect, and the returned reference stays valid for later callers.
const std::string& Config::LINK_POLICY() {
  static const std::string s = SettingOr("PINWOOD_LINK_POLICY", "https://pinwood.example.org/privacy");
  return s;
}
const std::string& Config::LINK_TERMS() {
  static const std::string s = SettingOr("PINWOOD_LINK_TERMS", "https://pinwood.example.org/terms");
  return s;
}

// ---------------------------------------------------------------- DataTutorial

void DataTutorial::Fields(engine::FieldIO& f) {
  f("IsUnlockItemUnScew", IsUnlockItemUnScew);
  f("IsUnlockItemReplay", IsUnlockItemReplay);
  f("IsUnlockItemUndo", IsUnlockItemUndo);
  f("IsUnlockItemDrilling", IsUnlockItemDrilling);
  f("IsIntroFeaureScreen", IsIntroFeaureScreen);
}

void DataTutorial::Init() {
  IsUnlockItemUnScew = false;
  IsUnlockItemReplay = false;
  IsUnlockItemUndo = false;
  IsUnlockItemDrilling = false;
}

// Sets the one flag that belongs to the tutorial and saves on every call, even when the flag was
// already true.
void DataTutorial::DoneTutorial(Tutorial tutorial) {
  switch (tutorial) {
    case Tutorial::UnScew:
      IsUnlockItemUnScew = true;
      break;
    case Tutorial::Replay:
      IsUnlockItemReplay = true;
      break;
    case Tutorial::Undo:
      IsUnlockItemUndo = true;
      break;
    case Tutorial::Drilling:
      IsUnlockItemDrilling = true;
      break;
    case Tutorial::FeatureScreen:
      IsIntroFeaureScreen = true;
      break;
  }
  Save();
}

// ---------------------------------------------------------------- DataLeaderBoard

void DataLeaderBoard::Init() {
  // Appends MAX rows keyed "0" to MAX - 1, each with 0. It adds to whatever the list already
  // holds, so it expects an empty one.
  for (int i = 0; i < MAX; ++i) AllPlayerLeader.push_back({std::to_string(i), 0});
}

// ---------------------------------------------------------------- DataIAP

void DataIAP::Fields(engine::FieldIO& f) {
  f("maxGold", maxGold);
  f("maxTicket", maxTicket);
  f("currClaimGold", currClaimGold);
  f("currTicket", currTicket);
}

void DataIAP::Init() {
  // A fresh record starts with every cap and every count at kDailyClaims. The one-day looping
  // timer is registered with it.
  maxGold = maxTicket = currClaimGold = currTicket = kDailyClaims;
  GameTimer::RegisterTimeDay(kDailyTimer, 1, TypeCallbackTime::EndTimeLoop);
}

// Pulls loaded values back into range and logs each one it changes; a value already in range
// passes silently.
void DataIAP::Repair() {
  auto fix = [](int& v, int lo, int hi, const char* name) {
    int fixed = v < lo ? lo : (v > hi ? hi : v);
    if (fixed == v) return;
    engine::Log::Error(std::string("[DataIAP] ") + name + " " + std::to_string(v) + " is out of range; read as " +
                       std::to_string(fixed));
    v = fixed;
  };
  // The two caps must be fixed first, because they are the upper bounds of the two counts below.
  // With maxGold at 2 after its own check, a currClaimGold of 5 becomes 2 and one of -1 becomes 0.
  fix(maxGold, 0, kDailyClaims, "maxGold");
  fix(maxTicket, 0, kDailyClaims, "maxTicket");
  fix(currClaimGold, 0, maxGold, "currClaimGold");
  fix(currTicket, 0, maxTicket, "currTicket");
}

// The timer list is stored apart from this record, so it can be lost while the record survives.
// Without this check the daily timer would then stay missing.
void DataIAP::OnLoaded() {
  if (GameTimer::GetTime(kDailyTimer)) return;
  engine::Log::Error(std::string("[DataIAP] the timer ") + kDailyTimer + " was missing; registered again");
  GameTimer::RegisterTimeDay(kDailyTimer, 1, TypeCallbackTime::EndTimeLoop);
}

// Sets the same amounts as Init but saves them and leaves the timer alone.
void DataIAP::Reset() {
  maxGold = maxTicket = currClaimGold = currTicket = kDailyClaims;
  Save();
}

}  // namespace game
