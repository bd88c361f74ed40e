// Test environment of the application shell: a fresh data folder, the shell fixture content
// (or the real content), quiet log, engine and game state reset around every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Resources.h"
#include "engine/storage/Storage.h"
#include "game/app/GameReset.h"

namespace shelltest {

inline std::filesystem::path FixtureContent() {
  return std::filesystem::path(PINWOOD_SOURCE_DIR) / "tests/game/fixtures/shell";
}
inline std::filesystem::path RealContent() { return std::filesystem::path(PINWOOD_SOURCE_DIR) / "content"; }

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    std::random_device rd;
    dataDir = std::filesystem::temp_directory_path() / ("pinwood-shell-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dataDir);
    setenv("PINWOOD_REGION", "United States", 1);
    engine::DataDir::Set(dataDir);
    engine::Runtime::ResetAll();
    game::ResetGameState();
    engine::Resources::SetContentDir(FixtureContent());
  }
  void TearDown() override {
    engine::Runtime::ResetAll();
    game::ResetGameState();
    engine::DataDir::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
  // Runs n frames of dt seconds.
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) {
      engine::Input::BeginFrame();
      engine::Runtime::Frame(dt);
    }
  }
  std::filesystem::path dataDir;
};

}  // namespace shelltest
