/*
 * Checks the synthesiser by rendering small JSON recipes into float buffers and measuring level,
 * pitch and length, so no stored audio is needed. Note names and the envelope are tested on their
 * own first, then whole recipes go through Render, which also hands back the sample rate. Recipes
 * run at 8000 samples a second, so a time in seconds times 8000 gives the index that the windows
 * below use. Faulty recipes are judged by the captured log as well as by the sound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace engine::synth;
using nlohmann::json;

namespace {
// The end is clamped to the buffer, so the default means up to the last sample; an empty window
// gives 0.
float Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
  return p;
}
// Zero crossings upwards per second: the fundamental of a plain tone.
float Pitch(const std::vector<float>& v, int rate, size_t from, size_t to) {
  // Reads v up to to without clamping, so the window must lie inside the buffer and not be empty.
  // One crossing more or less shifts the result by rate / (to - from): 2 Hz over 4000 samples at
  // 8000.
  int ups = 0;
  for (size_t i = from + 1; i < to; ++i) ups += v[i - 1] < 0 && v[i] >= 0;
  return static_cast<float>(ups) * static_cast<float>(rate) / static_cast<float>(to - from);
}
}  // namespace

TEST(Synth, NoteNames) {
  struct Case { const char* name; float hz; } cases[] = {
      {"A4", 440.0f}, {"C4", 261.626f}, {"F#4", 369.994f}, {"Bb3", 233.082f}, {"A0", 27.5f}, {"C8", 4186.01f}};
  for (auto& c : cases) {
    float hz = 0;
    ASSERT_TRUE(NoteFrequency(c.name, hz)) << c.name;
    EXPECT_NEAR(hz, c.hz, 0.01f) << c.name;
  }
  float hz;
  // Names are case-sensitive, need an octave and take at most one accidental; octave 9 is already
  // out of range.
  for (const char* bad : {"H4", "A", "A9", "a4", "C#", "C##4", ""}) EXPECT_FALSE(NoteFrequency(bad, hz)) << bad;
}

TEST(Synth, EnvelopeShapesAttackDecaySustainRelease) {
  Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
  // With the key let go at 0.5, t=0.15 is halfway down the decay from 1 to 0.5, hence 0.75, and
  // t=0.6 is halfway through the release, hence 0.25.
  struct Case { float t, level; } cases[] = {
      {0, 0}, {0.05f, 0.5f}, {0.1f, 1}, {0.15f, 0.75f}, {0.3f, 0.5f}, {0.5f, 0.5f}, {0.6f, 0.25f}, {0.7f, 0}, {1, 0}};
  for (auto& c : cases) EXPECT_NEAR(e.At(c.t, 0.5f), c.level, 1e-4f) << "t=" << c.t;
  // Let go during the attack: the release starts from the level reached.
  EXPECT_NEAR(e.At(0.1f, 0.05f), 0.5f * 0.75f, 1e-4f);
}

TEST(Synth, RecipeRendersPartsAtTheirTimesAndPitches) {
  int rate = 0;
  auto s = Render(json::parse(R"({"rate": 8000, "parts": [
      {"type": "tone", "wave": "sine", "freq": "A4", "duration": 0.5, "volume": 0.5,
       "envelope": {"attack": 0, "release": 0.1}},
      {"type": "noise", "at": 1.0, "duration": 0.2, "volume": 0.3, "lowpass": 2000},
      {"type": "chord", "wave": "triangle", "notes": ["C5", "E5", 783.99], "at": 1.5, "duration": 0.2}
  ]})"), rate, "test");
  EXPECT_EQ(rate, 8000);
  // Ends with the last part: 1.5 + 0.2 + the default release 0.05.
  EXPECT_NEAR(static_cast<float>(s.size()) / 8000.0f, 1.75f, 1e-3f);
  EXPECT_NEAR(Pitch(s, 8000, 0, 4000), 440.0f, 4.0f);
  EXPECT_NEAR(Peak(s, 0, 4000), 0.5f, 0.01f);
  EXPECT_EQ(Peak(s, 4800, 8000), 0.0f);  // silence between the tone's release and the noise
  EXPECT_GT(Peak(s, 8000, 9600), 0.05f);
  EXPECT_GT(Peak(s, 12000, 13600), 0.1f);
}

TEST(Synth, MelodyGlideGainAndNormalise) {
  int rate = 0;
  auto m = Render(json::parse(R"({"rate": 8000, "normalize": 0.8, "parts": [
      {"type": "melody", "wave": "square", "tempo": 120, "notes": ["C4:1", "-:1", "G4:2"], "repeat": 2,
       "envelope": {"release": 0}}]})"), rate, "test");
  // At tempo 120 a beat lasts 0.5 s, and two rounds of four beats make 4 s. The closing two-beat
  // note sounds for 90 % of its second, leaving 3.9 s.
  EXPECT_NEAR(static_cast<float>(m.size()) / 8000.0f, 8 * 0.5f - 2 * 0.5f * 0.1f, 0.01f);  // last note's legato tail is cut
  EXPECT_NEAR(Peak(m), 0.8f, 1e-4f);
  // The window stays 100 samples inside the rest at both ends, clear of the note edges.
  EXPECT_EQ(Peak(m, 4100, 7900), 0.0f);  // the rest (0.5 .. 1.0 s)

  auto g = Render(json::parse(R"({"rate": 8000, "length": 1, "gain": 4, "parts": [
      {"type": "tone", "freq": 200, "to": 800, "duration": 1, "volume": 0.5}]})"), rate, "test");
  EXPECT_EQ(g.size(), 8000u);
  // Volume 0.5 times gain 4 would reach 2.0.
  EXPECT_EQ(Peak(g), 1.0f);  // gain beyond full scale is clipped, never wraps
  EXPECT_LT(Pitch(g, 8000, 0, 2000), Pitch(g, 8000, 6000, 8000));
}

TEST(Synth, FaultsAreReportedWithTheirPlaceAndSkipped) {
  Log::SetEchoToStderr(false);
  LogCapture log;
  int rate = 0;
  // Each of the first five parts has one fault, and the log path names it by zero-based index,
  // down to the note within a melody.
  auto s = Render(json::parse(R"({"rate": 8000, "parts": [
      {"type": "buzz"},
      {"type": "tone", "freq": "Z9"},
      {"type": "tone", "wave": "pulse", "freq": 440},
      {"type": "melody", "notes": ["C4:x"]},
      {"type": "noise", "duration": -1},
      {"type": "tone", "freq": 440, "duration": 0.1}
  ]})"), rate, "Sounds/Bad.json#");
  EXPECT_TRUE(log.ContainsPrefix("Sounds/Bad.json#/parts/0/type"));
  EXPECT_TRUE(log.ContainsPrefix("Sounds/Bad.json#/parts/1/freq"));
  EXPECT_TRUE(log.ContainsPrefix("Sounds/Bad.json#/parts/2/wave"));
  EXPECT_TRUE(log.ContainsPrefix("Sounds/Bad.json#/parts/3/notes/0"));
  EXPECT_TRUE(log.ContainsPrefix("Sounds/Bad.json#/parts/4/duration"));
  EXPECT_GT(Peak(s), 0.1f);  // the good part still sounds

  log.Clear();
  EXPECT_TRUE(Render(json::parse("[1, 2]"), rate, "x").empty());
  EXPECT_EQ(log.Lines().size(), 1u);

  // A runaway recipe is cut at the longest clip instead of eating memory.
  log.Clear();
  // One beat at tempo 1 lasts a minute, so a single round is already 64 minutes before repeat and
  // loops multiply it; 120 seconds are kept.
  auto huge = Render(json::parse(R"({"rate": 8000, "loops": 64, "parts": [
      {"type": "melody", "tempo": 1, "notes": ["C4:64"], "repeat": 64}]})"), rate, "big");
  EXPECT_EQ(huge.size(), 120u * 8000u);
  EXPECT_TRUE(log.ContainsPrefix("big: the sound is cut"));
  Log::SetEchoToStderr(true);
}
