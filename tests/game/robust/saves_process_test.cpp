// The real game as a process: killed with SIGKILL at many moments while it plays to a win and
// saves, and started on data folders with one damaged file. Progress survives both: every
// record parses, the profile is a state the game had saved, and a damaged file is kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kRecords = {"DataPlayer.txt", "DataShop.txt", "DataTutorial.txt", "DataIAP.txt",
                                           "Time.txt"};

std::string ReadAll(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The record object stored in a save file, or nothing when the file is missing or unreadable.
std::optional<nlohmann::json> Record(const fs::path& dir, const std::string& file) {
  auto j = nlohmann::json::parse(ReadAll(dir / file), nullptr, false);
  std::string key = file.substr(0, file.find('.'));
  if (j.is_discarded() || !j.is_object() || !j.contains(key)) return std::nullopt;
  return j[key];
}

// Starts the game headless on `data`; `env` adds variables. Output goes to `log`.
pid_t Start(const fs::path& data, const std::vector<std::string>& extra, const std::map<std::string, std::string>& env,
            const fs::path& log) {
  std::vector<std::string> args = {std::string(PINWOOD_GAME_BINARY),
                                   "--headless",
                                   "--quiet",
                                   "--size",
                                   "90x160",
                                   "--dt",
                                   "0.05",
                                   "--data-dir",
                                   data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_t pid = fork();
  if (pid == 0) {
    for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

struct Outcome {
  bool exited = false;
  int code = -1;
  bool killed = false;
};

Outcome Wait(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  Outcome o;
  o.exited = WIFEXITED(st);
  o.code = o.exited ? WEXITSTATUS(st) : -1;
  o.killed = WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
  return o;
}

Outcome RunGame(const fs::path& data, const std::vector<std::string>& extra, const fs::path& log,
                const std::map<std::string, std::string>& env = {}) {
  return Wait(Start(data, extra, env, log));
}

struct Job {
  fs::path data;
  std::vector<std::string> extra;
  fs::path log;
  std::map<std::string, std::string> env;
  long killAfterMs = -1;  // SIGKILL this long after the start (-1: let it run)
  Outcome outcome;
};

// Runs the jobs, at most four at a time (the game is single-threaded; this only saves time).
void RunAll(std::vector<Job>& jobs) {
  for (size_t first = 0; first < jobs.size(); first += 4) {
    size_t last = std::min(jobs.size(), first + 4);
    std::vector<pid_t> pids;
    for (size_t i = first; i < last; ++i) pids.push_back(Start(jobs[i].data, jobs[i].extra, jobs[i].env, jobs[i].log));
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::pair<long, size_t>> kills;
    for (size_t i = first; i < last; ++i)
      if (jobs[i].killAfterMs >= 0) kills.push_back({jobs[i].killAfterMs, i});
    std::sort(kills.begin(), kills.end());
    for (auto [ms, i] : kills) {
      std::this_thread::sleep_until(t0 + std::chrono::milliseconds(ms));
      kill(pids[i - first], SIGKILL);
    }
    for (size_t i = first; i < last; ++i) jobs[i].outcome = Wait(pids[i - first]);
  }
}

std::vector<fs::path> DamagedCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
  return out;
}

class SavesProcessTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp;
  // Consent given and the lessons seen, at level 2, so start-up goes straight to stage 2.1 and
  // no introduction holds the board (level 1 opens with the walk-through, which the developer
  // key does not skip).
  fs::path FreshData(const std::string& name) {
    fs::path d = tmp.path() / name;
    fs::create_directories(d);
    std::ofstream(d / "prefs.json") << R"({"int": {"key_policy_x": 1}})";
    std::ofstream(d / "DataPlayer.txt") << R"({"DataPlayer": {"level": 2}})";
    std::ofstream(d / "DataTutorial.txt")
        << R"({"DataTutorial": {"IsUnlockItemUnScew": true, "IsUnlockItemReplay": true, "IsUnlockItemUndo": true,)"
        << R"( "IsUnlockItemDrilling": true, "IsIntroFeaureScreen": true}})";
    return d;
  }
  // Plays stage 2.1 and 2.2 to a win with the developer key (the game's own win path): level
  // 2 becomes level 3 with its reward, saved on the way.
  fs::path WinScript() {
    fs::path s = tmp.path() / "win.txt";
    std::ofstream(s) << "90 key Q\n190 key Q\n";
    return s;
  }
  static constexpr int kFrames = 240;
};

TEST_F(SavesProcessTest, KilledAnywhereWhileSavingTheRecordsParseAndTheProfileIsOldOrNew) {
  const fs::path script = WinScript();
  const std::vector<std::string> play = {"--frames", std::to_string(kFrames), "--script", script.string()};

  // Each kill inside the Nth atomic write (temporary file written, not yet renamed) shows the
  // saved state just before that write; together they are every profile the run saved.
  std::vector<nlohmann::json> states;
  int writes = -1;
  for (int batch = 1; writes < 0; batch += 4) {
    ASSERT_LT(batch, 200) << "the run never finished";
    std::vector<Job> jobs;
    for (int n = batch; n < batch + 4; ++n) {
      std::string name = "inject-" + std::to_string(n);
      jobs.push_back({FreshData(name),
                      play,
                      tmp.path() / (name + ".log"),
                      {{"PINWOOD_KILL_AT_WRITE", std::to_string(n)}},
                      -1,
                      {}});
    }
    RunAll(jobs);
    for (int k = 0; k < 4 && writes < 0; ++k) {
      const Job& j = jobs[static_cast<size_t>(k)];
      const int n = batch + k;
      auto p = Record(j.data, "DataPlayer.txt");
      if (!j.outcome.killed) {
        ASSERT_TRUE(j.outcome.exited && j.outcome.code == 0) << "the clean run failed: " << ReadAll(j.log);
        writes = n - 1;
        ASSERT_TRUE(p);
        if (states.empty() || states.back() != *p) states.push_back(*p);
        break;
      }
      bool tmpLeft = false;
      for (auto& e : fs::directory_iterator(j.data)) tmpLeft = tmpLeft || e.path().extension() == ".tmp";
      EXPECT_TRUE(tmpLeft) << "kill " << n << " was inside a write";
      for (auto& f : kRecords)
        if (fs::exists(j.data / f)) {
          EXPECT_TRUE(Record(j.data, f)) << f << " after kill " << n;
        }
      if (p && (states.empty() || states.back() != *p)) states.push_back(*p);
    }
  }
  ASSERT_GT(writes, 5);
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states.front()["level"], 2);
  EXPECT_EQ(states.back()["level"], 3) << "the run wins level 2";
  const std::set<nlohmann::json> saved(states.begin(), states.end());

  // Kills at moments spread over a run (seeded), each followed by a restart.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(RunGame(FreshData("timing"), play, tmp.path() / "timing.log").code, 0);
  const auto runMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  std::mt19937 rng(1234);
  std::uniform_int_distribution<long> at(0, runMs);
  const int kills = 8;
  std::vector<Job> jobs;
  for (int k = 0; k < kills; ++k) {
    std::string name = "kill-" + std::to_string(k);
    jobs.push_back({FreshData(name), play, tmp.path() / (name + ".log"), {}, at(rng), {}});
  }
  RunAll(jobs);
  int inWindow = 0;
  std::vector<Job> restarts;
  for (auto& j : jobs) {
    for (auto& e : fs::directory_iterator(j.data)) inWindow += e.path().extension() == ".tmp";
    restarts.push_back({j.data, {"--frames", "3"}, j.data.string() + "-restart.log", {}, -1, {}});
  }
  RunAll(restarts);
  for (auto& j : restarts) {
    SCOPED_TRACE(j.data.filename().string());
    EXPECT_TRUE(j.outcome.exited && j.outcome.code == 0) << ReadAll(j.log);
    EXPECT_TRUE(DamagedCopies(j.data).empty()) << "nothing was damaged";
    for (auto& f : kRecords)
      if (fs::exists(j.data / f)) {
        EXPECT_TRUE(Record(j.data, f)) << f;
      }
    auto p = Record(j.data, "DataPlayer.txt");
    ASSERT_TRUE(p);
    EXPECT_TRUE(saved.count(*p)) << "a profile the run never saved: " << p->dump();
  }
  RecordProperty("kills", writes + kills);
  RecordProperty("timedKillsInsideAWrite", inWindow);
}

// A data folder of a played game with one file damaged: the game starts, the other records
// are as they were, and content that was read and found malformed is kept aside.
// A first start makes every record and sets several preferences. Each of those writes is
// fsync'd, so none of them comes before the first frame is shown, and each changed file is
// written once: a kill inside the Nth write finds the first frame's line already written and
// names a file no earlier write named.
TEST_F(SavesProcessTest, AFirstStartShowsItsFirstFrameThenWritesEachChangedFileOnce) {
  std::vector<std::string> written;
  bool finished = false;
  for (int batch = 1; !finished; batch += 4) {
    ASSERT_LT(batch, 40) << "the first start never finished";
    std::vector<Job> jobs;
    for (int n = batch; n < batch + 4; ++n) {
      fs::path d = tmp.path() / ("first-" + std::to_string(n));
      fs::create_directories(d);
      std::ofstream(d / "prefs.json") << R"({"int": {"key_policy_x": 1}})";
      jobs.push_back({d,
                      {"--frames", "1", "--frame-times", (d / "frames.txt").string()},
                      tmp.path() / ("first-" + std::to_string(n) + ".log"),
                      {{"PINWOOD_KILL_AT_WRITE", std::to_string(n)}},
                      -1,
                      {}});
    }
    RunAll(jobs);
    for (const Job& j : jobs) {
      if (!j.outcome.killed) {
        ASSERT_TRUE(j.outcome.exited && j.outcome.code == 0) << "the clean run failed: " << ReadAll(j.log);
        finished = true;
        break;
      }
      const std::string frames = ReadAll(j.data / "frames.txt");
      EXPECT_NE(frames.find('\n'), std::string::npos)
          << "write " << written.size() + 1 << " came before the first frame was shown";
      std::vector<std::string> tmps;
      for (auto& e : fs::directory_iterator(j.data))
        if (e.path().extension() == ".tmp") tmps.push_back(e.path().stem().string());
      ASSERT_EQ(tmps.size(), 1u) << "kill " << written.size() + 1 << " was inside one write";
      written.push_back(tmps[0]);
    }
  }
  std::set<std::string> once(written.begin(), written.end());
  EXPECT_EQ(once.size(), written.size()) << ::testing::PrintToString(written);
  for (const char* f : {"prefs.json", "DataPlayer.txt", "Time.txt"})
    EXPECT_TRUE(once.count(f)) << f << " was written: " << ::testing::PrintToString(written);
}

TEST_F(SavesProcessTest, ADamagedFileIsKeptAsideAndTheOthersAreIntact) {
  const fs::path good = FreshData("good");
  ASSERT_EQ(
      RunGame(good, {"--frames", std::to_string(kFrames), "--script", WinScript().string()}, tmp.path() / "good.log")
          .code,
      0);
  std::map<std::string, nlohmann::json> before;
  for (auto& f : kRecords) {
    auto r = Record(good, f);
    ASSERT_TRUE(r) << f;
    before[f] = *r;
  }
  const std::string player = ReadAll(good / "DataPlayer.txt");

  struct Case {
    const char* name;
    const char* file;
    std::string content;  // written in place of the file
    bool aside;           // kept aside as NAME.damaged-...
  };
  const std::vector<Case> cases = {
      {"empty", "DataPlayer.txt", "", true},
      {"truncated", "DataPlayer.txt", player.substr(0, player.size() / 2), true},
      {"not an object", "DataPlayer.txt", "[1, 2, 3]", true},
      {"record of another type", "DataPlayer.txt", R"({"DataPlayer": 5})", true},
      {"NaN", "DataPlayer.txt", R"({"DataPlayer": {"level": NaN}})", true},
      {"deep nesting", "DataPlayer.txt", R"({"DataPlayer": )" + std::string(200000, '['), true},
      {"huge file", "DataPlayer.txt", R"({"DataPlayer": {}, "pad": ")" + std::string(3 << 20, 'x') + "\"}", true},
      {"binary", "DataShop.txt", std::string("\x00\xff\xfe{\x01", 5), true},
      {"damaged timers", "Time.txt", "{\"Time\": [", true},
      {"damaged preferences", "prefs.json", "{\"int\": ", true},
  };
  std::vector<Job> jobs;
  for (const Case& c : cases) {
    fs::path d = tmp.path() / (std::string("case-") + c.name);
    fs::copy(good, d, fs::copy_options::recursive);
    std::ofstream(d / c.file, std::ios::binary | std::ios::trunc) << c.content;
    jobs.push_back({d, {"--frames", "30"}, d.string() + ".log", {}, -1, {}});
  }
  RunAll(jobs);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Job& j = jobs[i];
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(j.outcome.exited && j.outcome.code == 0) << ReadAll(j.log);
    for (auto& f : kRecords) {
      auto r = Record(j.data, f);
      EXPECT_TRUE(r) << f << " is readable after the start";
      if (f != c.file && f != "Time.txt" && r) {
        EXPECT_EQ(*r, before[f]) << f << " is intact";
      }
    }
    auto aside = DamagedCopies(j.data);
    if (c.aside) {
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(ReadAll(aside[0]), c.content) << "the damaged file is kept as it was";
    }
  }

  // Fields of the wrong type or out of range: the record is read, the bad fields take their
  // defaults and the good ones are kept.
  fs::path d = tmp.path() / "case-bad-fields";
  fs::copy(good, d, fs::copy_options::recursive);
  nlohmann::json p = before["DataPlayer.txt"];
  p["level"] = "ten";
  p["tickets"] = 1e300;
  p["useItem"] = nlohmann::json::array({99999999999999LL, -1, "x", 1});
  std::ofstream(d / "DataPlayer.txt", std::ios::trunc) << nlohmann::json{{"DataPlayer", p}}.dump();
  EXPECT_EQ(RunGame(d, {"--frames", "30"}, tmp.path() / "bad-fields.log").code, 0);
  EXPECT_TRUE(DamagedCopies(d).empty());
  const std::string log = ReadAll(tmp.path() / "bad-fields.log");
  for (const char* field : {"/DataPlayer/level: ", "/DataPlayer/tickets: ", "/DataPlayer/useItem/0: "})
    EXPECT_NE(log.find(field), std::string::npos) << field << " is reported:\n" << log;

  // A folder in place of a record: the game starts and the folder (with what it holds) is
  // still there, in place or aside.
  d = tmp.path() / "case-folder";
  fs::copy(good, d, fs::copy_options::recursive);
  fs::remove(d / "DataTutorial.txt");
  fs::create_directories(d / "DataTutorial.txt");
  std::ofstream(d / "DataTutorial.txt" / "keep") << "x";
  EXPECT_EQ(RunGame(d, {"--frames", "30"}, tmp.path() / "folder.log").code, 0);
  bool kept = fs::exists(d / "DataTutorial.txt" / "keep");
  for (auto& a : DamagedCopies(d)) kept = kept || fs::exists(a / "keep");
  EXPECT_TRUE(kept);
  for (auto& f : {"DataPlayer.txt", "DataShop.txt", "DataIAP.txt"}) EXPECT_EQ(Record(d, f), before[f]) << f;
}

// A read-only data folder: nothing can be saved, the game still plays and the files stay.
TEST_F(SavesProcessTest, AReadOnlyDataFolderLeavesTheFilesInPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const fs::path d = FreshData("ro");
  ASSERT_EQ(RunGame(d, {"--frames", "30"}, tmp.path() / "ro-first.log").code, 0);
  std::map<std::string, std::string> before;
  for (auto& e : fs::directory_iterator(d)) before[e.path().filename().string()] = ReadAll(e.path());
  fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
  Outcome o = RunGame(d, {"--frames", "30"}, tmp.path() / "ro.log");
  fs::permissions(d, fs::perms::owner_all);
  EXPECT_TRUE(o.exited && o.code == 0);
  std::map<std::string, std::string> after;
  for (auto& e : fs::directory_iterator(d)) after[e.path().filename().string()] = ReadAll(e.path());
  EXPECT_EQ(after, before);
}

}  // namespace
