// The game's four music tracks as songs (notes as data) and their rendering.
// Tracks 0 and 1 play during levels, 2 and 3 on the home screen.
#pragma once

#include "engine/audio/Dsp.h"
#include "game/audio/Score.h"

namespace game::synth {

// The engine's building blocks (buffers, oscillators, envelopes, filters) by their plain names.
using namespace engine::synth;

constexpr int kMusicCount = 4;
constexpr float kMusicRate = 22050.0f;
constexpr float kMusicPeak = 0.7079f;  // -3 dBFS

// The song of track `index` (0..3); nullptr for any other index.
const Song* MusicSong(int index);

// One seamless loop of track `index` at `rate`; empty for an index outside 0..3.
Buffer RenderMusic(int index, float rate = kMusicRate);

}  // namespace game::synth
