// What the player keeps when saving or reading goes wrong: failed saves, files that exist but
// cannot be read, a lost timer list, values out of range on disk and currency overflow.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "engine/storage/WriteQueue.h"
#include "game/core/GameAction.h"
#include "game/data/DataIAP.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataTutorial.h"
#include "game/data/GameTimer.h"
#include "game/data/SaveHealth.h"
#include "game/fixtures/shell/ShellTestEnv.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

class Progress : public shelltest::ShellTest {
 protected:
  void TearDown() override {
    engine::Device::SetClockOverride(std::nullopt);
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dataDir, ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
    shelltest::ShellTest::TearDown();
  }
  nlohmann::json OnDisk(const std::string& file, const std::string& key) {
    std::ifstream in(dataDir / file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() && j.contains(key) ? j[key] : nlohmann::json();
  }
  void WriteRaw(const std::string& file, const std::string& text) { std::ofstream(dataDir / file) << text; }
  // Makes every write of `file` fail, even for root: the temporary file beside it is a
  // non-empty folder, which can be neither opened for writing nor removed.
  void BlockWrites(const std::string& file) {
    fs::create_directories(dataDir / (file + ".tmp"));
    std::ofstream(dataDir / (file + ".tmp") / "keep") << "x";
  }
  void UnblockWrites(const std::string& file) { fs::remove_all(dataDir / (file + ".tmp")); }
  int DamagedCopies() {
    int n = 0;
    for (auto& e : fs::directory_iterator(dataDir))
      if (e.path().filename().string().find(".damaged") != std::string::npos) ++n;
    return n;
  }
  // The run ends (its files written, as at shut-down) and a new one starts.
  void Restart() {
    engine::WriteQueue::Flush();
    GameData::Clear();
    GameTimer::ResetAll();
  }
};

// A failed save keeps the change in memory, reports the record unsaved, tells the player once,
// and saves it whole on the next change or after the back-off.
TEST_F(Progress, FailedSaveKeepsTheChangeAndIsRetried) {
  WriteRaw("DataPlayer.txt", R"({"DataPlayer": {"level": 3, "levelUI": 3, "gold": 50, "useItem": [1, 1, 1, 1]}})");
  DataPlayer& p = GameData::GetData<DataPlayer>();
  BlockWrites("DataPlayer.txt");
  p.AddCoins(10);
  Frames(1);  // written at the frame's end
  EXPECT_EQ(p.gold, 60);
  EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["gold"], 50) << "the old file is kept whole";
  EXPECT_TRUE(SaveHealth::IsUnsaved("DataPlayer.txt"));
  EXPECT_TRUE(SaveHealth::TakeNotice());
  p.SetLevel(4);  // still failing: no second notice
  Frames(1);
  EXPECT_FALSE(SaveHealth::TakeNotice());

  // Back-off: 1 s, then 2 s while it keeps failing.
  SaveHealth::Tick(0.9f);
  SaveHealth::Tick(0.2f);  // retried at 1.1 s, fails
  UnblockWrites("DataPlayer.txt");
  SaveHealth::Tick(1.5f);
  EXPECT_TRUE(SaveHealth::IsUnsaved("DataPlayer.txt")) << "the back-off doubled to 2 s";
  SaveHealth::Tick(0.6f);
  EXPECT_FALSE(SaveHealth::IsUnsaved("DataPlayer.txt"));
  EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["gold"], 60);
  EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["level"], 4);

  // A new failure after recovery is told again; the next change saves everything.
  BlockWrites("DataPlayer.txt");
  p.AddTicket(2);
  Frames(1);
  EXPECT_TRUE(SaveHealth::TakeNotice());
  UnblockWrites("DataPlayer.txt");
  p.AddCoins(1);
  Frames(1);
  EXPECT_FALSE(SaveHealth::HasProblem());
  EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["tickets"], 2);
  EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["gold"], 61);
}

