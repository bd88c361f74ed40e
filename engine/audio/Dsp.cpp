/*
 * Arithmetic for sounds held as float samples: pitch and level conversion, envelopes, noise,
 * filters, echo, reverb, mixing, fades and peak limiting. Echo and Reverb carry their delay lines
 * from one Process call to the next, so a signal can be fed in consecutive pieces, while the
 * InPlace wrappers start from silence each time. Limiter spreads its passes over repeated Step
 * calls until one returns false; Limit runs them all at once.
 */
#include "engine/audio/Dsp.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

// Each 12 steps double the frequency: 69 gives 440, 81 gives 880, and fractions fall between keys.
float MidiToHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

SineTable::SineTable() {
  // The bound is inclusive: entry kSize closes the cycle, so the last step also has a neighbour
  // above it.
  for (int i = 0; i <= kSize; ++i) v[i] = static_cast<float>(std::sin(2.0 * M_PI * i / kSize));
}
const SineTable kSineTable;

// Linear rise to 1 over attack, then an exponential fall towards sustain with decay as its time
// constant. The floor on decay avoids dividing by zero.
float Adsr::Held(float u) const {
  if (u < attack) return attack > 0 ? u / attack : 1.0f;
  return sustain + (1.0f - sustain) * std::exp(-(u - attack) / std::max(decay, 1e-4f));
}

float Adsr::At(float t, float gate) const {
  if (t < 0) return 0.0f;
  if (t < gate) return Held(t);
  float u = t - gate;
  // Also catches a release of 0, before the division below.
  if (u >= release) return 0.0f;
  float k = 1.0f - u / release;
  // The level at the gate is the same for the whole release, so it is computed once per gate
  // value. The cache is keyed by gate alone: attack, decay and sustain must not change between
  // calls that share a gate.
  if (!(gate == heldGate)) {
    heldGate = gate;
    heldLevel = Held(gate);
  }
  // The squared ramp falls fast at first: halfway through the release a quarter of the held level
  // is left.
  return heldLevel * k * k;
}

