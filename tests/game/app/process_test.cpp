// The game as a process: what the player keeps on disk when the data folder cannot be
// written, when the profile cannot be read, after a reward was left owed, and when a headless
// run is stopped by SIGTERM or SIGINT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kRecords[] = {"DataPlayer.txt",   "DataShop.txt", "DataIAP.txt",
                                "DataTutorial.txt", "Time.txt",     "prefs.json"};

class GameProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root = fs::temp_directory_path() / ("pinwood-process-" + std::to_string(rd()) + std::to_string(rd()));
    data = root / "data";
    fs::create_directories(data);
    Write("prefs.json", R"({"int": {"key_policy_x": 1}})");
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void Write(const std::string& file, const std::string& text) { std::ofstream(data / file) << text; }
  nlohmann::json Profile() {
    std::ifstream in(data / "DataPlayer.txt");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() ? j["DataPlayer"] : nlohmann::json();
  }
  void SeedProfile(int level, int gold, int pending) {
    std::ostringstream s;
    s << R"({"DataPlayer": {"countryName": "United States", "level": )" << level << R"(, "levelUI": )" << level - 1
      << R"(, "gold": )" << gold << R"(, "tickets": 0, "useItem": [1, 1, 1, 1], "levelRewardPending": )" << pending
      << "}}";
    Write("DataPlayer.txt", s.str());
  }
  // Every write in the data folder fails, even for root: each temporary file is a non-empty folder.
  void BlockWrites(bool on) {
    for (const char* f : kRecords) {
      fs::path tmp = data / (std::string(f) + ".tmp");
      if (on) {
        fs::create_directories(tmp);
        std::ofstream(tmp / "keep") << "x";
      } else {
        fs::remove_all(tmp);
      }
    }
  }
  std::string Log() {
    std::ifstream in(root / "log.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void Start(long frames, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {
        PINWOOD_GAME_BINARY, "--headless",  "--frames",  std::to_string(frames),
        "--data-dir",        data.string(), "--content", (fs::path(PINWOOD_SOURCE_DIR) / "content").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string log = (root / "log.txt").string();
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
  }
  // The exit code, or -signal when the game was killed by a signal. A guard deadline keeps a
  // hung game from hanging the test.
  int Wait() {
    int status = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);;) {
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) break;
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "the game did not stop";
        return -1000;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  int Run(long frames, const std::vector<std::string>& extra = {}) {
    Start(frames, extra);
    return Wait();
  }
  nlohmann::json Record(const std::string& file, const std::string& key) {
    std::ifstream in(data / file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() && j.contains(key) ? j[key] : nlohmann::json();
  }

  fs::path root, data;
  pid_t pid = -1;
};

// A reward left owed by a kill is granted once on the next start. While the folder cannot be
// written the run says so (exit 5) and the disk keeps what it had; once writable, the reward
// lands, and later starts grant nothing more.
TEST_F(GameProcess, UnwritableFolderKeepsTheDiskAndFailsTheRun) {
  SeedProfile(3, 50, 0);
  ASSERT_EQ(Run(5), 0) << Log();
  SeedProfile(3, 50, 2);  // as a kill between the win and its popup leaves it

  BlockWrites(true);
  EXPECT_EQ(Run(30), 5) << Log();
  EXPECT_NE(Log().find("could not be saved"), std::string::npos);
  EXPECT_EQ(Profile()["gold"], 50);
  EXPECT_EQ(Profile()["levelRewardPending"], 2) << "the owed reward is still on disk";

  BlockWrites(false);
  EXPECT_EQ(Run(5), 0) << Log();
  EXPECT_EQ(Profile()["gold"], 60);
  EXPECT_EQ(Profile()["levelRewardPending"], 0);
  EXPECT_EQ(Profile()["level"], 3);
  EXPECT_EQ(Run(5), 0);
  EXPECT_EQ(Profile()["gold"], 60) << "granted once";
}

