// The real-time timers: registering, removing and expiring timers, the three clock sources,
// and the daily refill after the game was closed over several midnights.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/storage/WriteQueue.h"
#include "game/core/GameAction.h"
#include "game/data/DataIAP.h"
#include "game/data/GameTimer.h"
#include "game/fixtures/shell/ShellTestEnv.h"

using namespace game;

namespace {

constexpr int64_t kDay = 86400;
const int64_t kMonday = kDay * 20000;  // a midnight (2024-10-04)

class Timers : public shelltest::ShellTest {
 protected:
  void TearDown() override {
    engine::Device::SetClockOverride(std::nullopt);
    shelltest::ShellTest::TearDown();
  }
  // The keys of the timer list as it is on disk once the frame's saves are written.
  std::vector<std::string> KeysOnDisk() {
    engine::Runtime::EndFrame();
    std::ifstream in(dataDir / "Time.txt");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> out;
    if (j.is_object() && j["Time"].is_array())
      for (auto& t : j["Time"]) out.push_back(t.value("keyTime", ""));
    return out;
  }
  void StartAt(int64_t now) {
    engine::Device::SetClockOverride(now);
    GameTimer::SetUp();
  }
  // A new run: the old one wrote its files at shut-down.
  void Restart() {
    engine::WriteQueue::Flush();
    GameData::Clear();
    GameTimer::ResetAll();
  }
};

// Delay timers, the substring rule, exact-name removal at the next tick, and timers without an
// expiry action: they run out with no effect, stay in the list, and a day timer says so on every
// tick.
TEST_F(Timers, RegisterUnregisterAndExpiryWithoutAction) {
  StartAt(kMonday + 10 * 3600);
  int refreshed = 0;
  GameAction::actionUpdateUIIAP.Add([&] { ++refreshed; });

  engine::LogCapture log;
  GameTimer::RegisterTimeDelay("BONUS_CHEST", 90, TypeCallbackTime::EndTime);
  MyTime* t = GameTimer::GetTime("BONUS_CHEST");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->typeCountDownTime, TypeCountDownTime::Second);
  EXPECT_EQ(t->timeTarget, kMonday + 10 * 3600 + 90);
  EXPECT_EQ(t->timeDelay, 90);
  EXPECT_EQ(t->GetSringTimeRemaing(), "00:01:30");
  EXPECT_TRUE(log.Contains("UPDATE TIME  : 90"));
  GameTimer::RegisterTimeDelay("CHEST", 5, TypeCallbackTime::EndTime);
  EXPECT_TRUE(log.Contains("ERROR SAME KEY : CHEST"));
  GameTimer::RegisterTimeDay("WEEKLY", 7, TypeCallbackTime::XDayLoop);
  EXPECT_EQ(GameTimer::GetTime("WEEKLY")->day, 7);
  EXPECT_EQ(GameTimer::GetTime("CHEST"), nullptr) << "lookups match the whole name";
  EXPECT_EQ(KeysOnDisk(), (std::vector<std::string>{"BONUS_CHEST", "WEEKLY"}));

  // Expired, but neither kind has an expiry action.
  engine::Device::SetClockOverride(kMonday + 8 * kDay);
  log.Clear();
  Frames(2);
  EXPECT_EQ(GameTimer::ALL_TIMER.size(), 2u);
  EXPECT_EQ(GameTimer::GetTime("WEEKLY")->timeTarget, kMonday + 7 * kDay) << "not re-armed";
  EXPECT_EQ(GameTimer::GetTime("BONUS_CHEST")->timeRemain(), 0);
  EXPECT_FALSE(GameTimer::GetTime("BONUS_CHEST")->isRemainTime());
  EXPECT_EQ(refreshed, 0);
  EXPECT_EQ(log.Count("Call Done 0"), 4) << "both timers, every tick";
  EXPECT_EQ(log.Count("Call Done"), 2) << "the day timer only";

  GameTimer::UnRegisterTime("BONUS");  // not a whole name: nothing
  GameTimer::UnRegisterTime("BONUS_CHEST");
  EXPECT_NE(GameTimer::GetTime("BONUS_CHEST"), nullptr) << "removed at the next tick";
  EXPECT_EQ(KeysOnDisk().size(), 2u);
  Frames(1);
  EXPECT_EQ(GameTimer::GetTime("BONUS_CHEST"), nullptr);
  EXPECT_EQ(KeysOnDisk(), (std::vector<std::string>{"WEEKLY"}));
  GameTimer::RegisterTimeDelay("CHEST", 5, TypeCallbackTime::EndTime);
  EXPECT_NE(GameTimer::GetTime("CHEST"), nullptr) << "the name is free again";
}

// LOCAL follows the device clock on every tick; RUNTIME is the local time at start-up plus the
// seconds the process has run, whatever the device clock does later; INTERNET has no source.
TEST_F(Timers, ClockSources) {
  int64_t running = 0;
  struct Case {
    TypeCallTime source;
    int64_t atSetUp, afterTick;  // TIME_CURR
  } cases[] = {{TypeCallTime::LOCAL, 1000, 5000},
               {TypeCallTime::RUNTIME, 1000 + 7, 1000 + 67},
               {TypeCallTime::INTERNET, 42, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.source));
    Restart();
    GameTimer::processSeconds = [&] { return running; };
    GameTimer::typeCallTime = c.source;
    GameTimer::TIME_START_GAME = GameTimer::TIME_CURR = 42;
    running = 7;
    StartAt(1000);
    EXPECT_EQ(GameTimer::TIME_CURR, c.atSetUp);
    running = 67;
    engine::Device::SetClockOverride(5000);
    GameTimer::Tick();
    EXPECT_EQ(GameTimer::TIME_CURR, c.afterTick);
  }
}

// Closed over two midnights: one refill at the first tick, the next one at the coming midnight.
TEST_F(Timers, TwoDaysAwayRefillsOnce) {
  StartAt(kMonday + 20 * 3600);
  DataIAP& iap = GameData::GetData<DataIAP>();
  iap.currClaimGold = 0;
  iap.currTicket = 2;
  iap.Save();
  Restart();

  StartAt(kMonday + 2 * kDay + 9 * 3600);
  int refreshed = 0;
  GameAction::actionUpdateUIIAP.Add([&] { ++refreshed; });
  DataIAP& later = GameData::GetData<DataIAP>();
  EXPECT_EQ(later.currClaimGold, 0);
  Frames(5);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(later.currClaimGold, 3);
  EXPECT_EQ(later.currTicket, 3);
  EXPECT_EQ(GameTimer::GetTime("KEY_DAILY")->timeTarget, kMonday + 3 * kDay);
  EXPECT_EQ(GameTimer::GetTime("KEY_DAILY")->GetSringTimeRemaing(), "15:00:00");
}

}  // namespace
