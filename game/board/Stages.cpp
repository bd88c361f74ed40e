/*
 * Finds stage files by name and brings a stage up without the game's own loading flow. Each set-up
 * first clears what the previous stage left in the runtime, actions, data and physics, then builds
 * the scene, initialises its controller and runs the requested frames. SetUpEveryStage repeats
 * this for the whole folder, so one stage is live at a time.
 */
#include "game/board/Stages.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/app/Runtime.h"
#include "engine/core/Json.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/board/BoardShell.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"

namespace game {

std::vector<StageFile> StageFiles(const std::filesystem::path& scenesDir) {
  std::vector<StageFile> out;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an end iterator instead of an
  // exception, so the loop does not run.
  for (const auto& e : std::filesystem::directory_iterator(scenesDir, ec)) {
    if (e.path().extension() != ".json") continue;
    StageFile s;
    s.name = e.path().stem().string();
    char tail = 0;
    // The extra %c catches anything after the second number. "3.2" converts 2 values and is kept;
    // "1.2.tilt0.25" converts 1, 2 and '.', which makes 3, and is skipped.
    if (std::sscanf(s.name.c_str(), "%d.%d%c", &s.level, &s.index, &tail) != 2) continue;
    s.path = e.path();
    out.push_back(std::move(s));
  }
  // Directory order is unspecified. Comparing numbers rather than names puts 2.1 before 10.1.
  std::sort(out.begin(), out.end(), [](const StageFile& a, const StageFile& b) {
    return a.level != b.level ? a.level < b.level : a.index < b.index;
  });
  return out;
}

GameController* SetUpStage(const StageFile& stage, const StageSetUp& how, std::string* error) {
  if (how.keepTemplates)
    engine::SceneManager::Reset();
  else
    engine::Runtime::ResetAll();
  GameAction::ClearAll();
  GameData::Clear();
  engine::Physics2D::Reset();
  // Must come before the scene is activated, because the controller fits its camera to the screen
  // size in Awake.
  engine::Device::SetScreenSize(1080, 1920);
  nlohmann::json j;
  // The resets above have already happened when reading fails, so the earlier stage is gone in
  // that case too.
  if (!engine::ReadJsonFile(stage.path, j)) {
    if (error) *error = "stage " + stage.name + ": cannot read " + stage.path.string();
    return nullptr;
  }
  // The game's scene loader reads the HUD's template in a frame of its own before the stage
  // is built (see GameMananger), so a first set-up in a run does not read it either.
  BoardShell::Installed().ReadHudAhead();
  if (how.onBuild) how.onBuild();
  engine::SceneManager::Activate(engine::SceneBuilder::BuildScene(stage.name, j, stage.path.string()));
  auto* gc = engine::FindObjectOfType<GameController>();
  if (!gc) {
    if (error) *error = "stage " + stage.name + " has no board controller";
    return nullptr;
  }
  gc->Intialize(stage.level, stage.index, 360);
  if (how.onReady) how.onReady();
  for (int i = 0; i < how.frames; ++i) {
    // Input is advanced before each frame, as the boosters read button presses per frame. 60
    // frames make one second of play.
    engine::Input::BeginFrame();
    engine::Runtime::Frame(1 / 60.f);
  }
  return gc;
}

int SetUpEveryStage(const std::filesystem::path& scenesDir, const StageSetUp& how,
                    const std::function<void(const StageFile&, GameController*)>& each) {
  int failed = 0;
  for (const StageFile& s : StageFiles(scenesDir)) {
    GameController* gc = SetUpStage(s, how);
    if (!gc) ++failed;
    // Failed stages are reported too, with null. The controller is good only during this call,
    // since the next set-up or the final reset takes its scene away.
    if (each) each(s, gc);
  }
  engine::Runtime::ResetAll();
  return failed;
}

}  // namespace game
