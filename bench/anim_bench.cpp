// Cost of the animation layer: animators and tweens per frame. (Sound synthesis is measured in
// sound_bench.)
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"

using namespace engine;
using nlohmann::json;

// Measures how the per-frame cost of animators and tweens grows with their number, at two sizes
// each. Objects are created before the timed loop, which then calls only the engine's advance or
// step function with a fixed 1/60 s. Global runtime state is cleared around each run, so objects
// from one run do not add work to the next.
static void BM_AnimatorAdvance(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Runtime::ResetAll();
  json fields = json::parse(R"({"defaultState": "Pulse", "states": [{"name": "Pulse", "loop": true, "clip": {"tracks": [
      {"property": "scale", "keys": [[0, 1], [0.5, 1.2], [1, 1]], "interp": "smooth"},
      {"path": "Head", "property": "position", "keys": [[0, [0, 0]], [1, [0, 0.3]]]},
      {"path": "Head", "property": "color", "keys": [[0, "#ffffff"], [1, "#ff8080"]]}]}}]})");
  std::vector<Animator*> animators;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* go = GameObject::Create("Screw");
    GameObject::Create("Head", go->transform());
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    FieldIO r = FieldIO::Reader(fields, "bench#");
    a->Fields(r);
    go->SetActive(true);
    animators.push_back(a);
  }
  // The clip's keys span 1 s and it loops, so about 60 iterations play it once and later ones
  // still do full work.
  for (auto _ : state)
    for (Animator* a : animators) a->Advance(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Runtime::ResetAll();
}
BENCHMARK(BM_AnimatorAdvance)->Arg(50)->Arg(500);

static void BM_TweenStep(benchmark::State& state) {
  Runtime::ResetAll();
  std::vector<GameObject*> objs;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* go = GameObject::Create("Coin");
    Tween::MoveLocal(go->transform(), {5, 5, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
  }
  // One call steps all tweens, so the item count below multiplies by the number of objects: 10
  // iterations at 100 make 1000 items.
  for (auto _ : state) Tween::StepAll(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Runtime::ResetAll();
}
BENCHMARK(BM_TweenStep)->Arg(100)->Arg(1000);
