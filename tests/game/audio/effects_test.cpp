// The game's effects and music: every clip exists under the name the game plays, is clean
// (finite, peak near -3 dBFS, silent edges), long enough and not too long; the tracks are
// sound data, long, never silent and loop without a seam; the bank gives engine clips and
// refuses unknown requests with a diagnostic.
#include "game/audio/Effects.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "game/audio/Music.h"
#include "game/audio/SoundBank.h"
#include "support/SoundMeasure.h"

using namespace game::synth;
using namespace soundtest;

namespace {
// Renders each effect and music track once, keeps the buffers in function-local statics shared by
// all tests, and measures them for level, length, pitch movement and loop seams. Later tests also
// use the buffers as the reference for repeated renders and for the lengths of the engine clips
// that SoundBank builds. The buffers are handed out as const references, so no test can disturb
// another, and whichever test asks first pays for the rendering.
const std::map<std::string, Buffer>& AllEffects() {
  static const std::map<std::string, Buffer> effects = [] {
    std::map<std::string, Buffer> m;
    for (const auto& n : EffectNames()) m[n] = RenderEffect(n);
    return m;
  }();
  return effects;
}

// Index i holds track i, in the numbering that RenderMusic, MusicSong and SoundBank use.
const std::vector<Buffer>& AllMusic() {
  static const std::vector<Buffer> music = [] {
    std::vector<Buffer> v;
    for (int i = 0; i < kMusicCount; ++i) v.push_back(RenderMusic(i));
    return v;
  }();
  return music;
}

// Zero crossings per second of a window, after a low-pass that keeps the tonal part.
float Brightness(const Buffer& b, float from, float to) {
  // Seconds become sample positions here without a bounds check, so the window must lie inside the
  // buffer.
  Buffer w(b.begin() + static_cast<long>(from * kEffectRate), b.begin() + static_cast<long>(to * kEffectRate));
  OnePole lp(4000, kEffectRate);
  for (float& x : w) x = lp.LowPass(x);
  return UpCrossingsPerSecond(w, kEffectRate);
}
}  // namespace

// The spelling is part of the contract, since effects are looked up by exact name. Vectors are
// compared, so the order counts too.
TEST(SoundEffects, TheGameNamesEveryEffectItPlays) {
  const std::vector<std::string> expected = {"ButtonClick",  "ScewUp",  "ScewDown",   "HitWood",      "Win",
                                             "Lose",         "Warring", "ItemReplay", "ItemDrilling", "ItemUnScew",
                                             "CharacterWin", "Coins",   "Reward"};
  EXPECT_EQ(EffectNames(), expected);
  EXPECT_EQ(game::SoundBank::EffectNames(), expected);
}

TEST(SoundEffects, EveryEffectIsCleanAudibleAndOfAFittingLength) {
  for (const auto& [name, b] : AllEffects()) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(b.empty());
    float seconds = b.size() / kEffectRate;
    EXPECT_GE(seconds, 0.05f);
    EXPECT_LE(seconds, name == "CharacterWin" ? 2.5f : 1.5f);
    EXPECT_TRUE(AllFinite(b));
    EXPECT_LE(Peak(b), kEffectPeak + 1e-4f) << "no clipping, -3 dBFS peak";
    // Together with the line above this pins the peak to a narrow band: an effect that is too
    // quiet fails just like one that is too loud.
    EXPECT_GE(Peak(b), kEffectPeak - 0.01f);
    EXPECT_GT(Rms(b), 0.03f) << "not near-silent";
    EXPECT_LT(std::fabs(b.front()), 1e-3f) << "starts at silence";
    EXPECT_LT(std::fabs(b.back()), 1e-3f) << "ends at silence";
    // A single last sample can be near zero by chance, so the final 44 samples have to be quiet as
    // well.
    EXPECT_LT(Peak(Buffer(b.end() - 44, b.end())), 0.05f) << "fades out, no click at the end";
  }
}

TEST(SoundEffects, EffectsAreDistinctReproducibleAndVariantsVary) {
  // Length and RMS together serve as a fingerprint; insert reports false when a pair has been seen
  // before.
  std::set<std::pair<size_t, float>> seen;
  for (const auto& [name, b] : AllEffects()) {
    EXPECT_TRUE(seen.insert({b.size(), Rms(b)}).second) << name << " duplicates another effect";
    EXPECT_EQ(RenderEffect(name), b) << name << " renders the same each time";
  }
  const Buffer& knock = AllEffects().at("HitWood");
  // Variants 1 to 3 must differ from the default knock yet keep to the same peak limit and stay
  // within 0.05 s of its length.
  for (int v = 1; v < 4; ++v) {
    Buffer other = RenderEffect("HitWood", kEffectRate, v);
    EXPECT_NE(other, knock);
    EXPECT_LE(Peak(other), kEffectPeak + 1e-4f);
    EXPECT_NEAR(other.size(), knock.size(), kEffectRate * 0.05f);
  }
  // The usual spelling is not a name the game knows, so it gives an empty buffer, as the empty
  // name does.
  EXPECT_TRUE(RenderEffect("ScrewUp").empty());
  EXPECT_TRUE(RenderEffect("").empty());
}

