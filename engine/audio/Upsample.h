// Mono float samples at twice the rate, each a weighted sum of the nearest input samples: the
// same products added in the same order as SDL's band-limited resampler, so the mixer can be
// given a track at a small part of the converter's cost (Audio.cpp takes the weights from SDL
// itself and checks the two agree before it uses this).
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Upsample2x {
 public:
  static constexpr int kTaps = 8;  // weights per side
  // Output 2s (even) and 2s+1 (odd) are x[s]*left[0] + x[s-1]*left[1] + ... (left side first),
  // then + x[s+1]*right[0] + x[s+2]*right[1] + ...; unused weights are 0.
  struct Weights {
    float evenLeft[kTaps] = {}, evenRight[kTaps] = {}, oddLeft[kTaps] = {}, oddRight[kTaps] = {};
  };

  explicit Upsample2x(const Weights& w);

  // Appends the output for `x` to `out` as far as the input allows (every output waits for the
  // kTaps input samples after it); samples before the first count as silence.
  void Push(const float* x, size_t n, std::vector<float>& out);

 private:
  Weights w_;
  // Input not yet used up: kTaps - 1 samples of history, then samples waiting for their output.
  std::vector<float> in_;
};

}  // namespace engine
