/*
 * Synthesises single notes and drum hits from oscillators, noise, filters and envelopes.
 * RenderVoice is the way in for a note: it limits the parameters, then picks a recipe by
 * instrument. Strings come from a tuned feedback loop, bells and electric piano from frequency
 * modulation, bars and blocks from decaying sine modes, and the rest from per-sample loops with an
 * envelope. Recipes whose sound decays by itself are damped after the gate. Noise comes from the
 * note's seed and no state outlives a call, so equal parameters give equal samples.
 */
#include "game/audio/Voices.h"

#include <algorithm>
#include <cmath>

namespace game::synth {

namespace {

struct NamedInstrument {
  const char* name;
  Instrument inst;
};
// ParseInstrument searches this table, so a new instrument can't be found by name until it has a
// row here.
constexpr NamedInstrument kInstruments[] = {
    {"Pluck", Instrument::Pluck},       {"Harp", Instrument::Harp},           {"Marimba", Instrument::Marimba},
    {"Celesta", Instrument::Celesta},   {"Bell", Instrument::Bell},           {"EPiano", Instrument::EPiano},
    {"SoftLead", Instrument::SoftLead}, {"Flute", Instrument::Flute},         {"Pad", Instrument::Pad},
    {"Organ", Instrument::Organ},       {"Bass", Instrument::Bass},           {"PluckBass", Instrument::PluckBass},
    {"Kick", Instrument::Kick},         {"Snare", Instrument::Snare},         {"Rim", Instrument::Rim},
    {"Clap", Instrument::Clap},         {"HatClosed", Instrument::HatClosed}, {"HatOpen", Instrument::HatOpen},
    {"Shaker", Instrument::Shaker},     {"WoodBlock", Instrument::WoodBlock},
};

// Rounds down but gives at least 1, so buffers have a sample to work on and attack lengths can be
// divided by.
int Samples(float seconds, float rate) { return std::max(1, static_cast<int>(seconds * rate)); }

// Lets a naturally decaying sound ring for `gate` s, then damps it to zero over `release` s.
void Damp(Buffer& b, float gate, float release, float rate) {
  int g = static_cast<int>(gate * rate);
  int r = std::max(1, static_cast<int>(release * rate));
  for (int i = g; i < static_cast<int>(b.size()); ++i) {
    // The fade is squared: halfway through the release k is 0.5 and the gain 0.25. Past the
    // release k is negative, and the clamp keeps its square from bringing the sound back.
    float k = 1.0f - static_cast<float>(i - g) / r;
    b[i] *= k > 0 ? k * k : 0.0f;
  }
}

// Vibrato in semitones: silent for `delay` s, then fading in over 0.3 s.
float Vibrato(float t, float delay, float depth, float hz) {
  if (t < delay) return 0.0f;
  float fade = std::min(1.0f, (t - delay) / 0.3f);
  // The phase counts from the end of the delay, so the vibrato starts at zero and the pitch
  // doesn't jump.
  return depth * fade * SinCycles(hz * (t - delay));
}

// A few damped sine modes with a noise tick: bars, blocks and knocks.
struct Mode {
  // The ratio multiplies the note's frequency, the gain is the starting level, and the decay is
  // the time in seconds to fall to 1/e.
  float ratio, gain, decay;
};
Buffer Modal(float hz, float seconds, const Mode* modes, int count, float tickGain, float tickHz, float rate,
             uint32_t seed) {
  Buffer b(Samples(seconds, rate), 0.0f);
  for (int m = 0; m < count; ++m) {
    double ph = 0, dph = hz * modes[m].ratio / rate;
    // A mode at or above half the sample rate would fold back as a wrong pitch, so it is left out.
    // At 22050 Hz a mode of ratio 4.1 drops out for notes above about 2689 Hz.
    if (dph >= 0.5) continue;
    float env = modes[m].gain, k = std::exp(-1.0f / (modes[m].decay * rate));
    for (float& x : b) {
      x += env * SinCycles(ph);
      ph += dph;
      env *= k;
    }
  }
  if (tickGain > 0) {
    Rng rng(seed);
    Biquad bp(Biquad::Type::BandPass, tickHz, 1.2f, rate);
    int n = std::min(static_cast<int>(b.size()), Samples(0.012f, rate));
    // The tick falls with a 2.5 ms time constant, so it is under 1% of its level when the 12 ms
    // window ends.
    for (int i = 0; i < n; ++i) b[i] += tickGain * bp.Process(rng.Bipolar()) * std::exp(-i / (0.0025f * rate));
  }
  // The ramp comes after the tick is mixed in, because the noise would otherwise start with a
  // jump.
  int att = Samples(0.0008f, rate);
  for (int i = 0; i < att && i < static_cast<int>(b.size()); ++i) b[i] *= static_cast<float>(i) / att;
  return b;
}

Buffer Noise(int n, uint32_t seed) {
  Rng rng(seed);
  Buffer b(n);
  for (float& x : b) x = rng.Bipolar();
  return b;
}

Buffer Kick(float vel, float rate, uint32_t seed) {
  Buffer b(Samples(0.45f, rate));
  Rng rng(seed);
  OnePole lp(3500, rate);
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / rate;
    // The pitch drops from 152 Hz towards 47 Hz and passes about 86 Hz after 32 ms. Adding up the
    // phase step by step keeps the wave continuous while the frequency moves.
    float hz = 47.0f + 105.0f * std::exp(-t / 0.032f);
    ph += hz / rate;
    float body = SinCycles(ph) * Perc(t, 0.0015f, 0.16f);
    float click = lp.LowPass(rng.Bipolar()) * std::exp(-t / 0.004f) * 0.25f;
    b[i] = vel * (body + click);
  }
  return b;
}

Buffer Snare(float vel, float rate, uint32_t seed) {
  Buffer b(Samples(0.3f, rate));
  Rng rng(seed);
  Biquad hp(Biquad::Type::HighPass, 1400, 0.7f, rate);
  OnePole lp(6500, rate);
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / rate;
    ph += (180.0f + 40.0f * std::exp(-t / 0.01f)) / rate;
    float tone = SinCycles(ph) * Perc(t, 0.001f, 0.045f) * 0.55f;
    float noise = lp.LowPass(hp.Process(rng.Bipolar())) * Perc(t, 0.001f, 0.09f) * 0.8f;
    b[i] = vel * (tone + noise);
  }
  return b;
}

