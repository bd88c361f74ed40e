// The real game as a process, from a profile at level 5 (its boosters unlocked, as a player who
// got there has them): play, a booster, a win of 5.1 and of 5.2, the interstitial after the
// second win closed with Escape. analytics.jsonl then holds the start, item, advertisement and
// end events with their texts, the advertisement before the end of 5.2 (the win popup waits for
// the close). With no network filling there is no advertisement and the win popup still comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Taps in screen pixels of a 540x960 run, y up from the bottom; the banner (when something
// fills) raises the home's play button and the booster bar.
std::string Script(int playY, int boosterY) {
  return "200 tap 270 " + std::to_string(playY) +       // home: "Level 5"
         "\n450 tap 208 " + std::to_string(boosterY) +  // the replay booster
         "\n700 key Q\n"                                // developer win of 5.1
         "2100 key Q\n"                                 // and of 5.2, after the half-gap before a first interstitial
         "2500 key Escape\n";                           // closes the interstitial
}

int RunGame(const testsupport::TempDir& dir, const std::string& ads) {
  std::vector<std::string> args = {PINWOOD_GAME_BINARY,
                                   "--headless",
                                   "--quiet",
                                   "--size",
                                   "540x960",
                                   "--frames",
                                   "2700",
                                   "--script",
                                   (dir.path() / "script.txt").string(),
                                   "--data-dir",
                                   (dir.path() / "data").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PINWOOD_ADS=" + ads, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  // A sanitized game keeps the suite's sanitizer settings (leak suppressions among them).
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  std::string log = (dir.path() / "log.txt").string();
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1000;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// "EVENT field=value field=value" per analytics line (user properties left out; the moves and
// the seconds of an end event depend on the stage's timing, not on the road taken).
std::vector<std::string> Events(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.contains("event")) continue;
    std::string e = j["event"].get<std::string>();
    for (auto& [k, v] : j.items())
      if (k != "event" && k != "time" && k != "move_screw" && k != "play_time")
        e += " " + k + "=" + (v.is_string() ? v.get<std::string>() : v.dump());
    out.push_back(e);
  }
  return out;
}

TEST(AnalyticsRun, StartItemAdvertisementAndEndEventsOfAScriptedRun) {
  const std::vector<std::string> played = {
      "vermo_evt_StartGame Level_location=5_1",
      "vermo_evt_Item Level_location=5_1 using_item=Replay",
      "vermo_evt_StartGame Level_location=5_1",  // the replay starts the stage again
      "vermo_evt_EndGame Level_location=5_1 result_game=1",
      "vermo_evt_StartGame Level_location=5_2",
  };
  struct Case {
    std::string ads;
    bool advertisement;
    int playY, boosterY;
  } cases[] = {{"all", true, 393, 150}, {"none", false, 317, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE("PINWOOD_ADS=" + c.ads);
    testsupport::TempDir dir;
    dir.Write("script.txt", Script(c.playY, c.boosterY));
    dir.Write("data/DataPlayer.txt", R"({"DataPlayer": {"level": 5, "levelUI": 5, "useItem": [1, 1, 1, 1]}})");
    dir.Write("data/DataTutorial.txt",
              R"({"DataTutorial": {"IsUnlockItemUnScew": true, "IsUnlockItemReplay": true, "IsUnlockItemUndo": true,
                  "IsUnlockItemDrilling": true, "IsIntroFeaureScreen": true}})");
    dir.Write("data/prefs.json", R"({"int": {"key_policy_x": 1}})");
    ASSERT_EQ(RunGame(dir, c.ads), 0) << dir.Read("log.txt");
    std::vector<std::string> events = Events(dir.path() / "data/analytics.jsonl");
    std::vector<std::string> expected = played;
    if (c.advertisement)
      expected.push_back("vermo_evt_viewAds vermo_adsType=Inter vermo_location=PopupWin vermo_postion=Win");
    expected.push_back("vermo_evt_EndGame Level_location=5_2 result_game=1");
    EXPECT_EQ(events, expected);
  }
}

}  // namespace
