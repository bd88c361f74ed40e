// Building blocks of the sound synthesiser: random numbers, oscillators, envelopes, noise,
// filters, delay and reverb, and buffer helpers (mixing, gain staging, limiting, fades).
// Pure C++ on mono float buffers, without SDL; the game's instruments, effects and music
// (game/audio) are built from them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine::synth {

using Buffer = std::vector<float>;

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractional numbers bend the pitch.
float MidiToHz(float midi);
// Gain factor of a level in decibels.
float DbToGain(float db);

// Small deterministic generator (xorshift32): the same seed always gives the same sounds.
class Rng {
 public:
  explicit Rng(uint32_t seed = 1) : s_(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float Bipolar() { return Uniform() * 2.0f - 1.0f; }                                 // [-1, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint32_t s_;
};

// Sine of a phase given in cycles (1.0 = one turn), from an interpolated table.
struct SineTable {
  static constexpr int kBits = 12;
  static constexpr int kSize = 1 << kBits;
  SineTable();
  float v[kSize + 1];
};
extern const SineTable kSineTable;
inline float SinCycles(double phase) {
  double p = phase - static_cast<double>(static_cast<long long>(phase));  // fractional part
  if (p < 0) p += 1.0;
  double pos = p * SineTable::kSize;
  int i = static_cast<int>(pos);
  float f = static_cast<float>(pos - i);
  return kSineTable.v[i] + (kSineTable.v[i + 1] - kSineTable.v[i]) * f;
}

enum class Wave { Sine, Triangle, Square, Saw, Pulse };

// Phase-accumulating oscillator. Saw, square and pulse are band-limited with polyBLEP
// corrections so high notes do not alias into hiss; the triangle is naive (its harmonics fall
// fast enough).
class Osc {
 public:
  Osc(Wave wave, float rate, float pulseWidth = 0.5f, double phase = 0.0)
      : wave_(wave), invRate_(1.0 / rate), width_(pulseWidth), phase_(phase) {}
  // The next sample (defined inline below: it runs once a sample for every oscillator).
  float Next(float hz);
  double phase() const { return phase_; }

 private:
  // PolyBLEP residual for a discontinuity of height 2 at phase 0, t and dt in cycles.
  static float Blep(double t, double dt) {
    if (t < dt) {
      double x = t / dt;
      return static_cast<float>(x + x - x * x - 1.0);
    }
    if (t > 1.0 - dt) {
      double x = (t - 1.0) / dt;
      return static_cast<float>(x * x + x + x + 1.0);
    }
    return 0.0f;
  }
  Wave wave_;
  double invRate_;
  float width_;
  double phase_;
};

inline float Osc::Next(float hz) {
  double dt = std::clamp(static_cast<double>(hz) * invRate_, 0.0, 0.5);
  double p = phase_;
  float y = 0.0f;
  switch (wave_) {
    case Wave::Sine:
      y = SinCycles(p);
      break;
    case Wave::Triangle:
      y = static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
      break;
    case Wave::Saw:
      y = static_cast<float>(2.0 * p - 1.0) - Blep(p, dt);
      break;
    case Wave::Square:
    case Wave::Pulse: {
      double w = wave_ == Wave::Square ? 0.5 : std::clamp(static_cast<double>(width_), 0.05, 0.95);
      y = (p < w ? 1.0f : -1.0f) + Blep(p, dt);
      double q = p - w;
      if (q < 0) q += 1.0;
      y -= Blep(q, dt);
      if (wave_ == Wave::Pulse) y -= static_cast<float>(2.0 * w - 1.0);  // remove the DC of an uneven pulse
      break;
    }
  }
  phase_ = p + dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return y;
}

// Attack-decay-sustain-release envelope, evaluated at time t (s) for a note held `gate` s.
// Attack is linear, decay exponential towards the sustain level, release a quadratic fall
// that reaches exactly zero `release` s after the gate.
struct Adsr {
  float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
  float At(float t, float gate) const;
  float Length(float gate) const { return gate + release; }

  // The level reached at the gate, which every sample of the release scales: kept for the last
  // gate asked, so a note's release does not work it out again per sample (not settings).
  mutable float heldGate = std::numeric_limits<float>::quiet_NaN(), heldLevel = 0.0f;

 private:
  float Held(float u) const;
};

// Percussive envelope: linear rise over `attack`, then exponential fall with time constant `decay`.
float Perc(float t, float attack, float decay);

// Pink noise (Paul Kellet's filter over white noise), roughly -1..1.
class PinkNoise {
 public:
  explicit PinkNoise(uint32_t seed) : rng_(seed) {}
  float Next();

