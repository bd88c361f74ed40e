// The synthesiser's building blocks: pitch of oscillators, band-limiting,
// envelope shape, filter responses, the limiter's ceiling and loop-safety, and the room's
// stability.
#include "engine/audio/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/SoundMeasure.h"

using namespace engine::synth;
using namespace soundtest;

TEST(SynthOsc, EveryWaveSoundsAtItsPitchWithoutDcOrOvershoot) {
  const float rate = 44100;
  for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw, Wave::Pulse}) {
    SCOPED_TRACE(static_cast<int>(w));
    Osc osc(w, rate, 0.3f);
    Buffer b(44100);
    for (float& x : b) x = osc.Next(440.0f);
    EXPECT_NEAR(UpCrossingsPerSecond(b, rate), 440.0f, 2.0f);
    double mean = 0;
    for (float x : b) mean += x;
    EXPECT_NEAR(mean / b.size(), 0.0, 0.01);
    EXPECT_LT(Peak(b), 1.45f);  // a DC-free 30 % pulse spans -0.6..1.4
    EXPECT_GT(Peak(b), 0.8f);
  }
}

TEST(SynthOsc, SawAndSquareAreBandLimited) {
  // At 3520 Hz the 7th harmonic (24640 Hz) lies above Nyquist; a naive saw or square folds it
  // back to 19460 Hz at 1/7 of the fundamental (-17 dB). The polyBLEP correction keeps it
  // below -24 dB (about -27 dB measured).
  const float rate = 44100;
  for (Wave w : {Wave::Saw, Wave::Square}) {
    SCOPED_TRACE(static_cast<int>(w));
    Osc osc(w, rate);
    Buffer b(8192);
    for (float& x : b) x = osc.Next(3520.0f);
    float fundamental = ToneAmplitude(b, rate, 3520.0f);
    float alias = ToneAmplitude(b, rate, 19460.0f);
    EXPECT_LT(alias / fundamental, DbToGain(-24.0f));
  }
}

