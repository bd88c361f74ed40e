// The stage list that benchmarks, tests and tools walk: only "LEVEL.STAGE.json" scenes, in play
// order (numeric, so 10.1 comes after 2.2).
#include <gtest/gtest.h>

#include "game/board/Stages.h"
#include "support/TestSupport.h"

TEST(StageFiles, OnlyStageScenesInPlayOrder) {
  testsupport::TempDir dir;
  for (const char* name : {"10.1.json", "2.2.json", "1.2.json", "2.1.json", "1.1.json", "Home.json", "Start.json",
                           "1.2.tilt0.25.json", "3.1x.json", "4.json", "5.1.txt", "6.1.json.bak"})
    dir.Write(name, "{}");
  std::vector<std::string> names;
  for (const game::StageFile& s : game::StageFiles(dir.path())) {
    names.push_back(s.name);
    EXPECT_EQ(s.path, dir.path() / (s.name + ".json"));
    EXPECT_EQ(std::to_string(s.level) + "." + std::to_string(s.index), s.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"1.1", "1.2", "2.1", "2.2", "10.1"}));
  EXPECT_TRUE(game::StageFiles(dir.path() / "missing").empty());
}
