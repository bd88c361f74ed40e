// Start-up cost of the game's synthesised sound: every effect, each music track, and the whole
// set as the sound manager builds it (synthesis plus the engine's clip encoding).
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "game/audio/SoundBank.h"
#include "game/audio/Effects.h"
#include "game/audio/Music.h"

using namespace game;

static void BM_AllEffects(benchmark::State& state) {
  for (auto _ : state) {
    size_t samples = 0;
    for (const auto& name : synth::EffectNames()) samples += synth::RenderEffect(name).size();
    benchmark::DoNotOptimize(samples);
  }
}
BENCHMARK(BM_AllEffects)->Unit(benchmark::kMillisecond);

static void BM_MusicTrack(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto b = synth::RenderMusic(index);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_MusicTrack)->DenseRange(0, synth::kMusicCount - 1)->Unit(benchmark::kMillisecond);

// Everything the sound manager asks for at start-up, as engine clips.
static void BM_WholeSoundBank(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  for (auto _ : state) {
    int made = 0;
    for (const auto& name : SoundBank::EffectNames()) made += SoundBank::MakeEffect(name) != nullptr;
    for (int i = 0; i < SoundBank::kMusicCount; ++i) made += SoundBank::MakeMusic(i) != nullptr;
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_WholeSoundBank)->Unit(benchmark::kMillisecond);

// The same with the music synthesised on parallel threads.
static void BM_WholeSoundBankParallelMusic(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  for (auto _ : state) {
    int made = 0;
    for (const auto& name : SoundBank::EffectNames()) made += SoundBank::MakeEffect(name) != nullptr;
    for (const auto& clip : SoundBank::MakeAllMusic()) made += clip != nullptr;
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_WholeSoundBankParallelMusic)->Unit(benchmark::kMillisecond)->UseRealTime();
