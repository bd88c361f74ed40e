#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/PcmPack.h"

using engine::PcmPack;

namespace {

struct Signal {
  std::string name;
  int channels;
  std::vector<int16_t> samples;
};

std::vector<Signal> Signals() {
  std::vector<Signal> out;
  const size_t n = 3 * PcmPack::kBlock + 17;
  auto make = [&](std::string name, int channels, size_t count, auto f) {
    Signal s{std::move(name), channels, std::vector<int16_t>(count)};
    for (size_t i = 0; i < count; ++i) s.samples[i] = static_cast<int16_t>(f(i));
    out.push_back(std::move(s));
  };
  make("nothing", 1, 0, [](size_t) { return 0; });
  make("one sample", 1, 1, [](size_t) { return -32768; });
  make("silence", 1, n, [](size_t) { return 0; });
  make("a tone", 1, n, [](size_t i) { return std::lround(16000 * std::sin(0.0627 * static_cast<double>(i))); });
  // Full-scale swings: residuals far beyond any block's parameter (the escape).
  make("extremes", 1, n, [](size_t i) { return (i / 3) % 2 ? 32767 : -32768; });
  make("a click in quiet", 1, n, [](size_t i) { return i == 5000 ? 32767 : static_cast<int>(i % 3) - 1; });
  uint32_t seed = 12345;
  make("noise", 1, n, [&](size_t) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int16_t>(seed >> 16);
  });
  // Two channels far apart: each is predicted from its own samples.
  make("two channels", 2, 2 * n, [](size_t i) {
    return i % 2 ? std::lround(9000 * std::sin(0.01 * static_cast<double>(i))) : -20000 + static_cast<long>(i % 7);
  });
  return out;
}

}  // namespace

// Whatever goes in comes back sample for sample, appended whole or in uneven pieces, unpacked
// whole or block by block; smooth sound packs small, noise packs no larger than it was.
TEST(PcmPack, GivesBackEverySampleAndPacksSmoothSoundSmall) {
  for (const Signal& s : Signals()) {
    SCOPED_TRACE(s.name);
    PcmPack whole(s.channels);
    whole.Append(s.samples.data(), s.samples.size());
    whole.Finish();
    EXPECT_EQ(whole.size(), s.samples.size());
    EXPECT_TRUE(whole.Unpack() == s.samples);

    PcmPack pieces(s.channels);
    for (size_t at = 0, step = 1; at < s.samples.size(); at += step, step = step * 3 % 5000 + 1)
      pieces.Append(s.samples.data() + at, std::min(step, s.samples.size() - at));
    pieces.Finish();
    EXPECT_TRUE(pieces.Unpack() == s.samples);

    std::vector<int16_t> block(PcmPack::kBlock);
    ASSERT_EQ(whole.blocks(), (s.samples.size() + PcmPack::kBlock - 1) / PcmPack::kBlock);
    for (size_t b = whole.blocks(); b-- > 0;) {  // any order: each block stands alone
      const size_t n = whole.UnpackBlock(b, block.data());
      ASSERT_EQ(n, std::min(PcmPack::kBlock, s.samples.size() - b * PcmPack::kBlock));
      EXPECT_TRUE(std::equal(block.begin(), block.begin() + static_cast<long>(n),
                             s.samples.begin() + static_cast<long>(b * PcmPack::kBlock)))
          << "block " << b;
    }
    EXPECT_EQ(whole.UnpackBlock(whole.blocks(), block.data()), 0u);

    const double raw = static_cast<double>(s.samples.size() * sizeof(int16_t));
    if (s.name == "a tone" || s.name == "silence") {
      EXPECT_LT(static_cast<double>(whole.packedBytes()), raw / 3);
    }
    if (s.name == "noise" || s.name == "extremes") {
      EXPECT_LT(static_cast<double>(whole.packedBytes()), raw * 1.1);
    }
  }
}