Buffer Clap(float vel, float rate, uint32_t seed) {
  Buffer b(Samples(0.3f, rate));
  Rng rng(seed);
  Biquad bp(Biquad::Type::BandPass, 1150, 1.1f, rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / rate;
    float env = 0;
    // Three short bursts at 0, 10 and 21 ms imitate several hands, and the longer tail from 28 ms
    // stands for the room. One noise stream runs through them all; only its envelope restarts.
    for (float start : {0.0f, 0.010f, 0.021f}) env += (t >= start) ? Perc(t - start, 0.0008f, 0.005f) : 0.0f;
    if (t >= 0.028f) env += 0.6f * Perc(t - 0.028f, 0.002f, 0.07f);
    b[i] = vel * bp.Process(rng.Bipolar()) * env * 1.6f;
  }
  return b;
}

Buffer Hat(float decay, float length, float vel, float rate, uint32_t seed) {
  Buffer b(Samples(length, rate));
  Rng rng(seed);
  Biquad hp(Biquad::Type::HighPass, 7000, 0.8f, rate);
  // The centre has to stay below half the sample rate: at 22050 Hz it becomes 9261 Hz instead of
  // 10500.
  Biquad bp(Biquad::Type::BandPass, std::min(10500.0f, rate * 0.42f), 0.9f, rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / rate;
    float n = hp.Process(rng.Bipolar());
    b[i] = vel * (0.6f * n + 0.5f * bp.Process(n)) * Perc(t, 0.0008f, decay);
  }
  return b;
}

