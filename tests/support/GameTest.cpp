#include "support/GameTest.h"

#include <stdlib.h>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Resources.h"
#include "game/app/GameReset.h"
#include "game/data/SaveHealth.h"

namespace testsupport {

std::filesystem::path RealContent() { return std::filesystem::path(PINWOOD_SOURCE_DIR) / "content"; }

void GameTest::SetUp() {
  engine::Log::SetEchoToStderr(false);
  setenv("PINWOOD_REGION", "United States", 1);
  EngineTest::SetUp();
  game::ResetGameState();
  game::SaveHealth::Watch();  // as the program does at start
  UseContent(RealContent());
}

void GameTest::TearDown() {
  // The game state goes while the test's data folder is still the current one, so nothing it
  // writes on the way out lands in the player's folder.
  engine::Runtime::ResetAll();
  game::ResetGameState();
  EngineTest::TearDown();
}

void GameTest::UseContent(const std::filesystem::path& dir) {
  engine::Resources::SetContentDir(dir);
  std::filesystem::path project = dir / "project.json";
  engine::Project::Load(std::filesystem::exists(project) ? project : RealContent() / "project.json");
}

void GameTest::UsePhoneScreen() {
  engine::Device::SetScreenSize(1080, 1920);
  engine::Input::worldToScreen = [](engine::Vec2 w) {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->WorldToScreenPoint({w.x, w.y, 0}).xy() : w;
  };
}

}  // namespace testsupport
