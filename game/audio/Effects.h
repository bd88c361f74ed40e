// The game's sound effects, synthesised from recipes. Each effect is a short mono clip that
// starts and ends at silence and peaks at kEffectPeak.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/Dsp.h"

namespace game::synth {

// The engine's building blocks (buffers, oscillators, envelopes, filters) by their plain names.
using namespace engine::synth;

constexpr float kEffectRate = 44100.0f;
constexpr float kEffectPeak = 0.7079f;  // -3 dBFS

// Names of every effect, in the game's effect-table order.
const std::vector<std::string>& EffectNames();

// Renders an effect at `rate`; an empty buffer for an unknown name. `variant` picks a slightly
// different take where the recipe has one (HitWood changes pitch); 0 is the standard take.
Buffer RenderEffect(const std::string& name, float rate = kEffectRate, int variant = 0);

}  // namespace game::synth