float Perc(float t, float attack, float decay) {
  if (t < 0) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// One white sample drives six one-pole filters of different speeds, whose sum tilts the spectrum
// towards the lows. b6_ is set after y is summed, so it adds the previous sample's share.
float PinkNoise::Next() {
  float w = rng_.Bipolar();
  b0_ = 0.99886f * b0_ + w * 0.0555179f;
  b1_ = 0.99332f * b1_ + w * 0.0750759f;
  b2_ = 0.96900f * b2_ + w * 0.1538520f;
  b3_ = 0.86650f * b3_ + w * 0.3104856f;
  b4_ = 0.55000f * b4_ + w * 0.5329522f;
  b5_ = -0.7616f * b5_ - w * 0.0168980f;
  float y = b0_ + b1_ + b2_ + b3_ + b4_ + b5_ + b6_ + w * 0.5362f;
  b6_ = w * 0.115926f;
  return y * 0.2f;
}

// Share of the gap to the input closed per sample: 1000 Hz at 44100 gives about 0.13. The 1 Hz
// floor keeps it above zero.
void OnePole::SetCutoff(float cutoffHz, float rate) { a_ = 1.0f - std::exp(-kTwoPi * std::max(cutoffHz, 1.0f) / rate); }

void Biquad::Set(Type type, float hz, float q, float rate) {
  // Staying below half the rate keeps the sine, and so alpha, positive.
  float w0 = kTwoPi * std::clamp(hz, 10.0f, rate * 0.49f) / rate;
  float cs = std::cos(w0), sn = std::sin(w0);
  float alpha = sn / (2.0f * std::max(q, 0.05f));
  float a0 = 1.0f + alpha;
  float b0 = 0, b1 = 0, b2 = 0;
  switch (type) {
    case Type::LowPass:
      b0 = (1.0f - cs) * 0.5f;
      b1 = 1.0f - cs;
      b2 = b0;
      break;
    case Type::HighPass:
      b0 = (1.0f + cs) * 0.5f;
      b1 = -(1.0f + cs);
      b2 = b0;
      break;
    case Type::BandPass:  // 0 dB at the centre
      b0 = alpha;
      b1 = 0;
      b2 = -alpha;
      break;
  }
  // Dividing by a0 here makes the leading feedback coefficient 1, so it need not be stored.
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = -2.0f * cs / a0;
  a2_ = (1.0f - alpha) / a0;
}

Echo::Echo(float rate, float delaySec, float feedback, float dampHz)
    : line_(std::max<size_t>(1, static_cast<size_t>(delaySec * rate)), 0.0f), lp_(dampHz, rate), feedback_(feedback) {}

// Replaces the input with the delayed signal alone; a caller wanting the dry sound must keep it.
// Reading the slot before writing it makes the delay exactly d samples, and the low-pass in the
// loop dulls each repeat further.
void Echo::Process(float* x, size_t n) {
  const size_t d = line_.size();
  for (size_t i = 0; i < n; ++i) {
    float e = line_[idx_];
    line_[idx_] = x[i] + feedback_ * lp_.LowPass(e);
    x[i] = e;
    if (++idx_ == d) idx_ = 0;
  }
}

// The buffer keeps its length, so echoes due after its end are dropped.
void EchoInPlace(Buffer& buf, float rate, float delaySec, float feedback, float dampHz) {
  Echo(rate, delaySec, feedback, dampHz).Process(buf.data(), buf.size());
}

Reverb::Reverb(float rate, float size, float dampHz) {
  const float scale = rate / 44100.0f;
  const int combLen[4] = {1116, 1277, 1422, 1557};
  const int apLen[2] = {556, 341};
  // Lengths are given for 44100 Hz and scaled to keep the same times: at 48000, 1116 becomes 1214.
  for (int i = 0; i < 4; ++i) combs_[i].line.assign(std::max(8, static_cast<int>(combLen[i] * scale)), 0.0f);
  for (int i = 0; i < 2; ++i) aps_[i].line.assign(std::max(4, static_cast<int>(apLen[i] * scale)), 0.0f);
  // Size maps to a feedback of 0.70 to 0.97, always below 1 so the tail dies away.
  fb_ = 0.70f + 0.27f * std::clamp(size, 0.0f, 1.0f);
  damp_ = std::exp(-kTwoPi * dampHz / rate);
}

// A piece at a time, each comb over the whole piece and then each allpass: every sample gets
// the same operations in the same order as when the combs and allpasses run sample by sample.
void Reverb::Process(float* x, size_t n) {
  constexpr size_t kPiece = 1024;
  float in[kPiece], sum[kPiece];
  for (size_t at = 0; at < n; at += kPiece) {
    const size_t m = std::min(kPiece, n - at);
    float* xs = x + at;
    for (size_t k = 0; k < m; ++k) {
      // A quarter each, as four combs are summed. The combs all read this copy, and x is
      // overwritten only at the end of the piece, with the reverberated signal alone.
      in[k] = xs[k] * 0.25f;
      sum[k] = 0.0f;
    }
    const float keep = 1.0f - damp_;
    for (Comb& c : combs_) {
      float* line = c.line.data();
      const size_t len = c.line.size();
      size_t idx = c.idx;
      float store = c.store;
      for (size_t k = 0; k < m;) {
        // Stopping at the end of the line frees the inner loop from a wrap test; a line shorter
        // than the piece takes several runs.
        const size_t run = std::min(m - k, len - idx);  // up to the end of the line
        for (size_t r = 0; r < run; ++r, ++k, ++idx) {
          const float y = line[idx];
          store = y * keep + store * damp_;
          line[idx] = in[k] + store * fb_;
          sum[k] += y;
        }
        if (idx == len) idx = 0;
      }
      c.idx = idx;
      c.store = store;
    }
    for (Allpass& a : aps_) {
      float* line = a.line.data();
      const size_t len = a.line.size();
      size_t idx = a.idx;
      for (size_t k = 0; k < m;) {
        const size_t run = std::min(m - k, len - idx);
        for (size_t r = 0; r < run; ++r, ++k, ++idx) {
          const float b = line[idx];
          // The line must be written first, since the next statement overwrites sum[k].
          line[idx] = sum[k] + b * 0.5f;
          sum[k] = b - sum[k];
        }
        if (idx == len) idx = 0;
      }
      a.idx = idx;
    }
    std::copy_n(sum, m, xs);
  }
}

void ReverbInPlace(Buffer& buf, float rate, float size, float dampHz) {
  Reverb(rate, size, dampHz).Process(buf.data(), buf.size());
}

void MixInto(Buffer& dst, const Buffer& src, long offset, float gain) {
  // A negative offset skips the start of src: with -3, src[3] lands on dst[0]. Nothing is mixed if
  // that skips all of src.
  long start = std::max(0L, -offset);
  long end = static_cast<long>(src.size());
  if (start >= end) return;
  if (offset + end > static_cast<long>(dst.size())) dst.resize(offset + end, 0.0f);
  float* d = dst.data() + offset;
  const float* s = src.data();
  for (long i = start; i < end; ++i) d[i] += gain * s[i];
}

float Peak(const Buffer& buf) {
  float p = 0;
  for (float x : buf) p = std::max(p, std::fabs(x));
  return p;
}

float Rms(const Buffer& buf) {
  if (buf.empty()) return 0.0f;
  double s = 0;
  for (float x : buf) s += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(s / buf.size()));
}