Buffer Shaker(float vel, float rate, uint32_t seed) {
  Buffer b(Samples(0.14f, rate));
  Rng rng(seed);
  Biquad bp(Biquad::Type::BandPass, std::min(6000.0f, rate * 0.4f), 1.0f, rate);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / rate;
    // The 18 ms attack makes the grains swell, where the other drums here start within 2 ms.
    b[i] = vel * bp.Process(rng.Bipolar()) * Perc(t, 0.018f, 0.04f) * 1.2f;
  }
  return b;
}

}  // namespace

// Relies on the enum's order: pitched instruments must stand before Kick, and drums from Kick on.
bool IsDrum(Instrument inst) { return inst >= Instrument::Kick; }

// The match is exact, including case, and the output is left untouched when nothing matches.
bool ParseInstrument(const std::string& name, Instrument& out) {
  for (const auto& n : kInstruments) {
    if (name == n.name) {
      out = n.inst;
      return true;
    }
  }
  return false;
}

// A burst of noise circulates in a delay line as long as one period. Each trip averages
// neighbouring samples, which dulls the high partials first, and loses a little level, like a real
// string.
Buffer KarplusStrong(float hz, float seconds, float t60, float brightness, float rate, uint32_t seed) {
  Buffer out(Samples(seconds, rate), 0.0f);
  // Loop delay = line length L + 0.5 (two-point average) + d (allpass), tuned to rate/hz.
  double period = rate / std::clamp(hz, 20.0f, rate / 4.0f);
  // The whole samples go to the line and the rest to the allpass. For 440 Hz at 22050 Hz the
  // period is 50.11, so the line holds 49 samples and about 0.61 is left over.
  int len = static_cast<int>(std::floor(period - 0.5));
  double frac = period - 0.5 - len;
  // Borrowing a sample keeps the fraction between 0.2 and 1.2, and so the allpass coefficient
  // between about 0.67 and -0.09. A fraction near 0 would push it towards 1, where the filter
  // settles slowly.
  if (frac < 0.2) {
    --len;
    frac += 1.0;
  }
  len = std::max(len, 2);
  const float c = static_cast<float>((1.0 - frac) / (1.0 + frac));
  // Loss per trip, chosen so that the trips made in t60 seconds multiply to 0.001, which is -60
  // dB. At 440 Hz and a t60 of 1 s that is 440 trips at about 0.984 each.
  const float rho = std::pow(0.001f, static_cast<float>(period) / (std::max(t60, 0.05f) * rate));

  // Excitation: low-passed noise without DC, its darkness set by the pick's brightness.
  Buffer line = Noise(len, seed);
  OnePole lp(300.0f + brightness * brightness * 9000.0f, rate);
  for (int pass = 0; pass < 2; ++pass)
    for (float& x : line) x = lp.LowPass(x);
  // A constant offset passes the average and the allpass undiminished, so it would linger under
  // the note and fade only with the loop loss. The peak is set afterwards, so neither this nor the
  // filtering changes the starting level.
  float mean = 0;
  for (float x : line) mean += x;
  mean /= len;
  for (float& x : line) x -= mean;
  NormalizePeak(line, 1.0f);

  int idx = 0;
  float prev = 0, apX = 0, apY = 0;
  for (float& y : out) {
    float s = line[idx];
    y = s;
    float avg = 0.5f * (s + prev);
    prev = s;
    float ap = c * avg + apX - c * apY;
    apX = avg;
    apY = ap;
    // The result replaces the sample just read and is heard again one line length later. The first
    // pass therefore plays the excitation itself.
    line[idx] = ap * rho;
    if (++idx == len) idx = 0;
  }
  return out;
}

