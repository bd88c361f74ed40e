// Data records: first-run defaults on disk, shared instances, saves at each change, damaged files,
// the profile's operations, the reward table and the small records.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "engine/storage/WriteQueue.h"
#include "game/core/GameAction.h"
#include "game/data/DataIAP.h"
#include "game/data/DataLeaderBoard.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataRewad.h"
#include "game/data/DataShop.h"
#include "game/data/DataTutorial.h"
#include "game/data/GameTimer.h"
#include "game/fixtures/shell/ShellTestEnv.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

// Fixture for tests that look at a record both in memory and in its file. The first GetData of a
// record reads the file, or makes defaults, and later calls share that instance. A test that
// plants or deletes a file must therefore do so before the first GetData, or after Restart. OnDisk
// ends the frame itself, so saves queued earlier in the test are in the file before it is read.
class Records : public shelltest::ShellTest {
 protected:
  // The file as the frame's end leaves it (the saves of a frame are written then).
  nlohmann::json OnDisk(const std::string& file, const std::string& key) {
    engine::Runtime::EndFrame();
    std::ifstream in(dataDir / file);
    EXPECT_TRUE(in.good()) << file;
    // With exceptions off, broken JSON comes back as a discarded value, so the test reports the
    // file name instead of stopping on a throw.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << file;
    // A missing record gives a null value. Indexing that yields null again, so the caller's
    // comparison fails with a message rather than a crash.
    return j.is_object() && j.contains(key) ? j[key] : nlohmann::json();
  }
  // Writes past the queue and replaces the old content. The temporary stream closes at the end of
  // the statement, so the text is on disk when the call returns.
  void WriteRaw(const std::string& file, const std::string& text) { std::ofstream(dataDir / file) << text; }
  int DamagedCopies(const std::string& file) {
    int n = 0;
    // rfind with position 0 is a prefix test, so whatever follows ".damaged" in the name does not
    // matter and several copies of one file are each counted.
    for (auto& e : fs::directory_iterator(dataDir))
      if (e.path().filename().string().rfind(file + ".damaged", 0) == 0) ++n;
    return n;
  }
  // A new run: the old one wrote its files at shut-down, and records are read again from them.
  void Restart() {
    // Flush comes first so that the next GetData finds the latest saves. It also keeps an older
    // queued save from landing on top of a file that the test plants or deletes after Restart.
    engine::WriteQueue::Flush();
    GameData::Clear();
  }
};

TEST_F(Records, FreshProfileHasDefaultsAndIsOnDisk) {
  DataPlayer& p = GameData::GetData<DataPlayer>();
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.levelUI, 1);
  EXPECT_EQ(p.gold, 0);
  EXPECT_EQ(p.tickets, 0);
  EXPECT_EQ(p.useItem, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(p.countryName, "United States");
  EXPECT_EQ(p.indexCountry, 0);

  // Nothing in this test calls Save, so finding the values here shows that the first GetData
  // itself stores the defaults.
  nlohmann::json disk = OnDisk("DataPlayer.txt", "DataPlayer");
  EXPECT_EQ(disk["level"], 1);
  EXPECT_EQ(disk["gold"], 0);
  EXPECT_EQ(disk["useItem"], nlohmann::json::array({1, 1, 1, 1}));
  // The profile's first run makes sure the daily-pack record exists too.
  EXPECT_TRUE(fs::exists(dataDir / "DataIAP.txt"));
  EXPECT_EQ(OnDisk("DataIAP.txt", "DataIAP")["currClaimGold"], 3);
}

