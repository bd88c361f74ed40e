#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine::synth {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kMaxSeconds = 120;

float Osc(Wave w, float phase) {  // phase in 0..1
  switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Square: return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Triangle: return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Saw: return 2 * phase - 1;
  }
  return 0;
}

size_t MaxSamples(int rate) { return static_cast<size_t>(kMaxSeconds * static_cast<float>(rate)); }

// Keeps a sound inside the longest clip a recipe may make; false when nothing is left.
bool Fit(size_t start, size_t& n, int rate) {
  size_t limit = MaxSamples(rate);
  if (start >= limit) return false;
  n = std::min(n, limit - start);
  return true;
}

void Grow(std::vector<float>& buf, size_t n) {
  if (buf.size() < n) buf.resize(n, 0.0f);
}

// Small deterministic generator so the same recipe always gives the same samples.
struct Rng {
  unsigned s;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24) * 2 - 1;
  }
};

// ----- recipe reading helpers: each reports at `where` and falls back to the default.
struct Reader {
  std::string where;
  bool ok = true;
  float Num(const nlohmann::json& j, const char* key, float def, float lo, float hi) {
    if (!j.contains(key)) return def;
    const auto& v = j[key];
    if (!v.is_number()) {
      Log::Error(where + "/" + key + ": expected a number");
      ok = false;
      return def;
    }
    float x = v.get<float>();
    if (!std::isfinite(x) || x < lo || x > hi) {
      Log::Error(where + "/" + key + ": " + std::to_string(x) + " is out of range " + std::to_string(lo) + ".." +
                 std::to_string(hi));
      ok = false;
      return std::clamp(std::isfinite(x) ? x : def, lo, hi);
    }
    return x;
  }
  bool Freq(const nlohmann::json& v, const std::string& at, float& hz) {
    if (v.is_number()) {
      hz = v.get<float>();
      if (hz > 0 && hz < 30000) return true;
    } else if (v.is_string() && NoteFrequency(v.get<std::string>(), hz)) {
      return true;
    }
    Log::Error(at + ": expected a frequency in Hz or a note name such as \"A4\"");
    ok = false;
    return false;
  }
  bool WaveOf(const nlohmann::json& j, Wave& w) {
    std::string name = j.contains("wave") && j["wave"].is_string() ? j["wave"].get<std::string>() : "sine";
    if (name == "sine") w = Wave::Sine;
    else if (name == "square") w = Wave::Square;
    else if (name == "triangle") w = Wave::Triangle;
    else if (name == "saw") w = Wave::Saw;
    else {
      Log::Error(where + "/wave: expected sine, square, triangle or saw");
      ok = false;
      return false;
    }
    return true;
  }
  Envelope Env(const nlohmann::json& j) {
    Envelope e;
    if (!j.contains("envelope")) return e;
    const auto& v = j["envelope"];
    if (!v.is_object()) {
      Log::Error(where + "/envelope: expected {\"attack\", \"decay\", \"sustain\", \"release\"}");
      ok = false;
      return e;
    }
    Reader sub{where + "/envelope"};
    e.attack = sub.Num(v, "attack", e.attack, 0, 30);
    e.decay = sub.Num(v, "decay", e.decay, 0, 30);
    e.sustain = sub.Num(v, "sustain", e.sustain, 0, 1);
    e.release = sub.Num(v, "release", e.release, 0, 30);
    ok &= sub.ok;
    return e;
  }
};

