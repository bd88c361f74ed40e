// Cost of the animation and sound layer: animators and tweens per frame, posing skeletal
// characters, and synthesising clips at start-up (a music loop is the largest).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/app/Runtime.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"

using namespace engine;
using nlohmann::json;

// Times three kinds of work with Google Benchmark: advancing animators, stepping tweens and
// rendering sound recipes. The animator and tween cases build their objects untimed, call the
// engine's update directly in the timed loop, and report items per second as iterations times
// object count. Both share the process-wide runtime, so they reset it before and after; the
// library may run a function several times while choosing an iteration count. The synthesis cases
// keep only a recipe between iterations.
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
    // Inactive while the component is added and filled, so the animator becomes active only with
    // its states read and its Head child in place.
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    FieldIO r = FieldIO::Reader(fields, "bench#");
    a->Fields(r);
    go->SetActive(true);
    animators.push_back(a);
  }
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
    // Endless yoyo looping keeps every tween busy; a single 1 s pass would be over after about 60
    // steps, leaving little to measure.
    Tween::MoveLocal(go->transform(), {5, 5, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
  }
  for (auto _ : state) Tween::StepAll(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Runtime::ResetAll();
}
BENCHMARK(BM_TweenStep)->Arg(100)->Arg(1000);

static void BM_SynthesiseMusicLoop(benchmark::State& state) {
  // 16 bars at 120 bpm: a melody, a bass line and a chord pad, about 32 s of samples.
  json bars = json::array();
  // Each pass adds 4 beats (four halves, a one and a one-beat rest), so 8 passes repeated twice
  // give 64 beats, or 32 s at 120 bpm. The bass matches: 4 notes of 4 beats, repeated 4 times.
  for (int i = 0; i < 8; ++i)
    for (const char* n : {"C5:0.5", "E5:0.5", "G5:0.5", "E5:0.5", "A4:1", "-:1"}) bars.push_back(n);
  json recipe = {{"normalize", 0.8},
                 {"parts",
                  {{{"type", "melody"}, {"wave", "triangle"}, {"tempo", 120}, {"notes", bars}, {"repeat", 2}},
                   {{"type", "melody"}, {"wave", "sine"}, {"tempo", 120}, {"notes", {"C3:4", "A2:4", "F2:4", "G2:4"}},
                    {"repeat", 4}},
                   {{"type", "chord"}, {"wave", "saw"}, {"notes", {"C4", "E4", "G4"}}, {"duration", 32},
                    {"volume", 0.1}}}}};
  int rate = 0;
  for (auto _ : state) benchmark::DoNotOptimize(synth::Render(recipe, rate, "bench"));
}
BENCHMARK(BM_SynthesiseMusicLoop)->Unit(benchmark::kMillisecond);

static void BM_SynthesiseClick(benchmark::State& state) {
  json recipe = json::parse(R"({"parts": [{"type": "tone", "wave": "square", "freq": "E6", "to": "A5", "duration": 0.04,
      "envelope": {"attack": 0.001, "release": 0.03}}, {"type": "noise", "duration": 0.02, "lowpass": 4000}]})");
  int rate = 0;
  // The recipe is parsed before the loop, so only rendering is timed.
  for (auto _ : state) benchmark::DoNotOptimize(synth::Render(recipe, rate, "bench"));
}
BENCHMARK(BM_SynthesiseClick);