// The region name is matched exactly: "Vietnam" gives index 1, while "vietnam", an empty region
// and "United States" give 0.
TEST_F(Records, LanguageFollowsRegionOnFirstRun) {
  struct Case {
    const char* region;
    int index;
  } cases[] = {{"Vietnam", 1}, {"United States", 0}, {"vietnam", 0}, {"", 0}};
  for (auto& c : cases) {
    Restart();
    // Has to follow Restart, whose flush may write this very file. With the file left in place the
    // profile would be read back and the region not consulted.
    fs::remove(dataDir / "DataPlayer.txt");
    setenv("PINWOOD_REGION", c.region, 1);
    engine::LogCapture log;
    DataPlayer& p = GameData::GetData<DataPlayer>();
    EXPECT_EQ(p.indexCountry, c.index) << c.region;
    if (*c.region) {
      EXPECT_TRUE(log.Contains(std::string("Name : ") + c.region)) << c.region;
    }
  }
}

TEST_F(Records, SharedInstanceAndEveryChangeIsSavedAtOnce) {
  DataPlayer& a = GameData::GetData<DataPlayer>();
  DataPlayer& b = GameData::GetData<DataPlayer>();
  // An assertion that stops the test, because the checks below change the profile through a and
  // read it through b.
  ASSERT_EQ(&a, &b);
  a.AddCoins(25);
  EXPECT_EQ(b.gold, 25);
  EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["gold"], 25);

  a.MinusCoins(85);  // the profile never refuses: callers check the balance
  EXPECT_EQ(a.gold, -60);
  a.AddTicket(3);
  a.MinusTicks(1);
  a.SetLevel(7);
  // From the default {1, 1, 1, 1}, undo is slot 2 and goes to 2, drilling is slot 3 and goes to 0.
  // One disk read below then covers every change since the last one.
  a.SetItemUndo(a.remainItemUndo() + 1);
  a.SetItemDrilling(a.remainItemDrilling() - 1);
  nlohmann::json disk = OnDisk("DataPlayer.txt", "DataPlayer");
  EXPECT_EQ(disk["gold"], -60);
  EXPECT_EQ(disk["tickets"], 2);
  EXPECT_EQ(disk["level"], 7);
  EXPECT_EQ(disk["useItem"], nlohmann::json::array({1, 1, 2, 0}));

  // A direct field write followed by Save survives a restart; Init does not run again.
  a.indexCountry = 1;
  a.levelUI = 6;
  a.Save();
  // References a and b belong to the dropped records from here on, so the profile is fetched again
  // as c.
  Restart();
  setenv("PINWOOD_REGION", "Vietnam", 1);
  DataPlayer& c = GameData::GetData<DataPlayer>();
  // This value alone proves little, since a first run in region Vietnam would also give 1. It is
  // levelUI 6 and the changed booster list that show the file was read.
  EXPECT_EQ(c.indexCountry, 1);
  EXPECT_EQ(c.levelUI, 6);
  EXPECT_EQ(c.countryName, "United States");
  EXPECT_EQ(c.useItem, (std::vector<int>{1, 1, 2, 0}));
}

TEST_F(Records, LoadReturnsAnotherInstanceAndLeavesTheSharedOneAlone) {
  DataPlayer& p = GameData::GetData<DataPlayer>();
  p.gold = 99;  // changed in memory only
  std::shared_ptr<DataPlayer> read = p.Load();
  EXPECT_NE(read.get(), &p);
  // The 99 was never saved, so a separate read still has the 0 of a new profile.
  EXPECT_EQ(read->gold, 0);
  EXPECT_EQ(p.gold, 99);
}