void Scale(Buffer& buf, float gain) {
  for (float& x : buf) x *= gain;
}

void NormalizePeak(Buffer& buf, float target) {
  float p = Peak(buf);
  // A silent buffer is left as it is rather than divided by zero.
  if (p > 1e-9f) Scale(buf, target / p);
}

void FadeEdges(Buffer& buf, int inSamples, int outSamples) {
  const int n = static_cast<int>(buf.size());
  // Each fade gets at most half the buffer, so they never overlap: 80 samples asked of 100 become
  // 50.
  inSamples = std::min(inSamples, n / 2);
  outSamples = std::min(outSamples, n / 2);
  for (int i = 0; i < inSamples; ++i) buf[i] *= 0.5f - 0.5f * std::cos(kPi * i / inSamples);
  for (int i = 0; i < outSamples; ++i) {
    // i = 0 is the last sample (gain 0).
    buf[n - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * i / outSamples);
  }
}

// Only pointers to the samples are kept, so the buffer must outlive the limiter and not be resized
// until it is done.
Limiter::Limiter(Buffer& buf, float rate, float ceiling, float attackSec, float releaseSec, bool circular)
    : ceiling_(ceiling),
      up_(1.0f / std::max(1.0f, attackSec * rate)),    // backwards: ramps down ahead of a peak
      rel_(1.0f / std::max(1.0f, releaseSec * rate)),  // forwards: recovery after a peak
      passes_(circular ? 2 : 1) {
  // One part: every index shifts to part 0 and masks to itself.
  parts_.push_back(buf.data());
  shift_ = static_cast<int>(sizeof(size_t) * 8 - 1);
  mask_ = ~size_t{0};
  n_ = buf.size();
  if (n_ == 0) phase_ = 4;
  gain_.resize((n_ + kGainMask) >> kGainBits);
}

Limiter::Limiter(std::vector<Buffer>& blocks, int blockBits, float rate, float ceiling, float attackSec,
                 float releaseSec, bool circular)
    : ceiling_(ceiling),
      up_(1.0f / std::max(1.0f, attackSec * rate)),
      rel_(1.0f / std::max(1.0f, releaseSec * rate)),
      passes_(circular ? 2 : 1) {
  shift_ = blockBits;
  // A sample's part is its high bits and its place there the low ones, so every block but the last
  // must hold exactly 1 << blockBits samples. With 16 bits, sample 70000 is number 4464 of part 1.
  mask_ = (size_t{1} << blockBits) - 1;
  for (Buffer& b : blocks) {
    parts_.push_back(b.data());
    n_ += b.size();
  }
  if (n_ == 0) phase_ = 4;
  gain_.resize((n_ + kGainMask) >> kGainBits);
}