void RenderPart(const nlohmann::json& p, int rate, std::vector<float>& buf, const std::string& where) {
  if (!p.is_object() || !p.contains("type") || !p["type"].is_string()) {
    Log::Error(where + ": a part is an object with a \"type\" (tone, noise, chord, melody)");
    return;
  }
  Reader r{where};
  std::string type = p["type"].get<std::string>();
  float at = r.Num(p, "at", 0, 0, kMaxSeconds);
  float volume = r.Num(p, "volume", 0.5f, 0, 4);
  Envelope env = r.Env(p);
  if (type == "tone") {
    Wave w;
    float f = 0, to = 0;
    if (!r.WaveOf(p, w)) return;
    if (!p.contains("freq") || !r.Freq(p["freq"], where + "/freq", f)) {
      if (!p.contains("freq")) Log::Error(where + "/freq: a tone needs a frequency");
      return;
    }
    to = f;
    if (p.contains("to") && !r.Freq(p["to"], where + "/to", to)) return;
    float dur = r.Num(p, "duration", 0.2f, 0, kMaxSeconds);
    float vr = 0, vd = 0;
    if (p.contains("vibrato") && p["vibrato"].is_object()) {
      Reader vib{where + "/vibrato"};
      vr = vib.Num(p["vibrato"], "rate", 6, 0, 100);
      vd = vib.Num(p["vibrato"], "depth", 0.01f, 0, 1);
    }
    AddTone(buf, rate, at, dur, w, f, to, volume, env, vr, vd);
  } else if (type == "noise") {
    NoiseColor c = NoiseColor::White;
    std::string name = p.contains("color") && p["color"].is_string() ? p["color"].get<std::string>() : "white";
    if (name == "pink") c = NoiseColor::Pink;
    else if (name == "brown") c = NoiseColor::Brown;
    else if (name != "white") {
      Log::Error(where + "/color: expected white, pink or brown");
      return;
    }
    float dur = r.Num(p, "duration", 0.05f, 0, kMaxSeconds);
    float lp = r.Num(p, "lowpass", 0, 0, 30000);
    float hp = r.Num(p, "highpass", 0, 0, 30000);
    unsigned seed = static_cast<unsigned>(r.Num(p, "seed", 1, 0, 1e9f));
    AddNoise(buf, rate, at, dur, c, volume, env, lp, hp, seed);
  } else if (type == "chord") {
    Wave w;
    if (!r.WaveOf(p, w)) return;
    if (!p.contains("notes") || !p["notes"].is_array() || p["notes"].empty()) {
      Log::Error(where + "/notes: a chord needs a list of notes");
      return;
    }
    float dur = r.Num(p, "duration", 0.4f, 0, kMaxSeconds);
    std::vector<float> freqs;
    for (size_t i = 0; i < p["notes"].size(); ++i) {
      float f;
      if (!r.Freq(p["notes"][i], where + "/notes/" + std::to_string(i), f)) return;
      freqs.push_back(f);
    }
    float each = volume / std::sqrt(static_cast<float>(freqs.size()));
    for (float f : freqs) AddTone(buf, rate, at, dur, w, f, f, each, env);
  } else if (type == "melody") {
    Wave w;
    if (!r.WaveOf(p, w)) return;
    if (!p.contains("notes") || !p["notes"].is_array()) {
      Log::Error(where + "/notes: a melody needs a list of \"note:beats\"");
      return;
    }
    float tempo = r.Num(p, "tempo", 120, 1, 1000);
    float legato = r.Num(p, "legato", 0.9f, 0.05f, 1);
    int repeat = static_cast<int>(r.Num(p, "repeat", 1, 1, 64));
    float beat = 60.0f / tempo;
    struct Note { float hz, beats; };
    std::vector<Note> notes;
    for (size_t i = 0; i < p["notes"].size(); ++i) {
      const auto& n = p["notes"][i];
      std::string at_ = where + "/notes/" + std::to_string(i);
      if (!n.is_string()) {
        Log::Error(at_ + ": expected \"note:beats\"");
        return;
      }
      std::string s = n.get<std::string>();
      float beats = 1;
      auto colon = s.find(':');
      std::string name = s.substr(0, colon);
      if (colon != std::string::npos) {
        char* end = nullptr;
        std::string num = s.substr(colon + 1);
        beats = std::strtof(num.c_str(), &end);
        if (num.empty() || *end || !(beats > 0) || beats > 64) {
          Log::Error(at_ + ": the beats after ':' must be a positive number");
          return;
        }
      }
      float hz = 0;
      if (name != "-" && name != "R" && !NoteFrequency(name, hz)) {
        Log::Error(at_ + ": '" + name + "' is not a note (C0..B8, '-' for a rest)");
        return;
      }
      notes.push_back({hz, beats});
    }
    float t = at;
    for (int k = 0; k < repeat; ++k)
      for (auto& n : notes) {
        float len = n.beats * beat;
        if (n.hz > 0) AddTone(buf, rate, t, len * legato, w, n.hz, n.hz, volume, env);
        t += len;
      }
  } else {
    Log::Error(where + "/type: unknown part type '" + type + "' (tone, noise, chord, melody)");
  }
}
}  // namespace

float Envelope::At(float t, float held) const {
  if (t < 0) return 0;
  float level;
  if (t < attack) level = attack > 0 ? t / attack : 1;
  else if (t < attack + decay) level = 1 - (1 - sustain) * ((t - attack) / decay);
  else level = sustain;
  if (t <= held) return level;
  // Release from the level reached when the note was let go.
  float atRelease = At(std::min(held, t), held);
  float r = t - held;
  if (release <= 0 || r >= release) return 0;
  return atRelease * (1 - r / release);
}

bool NoteFrequency(const std::string& name, float& hz) {
  if (name.size() < 2 || name.size() > 3) return false;
  static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  char letter = name[0];
  if (letter < 'A' || letter > 'G') return false;
  int semi = semis[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') ++semi, ++i;
  else if (name[i] == 'b') --semi, ++i;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return false;
  int octave = name[i] - '0';
  int fromA4 = (octave - 4) * 12 + semi - 9;
  hz = 440.0f * std::pow(2.0f, static_cast<float>(fromA4) / 12.0f);
  return true;
}

void AddTone(std::vector<float>& buf, int rate, float at, float duration, Wave wave, float freq, float freqTo,
             float volume, const Envelope& env, float vibratoRate, float vibratoDepth) {
  if (rate <= 0 || duration < 0) return;
  size_t start = static_cast<size_t>(at * static_cast<float>(rate));
  size_t n = static_cast<size_t>((duration + env.release) * static_cast<float>(rate));
  if (!Fit(start, n, rate)) return;
  Grow(buf, start + n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rate);
    float k = duration > 0 ? std::min(1.0f, t / duration) : 1.0f;
    float f = freq + (freqTo - freq) * k;
    if (vibratoRate > 0) f *= 1 + vibratoDepth * std::sin(kTwoPi * vibratoRate * t);
    phase += static_cast<double>(f) / rate;
    phase -= std::floor(phase);
    buf[start + i] += volume * env.At(t, duration) * Osc(wave, static_cast<float>(phase));
  }
}

