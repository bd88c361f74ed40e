// Cost of the game's synthesised sound: every effect, each music track, what the sound manager
// makes before the first frame, and a track rendered in pieces over frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "game/audio/Effects.h"
#include "game/audio/Music.h"
#include "game/audio/Score.h"
#include "game/audio/SoundBank.h"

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

// What the sound manager makes before the first frame: every effect as an engine clip, and the
// four tracks as pending clips (their samples come later, a piece per frame).
static void BM_StartUpSound(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  for (auto _ : state) {
    int made = 0;
    for (const auto& name : SoundBank::EffectNames()) made += SoundBank::MakeEffect(name) != nullptr;
    for (int i = 0; i < SoundBank::kMusicCount; ++i) made += SoundBank::PendingMusic(i) != nullptr;
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_StartUpSound)->Unit(benchmark::kMillisecond);

// A track rendered in pieces as the game does after the first frame: the longest single piece
// (a frame that renders music spends at least this long on it), the number of pieces, and the
// frames it takes at the sound manager's 3 ms budget per frame.
static void BM_MusicInPieces(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  double longest = 0, frames = 0, pieces = 0;
  for (auto _ : state) {
    synth::SongRenderer r(*synth::MusicSong(index), synth::kMusicRate, synth::kMusicPeak);
    longest = 0;
    pieces = 0;
    frames = 1;
    double inFrame = 0;
    for (bool more = true; more;) {
      auto t0 = std::chrono::steady_clock::now();
      more = r.Step();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      longest = std::max(longest, ms);
      ++pieces;
      inFrame += ms;
      if (inFrame >= 3.0 && more) {
        ++frames;
        inFrame = 0;
      }
    }
    benchmark::DoNotOptimize(r.Take().data());
  }
  state.counters["longest_piece_ms"] = longest;
  state.counters["goal_longest_piece_ms"] = 16.7 / 2;
  state.counters["pieces"] = pieces;
  state.counters["frames_at_3ms"] = frames;
}
BENCHMARK(BM_MusicInPieces)->DenseRange(0, synth::kMusicCount - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A track made ready for the mixer as the game does after a scene's first frame (MusicJob:
// rendered, brought to the mixer's rate and packed), at the sound manager's largest budget of
// 3 ms a frame: the frames it takes (the track is ready in the frame after the last) and the
// longest single piece. Run with SDL_AUDIODRIVER=dummy.
static void BM_MusicReady(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  engine::Log::SetEchoToStderr(false);
  if (!engine::Audio::Open()) {
    state.SkipWithError("no mixer (SDL_AUDIODRIVER=dummy)");
    return;
  }
  double frames = 0, longest = 0;
  for (auto _ : state) {
    auto clip = SoundBank::PendingMusic(index);
    MusicJob job(index, clip);
    frames = 0;
    longest = 0;
    for (bool more = true; more;) {
      auto t0 = std::chrono::steady_clock::now();
      more = job.Advance(0.003);
      longest =
          std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      ++frames;
    }
    if (!clip->ready()) state.SkipWithError("the track did not get ready");
  }
  engine::Audio::Close();
  state.counters["frames_at_3ms"] = frames;
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_MusicReady)->DenseRange(0, synth::kMusicCount - 1)->Unit(benchmark::kMillisecond)->Iterations(3);