// A profile that exists but cannot be opened stays exactly where and what it is.
TEST_F(GameProcess, UnreadableProfileIsNeverReplaced) {
  struct Case {
    const char* what;
    bool fifo;
  } cases[] = {{"a folder in its place", false}, {"a pipe in its place", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data);
    fs::create_directories(data);
    Write("prefs.json", R"({"int": {"key_policy_x": 1}})");
    fs::path file = data / "DataPlayer.txt";
    if (c.fifo)
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else
      fs::create_directories(file / "inner");
    EXPECT_EQ(Run(30), 5) << Log();
    EXPECT_EQ(fs::status(file).type(), c.fifo ? fs::file_type::fifo : fs::file_type::directory);
    if (!c.fifo) {
      EXPECT_TRUE(fs::exists(file / "inner"));
    }
    for (auto& e : fs::directory_iterator(data))
      EXPECT_EQ(e.path().filename().string().find(".damaged"), std::string::npos) << e.path();
    EXPECT_TRUE(fs::exists(data / "DataShop.txt")) << "the other records are saved as usual";
  }
}

// SIGTERM and SIGINT stop a headless run as a normal quit: exit 0, progress on disk.
TEST_F(GameProcess, HeadlessRunStopsCleanlyOnSignals) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove(data / "Time.txt");
    SeedProfile(3, 50, 2);
    Start(100000000);
    // The timer list is written during the first frame: from then on the frame loop runs.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !fs::exists(data / "Time.txt") && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(data / "Time.txt")) << Log();
    kill(pid, sig);
    EXPECT_EQ(Wait(), 0) << Log();
    EXPECT_EQ(Profile()["gold"], 60);
    EXPECT_EQ(Profile()["levelRewardPending"], 0);
  }
}

// --clock starts the game at a chosen local time: half a minute before midnight the daily pack
// is empty, and 35 s of frames later it is full again and its timer waits for the next midnight.
// A time that is not a real "YYYY-MM-DD HH:MM:SS" is a usage error.
TEST_F(GameProcess, ClockFlagStartsAtALocalTimeAndTheDailyPackRefillsAtMidnight) {
  const int64_t christmas = 20812LL * 86400;  // 2026-12-25 00:00
  ASSERT_EQ(Run(3, {"--clock", "2026-12-24 12:00:00"}), 0) << Log();
  EXPECT_EQ(Record("Time.txt", "Time")[0]["timeTarget"], christmas) << "the day of the chosen time";
  Write("DataIAP.txt", R"({"DataIAP": {"maxGold": 3, "maxTicket": 3, "currClaimGold": 0, "currTicket": 0}})");

  ASSERT_EQ(Run(10, {"--clock", "2026-12-24 23:59:30", "--dt", "0.5"}), 0) << Log();
  EXPECT_EQ(Record("DataIAP.txt", "DataIAP")["currClaimGold"], 0) << "5 s: still before midnight";
  ASSERT_EQ(Run(70, {"--clock", "2026-12-24 23:59:30", "--dt", "0.5"}), 0) << Log();
  EXPECT_EQ(Record("DataIAP.txt", "DataIAP")["currClaimGold"], 3);
  EXPECT_EQ(Record("DataIAP.txt", "DataIAP")["currTicket"], 3);
  EXPECT_EQ(Record("Time.txt", "Time")[0]["timeTarget"], christmas + 86400);

  for (const char* bad : {"2026-02-30 10:00:00", "2026-12-24T23:59:30", "2026-12-24 24:00:00", "2026-12-24 23:59",
                          "1969-12-31 23:59:59", "2026-12-24 23:59:3x"}) {
    EXPECT_EQ(Run(1, {"--clock", bad}), 2) << bad;
    EXPECT_NE(Log().find("--clock needs a local time"), std::string::npos) << bad;
  }
}

// --scene NAME runs the start-up first (records, background, skins), whose manager then takes
// the run to NAME; a name that is no scene ends the run with 3 before anything loads.
TEST_F(GameProcess, SceneFlagGoesThroughTheStartUp) {
  SeedProfile(12, 50, 0);
  ASSERT_EQ(Run(40, {"--scene", "1.2"}), 0) << Log();
  EXPECT_NE(Log().find("Load Sence : 1.2"), std::string::npos) << Log();
  EXPECT_EQ(Run(5, {"--scene", "9.9"}), 3) << Log();
  EXPECT_NE(Log().find("scene '9.9' could not be loaded"), std::string::npos) << Log();
}

}  // namespace
