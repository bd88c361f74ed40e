// Measurements on sample buffers shared by the sound tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Dsp.h"

namespace soundtest {

using engine::synth::Buffer;

inline bool AllFinite(const Buffer& b) {
  return std::all_of(b.begin(), b.end(), [](float x) { return std::isfinite(x); });
}

inline Buffer SineBuffer(float hz, float rate, float seconds) {
  Buffer b(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
  return b;
}

// Amplitude of the component at `hz` (a single-bin DFT with a Hann window).
inline float ToneAmplitude(const Buffer& b, float rate, float hz) {
  double re = 0, im = 0, wsum = 0;
  const size_t n = b.size();
  for (size_t i = 0; i < n; ++i) {
    double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1));
    double ph = 2.0 * M_PI * hz * i / rate;
    re += w * b[i] * std::cos(ph);
    im -= w * b[i] * std::sin(ph);
    wsum += w;
  }
  return static_cast<float>(2.0 * std::sqrt(re * re + im * im) / wsum);
}

// Upward zero crossings per second: the fundamental of a plain tone.
inline float UpCrossingsPerSecond(const Buffer& b, float rate, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, b.size());
  int ups = 0;
  for (size_t i = from + 1; i < to; ++i) ups += b[i - 1] < 0 && b[i] >= 0;
  return ups * rate / static_cast<float>(to - from);
}

// Pitch by autocorrelation over [from, to), searching periods around `guessHz` (half to
// double), with parabolic refinement of the best lag.
inline float AutocorrelationPitch(const Buffer& b, float rate, size_t from, size_t to, float guessHz) {
  int minLag = std::max(2, static_cast<int>(rate / (guessHz * 1.5f)));
  int maxLag = static_cast<int>(rate / (guessHz / 1.5f));
  auto corr = [&](int lag) {
    double s = 0;
    for (size_t i = from; i + lag < to; ++i) s += static_cast<double>(b[i]) * b[i + lag];
    return s;
  };
  int best = minLag;
  double bestV = -1e30;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double v = corr(lag);
    if (v > bestV) {
      bestV = v;
      best = lag;
    }
  }
  double l = corr(best - 1), c = bestV, r = corr(best + 1);
  double denom = l - 2 * c + r;
  double shift = denom != 0 ? 0.5 * (l - r) / denom : 0.0;
  return static_cast<float>(rate / (best + shift));
}

// Largest |x[i+1] - x[i]| at or below the given quantile of all steps (0.999: the 99.9th).
inline float StepQuantile(const Buffer& b, double q) {
  std::vector<float> d;
  d.reserve(b.size());
  for (size_t i = 1; i < b.size(); ++i) d.push_back(std::fabs(b[i] - b[i - 1]));
  size_t k = static_cast<size_t>(q * (d.size() - 1));
  std::nth_element(d.begin(), d.begin() + k, d.end());
  return d[k];
}

}  // namespace soundtest