TEST(SoundEffects, ShapesMatchTheirMeaning) {
  const auto& e = AllEffects();
  // Crossings per second stand for pitch: the later window must be more than 1.3 times as high as
  // the earlier one.
  EXPECT_GT(Brightness(e.at("ScewUp"), 0.15f, 0.22f), Brightness(e.at("ScewUp"), 0.03f, 0.1f) * 1.3f)
      << "a screw lifting squeaks upwards";
  EXPECT_LT(Brightness(e.at("Lose"), 0.65f, 1.0f), Brightness(e.at("Lose"), 0.0f, 0.14f) * 0.8f) << "losing falls";
  EXPECT_GT(e.at("ItemDrilling").size() / kEffectRate, 0.8f) << "a drill whirrs for a while";
  // The warning is two pairs of beeps: four loud stretches with quiet between.
  const Buffer& w = e.at("Warring");
  int bursts = 0;
  bool loud = false;
  for (size_t i = 0; i < w.size(); i += 220) {
    float p = Peak(Buffer(w.begin() + i, w.begin() + std::min(w.size(), i + 220)));
    if (!loud && p > 0.3f) ++bursts;
    // Two thresholds keep a wavering beep from counting twice. Window peaks of 0.4, 0.2, 0.4,
    // 0.01, 0.4 give two bursts: 0.2 leaves the state loud, and only 0.01 ends the first.
    loud = p > 0.3f ? true : (p < 0.05f ? false : loud);
  }
  EXPECT_EQ(bursts, 4);
}

TEST(SoundMusic, SongsAreSoundData) {
  for (int i = 0; i < kMusicCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(MusicSong(i), nullptr);
    EXPECT_EQ(ValidateSong(*MusicSong(i)), std::vector<std::string>{});
    EXPECT_GE(SongSeconds(*MusicSong(i)), 45.0f);
  }
  // One step outside the range at either end gives null rather than a neighbouring song.
  EXPECT_EQ(MusicSong(-1), nullptr);
  EXPECT_EQ(MusicSong(kMusicCount), nullptr);
}

TEST(SoundMusic, TracksAreLongCleanNeverSilentAndLoopWithoutASeam) {
  for (int i = 0; i < kMusicCount; ++i) {
    SCOPED_TRACE(i);
    const Buffer& b = AllMusic()[i];
    ASSERT_GE(b.size() / kMusicRate, 45.0f);
    EXPECT_NEAR(b.size() / kMusicRate, SongSeconds(*MusicSong(i)), 0.01f);
    EXPECT_TRUE(AllFinite(b));
    EXPECT_LE(Peak(b), kMusicPeak + 1e-4f);
    EXPECT_GE(Peak(b), kMusicPeak - 0.01f);
    // Every two seconds has music in it: no section renders empty.
    const size_t window = static_cast<size_t>(2 * kMusicRate);
    // Only whole windows are measured; a remainder shorter than two seconds at the end is skipped.
    for (size_t at = 0; at + window <= b.size(); at += window)
      EXPECT_GT(Rms(Buffer(b.begin() + at, b.begin() + at + window)), 0.03f) << "at " << at / kMusicRate << " s";
    // The jump from the last sample to the first is an ordinary step of the music.
    EXPECT_LT(std::fabs(b.front() - b.back()), StepQuantile(b, 0.999)) << b.front() << " vs " << b.back();
  }
  std::set<size_t> lengths;
  // Length stands in for identity here, so two different songs of equal length would fail this
  // check too.
  for (const Buffer& b : AllMusic()) lengths.insert(b.size());
  EXPECT_EQ(lengths.size(), static_cast<size_t>(kMusicCount)) << "four different pieces";
  EXPECT_TRUE(RenderMusic(-1).empty());
  EXPECT_TRUE(RenderMusic(kMusicCount).empty());
}

TEST(SoundBank, GivesEngineClipsAndRefusesUnknownRequests) {
  // The refusals further down are logged on purpose, so the echo is off until the end of the test.
  engine::Log::SetEchoToStderr(false);
  engine::LogCapture log;
  for (const std::string& name : game::SoundBank::EffectNames()) {
    auto clip = game::SoundBank::MakeEffect(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name(), name);
    EXPECT_NEAR(clip->length(), AllEffects().at(name).size() / kEffectRate, 1e-3f);
  }
  auto track = game::SoundBank::MakeMusic(2);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->name(), "Music2");
  EXPECT_NEAR(track->length(), AllMusic()[2].size() / kMusicRate, 1e-3f);
  // A pending track knows its length before any sample exists; a job fills it in pieces.
  auto pending = game::SoundBank::PendingMusic(2);
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->name(), "Music2");
  EXPECT_FALSE(pending->ready());
  EXPECT_NEAR(pending->length(), track->length(), 1e-4f);
  game::MusicJob job(2, pending);
  // Advance returns true while work remains, so calls leaves out the final one. A budget of 0
  // makes each call do as little as it can.
  int calls = 0;
  while (job.Advance(0)) ++calls;
  EXPECT_GT(calls, 10) << "the work comes in pieces";
  EXPECT_TRUE(job.done());
  EXPECT_TRUE(pending->ready());
  EXPECT_NEAR(pending->length(), track->length(), 1e-4f);
  // Checked before the bad requests below, which do write to the log.
  EXPECT_TRUE(log.Lines().empty());

  EXPECT_EQ(game::SoundBank::MakeEffect("ScrewUp"), nullptr);
  EXPECT_TRUE(log.Contains("SoundBank: unknown effect 'ScrewUp'"));
  // With four tracks, 4 is the first index past the end.
  EXPECT_EQ(game::SoundBank::MakeMusic(4), nullptr);
  EXPECT_EQ(game::SoundBank::MakeMusic(-1), nullptr);
  EXPECT_EQ(game::SoundBank::PendingMusic(4), nullptr);
  EXPECT_TRUE(log.ContainsPrefix("SoundBank: no music track 4"));
  EXPECT_TRUE(log.ContainsPrefix("SoundBank: no music track -1"));
  engine::Log::SetEchoToStderr(true);
}