// Three kinds of damage: text cut off in the middle, valid JSON whose record is a number, and
// valid JSON without the record's key. The cut-off text holds level 9, yet level 1 is expected, so
// nothing is salvaged from a file that does not parse.
TEST_F(Records, DamagedFileIsKeptAsideAndDefaultsAreUsed) {
  struct Case {
    const char* what;
    const char* content;
  } cases[] = {{"bad JSON", "{\"DataPlayer\": {\"level\": 9,"},
               {"not a record", "{\"DataPlayer\": 5}"},
               {"record missing", "{\"Other\": {}}"}};
  for (auto& c : cases) {
    Restart();
    // Empties the folder so that each case counts its own set-aside copy and not one left by the
    // case before.
    for (auto& e : fs::directory_iterator(dataDir)) fs::remove(e.path());
    WriteRaw("DataPlayer.txt", c.content);
    engine::LogCapture log;
    DataPlayer& p = GameData::GetData<DataPlayer>();
    EXPECT_EQ(p.level, 1) << c.what;
    EXPECT_EQ(p.useItem, (std::vector<int>{1, 1, 1, 1})) << c.what;
    EXPECT_FALSE(log.Lines().empty()) << c.what << ": the damage is reported";
    EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["level"], 1) << c.what << ": defaults written";
    // The count of copies is checked only for the first two kinds of damage; a file that lacks the
    // record has just its log line and rewritten defaults checked.
    if (std::string(c.what) != "record missing") {
      EXPECT_EQ(DamagedCopies("DataPlayer.txt"), 1) << c.what;
    }
  }
}

// A stored list may be shorter than four slots. With [4], slot 0 reads 4 and slot 2, past the end,
// reads 0. Setting slot 2 to 2 pads the gap at slot 1 with 0, giving {4, 0, 2}, and adds no slot
// 3.
TEST_F(Records, ShortBoosterListReadsZeroAndGrowsWhenSet) {
  WriteRaw("DataPlayer.txt", R"({"DataPlayer": {"level": 3, "useItem": [4]}})");
  DataPlayer& p = GameData::GetData<DataPlayer>();
  EXPECT_EQ(p.level, 3);
  EXPECT_EQ(p.remainItemUnScew(), 4);
  EXPECT_EQ(p.remainItemUndo(), 0);
  p.SetItemUndo(2);
  EXPECT_EQ(p.useItem, (std::vector<int>{4, 0, 2}));
}

