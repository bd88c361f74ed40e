// Time of the level checker's model search on the largest stages: the board model read from
// the stage as the game sets it up (after its one-screw plates have swung down), then a search
// for a winning sequence over the model. The real-game confirmation is not part of it (it costs
// the play time of the moves in frames; level_check reports both).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/app/Runtime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "tools/solver/BoardFromGame.h"
#include "tools/solver/BoardModel.h"

namespace {

const std::filesystem::path kContent = PINWOOD_DEFAULT_CONTENT_DIR;

bool Gone(game::ElementPlate* p) { return p->transform()->position().y < -9.0f; }

// The model of a shipped stage after a second of play without a move.
bool ReadStage(const std::string& name, solver::Board& out) {
  engine::Log::SetEchoToStderr(false);
  auto dir = std::filesystem::temp_directory_path() / "pinwood-solver-bench";
  std::filesystem::create_directories(dir);
  engine::DataDir::Set(dir);
  engine::Runtime::ResetAll();
  game::GameAction::ClearAll();
  game::GameData::Clear();
  engine::Resources::SetContentDir(kContent);
  engine::Project::Load(kContent / "project.json");
  engine::Physics2D::Reset();
  engine::Device::SetScreenSize(1080, 1920);
  nlohmann::json j;
  auto file = kContent / "scenes" / (name + ".json");
  if (!engine::ReadJsonFile(file, j)) return false;
  engine::SceneManager::Activate(engine::SceneBuilder::BuildScene(name, j, file.string()));
  auto* gc = engine::FindObjectOfType<game::GameController>();
  if (!gc) return false;
  gc->Intialize(1, 1, 360);
  for (int i = 0; i < 60; ++i) {
    engine::Input::BeginFrame();
    engine::Runtime::Frame(1 / 60.f);
  }
  out = solver::ReadBoard(*gc, &Gone).board;
  std::filesystem::remove_all(dir);
  return true;
}

void BM_ModelSearch(benchmark::State& state, const char* stage) {
  solver::Board board;
  if (!ReadStage(stage, board)) {
    state.SkipWithError("the stage does not load");
    return;
  }
  solver::SolveResult r;
  for (auto _ : state) {
    r = solver::Solve(board);
    benchmark::DoNotOptimize(r.moves.data());
  }
  if (!r.solved) state.SkipWithError("no winning sequence on the model");
  state.counters["plates"] = static_cast<double>(board.plates.size());
  state.counters["screws"] = static_cast<double>(board.screwSpot.size());
  state.counters["states"] = static_cast<double>(r.expanded);
  state.counters["moves"] = static_cast<double>(r.moves.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_ModelSearch, stage_10_2, "10.2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelSearch, stage_20_2, "20.2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelSearch, stage_25_2, "25.2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelSearch, stage_29_2, "29.2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelSearch, stage_30_1, "30.1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelSearch, stage_30_2, "30.2")->Unit(benchmark::kMillisecond);
