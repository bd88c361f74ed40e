// Time of the level checker's model search on the five stages with the most plates: the board
// model read from the stage as the game sets it up (after its one-screw plates have swung
// down), then a search for a winning sequence over the model. The real-game confirmation is not
// part of it (it costs the play time of the moves in frames; level_check reports both).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// The five stages with the most plates.
const bool kRegistered = [] {
  std::vector<std::pair<int, std::string>> stages;
  for (const auto& e : std::filesystem::directory_iterator(kContent / "scenes")) {
    std::string name = e.path().stem().string();
    if (e.path().extension() != ".json" || name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    nlohmann::json j;
    if (!engine::ReadJsonFile(e.path(), j)) continue;
    int plates = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objs) {
      for (const auto& o : objs) {
        if (o.value("template", "") == "Preb/ElementPlate") ++plates;
        if (o.contains("children")) walk(o["children"]);
      }
    };
    walk(j["objects"]);
    stages.push_back({plates, name});
  }
  std::sort(stages.rbegin(), stages.rend());
  for (size_t i = 0; i < stages.size() && i < 5; ++i) {
    std::string name = stages[i].second;
    benchmark::RegisterBenchmark(("BM_ModelSearch/" + name).c_str(), [name](benchmark::State& st) {
      BM_ModelSearch(st, name.c_str());
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