// A fresh install whose files cannot be written plays on from its defaults: a change is never
// undone by the first-run defaults again.
TEST_F(Progress, UnwritableFreshInstallKeepsItsChanges) {
  for (const char* f : {"DataPlayer.txt", "DataIAP.txt", "Time.txt"}) BlockWrites(f);
  DataPlayer& p = GameData::GetData<DataPlayer>();
  EXPECT_EQ(p.level, 1);
  p.AddCoins(30);
  p.SetLevel(2);
  Frames(1);
  GameData::GetData<DataPlayer>().Load();  // start-up loads the profile again
  EXPECT_EQ(p.gold, 30);
  EXPECT_EQ(p.level, 2);
  EXPECT_EQ(p.useItem, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_FALSE(fs::exists(dataDir / "DataPlayer.txt"));
  EXPECT_FALSE(SaveHealth::RetryAll());
}

// A save file that exists but cannot be opened is reported and left alone: the game runs on
// defaults in memory and never writes over it; nothing is moved aside.
TEST_F(Progress, UnreadableProfileIsLeftInPlace) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool needsNonRoot;
  } cases[] = {
      {"a folder in its place", [](const fs::path& f) { fs::create_directories(f / "inner"); }, false},
      {"a pipe in its place", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, false},
      {"mode 000",
       [](const fs::path& f) {
         std::ofstream(f) << R"({"DataPlayer": {"level": 9}})";
         fs::permissions(f, fs::perms::none);
       },
       true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsNonRoot && geteuid() == 0) continue;  // root reads through mode 000
    Restart();
    for (auto& e : fs::directory_iterator(dataDir)) fs::remove_all(e.path());
    const fs::path file = dataDir / "DataPlayer.txt";
    c.make(file);
    auto before = fs::status(file);
    engine::LogCapture log;
    DataPlayer& p = GameData::GetData<DataPlayer>();
    EXPECT_EQ(p.level, 1);
    EXPECT_TRUE(p.unreadable());
    p.AddCoins(10);
    EXPECT_EQ(p.gold, 10) << "play goes on in memory";
    EXPECT_EQ(fs::status(file).type(), before.type()) << "left in place";
    EXPECT_EQ(fs::status(file).permissions(), before.permissions());
    EXPECT_EQ(DamagedCopies(), 0) << "not treated as damaged";
    EXPECT_FALSE(fs::exists(dataDir / "DataPlayer.txt.tmp"));
    EXPECT_TRUE(SaveHealth::HasProblem());
    EXPECT_TRUE(SaveHealth::TakeNotice());
    EXPECT_TRUE(log.ContainsPrefix(file.string()));
  }
}

// After a damaged or missing timer list the daily pack's timer is registered again, and the
// pack refills at the next local midnight.
TEST_F(Progress, DailyTimerComesBackAfterTheTimerListIsLost) {
  const int64_t day = 86400 * 400;
  struct Case {
    const char* what;
    const char* content;  // null: the file is removed
  } cases[] = {{"damaged", "{\"Time\": [{\"keyTime\": "}, {"missing", nullptr}, {"not a list", "{\"Time\": 7}"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    for (auto& e : fs::directory_iterator(dataDir)) fs::remove_all(e.path());
    engine::Device::SetClockOverride(day + 10 * 3600);
    GameTimer::SetUp();
    DataIAP& first = GameData::GetData<DataIAP>();
    first.currClaimGold = 0;
    first.Save();

    Restart();
    if (c.content)
      WriteRaw("Time.txt", c.content);
    else
      fs::remove(dataDir / "Time.txt");
    engine::Device::SetClockOverride(day + 20 * 3600);
    GameTimer::SetUp();
    DataIAP& iap = GameData::GetData<DataIAP>();
    MyTime* t = GameTimer::GetTime("KEY_DAILY");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->timeTarget, day + 86400);
    Frames(1);
    EXPECT_EQ(OnDisk("Time.txt", "Time").size(), 1u) << "the timer is on disk again";
    Frames(1);
    EXPECT_EQ(iap.currClaimGold, 0) << "no refill before midnight";
    engine::Device::SetClockOverride(day + 86400 + 1);
    Frames(1);
    EXPECT_EQ(iap.currClaimGold, 3);
    EXPECT_EQ(OnDisk("DataIAP.txt", "DataIAP")["currClaimGold"], 3);
  }
}