TEST_F(Records, BoosterCountByItemMapsEachBoosterToItsSlotAndIgnoresCurrencies) {
  DataPlayer& p = GameData::GetData<DataPlayer>();
  p.useItem = {0, 0, 0, 0};
  const struct {
    TypeItem item;
    size_t slot;
  } boosters[] = {
      {TypeItem::ItemUnScew, 0}, {TypeItem::ItemReplay, 1}, {TypeItem::ItemUndo, 2}, {TypeItem::ItemDrillMachine, 3}};
  for (const auto& b : boosters) {
    // Each slot gets its own number, 10 to 13, so two boosters mapped to the same or swapped slots
    // would show up in the list.
    const int count = 10 + static_cast<int>(b.slot);
    EXPECT_TRUE(p.SetItemCount(b.item, count)) << ToString(b.item);
    EXPECT_EQ(p.useItem[b.slot], count) << ToString(b.item);
    EXPECT_EQ(p.ItemCount(b.item), count) << ToString(b.item);
  }
  EXPECT_EQ(OnDisk("DataPlayer.txt", "DataPlayer")["useItem"], (std::vector<int>{10, 11, 12, 13}));
  const int gold = p.gold, tickets = p.tickets;
  // Currencies are not boosters: setting one returns false and reading one gives 0, whatever the
  // balance is. The checks after the loop make sure the refused calls changed neither the slots
  // nor gold and tickets.
  for (TypeItem currency : {TypeItem::Gold, TypeItem::Ticket}) {
    EXPECT_FALSE(p.SetItemCount(currency, 99)) << ToString(currency);
    EXPECT_EQ(p.ItemCount(currency), 0) << ToString(currency);
  }
  EXPECT_EQ(p.useItem, (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(p.gold, gold);
  EXPECT_EQ(p.tickets, tickets);
}

TEST_F(Records, DoneTutorialSetsOnlyItsFlagAndSaves) {
  struct Case {
    Tutorial t;
    const char* field;
  } cases[] = {{Tutorial::UnScew, "IsUnlockItemUnScew"},
               {Tutorial::Replay, "IsUnlockItemReplay"},
               {Tutorial::Undo, "IsUnlockItemUndo"},
               {Tutorial::Drilling, "IsUnlockItemDrilling"},
               {Tutorial::FeatureScreen, "IsIntroFeaureScreen"}};
  // These are the keys as stored in the file, spelling included, so renaming one would break the
  // reading of saved flags.
  const char* all[] = {"IsUnlockItemUnScew", "IsUnlockItemReplay", "IsUnlockItemUndo", "IsUnlockItemDrilling",
                       "IsIntroFeaureScreen"};
  for (auto& c : cases) {
    Restart();
    // Starts each case from a fresh record; otherwise flags set by earlier cases would still be
    // true.
    fs::remove(dataDir / "DataTutorial.txt");
    GameData::GetData<DataTutorial>().DoneTutorial(c.t);
    nlohmann::json disk = OnDisk("DataTutorial.txt", "DataTutorial");
    // get<bool> throws on a null value, so flags that are still false must be written to the file
    // too.
    for (const char* f : all) EXPECT_EQ(disk[f].get<bool>(), std::string(f) == c.field) << c.field << " / " << f;
  }
}

TEST_F(Records, FreshLeaderBoardHas150ZeroEntries) {
  auto& lb = GameData::GetData<DataLeaderBoard>().AllPlayerLeader;
  ASSERT_EQ(lb.size(), 150u);
  for (size_t i = 0; i < lb.size(); ++i) {
    EXPECT_EQ(lb[i].name, std::to_string(i));
    EXPECT_EQ(lb[i].score, 0);
  }
  Restart();
  EXPECT_EQ(GameData::GetData<DataLeaderBoard>().AllPlayerLeader.back().name, "149");
}

TEST(DataRewadTable, Rows) {
  struct Case {
    int lv;
    std::vector<int> row;
  } cases[] = {{1, {10, 0, 0, 0, 0, 0}},  {4, {20, 0, 0, 0, 1, 0}},  {5, {10, 0, 0, 0, 0, 0}},
               {9, {20, 1, 0, 1, 0, 0}},  {14, {20, 0, 1, 0, 0, 0}}, {19, {20, 1, 0, 0, 0, 1}},
               {24, {20, 0, 0, 0, 1, 0}}, {29, {20, 2, 0, 1, 0, 1}}, {30, {10, 0, 0, 0, 0, 0}}};
  for (auto& c : cases) EXPECT_EQ(DataRewad::GetReward(c.lv), c.row) << "level " << c.lv;
  int special = 0;
  // Adds 1 for each level whose first entry is 20. The rows above already pin 4, 9, 14, 19, 24 and
  // 29, so a total of 6 means no other level from 1 to 30 has it.
  for (int lv = 1; lv <= 30; ++lv) special += DataRewad::GetReward(lv)[0] == 20;
  EXPECT_EQ(special, 6);
}

TEST(DataRewadTable, OutsideTheTableIsReportedAndGivesNothing) {
  engine::Log::SetEchoToStderr(false);
  for (int lv : {0, 31, -5}) {
    engine::LogCapture log;
    // The row still has six entries, all zero, so a caller can index it just as for a level from 1
    // to 30.
    EXPECT_EQ(DataRewad::GetReward(lv), std::vector<int>(6, 0));
    EXPECT_TRUE(log.ContainsPrefix("[DataRewad]"));
  }
}

TEST_F(Records, ShopCatalogueSelectionAndOpenAll) {
  DataShop& s = GameData::GetData<DataShop>();
  ASSERT_EQ(s.shopScewCharacter.size(), 11u);
  ASSERT_EQ(s.shopBG.size(), 4u);
  ASSERT_EQ(s.shopBoard.size(), 4u);
  ASSERT_EQ(s.shopScew.size(), 11u);
  EXPECT_EQ(s.shopScewCharacter[3].cost, 200);
  EXPECT_EQ(s.shopBoard[3].cost, 150);
  EXPECT_EQ(s.GetSkin(), 0);
  EXPECT_EQ(s.ads, 5);

  // Selecting an item moves the previous selection to Unlock, not back to Lock, so it can be
  // chosen again.
  s.SetSelectScew(3);
  EXPECT_EQ(s.shopScew[3].typeStatusGame, TypeStatusItemGame::Select);
  EXPECT_EQ(s.shopScew[0].typeStatusGame, TypeStatusItemGame::Unlock);
  s.SetSelectScew(0);
  EXPECT_EQ(s.shopScew[3].typeStatusGame, TypeStatusItemGame::Unlock);
  EXPECT_EQ(s.shopScew[0].typeStatusGame, TypeStatusItemGame::Select);

  s.SetSelectScrewCharacter(42);  // an id the list lacks clears the selection
  // With nothing selected GetSkin returns the list size, 11, one past the last valid index 10.
  EXPECT_EQ(s.GetSkin(), 11);
  s.SetSelectScrewCharacter(2);
  EXPECT_EQ(s.GetSkin(), 2);

  // Opening everything must keep the one selection in each list rather than mark more items
  // selected or clear it.
  s.OpenAll();
  for (auto* list : {&s.shopScewCharacter, &s.shopBG, &s.shopBoard, &s.shopScew}) {
    int selected = 0;
    for (auto& it : *list) {
      EXPECT_NE(it.typeStatusGame, TypeStatusItemGame::Lock);
      selected += it.typeStatusGame == TypeStatusItemGame::Select;
    }
    EXPECT_EQ(selected, 1);
  }
  Restart();
  EXPECT_EQ(GameData::GetData<DataShop>().shopScewCharacter[2].typeStatusGame, TypeStatusItemGame::Select);
  EXPECT_EQ(GameData::GetData<DataShop>().shopBG[1].typeStatusGame, TypeStatusItemGame::Unlock);
}

// A damaged catalogue file starts the catalogue over and leaves the profile alone; values that
// make no sense are read into range.
TEST_F(Records, DamagedShopFileKeepsTheRestOfTheProgress) {
  DataPlayer& p = GameData::GetData<DataPlayer>();
  p.SetLevel(7);
  p.SetCoins(300);
  // Moves the background away from its default, so that item 0 selected and item 2 locked further
  // down can only come from a catalogue started over.
  GameData::GetData<DataShop>().SetSelectBG(2);
  Restart();
  // Planted after Restart, since the flush there would otherwise write the saved catalogue over
  // it. The text breaks off inside the list.
  WriteRaw("DataShop.txt", R"({"DataShop": {"shopBG": [{"id": 0, "typeStatusGame": 1}, )");
  {
    engine::LogCapture log;
    DataShop& s = GameData::GetData<DataShop>();
    EXPECT_EQ(s.shopBG[0].typeStatusGame, TypeStatusItemGame::Select);
    EXPECT_EQ(s.shopBG[2].typeStatusGame, TypeStatusItemGame::Lock);
    EXPECT_EQ(s.shopScew.size(), 11u);
    EXPECT_FALSE(log.Lines().empty());
  }
  EXPECT_EQ(DamagedCopies("DataShop.txt"), 1);
  EXPECT_EQ(GameData::GetData<DataPlayer>().level, 7);
  EXPECT_EQ(GameData::GetData<DataPlayer>().gold, 300);

  struct Case {
    const char* what;
    const char* boards;
    // Values for the two counters as planted. An ads of 0 is read as 5, and adsRemain is brought
    // into 0 to ads - 1: -3 becomes 0 and 9 becomes 4.
    int ads, adsRemain;
    // In the first case id 9 is dropped and boards 0, 1 and 3 are filled in as 0, with board 2
    // staying the selection. In the second the first entry for id 0 wins, the second selection, id
    // 1, drops to 1, and the unknown status 7 becomes 0. An empty list gives the default, board 0
    // selected.
    std::vector<int> status;  // of boards 0..3 after reading
    int adsAfter, remainAfter;
  } cases[] = {
      {"missing and unknown items",
       R"([{"id": 2, "typeStatusGame": 2, "cost": 150}, {"id": 9, "typeStatusGame": 1}])",
       5,
       2,
       {0, 0, 2, 0},
       5,
       2},
      {"repeated id and two selections",
       R"([{"id": 0, "typeStatusGame": 2, "cost": 150}, {"id": 0, "typeStatusGame": 1, "cost": 150},
           {"id": 1, "typeStatusGame": 2, "cost": 150}, {"id": 2, "typeStatusGame": 7, "cost": -40},
           {"id": 3, "typeStatusGame": 1, "cost": 150}])",
       0,
       -3,
       {2, 1, 0, 1},
       5,
       0},
      {"no boards and the counter at the goal", R"([])", 5, 9, {2, 0, 0, 0}, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WriteRaw("DataShop.txt", std::string(R"({"DataShop": {"shopBoard": )") + c.boards + ", \"ads\": " +
                                 std::to_string(c.ads) + ", \"adsRemain\": " + std::to_string(c.adsRemain) + "}}");
    // Must be in place before GetData, because the values are corrected and reported while the
    // record is being read.
    engine::LogCapture log;
    DataShop& s = GameData::GetData<DataShop>();
    ASSERT_EQ(s.shopBoard.size(), 4u);
    for (int id = 0; id < 4; ++id) {
      // Whatever the file held, each board ends up at the index equal to its id, which lets code
      // index the list by id.
      EXPECT_EQ(s.shopBoard[static_cast<size_t>(id)].id, id);
      EXPECT_EQ(static_cast<int>(s.shopBoard[static_cast<size_t>(id)].typeStatusGame),
                c.status[static_cast<size_t>(id)])
          << id;
      // Holds for the filled-in boards as well as for the planted cost of -40, which is replaced
      // by the catalogue's 150.
      EXPECT_EQ(s.shopBoard[static_cast<size_t>(id)].cost, 150) << id;
    }
    EXPECT_EQ(s.ads, c.adsAfter);
    EXPECT_EQ(s.adsRemain, c.remainAfter);
    EXPECT_FALSE(log.Lines().empty()) << "each change is reported";
  }
}

TEST_F(Records, FirstDailyPackRegistersTheDailyTimerOnce) {
  GameTimer::TIME_CURR = 86400 * 100 + 3600 * 23 + 59 * 60 + 30;  // 23:59:30
  GameData::GetData<DataIAP>();
  MyTime* t = GameTimer::GetTime("KEY_DAILY");
  ASSERT_NE(t, nullptr);
  // A one-day timer ends at the next midnight, here 30 seconds away, not 24 hours after it was
  // registered.
  EXPECT_EQ(t->timeTarget, 86400 * 101);
  EXPECT_EQ(t->IDTime, TypeCallbackTime::EndTimeLoop);
  EXPECT_TRUE(engine::SaveStore::FileExists("Time.txt"));

  engine::LogCapture log;
  // Refused because "DAILY" is contained in the registered "KEY_DAILY". The test works one way
  // only: "KEY_DAILY_2" contains an existing name and is still accepted, which makes two timers.
  GameTimer::RegisterTimeDay("DAILY", 1, TypeCallbackTime::EndTimeLoop);
  EXPECT_TRUE(log.Contains("ERROR SAME KEY : DAILY"));
  GameTimer::RegisterTimeDay("KEY_DAILY_2", 1, TypeCallbackTime::EndTimeLoop);
  EXPECT_EQ(GameTimer::ALL_TIMER.size(), 2u);
}

TEST(GameTimerText, FormatAndDayDistance) {
  EXPECT_EQ(GameTimer::Format(3725), "01:02:05");
  // 90000 seconds is one day and one hour; the whole day is dropped and the hours start again from
  // 0.
  EXPECT_EQ(GameTimer::Format(90000), "01:00:00");
  const int64_t day = 86400 * 200;
  // Counts midnights crossed, not spans of 24 hours: 23:59 to 00:01 is 1 though two minutes apart,
  // and 00:01 to 23:59 of the same day is 0. Going backwards gives a negative count.
  EXPECT_EQ(GameTimer::GetDayBetween(day + 23 * 3600 + 59 * 60, day + 86400 + 60), 1);
  EXPECT_EQ(GameTimer::GetDayBetween(day + 60, day + 23 * 3600 + 59 * 60), 0);
  EXPECT_EQ(GameTimer::GetDayBetween(day + 86400, day), -1);
  EXPECT_EQ(GameTimer::DateTimeText(0), "1970-01-01 00:00:00");
  struct Case {
    DateTime t;
    int64_t seconds;
  } cases[] = {{{1970, 1, 1, 0, 0, 0}, 0},
               {{2000, 2, 29, 12, 30, 5}, 951827405},
               {{2026, 12, 31, 23, 59, 59}, 1798761599},
               {{1969, 12, 31, 23, 0, 0}, -3600}};
  // Checks both directions on the same pairs, including a leap day and a time before 1970, where
  // the seconds are negative.
  for (auto& c : cases) {
    EXPECT_EQ(GameTimer::GetDateTimeToSecond(c.t), c.seconds);
    EXPECT_EQ(GameTimer::GetSecondToDateTime(c.seconds), c.t);
  }
  EXPECT_EQ(GameTimer::GetDayBetween(DateTime{2026, 12, 31, 23, 59}, DateTime{2027, 1, 1, 0, 1}), 1);
}

}  // namespace

