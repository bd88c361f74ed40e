#include "engine/audio/PcmPack.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

constexpr int kMaxOrder = 3;
constexpr uint32_t kEscape = 32;  // a quotient this large is written as the whole residual
constexpr int kWholeBits = 20;    // a zigzagged residual of order 3 is below 2^20
constexpr int kMaxK = 19;

// The prediction of order `order` from the channel's last three samples (a newest).
inline int32_t Predict(int order, int32_t a, int32_t b, int32_t c) {
  switch (order) {
    case 0:
      return 0;
    case 1:
      return a;
    case 2:
      return 2 * a - b;
    default:
      return 3 * a - 3 * b + c;
  }
}

inline uint32_t Zigzag(int32_t r) {
  return r >= 0 ? static_cast<uint32_t>(r) << 1 : (static_cast<uint32_t>(-r) << 1) - 1;
}
inline int32_t Unzigzag(uint32_t u) {
  return (u & 1) ? -static_cast<int32_t>((u + 1) >> 1) : static_cast<int32_t>(u >> 1);
}

// The residuals of a block under one predictor, zigzagged into `out`; returns their sum.
template <int kOrder>
uint64_t ResidualsOf(const int16_t* s, size_t n, size_t ch, uint32_t* out) {
  uint64_t sum = 0;
  // The first three samples of each channel see zeros before the block.
  const size_t head = std::min(n, 3 * ch);
  for (size_t i = 0; i < head; ++i) {
    const int32_t a = i >= ch ? s[i - ch] : 0;
    const int32_t b = i >= 2 * ch ? s[i - 2 * ch] : 0;
    out[i] = Zigzag(s[i] - Predict(kOrder, a, b, 0));
    sum += out[i];
  }
  for (size_t i = head; i < n; ++i) {
    out[i] = Zigzag(s[i] - Predict(kOrder, s[i - ch], s[i - 2 * ch], s[i - 3 * ch]));
    sum += out[i];
  }
  return sum;
}

uint64_t Residuals(const int16_t* s, size_t n, int channels, int order, uint32_t* out) {
  const size_t ch = static_cast<size_t>(channels);
  switch (order) {
    case 0:
      return ResidualsOf<0>(s, n, ch, out);
    case 1:
      return ResidualsOf<1>(s, n, ch, out);
    case 2:
      return ResidualsOf<2>(s, n, ch, out);
    default:
      return ResidualsOf<3>(s, n, ch, out);
  }
}

// The summed magnitudes of the residuals of every predictor order over every fourth sample
// past the first three of each channel: enough to pick the order, at a quarter of the cost.
void OrderSums(const int16_t* s, size_t n, int channels, uint64_t (&sums)[kMaxOrder + 1]) {
  const size_t ch = static_cast<size_t>(channels);
  for (auto& v : sums) v = 0;
  for (size_t i = 3 * ch; i < n; i += 4) {
    const int32_t x = s[i], a = s[i - ch], b = s[i - 2 * ch], c = s[i - 3 * ch];
    sums[0] += static_cast<uint64_t>(std::abs(x));
    sums[1] += static_cast<uint64_t>(std::abs(x - a));
    sums[2] += static_cast<uint64_t>(std::abs(x - 2 * a + b));
    sums[3] += static_cast<uint64_t>(std::abs(x - 3 * a + 3 * b - c));
  }
}

// Bits most significant first, through a 64-bit accumulator written out four bytes at a time
// into room reserved beforehand (`maxBytes` covers everything the writer is given).
class BitWriter {
 public:
  BitWriter(std::vector<uint8_t>& out, size_t maxBytes) : out_(out), start_(out.size()) {
    out_.resize(start_ + maxBytes + 8);
    p_ = out_.data() + start_;
  }
  ~BitWriter() {
    while (used_ >= 8) {
      used_ -= 8;
      *p_++ = static_cast<uint8_t>(acc_ >> used_);
    }
    if (used_ > 0) *p_++ = static_cast<uint8_t>(acc_ << (8 - used_));
    out_.resize(static_cast<size_t>(p_ - out_.data()));
  }
  // The low `bits` of `value` (bits <= 32).
  void Put(uint32_t value, int bits) {
    if (bits == 0) return;
    PutFitting(static_cast<uint32_t>(value & ((uint64_t{1} << bits) - 1)), bits);
  }
  // `value`, which fits in `bits` (1 <= bits <= 32).
  void PutFitting(uint32_t value, int bits) {
    acc_ = (acc_ << bits) | value;
    used_ += bits;
    if (used_ >= 32) {
      used_ -= 32;
      const uint32_t w = static_cast<uint32_t>(acc_ >> used_);
      p_[0] = static_cast<uint8_t>(w >> 24);
      p_[1] = static_cast<uint8_t>(w >> 16);
      p_[2] = static_cast<uint8_t>(w >> 8);
      p_[3] = static_cast<uint8_t>(w);
      p_ += 4;
    }
  }
  void Ones(uint32_t n) {
    for (; n >= 16; n -= 16) Put(0xffff, 16);
    Put((1u << n) - 1, static_cast<int>(n));
  }

