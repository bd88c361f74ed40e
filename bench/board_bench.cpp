// Frame cost of the board's per-frame routine on the largest fixture stage (fifteen layers,
// thirty screws): the whole frame with the controller's routine and its one physics step, and
// the stage set-up.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/TriangleBook.h"
#include "engine/input/Input.h"
#include "engine/physics/Decompose.h"
#include "engine/render/Camera.h"
#include "engine/scene/Resources.h"
#include "engine/storage/Storage.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/board/Stages.h"

namespace {

// The source tree: the content folder the engine was built with, and its parent.
const std::filesystem::path kRoot = std::filesystem::path(PINWOOD_DEFAULT_CONTENT_DIR).parent_path();

// Processor time of this thread (ms): set-up runs on one thread, and other programs on a busy
// machine do not count.
double ThreadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Loads a stage scene and starts its board; `ms` gets the processor time from the scene's build to the
// board being ready (resetting the runtime, reading the file and reading the HUD's template,
// which the game's scene loader does in frames of their own before, are not counted). With
// `keepTemplates` the templates read for earlier scenes stay loaded, as when a player goes from
// stage to stage; otherwise everything is reset, as for the first stage of a session.
game::GameController* StartScene(const game::StageFile& stage, double* ms = nullptr, bool keepTemplates = false) {
  game::StageSetUp how;
  how.keepTemplates = keepTemplates;
  double t0 = 0;
  how.onBuild = [&] { t0 = ThreadMs(); };
  how.onReady = [&] {
    if (ms) *ms = ThreadMs() - t0;
  };
  return game::SetUpStage(stage, how);
}

game::GameController* StartStage(const char* name) {
  return StartScene({1, 1, name, kRoot / "tests/game/board/fixtures" / (std::string(name) + ".json")});
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::SetEchoToStderr(false);
  auto dir = std::filesystem::temp_directory_path() / "pinwood-board-bench";
  std::filesystem::create_directories(dir);
  engine::DataDir::Set(dir);
  engine::Resources::SetContentDir(kRoot / "content");
  engine::Project::Load(kRoot / "content/project.json");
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

// Set-up of every shipped stage ("LEVEL.STAGE.json"), the first time it is played in a process:
// the shape caches are emptied before each one. Argument 1: the templates (plates, screws, the
// HUD) are already loaded, as from the second stage of a session on; 0: everything is reset
// and they are read too (the HUD's ahead of the set-up, as the scene loader reads it).
// Reports the slowest stage and the median.
void BM_EveryStageSetUp(benchmark::State& state) {
  const bool keepTemplates = state.range(0) == 1;
  Setup();
  const std::vector<game::StageFile> stages = game::StageFiles(kRoot / "content/scenes");
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, size_t> size;  // plates and screws
  if (keepTemplates)
    for (auto& stage : stages) StartScene(stage);
  for (auto _ : state) {
    for (auto& stage : stages) {
      engine::ClearTriangulationCache();
      engine::physics::ClearDecompositionCache();
      double ms = 0;
      auto* gc = StartScene(stage, &ms, keepTemplates);
      if (!gc) {
        state.SkipWithError(("stage " + stage.name + " does not start").c_str());
        return;
      }
      times[stage.name].push_back(ms);
      size[stage.name] = gc->AllElementPlate.size() + gc->AllElementScew.size();
    }
  }
  // Each stage's median over the iterations, then the slowest and the median stage.
  std::vector<std::pair<double, std::string>> med;
  for (auto& [name, t] : times) {
    std::sort(t.begin(), t.end());
    med.push_back({t[t.size() / 2], name});
  }
  std::sort(med.begin(), med.end());
  state.counters["stages"] = static_cast<double>(med.size());
  // Triangulations taken from the book made with the stages, and those computed.
  engine::TriangulationBookStats book = engine::GetTriangulationBookStats();
  state.counters["book_hits"] = static_cast<double>(book.hits);
  state.counters["computed"] = static_cast<double>(book.misses + book.rejected);
  // Convex pieces taken from the book, and those merged from the triangles again.
  state.counters["book_pieces"] = static_cast<double>(book.pieceHits);
  state.counters["pieces_rejected"] = static_cast<double>(book.piecesRejected);
  state.counters["median_stage_ms"] = med[med.size() / 2].first;
  state.counters["slowest_ms"] = med.back().first;
  state.counters["goal_slowest_ms"] = 10;
  // The ten slowest stages, then the ten largest boards (plates and screws): "stage/elements=ms".
  auto list = [&](const char* title) {
    std::string out = title;
    for (size_t i = 0; i < std::min<size_t>(10, med.size()); ++i) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " %s/%zu=%.1f", med[i].second.c_str(), size[med[i].second], med[i].first);
      out += buf;
    }
    return out;
  };
  std::reverse(med.begin(), med.end());
  std::string label = list("slowest:");
  std::stable_sort(med.begin(), med.end(),
                   [&](const auto& a, const auto& b) { return size[a.second] > size[b.second]; });
  label += list(" largest:");
  state.SetLabel(label);
}
BENCHMARK(BM_EveryStageSetUp)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

}  // namespace
