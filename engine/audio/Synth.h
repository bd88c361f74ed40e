// Sound synthesis from small recipes, so the game ships no recorded audio. A recipe is JSON
// (a file Sounds/NAME.json is a clip asset, see Audio.h) or built in C++ with the same
// functions the recipe reader uses.
//
// Recipe:
//   {"rate": 44100,          optional sample rate
//    "gain": 1,              optional overall volume
//    "normalize": 0.9,       optional: scale the result so its peak is this
//    "length": 1.5,          optional total seconds (default: the end of the last part)
//    "loops": 1,             optional: the whole recipe repeated this many times
//    "parts": [PART, ...]}
// PART, by "type" (every part: "at" start seconds (0), "volume" (0.5), "envelope"):
//   {"type": "tone", "wave": "sine|square|triangle|saw", "freq": 880 | "A5",
//    "to": 440 | "A4" (optional glide to this frequency), "duration": 0.2,
//    "vibrato": {"rate": 6, "depth": 0.01} (optional, depth as a fraction of the frequency)}
//   {"type": "noise", "color": "white|pink|brown", "duration": 0.05,
//    "lowpass": 3000, "highpass": 200 (optional cut-off frequencies in Hz)}
//   {"type": "chord", "wave": "triangle", "notes": ["C5", "E5", "G5"] | [523.3, ...], "duration": 0.4}
//   {"type": "melody", "wave": "square", "tempo": 120 (beats per minute),
//    "notes": ["C4:1", "E4:0.5", "-:0.5", "G4:2"] (note:beats, "-" is a rest), "repeat": 1,
//    "legato": 0.9 (fraction of each note that sounds)}
// ENVELOPE: {"attack": 0.005, "decay": 0.05, "sustain": 0.7, "release": 0.05} (seconds, level);
//   a part sounds for its duration (attack, decay, then sustain) and then releases, so it
//   ends release seconds after its duration.
// Notes: C0..B8 with "#" or "b" ("F#4", "Bb3"); A4 = 440 Hz.
// Faults in a recipe are reported with their place; a faulty part is skipped.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine::synth {

enum class Wave { Sine, Square, Triangle, Saw };
enum class NoiseColor { White, Pink, Brown };

struct Envelope {
  float attack = 0.005f, decay = 0.0f, sustain = 1.0f, release = 0.05f;
  // Level at `t` seconds for a note held `held` seconds.
  float At(float t, float held) const;
};

// Frequency of a note name ("A4" -> 440); false for a name that is not a note.
bool NoteFrequency(const std::string& name, float& hz);

// Adds a sound into `buf` (grown as needed) starting at `at` seconds.
void AddTone(std::vector<float>& buf, int rate, float at, float duration, Wave wave, float freq, float freqTo,
             float volume, const Envelope& env, float vibratoRate = 0, float vibratoDepth = 0);
void AddNoise(std::vector<float>& buf, int rate, float at, float duration, NoiseColor color, float volume,
              const Envelope& env, float lowpassHz = 0, float highpassHz = 0, unsigned seed = 1);

// Reads and renders a recipe. `rate` receives the recipe's sample rate. On a recipe that is
// not an object returns no samples (after a diagnostic naming `where`).
std::vector<float> Render(const nlohmann::json& recipe, int& rate, const std::string& where);

}  // namespace engine::synth
