// The level checker as a process: SIGTERM (what `timeout` sends) and SIGINT (Ctrl-C) stop a
// search under way with a message, a non-zero exit, no solution file and no temporary data
// folder left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class CheckerProcess : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  void Start(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {PINWOOD_LEVEL_CHECK, "--content",
                                     (fs::path(PINWOOD_SOURCE_DIR) / "content").string()};
    args.insert(args.begin() + 1, extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string log = (tmp.path() / "log.txt").string();
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
  }
  // The exit code, or -signal when the checker was killed by one; -1000 when it did not stop
  // within `limit` (it is killed then).
  int Wait(std::chrono::seconds limit) {
    int status = 0;
    for (auto end = std::chrono::steady_clock::now() + limit;;) {
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      if (std::chrono::steady_clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        return -1000;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  std::string Log() {
    std::ifstream in(tmp.path() / "log.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testsupport::TempDir tmp;
  pid_t pid = -1;
};

TEST_F(CheckerProcess, SignalsStopASearchCleanly) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path out = tmp.path() / "found.json";
    // The largest board: its search runs far longer than the second it is given here.
    Start({"30.2", "--no-timings", "--out", out.string()});
    const pid_t checker = pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the search ended before the signal\n" << Log();
    kill(pid, sig);
    EXPECT_EQ(Wait(std::chrono::seconds(20)), 128 + sig) << Log();
    const std::string name = sig == SIGTERM ? "SIGTERM" : "SIGINT";
    EXPECT_NE(Log().find("level_check: stopped by " + name), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("pinwood-level-check-" + std::to_string(checker))))
        << "the checker's data folder is left behind";
  }
}

}  // namespace