// Values on disk outside their type's range or the game's sense are reported and read as the
// nearest sensible value.
TEST_F(Progress, RecordValuesAreReadIntoRange) {
  struct Case {
    const char* fields;
    int level, levelUI, gold, tickets, pending;
    std::vector<int> items;
  } cases[] = {
      {R"("gold": 99999999999, "tickets": 18446744073709551615)", 1, 1, INT_MAX, INT_MAX, 0, {1, 1, 1, 1}},
      {R"("gold": -5, "tickets": -99999999999, "useItem": [-1, 4294967296, 2, 0])", 1, 1, 0, 0, 0, {0, INT_MAX, 2, 0}},
      {R"("level": 0, "levelUI": -4)", 1, 1, 0, 0, 0, {1, 1, 1, 1}},
      {R"("level": 99, "levelUI": 40)", 31, 31, 0, 0, 0, {1, 1, 1, 1}},
      {R"("level": 5, "levelUI": 9, "levelRewardPending": 4)", 5, 5, 0, 0, 4, {1, 1, 1, 1}},
      {R"("level": 5, "levelRewardPending": 12)", 5, 1, 0, 0, 0, {1, 1, 1, 1}},
      {R"("gold": 1.5, "tickets": 1e300)", 1, 1, 0, INT_MAX, 0, {1, 1, 1, 1}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.fields);
    Restart();
    WriteRaw("DataPlayer.txt", std::string(R"({"DataPlayer": {"useItem": [1, 1, 1, 1], )") + c.fields + "}}");
    engine::LogCapture log;
    DataPlayer& p = GameData::GetData<DataPlayer>();
    EXPECT_EQ(p.level, c.level);
    EXPECT_EQ(p.levelUI, c.levelUI);
    EXPECT_EQ(p.gold, c.gold);
    EXPECT_EQ(p.tickets, c.tickets);
    EXPECT_EQ(p.levelRewardPending, c.pending);
    EXPECT_EQ(p.useItem, c.items);
    EXPECT_FALSE(log.Lines().empty()) << "each change is reported";
  }

  Restart();
  WriteRaw("DataIAP.txt", R"({"DataIAP": {"maxGold": 3, "maxTicket": -2, "currClaimGold": 99, "currTicket": 1}})");
  WriteRaw("DataTutorial.txt", R"({"DataTutorial": {"IsUnlockItemUndo": 4294967296}})");
  DataIAP& iap = GameData::GetData<DataIAP>();
  EXPECT_EQ(iap.currClaimGold, 3);
  EXPECT_EQ(iap.maxTicket, 0);
  EXPECT_EQ(iap.currTicket, 0);
  EXPECT_TRUE(GameData::GetData<DataTutorial>().IsUnlockItemUndo);

  // A preference too big for an int is clamped, not wrapped: a given consent stays given.
  engine::Prefs::Reload();
  WriteRaw("prefs.json", R"({"int": {"key_policy_x": 4294967296, "low": -9999999999}})");
  EXPECT_EQ(engine::Prefs::GetInt("key_policy_x"), INT_MAX);
  EXPECT_EQ(engine::Prefs::GetInt("low"), INT_MIN);
}

// Stored timers far outside any real time are clamped when read, so no tick overflows, and
// the daily timer still re-arms for the next midnight.
TEST_F(Progress, TimerValuesAreReadIntoRange) {
  const int64_t day = 86400 * 500;
  WriteRaw("Time.txt", R"({"Time": [{"typeCountDownTime": 1, "keyTime": "KEY_DAILY", "IDTime": 0,
      "timeTarget": -9223372036854775808, "timeDelay": 9223372036854775807, "amountDayReset": 1e17}]})");
  WriteRaw("DataIAP.txt", R"({"DataIAP": {"maxGold": 3, "maxTicket": 3, "currClaimGold": 0, "currTicket": 0}})");
  engine::Device::SetClockOverride(day + 3600);
  GameTimer::SetUp();
  MyTime* t = GameTimer::GetTime("KEY_DAILY");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->timeTarget, 0);
  EXPECT_EQ(t->timeDelay, GameTimer::kLatestTime);
  EXPECT_EQ(t->amountDayReset, static_cast<float>(GameTimer::kMaxDays));
  DataIAP& iap = GameData::GetData<DataIAP>();
  Frames(1);
  EXPECT_EQ(iap.currClaimGold, 3) << "an old target runs out at once";
  EXPECT_EQ(t->timeTarget, day + int64_t{GameTimer::kMaxDays} * 86400);
  EXPECT_EQ(t->timeRemain(), int64_t{GameTimer::kMaxDays} * 86400 - 3600);

  // In memory too, the derived values saturate instead of overflowing.
  MyTime far;
  far.timeTarget = INT64_MIN;
  GameTimer::TIME_CURR = INT64_MAX;
  EXPECT_EQ(far.timeRemain(), 0);
  EXPECT_FALSE(far.isRemainTime());
}

// Currency arithmetic stops at the ends of the int range.
TEST_F(Progress, CurrencyArithmeticSaturates) {
  DataPlayer& p = GameData::GetData<DataPlayer>();
  p.SetCoins(INT_MAX - 5);
  p.AddCoins(10);
  EXPECT_EQ(p.gold, INT_MAX);
  p.SetTicket(INT_MIN + 1);
  p.MinusTicks(3);
  EXPECT_EQ(p.tickets, INT_MIN);
  p.SetCoins(0);
  p.MinusCoins(INT_MIN);
  EXPECT_EQ(p.gold, INT_MAX);
  p.SetItemUndo(INT_MAX);
  p.AddReward({INT_MAX, 0, 0, 0, 5, 0});
  EXPECT_EQ(p.gold, INT_MAX);
  EXPECT_EQ(p.remainItemUndo(), INT_MAX);
  Frames(1);
  EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["gold"], INT_MAX);
}

}  // namespace
