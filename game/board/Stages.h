// The shipped stages as files, and setting one up outside the game's own flow (benchmarks,
// tests and authoring tools that walk every stage).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace game {

class GameController;

// One stage scene: "LEVEL.STAGE.json" in a scenes folder.
struct StageFile {
  int level = 0;
  int index = 0;
  std::string name;  // "LEVEL.STAGE"
  std::filesystem::path path;
};

// The stage scenes of `scenesDir` in play order (level, then stage). Other files (the start
// and home scenes, "1.2.tilt0.25.json" and the like) are not stages. A missing folder gives
// an empty list.
std::vector<StageFile> StageFiles(const std::filesystem::path& scenesDir);

struct StageSetUp {
  // Keep the templates read for earlier stages (only the scenes are reset), as a player going
  // from stage to stage does; otherwise the whole runtime is reset, as for a session's first.
  bool keepTemplates = false;
  // Frames run after the board is ready (1/60 s each).
  int frames = 0;
  // Called just before the scene is built and just after the board is ready: the bounds of
  // what a set-up costs (resetting, reading the file and reading the HUD's template ahead, as
  // the game's scene loader does in the frames before, are outside them).
  std::function<void()> onBuild, onReady;
};

// Resets the runtime and the game's state, builds the stage's scene from its file, makes it the
// active scene and sets up its board on a 1080x1920 screen. The board controller, or null
// (with `error` set) when the file cannot be read or holds no controller.
GameController* SetUpStage(const StageFile& stage, const StageSetUp& how, std::string* error = nullptr);

// Sets up every stage of `scenesDir` in play order, calling `each` with each stage's controller
// (null when it failed), then resets the runtime. The number of stages that failed.
int SetUpEveryStage(const std::filesystem::path& scenesDir, const StageSetUp& how,
                    const std::function<void(const StageFile&, GameController*)>& each = {});

}  // namespace game