TEST(SynthEnvelope, AdsrRisesDecaysToSustainAndReleasesToZeroWithoutJumps) {
  Adsr env{0.01f, 0.05f, 0.6f, 0.2f};
  const float gate = 0.5f;
  EXPECT_FLOAT_EQ(env.At(0.0f, gate), 0.0f);
  EXPECT_NEAR(env.At(0.01f, gate), 1.0f, 1e-3f);
  EXPECT_NEAR(env.At(0.45f, gate), 0.6f, 1e-3f);
  EXPECT_NEAR(env.At(gate + 0.2f, gate), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(env.At(gate + 1.0f, gate), 0.0f);
  // No step anywhere, including at the gate and for a note released during its attack.
  for (float g : {gate, 0.004f}) {
    float prev = env.At(0.0f, g);
    for (float t = 1e-4f; t < g + 0.3f; t += 1e-4f) {
      float v = env.At(t, g);
      EXPECT_LT(std::fabs(v - prev), 0.02f) << "t=" << t << " gate=" << g;
      prev = v;
    }
  }
}

TEST(SynthFilter, ResponsesPassAndStopTheRightBands) {
  const float rate = 44100;
  struct Case {
    const char* what;
    Biquad::Type type;
    float cutoff, probe, minGain, maxGain;
  } cases[] = {
      {"low-pass passes lows", Biquad::Type::LowPass, 1000, 200, 0.9f, 1.1f},
      {"low-pass stops highs", Biquad::Type::LowPass, 1000, 8000, 0.0f, 0.03f},
      {"high-pass stops lows", Biquad::Type::HighPass, 1000, 125, 0.0f, 0.03f},
      {"high-pass passes highs", Biquad::Type::HighPass, 1000, 6000, 0.9f, 1.1f},
      {"band-pass peaks at its centre", Biquad::Type::BandPass, 2000, 2000, 0.9f, 1.1f},
      {"band-pass stops far below", Biquad::Type::BandPass, 2000, 150, 0.0f, 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Biquad f(c.type, c.cutoff, 0.707f, rate);
    Buffer b = SineBuffer(c.probe, rate, 0.5f);
    for (float& x : b) x = f.Process(x);
    float gain = ToneAmplitude(Buffer(b.begin() + b.size() / 2, b.end()), rate, c.probe);
    EXPECT_GE(gain, c.minGain);
    EXPECT_LE(gain, c.maxGain);
  }
  OnePole lp(500, rate);
  Buffer hi = SineBuffer(10000, rate, 0.2f), lo = SineBuffer(50, rate, 0.5f);
  for (float& x : hi) x = lp.LowPass(x);
  for (float& x : lo) x = lp.LowPass(x);
  EXPECT_LT(Peak(Buffer(hi.begin() + 2000, hi.end())), 0.08f);
  EXPECT_GT(Peak(Buffer(lo.begin() + 10000, lo.end())), 0.95f);
}

TEST(SynthLimiter, NeverExceedsTheCeilingLeavesQuietPartsAndWrapsAroundALoop) {
  const float rate = 22050;
  Buffer b = SineBuffer(220, rate, 2.0f);
  Scale(b, 0.3f);
  for (int i = 0; i < 200; ++i) b[1000 + i] *= 4.0f;                           // a loud burst near the start
  for (int i = 0; i < 50; ++i) b[b.size() - 50 + i] = (i % 2 ? 2.0f : -2.0f);  // and at the very end
  Buffer straight = b, loop = b;
  Limit(straight, rate, 0.7f, 0.004f, 0.1f, false);
  Limit(loop, rate, 0.7f, 0.004f, 0.1f, true);
  EXPECT_LE(Peak(straight), 0.7f + 1e-6f);
  EXPECT_LE(Peak(loop), 0.7f + 1e-6f);
  const size_t mid = b.size() / 2;
  EXPECT_FLOAT_EQ(straight[mid], b[mid]) << "far from the peaks nothing changes";
  // In a loop the peak at the end also pulls the gain down at the start (it follows it); the
  // straight limiter starts at full gain.
  EXPECT_FLOAT_EQ(straight[5], b[5]);
  EXPECT_LT(std::fabs(loop[5]), std::fabs(b[5]) * 0.9f);
}

// The limiter keeps its gain curve only around peaks; the samples are those of the whole curve
// computed pass by pass (written out here), bit for bit, wherever the peaks fall: at the ends
// (the loop wraps), at the edges of the curve's 4096-sample pieces, far apart.
TEST(SynthLimiter, APartlyKeptGainCurveGivesTheSamplesOfTheWholeCurve) {
  const float rate = 22050, ceiling = 0.7f, attack = 0.004f, release = 0.12f;
  auto reference = [&](Buffer b, bool circular) {
    const size_t n = b.size();
    const float up = 1.0f / std::max(1.0f, attack * rate), rel = 1.0f / std::max(1.0f, release * rate);
    Buffer g(n);
    for (size_t i = 0; i < n; ++i) g[i] = std::fabs(b[i]) > ceiling ? ceiling / std::fabs(b[i]) : 1.0f;
    float h = 1.0f;
    for (int pass = 0; pass < (circular ? 2 : 1); ++pass)
      for (size_t k = n; k-- > 0;) g[k] = h = std::min(g[k], h + up);
    h = 1.0f;
    for (int pass = 0; pass < (circular ? 2 : 1); ++pass)
      for (size_t k = 0; k < n; ++k) g[k] = h = std::min(g[k], h + rel);
    for (size_t i = 0; i < n; ++i) b[i] *= g[i];
    return b;
  };
  Buffer quiet = SineBuffer(330, rate, 3.0f);
  Scale(quiet, 0.4f);
  const size_t n = quiet.size();
  struct Case {
    const char* what;
    std::vector<size_t> peaks;
    float level;  // of each peak
  } cases[] = {{"no peak", {}, 0},
               {"at both ends", {0, 1, n - 1}, 1.2f},
               {"on a piece's first sample, barely over", {4096}, 0.705f},
               {"on a piece's last sample", {3 * 4096 - 1}, 1.2f},
               {"a ramp reaching back over a piece's start", {2 * 4096 + 30}, 1.2f},
               {"far apart", {20000, 60000}, 1.5f}};
  for (const auto& c : cases)
    for (bool circular : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (circular ? ", a loop" : ""));
      Buffer b = quiet;
      for (size_t p : c.peaks) b[p] = p % 2 ? -c.level : c.level;
      Buffer limited = b;
      Limit(limited, rate, ceiling, attack, release, circular);
      EXPECT_EQ(limited, reference(b, circular));
    }
}

TEST(SynthRoom, ReverbAndEchoOfAnImpulseDecayAndStayFinite) {
  const float rate = 22050;
  for (float size : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(size);
    Buffer b(static_cast<size_t>(rate * 6), 0.0f);
    b[0] = 1.0f;
    ReverbInPlace(b, rate, size, 3000);
    EXPECT_TRUE(AllFinite(b));
    float early = Rms(Buffer(b.begin(), b.begin() + rate / 2));
    float late = Rms(Buffer(b.end() - rate / 2, b.end()));
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(late, early * 0.01f);
  }
  Buffer e(static_cast<size_t>(rate), 0.0f);
  e[0] = 1.0f;
  EchoInPlace(e, rate, 0.1f, 0.5f, 20000);
  const size_t d = static_cast<size_t>(0.1f * rate);
  EXPECT_FLOAT_EQ(e[0], 0.0f) << "only the echoes come out";
  EXPECT_GT(std::fabs(e[d]), 0.9f);
  EXPECT_GT(Peak(Buffer(e.begin() + 2 * d - 5, e.begin() + 2 * d + 5)), 0.2f);
  EXPECT_LT(Peak(Buffer(e.begin() + 2 * d - 5, e.begin() + 2 * d + 5)), 0.6f);
}

// The room, the echo and the limiter give the same samples whether a signal comes whole or in
// pieces of any size (a track is finished over many frames).
TEST(SynthPieces, RoomEchoAndLimiterDoNotDependOnHowTheWorkIsCut) {
  const float rate = 22050;
  Buffer signal(30000);
  uint32_t x = 12345;
  for (float& s : signal) {
    x = x * 1664525u + 1013904223u;
    s = static_cast<float>(static_cast<int32_t>(x)) / 2147483648.0f * 1.3f;  // peaks over the ceiling
  }
  for (size_t piece : {1u, 97u, 4096u, 29999u}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    Buffer room = signal, echo = signal, limited = signal;
    Reverb r(rate, 0.6f, 3500);
    Echo e(rate, 0.12f, 0.45f, 2800);
    for (size_t at = 0; at < signal.size(); at += piece) {
      size_t n = std::min(piece, signal.size() - at);
      r.Process(room.data() + at, n);
      e.Process(echo.data() + at, n);
    }
    Limiter lim(limited, rate, 0.7f, 0.004f, 0.12f, true);
    int steps = 0;
    while (lim.Step(piece)) ++steps;
    EXPECT_GE(steps, static_cast<int>(signal.size() / piece)) << "each step is at most one piece";

    Buffer wholeRoom = signal, wholeEcho = signal, wholeLimited = signal;
    ReverbInPlace(wholeRoom, rate, 0.6f, 3500);
    EchoInPlace(wholeEcho, rate, 0.12f, 0.45f, 2800);
    Limit(wholeLimited, rate, 0.7f, 0.004f, 0.12f, true);
    EXPECT_EQ(room, wholeRoom);
    EXPECT_EQ(echo, wholeEcho);
    EXPECT_EQ(limited, wholeLimited);
  }
}