 private:
  std::vector<uint8_t>& out_;
  size_t start_;
  uint8_t* p_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

class BitReader {
 public:
  BitReader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}
  uint32_t Bit() {
    Fill(1);
    --left_;
    return static_cast<uint32_t>(acc_ >> left_) & 1;
  }
  uint32_t Get(int bits) {
    if (bits == 0) return 0;
    Fill(bits);
    left_ -= bits;
    return static_cast<uint32_t>(acc_ >> left_) & ((1u << bits) - 1);
  }

 private:
  // At least `bits` unread bits in the accumulator (zeros past the end).
  void Fill(int bits) {
    while (left_ < bits) {
      acc_ = (acc_ << 8) | (p_ < end_ ? *p_++ : 0u);
      left_ += 8;
    }
  }
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t acc_ = 0;
  int left_ = 0;
};

}  // namespace

PcmPack::PcmPack(int channels) : channels_(std::clamp(channels, 1, 8)) {}

void PcmPack::Append(const int16_t* samples, size_t n) {
  if (finished_) return;
  count_ += n;
  while (n > 0) {
    if (tail_.empty() && n >= kBlock) {
      PackBlock(samples, kBlock);
      samples += kBlock;
      n -= kBlock;
      continue;
    }
    const size_t k = std::min(n, kBlock - tail_.size());
    tail_.insert(tail_.end(), samples, samples + k);
    samples += k;
    n -= k;
    if (tail_.size() == kBlock) {
      PackBlock(tail_.data(), kBlock);
      tail_.clear();
    }
  }
}

void PcmPack::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!tail_.empty()) PackBlock(tail_.data(), tail_.size());
  std::vector<int16_t>().swap(tail_);
  std::vector<uint32_t>().swap(scratch_);
  bits_.shrink_to_fit();
  offsets_.shrink_to_fit();
}

void PcmPack::PackBlock(const int16_t* s, size_t n) {
  scratch_.resize(n);
  // The predictor with the smallest residuals, then the Rice parameter of their mean (the
  // power of two at or below it, near the best for residuals spread as sound's are).
  uint64_t sums[kMaxOrder + 1];
  OrderSums(s, n, channels_, sums);
  int order = 0;
  for (int o = 1; o <= kMaxOrder; ++o)
    if (sums[o] < sums[order]) order = o;
  const uint64_t mean = Residuals(s, n, channels_, order, scratch_.data()) / std::max<size_t>(n, 1);
  int k = 0;
  while (k < kMaxK && (uint64_t{1} << (k + 1)) <= mean) ++k;
  // A residual takes at most 52 bits (an escape: 32 ones and the 20-bit value).
  const size_t maxBytes = n * 52 / 8 + 2;
  if (bits_.capacity() < bits_.size() + maxBytes + 9) bits_.reserve((bits_.size() + maxBytes + 9) * 5 / 4);
  offsets_.push_back(static_cast<uint32_t>(bits_.size()));
  bits_.push_back(static_cast<uint8_t>(order | (k << 2)));
  BitWriter w(bits_, maxBytes);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t u = scratch_[i];
    const uint32_t q = u >> k;
    if (q + 1 + static_cast<uint32_t>(k) <= 32) {  // the common case in one go: q ones, a zero, k bits
      const uint32_t ones = q == 0 ? 0 : ((1u << q) - 1) << (k + 1);
      w.PutFitting(ones | (u & ((uint32_t{1} << k) - 1)), static_cast<int>(q) + 1 + k);
    } else if (q < kEscape) {
      w.Ones(q);
      w.Put(0, 1);
      w.Put(u, k);
    } else {
      w.Ones(kEscape);
      w.Put(u, kWholeBits);
    }
  }
}

size_t PcmPack::UnpackBlock(size_t b, int16_t* out) const {
  if (b >= offsets_.size()) return 0;
  const size_t n = std::min(kBlock, count_ - b * kBlock);
  const uint8_t* p = bits_.data() + offsets_[b];
  const uint8_t* end = b + 1 < offsets_.size() ? bits_.data() + offsets_[b + 1] : bits_.data() + bits_.size();
  const int order = *p & 3;
  const int k = *p >> 2;
  BitReader r(p + 1, end);
  const size_t ch = static_cast<size_t>(channels_);
  for (size_t i = 0; i < n; ++i) {
    uint32_t q = 0;
    while (q < kEscape && r.Bit()) ++q;
    const uint32_t u = q < kEscape ? (q << k) | r.Get(k) : r.Get(kWholeBits);
    const int32_t a = i >= ch ? out[i - ch] : 0;
    const int32_t pb = i >= 2 * ch ? out[i - 2 * ch] : 0;
    const int32_t c = i >= 3 * ch ? out[i - 3 * ch] : 0;
    out[i] = static_cast<int16_t>(Predict(order, a, pb, c) + Unzigzag(u));
  }
  return n;
}

std::vector<int16_t> PcmPack::Unpack() const {
  std::vector<int16_t> all(offsets_.size() * kBlock);
  size_t at = 0;
  for (size_t b = 0; b < offsets_.size(); ++b) at += UnpackBlock(b, all.data() + at);
  all.resize(at);
  return all;
}

}  // namespace engine