// Gains are stored in pieces allocated on the first value other than 1; an empty piece stands for
// all ones, which saves memory where nothing is too loud.
void Limiter::SetGain(size_t i, float g) {
  Buffer& p = gain_[i >> kGainBits];
  if (p.empty()) {
    if (g == 1.0f) return;  // what the piece holds already
    p.assign(std::min(kGainMask + 1, n_ - (i & ~kGainMask)), 1.0f);
  }
  p[i & kGainMask] = g;
}

// Each pass computes the same values in the same order as over a whole curve. A pass holding
// 1 (the smoothed gain has recovered) keeps 1 through a piece that holds 1 everywhere:
// min(1, 1 + step) is 1, so such a piece is passed over.
bool Limiter::Step(size_t samples) {
  samples = std::max<size_t>(samples, 1);
  const size_t n = n_;
  switch (phase_) {
    case 0: {
      size_t end = std::min(n, at_ + samples);
      for (size_t i = at_; i < end; ++i) {
        float a = std::fabs(At(i));
        // The gain that just brings this sample to the ceiling: 1.8 under a ceiling of 0.9 gives
        // 0.5. Later passes only lower gains, so the ceiling holds.
        SetGain(i, a > ceiling_ ? ceiling_ / a : 1.0f);
      }
      at_ = end;
      if (at_ == n) phase_ = 1, at_ = 0, pass_ = 0, h_ = 1.0f;
      return true;
    }
    case 1: {  // from the end towards the start: at_ counts samples done of this pass
      size_t end = std::min(n, at_ + samples);
      for (size_t d = at_; d < end;) {
        size_t k = n - 1 - d;
        if (h_ == 1.0f && gain_[k >> kGainBits].empty()) {
          d += (k & kGainMask) + 1;  // on to the piece below
          continue;
        }
        // Going backwards, a rise of up_ per sample becomes a ramp down before the peak: from 0.5
        // with a step of 0.1, the samples ahead of it get 0.6, 0.7 and so on.
        h_ = std::min(Gain(k), h_ + up_);
        SetGain(k, h_);
        ++d;
      }
      // The skip may have run past end; the next call resumes inside the same empty piece and
      // skips the rest again.
      at_ = end;
      // h_ is reset only when the phase ends. A circular buffer's second pass starts from the
      // level reached at the other end, so the ramp carries across the loop seam.
      if (at_ == n && ++pass_ == passes_) phase_ = 2, pass_ = 0, h_ = 1.0f;
      if (at_ == n) at_ = 0;
      return true;
    }
    case 2: {
      size_t end = std::min(n, at_ + samples);
      for (size_t k = at_; k < end;) {
        if (h_ == 1.0f && gain_[k >> kGainBits].empty()) {
          k = (k | kGainMask) + 1;  // on to the next piece
          continue;
        }
        h_ = std::min(Gain(k), h_ + rel_);
        SetGain(k, h_);
        ++k;
      }
      at_ = end;
      if (at_ == n && ++pass_ == passes_) phase_ = 3;
      if (at_ == n) at_ = 0;
      return true;
    }
    case 3: {
      size_t end = std::min(n, at_ + samples);
      for (size_t i = at_; i < end; ++i) {
        const Buffer& p = gain_[i >> kGainBits];
        if (p.empty()) {
          i |= kGainMask;  // a gain of 1 leaves the piece as it is
          continue;
        }
        // The samples are first changed here; until this phase they are only read.
        At(i) *= p[i & kGainMask];
      }
      at_ = end;
      if (at_ == n) {
        phase_ = 4;
        std::vector<Buffer>().swap(gain_);
        return false;
      }
      return true;
    }
    default:
      return false;
  }
}

void Limit(Buffer& buf, float rate, float ceiling, float attackSec, float releaseSec, bool circular) {
  Limiter l(buf, rate, ceiling, attackSec, releaseSec, circular);
  while (l.Step(buf.size())) {
  }
}

}  // namespace engine::synth
