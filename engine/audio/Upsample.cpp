#include "engine/audio/Upsample.h"

namespace engine {

Upsample2x::Upsample2x(const Weights& w) : w_(w), in_(kTaps - 1, 0.0f) {}

void Upsample2x::Push(const float* x, size_t n, std::vector<float>& out) {
  in_.insert(in_.end(), x, x + n);
  constexpr size_t h = kTaps - 1;
  // Output s needs in_[s - h .. s + kTaps] (index s + h in in_ is x[s]).
  if (in_.size() < h + 1 + kTaps) return;
  const size_t count = in_.size() - h - kTaps;  // inputs whose two outputs are ready
  const size_t at = out.size();
  out.resize(at + 2 * count);
  float* o = out.data() + at;
  const float* base = in_.data() + h;
  for (size_t s = 0; s < count; ++s) {
    const float* p = base + s;
    float even = 0.0f, odd = 0.0f;
    for (int j = 0; j < kTaps; ++j) even += p[-j] * w_.evenLeft[j];
    for (int j = 0; j < kTaps; ++j) even += p[1 + j] * w_.evenRight[j];
    for (int j = 0; j < kTaps; ++j) odd += p[-j] * w_.oddLeft[j];
    for (int j = 0; j < kTaps; ++j) odd += p[1 + j] * w_.oddRight[j];
    o[2 * s] = even;
    o[2 * s + 1] = odd;
  }
  in_.erase(in_.begin(), in_.begin() + static_cast<long>(count));
}

}  // namespace engine