void AddNoise(std::vector<float>& buf, int rate, float at, float duration, NoiseColor color, float volume,
              const Envelope& env, float lowpassHz, float highpassHz, unsigned seed) {
  if (rate <= 0 || duration < 0) return;
  size_t start = static_cast<size_t>(at * static_cast<float>(rate));
  size_t n = static_cast<size_t>((duration + env.release) * static_cast<float>(rate));
  if (!Fit(start, n, rate)) return;
  Grow(buf, start + n);
  Rng rng{seed ? seed : 1};
  float dtc = 1.0f / static_cast<float>(rate);
  float lpA = lowpassHz > 0 ? dtc / (dtc + 1.0f / (kTwoPi * lowpassHz)) : 1.0f;
  float hpRc = highpassHz > 0 ? 1.0f / (kTwoPi * highpassHz) : 0;
  float hpA = highpassHz > 0 ? hpRc / (hpRc + dtc) : 0;
  float pinkState[3] = {0, 0, 0}, brown = 0, lp = 0, hpPrevIn = 0, hp = 0;
  for (size_t i = 0; i < n; ++i) {
    float w = rng.Next(), x = w;
    if (color == NoiseColor::Pink) {
      pinkState[0] = 0.99765f * pinkState[0] + w * 0.0990460f;
      pinkState[1] = 0.96300f * pinkState[1] + w * 0.2965164f;
      pinkState[2] = 0.57000f * pinkState[2] + w * 1.0526913f;
      x = (pinkState[0] + pinkState[1] + pinkState[2] + w * 0.1848f) * 0.25f;
    } else if (color == NoiseColor::Brown) {
      brown = std::clamp(brown + w * 0.04f, -1.0f, 1.0f);
      x = brown;
    }
    lp += lpA * (x - lp);
    x = lp;
    if (highpassHz > 0) {
      hp = hpA * (hp + x - hpPrevIn);
      hpPrevIn = x;
      x = hp;
    }
    float t = static_cast<float>(i) * dtc;
    buf[start + i] += volume * env.At(t, duration) * x;
  }
}

std::vector<float> Render(const nlohmann::json& recipe, int& rate, const std::string& where) {
  rate = 44100;
  std::vector<float> buf;
  if (!recipe.is_object()) {
    Log::Error(where + ": a sound recipe is an object {\"parts\": [...]}");
    return buf;
  }
  Reader r{where};
  rate = static_cast<int>(r.Num(recipe, "rate", 44100, 8000, 96000));
  float gain = r.Num(recipe, "gain", 1, 0, 16);
  float normalize = r.Num(recipe, "normalize", 0, 0, 1);
  int loops = static_cast<int>(r.Num(recipe, "loops", 1, 1, 64));
  if (!recipe.contains("parts") || !recipe["parts"].is_array()) {
    Log::Error(where + "/parts: expected an array of parts");
  } else {
    for (size_t i = 0; i < recipe["parts"].size(); ++i)
      RenderPart(recipe["parts"][i], rate, buf, where + "/parts/" + std::to_string(i));
  }
  if (buf.size() >= MaxSamples(rate)) Log::Error(where + ": the sound is cut at " + std::to_string(static_cast<int>(kMaxSeconds)) + " s");
  if (recipe.contains("length")) {
    float len = r.Num(recipe, "length", 0, 0, kMaxSeconds);
    buf.resize(static_cast<size_t>(len * static_cast<float>(rate)), 0.0f);
  }
  if (loops > 1) {
    size_t one = buf.size();
    loops = static_cast<int>(std::min<size_t>(static_cast<size_t>(loops), one ? MaxSamples(rate) / one : 1));
    if (loops < 1) loops = 1;
    buf.resize(one * static_cast<size_t>(loops));
    for (int k = 1; k < loops; ++k) std::copy(buf.begin(), buf.begin() + static_cast<long>(one), buf.begin() + static_cast<long>(one * k));
  }
  float peak = 0;
  for (float v : buf) peak = std::max(peak, std::fabs(v));
  float k = gain;
  if (normalize > 0 && peak > 0) k = normalize / peak;
  for (float& v : buf) v = std::clamp(v * k, -1.0f, 1.0f);
  return buf;
}

}  // namespace engine::synth
