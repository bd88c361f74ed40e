// Random playouts played in the real game: a board no careless play can spoil is won every
// time, and one where every path runs into a dead end is stuck every time, with the same line
// the model's playouts print.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string RunChecker(const std::string& args) {
  std::string cmd = std::string(PINWOOD_LEVEL_CHECK) + " " + args + " --content " +
                    (fs::path(PINWOOD_SOURCE_DIR) / "content").string() + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

TEST(CheckerPlayouts, RealGamePlayoutsEndWonOrStuck) {
  struct Case {
    const char* stage;
    const char* line;
  } cases[] = {
      {"2.1", "playouts: 4 random, 4 won, 0 stuck with no free hole (0%)"},
      {"25.1", "playouts: 4 random, 0 won, 4 stuck with no free hole (100%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    const std::string out = RunChecker(std::string(c.stage) + " --playouts 4 --physics");
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_NE(out.find("in the real game: 0 ended on a move the controller refused"), std::string::npos) << out;
  }
}

}  // namespace