Buffer FmTone(float hz, float seconds, float ratio, float index, float indexDecay, float ampDecay, float attack,
              float rate) {
  Buffer b(Samples(seconds, rate));
  double pc = 0, pm = 0;
  const double dc = hz / rate, dm = hz * ratio / rate;
  const float kIdx = std::exp(-1.0f / (indexDecay * rate)), kAmp = std::exp(-1.0f / (ampDecay * rate));
  // The index is given in radians while SinCycles counts in cycles, hence the division by two pi.
  // As it shrinks, the tone goes from bright to nearly a plain sine.
  float idx = index / kTwoPi, amp = 1.0f;  // index in cycles
  const int att = Samples(attack, rate);
  for (int i = 0; i < static_cast<int>(b.size()); ++i) {
    float a = i < att ? static_cast<float>(i) / att : amp;
    // The decay waits until the attack is over, so the ramp meets it at full level.
    if (i >= att) amp *= kAmp;
    b[i] = a * SinCycles(pc + idx * SinCycles(pm));
    pc += dc;
    pm += dm;
    idx *= kIdx;
  }
  return b;
}

// Velocity is held to 0..1 and the gate to at least 10 ms. Velocity often sets brightness as well
// as loudness, so a harder note isn't just a louder one.
Buffer RenderVoice(Instrument inst, const NoteParams& n, float rate) {
  const float hz = MidiToHz(n.midi);
  const float v = std::clamp(n.velocity, 0.0f, 1.0f);
  const float gate = std::max(n.gate, 0.01f);
  // Low notes ring longer than high ones on struck and plucked voices.
  const float lowness = std::clamp((84.0f - n.midi) / 36.0f, 0.0f, 1.0f);
  Buffer b;
  switch (inst) {
    case Instrument::Pluck: {
      // The 0.25 s after the gate leave room for the 0.2 s release. A gate beyond the 3 s cap is
      // cut short by the buffer's end.
      float len = std::min(gate + 0.25f, 3.0f);
      b = KarplusStrong(hz, len, 0.9f + 1.6f * lowness, 0.35f + 0.45f * v, rate, n.seed);
      Damp(b, gate, 0.2f, rate);
      Scale(b, v * 0.8f);
      break;
    }
    case Instrument::Harp: {
      float len = std::min(gate + 0.6f, 3.5f);
      b = KarplusStrong(hz, len, 1.5f + 2.0f * lowness, 0.2f + 0.3f * v, rate, n.seed);
      Damp(b, gate, 0.5f, rate);
      Scale(b, v * 0.8f);
      break;
    }
    case Instrument::Marimba: {
      // For MIDI 60 the ring is 0.55 s. The note stops after 2.5 times that, about 1.4 s, however
      // long the gate, since the fundamental is down to 8% by then.
      float ring = 0.25f + 0.45f * lowness;
      const Mode modes[] = {{1.0f, 1.0f, ring}, {3.93f, 0.28f * v, ring * 0.22f}, {9.2f, 0.06f * v, 0.018f}};
      b = Modal(hz, std::min(gate, ring * 2.5f) + 0.15f, modes, 3, 0.12f * v, 2500.0f, rate, n.seed);
      Damp(b, std::min(gate, ring * 2.5f), 0.12f, rate);
      Scale(b, v);
      break;
    }
    case Instrument::Celesta: {
      float len = std::min(gate + 0.8f, 2.5f);
      b = FmTone(hz, len, 4.0f, 1.3f * v + 0.3f, 0.12f, 0.55f + 0.4f * lowness, 0.002f, rate);
      Buffer shimmer = FmTone(hz * 2.0f, len, 1.0f, 0.3f, 0.2f, 0.3f, 0.002f, rate);
      MixInto(b, shimmer, 0, 0.18f);
      // The bell rings on for 0.4 s after the gate and then fades for 0.4 s, which fills the 0.8 s
      // reserved above.
      Damp(b, gate + 0.4f, 0.4f, rate);
      Scale(b, v * 0.85f);
      break;
    }
    case Instrument::Bell: {
      float len = std::min(gate + 1.2f, 3.0f);
      // The ratio of 3.5 puts partials between the harmonics, which gives the metallic sound; the
      // whole-number ratios of the other two FM voices stay harmonic.
      b = FmTone(hz, len, 3.5f, 2.2f * v + 0.4f, 0.35f, 0.9f + 0.6f * lowness, 0.001f, rate);
      Damp(b, gate + 0.6f, 0.6f, rate);
      Scale(b, v * 0.8f);
      break;
    }
    case Instrument::EPiano: {
      float len = std::min(gate + 0.3f, 3.0f);
      b = FmTone(hz, len, 1.0f, 1.1f + 0.8f * v, 0.45f, 0.9f + 0.9f * lowness, 0.003f, rate);
      Buffer tine = FmTone(hz * 3.0f, std::min(len, 0.2f), 1.0f, 0.8f, 0.03f, 0.05f, 0.001f, rate);
      MixInto(b, tine, 0, 0.12f * v);
      Damp(b, gate, 0.25f, rate);
      Scale(b, v * 0.8f);
      break;
    }
    case Instrument::SoftLead: {
      Adsr env{0.015f, 0.25f, 0.75f, 0.14f};
      b.assign(Samples(env.Length(gate), rate), 0.0f);
      double p1 = 0, p2 = 0;
      OnePole lp(3200, rate);
      for (size_t i = 0; i < b.size(); ++i) {
        float t = i / rate;
        float f = MidiToHz(n.midi + Vibrato(t, 0.25f, 0.14f, 5.2f));
        p1 += f / rate;
        p2 += 2.0 * f / rate;
        double ph = p1 - std::floor(p1);
        // Triangle from the phase's fraction: -1 at 0, 0 at 0.25, 1 at 0.5 and back to 0 at 0.75.
        float tri = static_cast<float>(ph < 0.5 ? 4.0 * ph - 1.0 : 3.0 - 4.0 * ph);
        b[i] = lp.LowPass(0.8f * tri + 0.22f * SinCycles(p2)) * env.At(t, gate) * v;
      }
      break;
    }
    case Instrument::Flute: {
      Adsr env{0.06f, 0.2f, 0.8f, 0.12f};
      b.assign(Samples(env.Length(gate), rate), 0.0f);
      Rng rng(n.seed);
      Biquad breath(Biquad::Type::BandPass, std::min(hz * 2.0f, rate * 0.4f), 1.5f, rate);
      double p = 0;
      for (size_t i = 0; i < b.size(); ++i) {
        float t = i / rate;
        float f = MidiToHz(n.midi + Vibrato(t, 0.2f, 0.12f, 5.0f));
        p += f / rate;
        float tone = SinCycles(p) + 0.22f * SinCycles(2 * p) + 0.06f * SinCycles(3 * p);
        float e = env.At(t, gate);
        // The breath starts at full strength and falls towards 40% with an 80 ms time constant, so
        // the onset has a puff of air.
        b[i] = (tone + 0.35f * breath.Process(rng.Bipolar()) * (0.4f + 0.6f * std::exp(-t / 0.08f))) * e * v * 0.8f;
      }
      break;
    }
    case Instrument::Pad: {
      Adsr env{0.35f, 0.6f, 0.8f, 0.6f};
      b.assign(Samples(env.Length(gate), rate), 0.0f);
      Osc a(Wave::Saw, rate, 0.5f, 0.0), c(Wave::Saw, rate, 0.5f, 0.37), s(Wave::Triangle, rate, 0.5f, 0.0);
      OnePole lp1(900 + 500 * v, rate), lp2(1400, rate);
      // One saw is 7 cents sharp and the other 7 flat. At 440 Hz they lie about 3.6 Hz apart and
      // beat slowly against each other.
      const float up = std::exp2(7.0f / 1200.0f), down = 1.0f / up;
      for (size_t i = 0; i < b.size(); ++i) {
        float x = 0.5f * (a.Next(hz * up) + c.Next(hz * down)) + 0.4f * s.Next(hz * 0.5f);
        b[i] = lp2.LowPass(lp1.LowPass(x)) * env.At(i / rate, gate) * v * 0.7f;
      }
      break;
    }
    case Instrument::Organ: {
      Adsr env{0.02f, 0.3f, 0.85f, 0.15f};
      b.assign(Samples(env.Length(gate), rate), 0.0f);
      double p = 0;
      for (size_t i = 0; i < b.size(); ++i) {
        p += hz / rate;
        float x = SinCycles(p) + 0.5f * SinCycles(2 * p) + 0.2f * SinCycles(3 * p) + 0.1f * SinCycles(4 * p);
        // The four sines can add up to 1.8 at most, so halving them keeps the sum within 0.9
        // before the envelope and velocity.
        b[i] = x * env.At(i / rate, gate) * v * 0.5f;
      }
      break;
    }
    case Instrument::Bass: {
      Adsr env{0.004f, 0.35f, 0.55f, 0.08f};
      b.assign(Samples(env.Length(gate), rate), 0.0f);
      Osc saw(Wave::Saw, rate);
      OnePole lp(400, rate), lp2(400, rate);  // two poles: the saw adds warmth, not buzz
      double p = 0;
      float sweep = 1100.0f * v;
      const float sweepFall = std::exp(-1.0f / (0.09f * rate));
      for (size_t i = 0; i < b.size(); ++i) {
        float t = i / rate;
        p += hz / rate;
        // The cutoff is refreshed every eighth sample, starting with the first, while the sweep
        // itself falls on each one. At full velocity it starts at 1280 Hz and is near 585 Hz after
        // 90 ms.
        if ((i & 7) == 0) {
          lp.SetCutoff(180.0f + sweep, rate);
          lp2.SetCutoff(180.0f + sweep, rate);
        }
        sweep *= sweepFall;
        float x = SinCycles(p) + 0.3f * SinCycles(2 * p) + 0.5f * lp2.LowPass(lp.LowPass(saw.Next(hz)));
        b[i] = x * env.At(t, gate) * v * 0.75f;
      }
      break;
    }
    case Instrument::PluckBass: {
      float len = std::min(gate + 0.15f, 3.0f);
      b = KarplusStrong(hz, len, 1.4f, 0.25f + 0.25f * v, rate, n.seed);
      double p = 0;
      for (size_t i = 0; i < b.size(); ++i) {
        p += hz / rate;
        // The sine firms up the fundamental under the string. It is added before damping and
        // scaling, so both share one release and velocity.
        b[i] += 0.45f * SinCycles(p) * Perc(i / rate, 0.004f, 0.5f);
      }
      Damp(b, gate, 0.1f, rate);
      Scale(b, v * 0.8f);
      break;
    }
    case Instrument::Kick:
      b = Kick(v, rate, n.seed);
      break;
    case Instrument::Snare:
      b = Snare(v, rate, n.seed);
      break;
    case Instrument::Rim: {
      const Mode modes[] = {{1.0f, 0.6f, 0.022f}, {2.07f, 0.35f, 0.012f}};
      // The pitch is fixed at 1700 Hz whatever the note, unlike the wood block, which follows it.
      b = Modal(1700.0f, 0.12f, modes, 2, 0.5f, 3200.0f, rate, n.seed);
      Scale(b, v);
      break;
    }
    case Instrument::Clap:
      b = Clap(v, rate, n.seed);
      break;
    case Instrument::HatClosed:
      b = Hat(0.022f, 0.1f, v, rate, n.seed);
      break;
    case Instrument::HatOpen:
      b = Hat(0.16f, 0.5f, v, rate, n.seed);
      break;
    case Instrument::Shaker:
      b = Shaker(v, rate, n.seed);
      break;
    case Instrument::WoodBlock: {
      const Mode modes[] = {{1.0f, 0.8f, 0.05f}, {2.43f, 0.3f, 0.02f}, {4.1f, 0.12f, 0.01f}};
      b = Modal(hz, 0.2f, modes, 3, 0.25f, 2800.0f, rate, n.seed);
      Scale(b, v);
      break;
    }
  }
  // The short fade keeps a sound cut off by its length cap from ending in a click; the zero leaves
  // the onset as the voice shaped it.
  FadeEdges(b, 0, Samples(0.004f, rate));
  return b;
}

}  // namespace game::synth
