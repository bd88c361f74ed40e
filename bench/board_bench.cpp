// Frame cost of the board's per-frame routine on the largest fixture stage (fifteen layers,
// thirty screws): the whole frame with the controller's routine and its one physics step, and
// the stage set-up.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/app/Runtime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"

namespace {

// The source tree: the content folder the engine was built with, and its parent.
const std::filesystem::path kRoot = std::filesystem::path(PINWOOD_DEFAULT_CONTENT_DIR).parent_path();

game::GameController* StartStage(const char* name) {
  engine::Runtime::ResetAll();
  game::GameAction::ClearAll();
  game::GameData::Clear();
  engine::Resources::SetContentDir(kRoot / "content");
  engine::Project::Load(kRoot / "content/project.json");
  engine::Physics2D::Reset();
  engine::Device::SetScreenSize(1080, 1920);
  nlohmann::json j;
  auto file = kRoot / "tests/game/board/fixtures" / (std::string(name) + ".json");
  if (!engine::ReadJsonFile(file, j)) return nullptr;
  engine::SceneManager::Activate(engine::SceneBuilder::BuildScene(name, j, file.string()));
  auto* gc = engine::FindObjectOfType<game::GameController>();
  if (gc) gc->Intialize(1, 1, 360);
  return gc;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::SetEchoToStderr(false);
  auto dir = std::filesystem::temp_directory_path() / "pinwood-board-bench";
  std::filesystem::create_directories(dir);
  engine::DataDir::Set(dir);
}

// One frame of a running stage: input, the routine (one 0.03 s physics step, queries of the
// no-moves watch after a placement), the countdown and the win check.
void StageFrame(benchmark::State& state, const char* stage) {
  Setup();
  game::GameController* gc = StartStage(stage);
  if (!gc) {
    state.SkipWithError("no stage");
    return;
  }
  gc->timeUpdate = 1e9f;
  gc->CheckRemainHole();  // the watch runs every frame as after a placement
  for (int i = 0; i < 60; ++i) {
    engine::Input::BeginFrame();
    engine::Runtime::Frame(1 / 60.f);
  }
  for (auto _ : state) {
    engine::Input::BeginFrame();
    engine::Runtime::Frame(1 / 60.f);
  }
  state.counters["plates"] = static_cast<double>(gc->AllElementPlate.size());
  state.counters["screws"] = static_cast<double>(gc->AllElementScew.size());
}
void BM_StageFrame(benchmark::State& state) { StageFrame(state, "fifteen_layers"); }
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);
// The smallest stage, for comparison.
void BM_StageFrameSmall(benchmark::State& state) { StageFrame(state, "two_screws"); }
BENCHMARK(BM_StageFrameSmall)->Unit(benchmark::kMicrosecond);

// A tap that lifts a screw: the area query and the input state machine on top of the frame.
void BM_StageFrameWithTap(benchmark::State& state) {
  Setup();
  game::GameController* gc = StartStage("fifteen_layers");
  if (!gc) {
    state.SkipWithError("no stage");
    return;
  }
  gc->timeUpdate = 1e9f;
  auto* cam = engine::Camera::main();
  engine::Vec2 screw = gc->AllElementScew.front()->transform()->position().xy();
  engine::Vec2 at = cam ? cam->WorldToScreenPoint({screw.x, screw.y, 0}).xy() : screw;
  for (auto _ : state) {
    engine::Input::BeginFrame();
    engine::Input::FeedPointerDown(at);
    engine::Runtime::Frame(1 / 60.f);
    engine::Input::BeginFrame();
    engine::Input::FeedPointerUp(at);
    engine::Runtime::Frame(1 / 60.f);
  }
}
BENCHMARK(BM_StageFrameWithTap)->Unit(benchmark::kMicrosecond);

// Stage set-up: scene build, bodies, holes under thirty screws, HUD.
void BM_StageSetUp(benchmark::State& state) {
  Setup();
  for (auto _ : state) benchmark::DoNotOptimize(StartStage("fifteen_layers"));
  state.counters["setup_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["goal_setup_ms"] = 10;
}
BENCHMARK(BM_StageSetUp)->Unit(benchmark::kMillisecond);

}  // namespace