 private:
  Rng rng_;
  float b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0;
};

// One-pole low-pass; HighPass returns the input minus the low-passed part.
class OnePole {
 public:
  OnePole() = default;
  OnePole(float cutoffHz, float rate) { SetCutoff(cutoffHz, rate); }
  void SetCutoff(float cutoffHz, float rate);
  float LowPass(float x) {
    y_ += a_ * (x - y_);
    return y_;
  }
  float HighPass(float x) { return x - LowPass(x); }

 private:
  float a_ = 1, y_ = 0;
};

// Resonant second-order filter (RBJ cookbook), transposed direct form II.
class Biquad {
 public:
  enum class Type { LowPass, HighPass, BandPass };
  Biquad() = default;
  Biquad(Type type, float hz, float q, float rate) { Set(type, hz, q, rate); }
  void Set(Type type, float hz, float q, float rate);
  float Process(float x) {
    float y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Feedback echo with a low-pass in the loop (each repeat darker). Returns only the echoes.
void EchoInPlace(Buffer& buf, float rate, float delaySec, float feedback, float dampHz);
// The same echo over a signal given in consecutive pieces (the result does not depend on how
// it is cut).
class Echo {
 public:
  Echo(float rate, float delaySec, float feedback, float dampHz);
  void Process(float* x, size_t n);

 private:
  Buffer line_;
  OnePole lp_;
  float feedback_;
  size_t idx_ = 0;
};

// Small Schroeder/Freeverb-style room (four damped combs into two allpasses); returns the wet
// signal only. `size` 0..1 sets the decay, `dampHz` the darkness of the tail.
void ReverbInPlace(Buffer& buf, float rate, float size, float dampHz);
// The same room over a signal given in consecutive pieces.
class Reverb {
 public:
  Reverb(float rate, float size, float dampHz);
  void Process(float* x, size_t n);

 private:
  struct Comb {
    Buffer line;
    size_t idx = 0;
    float store = 0;
  };
  struct Allpass {
    Buffer line;
    size_t idx = 0;
  };
  Comb combs_[4];
  Allpass aps_[2];
  float fb_, damp_;
};

// Buffer helpers.
void MixInto(Buffer& dst, const Buffer& src, long offset, float gain);  // grows dst as needed
float Peak(const Buffer& buf);
float Rms(const Buffer& buf);
void Scale(Buffer& buf, float gain);
void NormalizePeak(Buffer& buf, float target);
// Raised-cosine fade-in over the first `inSamples` and fade-out to exactly zero over the last
// `outSamples`, so a clip never starts or stops with a click.
void FadeEdges(Buffer& buf, int inSamples, int outSamples);
// Brick-wall limiter without distortion: a gain curve that never lets |x| exceed `ceiling`,
// reached smoothly (gain falls over `attackSec` before a peak, recovers over `releaseSec`).
// With `circular` the curve wraps around the end, so a looping buffer stays seamless.
void Limit(Buffer& buf, float rate, float ceiling, float attackSec, float releaseSec, bool circular);
// The same limiter in pieces of work: each Step handles at most `samples` samples of one of
// its passes; the buffer must stay in place until it is done.
class Limiter {
 public:
  Limiter(Buffer& buf, float rate, float ceiling, float attackSec, float releaseSec, bool circular);
  // Over one buffer held in `blocks` of 2^blockBits samples each (the last may be shorter), so
  // a long track need not be one allocation.
  Limiter(std::vector<Buffer>& blocks, int blockBits, float rate, float ceiling, float attackSec, float releaseSec,
          bool circular);
  // Returns true while work remains.
  bool Step(size_t samples);

 private:
  float& At(size_t i) { return parts_[i >> shift_][i & mask_]; }
  // The gain curve in pieces of 2^kGainBits samples. A piece holds 1 everywhere until a gain
  // below 1 lands in it (most of a track is under the ceiling, and the curve is 1 there), so
  // only the stretches around peaks take memory: not a second copy of the track.
  static constexpr int kGainBits = 12;
  static constexpr size_t kGainMask = (size_t{1} << kGainBits) - 1;
  float Gain(size_t i) const {
    const Buffer& p = gain_[i >> kGainBits];
    return p.empty() ? 1.0f : p[i & kGainMask];
  }
  void SetGain(size_t i, float g);
  std::vector<float*> parts_;
  int shift_ = 0;
  size_t mask_ = 0;
  size_t n_ = 0;
  std::vector<Buffer> gain_;
  float ceiling_, up_, rel_;
  int passes_;
  int phase_ = 0;  // 0: gains, 1: backwards passes, 2: forwards passes, 3: apply, 4: done
  int pass_ = 0;
  size_t at_ = 0;  // samples of the phase's current pass done
  float h_ = 1.0f;
};

}  // namespace engine::synth
