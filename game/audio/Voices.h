// Instrument voices: each renders one note (or one drum hit) into a fresh buffer that holds the
// whole sound including its release, starting at sample 0 with the note's onset.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/Dsp.h"

namespace game::synth {

// The engine's building blocks (buffers, oscillators, envelopes, filters) by their plain names.
using namespace engine::synth;

enum class Instrument {
  Pluck,      // plucked string (Karplus-Strong), guitar-like
  Harp,       // plucked string, softer and longer
  Marimba,    // struck bar: fundamental and tuned overtone, mallet tick
  Celesta,    // FM bell, soft
  Bell,       // FM bell, bright and inharmonic
  EPiano,     // FM electric piano
  SoftLead,   // triangle with delayed vibrato
  Flute,      // sine with breath noise and vibrato
  Pad,        // detuned saws, low-passed, slow attack
  Organ,      // soft drawbar-like sines, for chords
  Bass,       // round synth bass
  PluckBass,  // plucked bass string
  Kick,
  Snare,
  Rim,
  Clap,
  HatClosed,
  HatOpen,
  Shaker,
  WoodBlock,
};

bool IsDrum(Instrument inst);
// Parses an instrument's name as written above ("Pluck", "HatClosed", ...); false if unknown.
bool ParseInstrument(const std::string& name, Instrument& out);

struct NoteParams {
  float midi = 60;        // pitch (ignored by most drums)
  float gate = 0.25f;     // seconds held
  float velocity = 0.8f;  // 0..1
  uint32_t seed = 1;      // noise seed, so each rendering is reproducible
};

Buffer RenderVoice(Instrument inst, const NoteParams& note, float rate);

// Plucked string at `hz` lasting `seconds` (Karplus-Strong with fractional-delay tuning).
// `t60` is the time in seconds the fundamental takes to fall by 60 dB, `brightness` 0..1 the
// pick's hardness.
Buffer KarplusStrong(float hz, float seconds, float t60, float brightness, float rate, uint32_t seed);

// Two-operator FM: carrier at hz, modulator at hz*ratio with an index that falls from `index`
// with time constant `indexDecay`; amplitude falls with `ampDecay`.
Buffer FmTone(float hz, float seconds, float ratio, float index, float indexDecay, float ampDecay, float attack,
              float rate);

}  // namespace game::synth