namespace {

TEST_F(Records, DailyTimerRefillsOnceAtMidnightAndRearms) {
  const int64_t day = 86400 * 300;
  engine::Device::SetClockOverride(day + 23 * 3600 + 59 * 60 + 30);
  // The clock is set before SetUp, and SetUp runs before the first GetData, because that call
  // registers the daily timer and works out its target from the current time.
  GameTimer::SetUp();
  DataIAP& iap = GameData::GetData<DataIAP>();
  // Both values differ from the refilled 3, so a refill cannot go unnoticed.
  iap.currClaimGold = 0;
  iap.currTicket = 1;
  iap.Save();
  int refreshed = 0;
  GameAction::actionUpdateUIIAP.Add([&] { ++refreshed; });
  Frames(1);
  EXPECT_EQ(iap.currClaimGold, 0) << "not yet midnight";
  engine::Device::SetClockOverride(day + 86400 + 1);
  Frames(1);
  EXPECT_EQ(iap.currClaimGold, 3);
  EXPECT_EQ(iap.currTicket, 3);
  EXPECT_EQ(refreshed, 1);
  // The expired timer is moved on to the following midnight. With the clock standing still, the
  // next frames find a target in the future and do not refill again.
  EXPECT_EQ(GameTimer::GetTime("KEY_DAILY")->timeTarget, day + 2 * 86400);
  Frames(3);
  EXPECT_EQ(refreshed, 1) << "one refill per midnight";
  // The re-armed target is on disk.
  Restart();
  // Restart drops the records but not the timer list, so without this the check below would see
  // the timer still in memory instead of the one from the file.
  GameTimer::ResetAll();
  engine::Device::SetClockOverride(day + 86400 + 5);
  GameTimer::SetUp();
  EXPECT_EQ(GameTimer::GetTime("KEY_DAILY")->timeTarget, day + 2 * 86400);
  // Gives the real clock back, so the fixed time does not carry over into later tests.
  engine::Device::SetClockOverride(std::nullopt);
}

}  // namespace
