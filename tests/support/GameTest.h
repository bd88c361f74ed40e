// The fixture of every test that runs game code: the engine reset of EngineTest plus everything
// the game keeps between tests (hooks, records, text table, timers, analytics lines), a quiet
// log and a fixed region, so no test sees what an earlier one left behind.
#pragma once

#include <filesystem>

#include "support/TestSupport.h"

namespace testsupport {

// The shipped content folder.
std::filesystem::path RealContent();

class GameTest : public EngineTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Points resources at `dir` and loads its project.json (the shipped one when `dir` has none).
  static void UseContent(const std::filesystem::path& dir);
  // A 1080x1920 portrait screen with touches mapped through the main camera, as boards are played.
  static void UsePhoneScreen();
};

}  // namespace testsupport
