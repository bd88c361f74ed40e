// Music as data: note and chord parsing, song checking, note placement in time, chord-driven
// lines, and the seamless loop.
#include "game/audio/Score.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/SoundMeasure.h"

using namespace game::synth;
using namespace soundtest;

TEST(SynthScore, NoteNames) {
  struct Case {
    const char* name;
    int midi;
  } cases[] = {{"C4", 60},  {"A4", 69},  {"Bb3", 58}, {"F#5", 78}, {"C0", 12}, {"B9", 131},
               {"Cb4", 59}, {"B#3", 60}, {"E2", 40},  {"", -1},    {"H4", -1}, {"c4", -1},
               {"C", -1},   {"C#", -1},  {"C10", -1}, {"C4x", -1}, {"r", -1}};
  for (const Case& c : cases) EXPECT_EQ(ParseNoteName(c.name), c.midi) << "'" << c.name << "'";
}

TEST(SynthScore, ChordSymbols) {
  struct Case {
    const char* symbol;
    int root, bass;
    std::vector<int> tones;
    bool minor;
  } cases[] = {
      {"C", 0, 0, {0, 4, 7}, false},          {"Am7", 9, 9, {0, 3, 7, 10}, true},
      {"F#maj7", 6, 6, {0, 4, 7, 11}, false}, {"D/F#", 2, 6, {0, 4, 7}, false},
      {"Bbsus4", 10, 10, {0, 5, 7}, false},   {"G7sus4", 7, 7, {0, 5, 7, 10}, false},
      {"Em7/D", 4, 2, {0, 3, 7, 10}, true},   {"Cadd9", 0, 0, {0, 4, 7, 14}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    Chord ch;
    ASSERT_TRUE(ParseChord(c.symbol, ch));
    EXPECT_EQ(ch.root, c.root);
    EXPECT_EQ(ch.bass, c.bass);
    EXPECT_EQ(ch.tones, c.tones);
    EXPECT_EQ(ch.minor, c.minor);
  }
  Chord ch;
  for (const char* bad : {"", "H", "Cx", "C/H", "C/", "m7", "C#m7/Fx"}) EXPECT_FALSE(ParseChord(bad, ch)) << bad;
}

namespace {
// One bar at 120 BPM (a step is 0.125 s): a melody and a bass line.
Song SmallSong() {
  Song s;
  s.name = "small";
  s.bpm = 120;
  s.humanize = 0;
  s.voices = {{"mel", LineKind::Melody, Instrument::Organ, 1.0f, 0.0f, 0.0f, 4, 0, 0.9f},
              {"bass", LineKind::Bass, Instrument::Organ, 1.0f, 0.0f, 0.0f, 2, 0, 0.9f},
              {"hat", LineKind::Drum, Instrument::HatClosed, 0.5f, 0.0f, 0.0f}};
  s.sections = {{'A', "C", {{"mel", "r:8 A4:8"}}}};
  s.form = "A";
  return s;
}
}  // namespace

TEST(SynthScore, ValidationNamesEachKindOfBrokenData) {
  EXPECT_TRUE(ValidateSong(SmallSong()).empty());
  struct Case {
    const char* what;
    void (*spoil)(Song&);
    const char* mentions;
  } cases[] = {
      {"unknown voice",
       [](Song& s) {
         s.sections[0].lines.push_back({"flute", "C4:16"});
       },
       "unknown voice"},
      {"short melody", [](Song& s) { s.sections[0].lines[0].second = "C4:4 D4:4 E4:4"; }, "does not fill"},
      {"bad note", [](Song& s) { s.sections[0].lines[0].second = "r:8 X4:8"; }, "bad note"},
      {"bad length", [](Song& s) { s.sections[0].lines[0].second = "r:8 A4:0 A4:8"; }, "bad length"},
      {"pattern not whole bars",
       [](Song& s) {
         s.sections[0].lines.push_back({"bass", "1...5..."});
       },
       "tile"},
      {"bad pattern character",
       [](Song& s) {
         s.sections[0].lines.push_back({"hat", "x.x.x.x.x.x.x.y."});
       },
       "unexpected 'y'"},
      {"bad chord", [](Song& s) { s.sections[0].chords = "Cq"; }, "bad chord"},
      {"uneven bar split", [](Song& s) { s.sections[0].chords = "C,F,G"; }, "split"},
      {"unknown section in form", [](Song& s) { s.form = "AB"; }, "unknown section B"},
      {"tempo", [](Song& s) { s.bpm = 0; }, "tempo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Song s = SmallSong();
    c.spoil(s);
    auto problems = ValidateSong(s);
    ASSERT_FALSE(problems.empty());
    bool found = false;
    for (const auto& p : problems) found = found || p.find(c.mentions) != std::string::npos;
    EXPECT_TRUE(found) << problems[0];
  }
}

TEST(SynthScore, NotesSoundAtTheirStepAndPitch) {
  Song s = SmallSong();
  s.sections[0].chords = "C C";  // two bars: A4 enters at 1.0 s and again at 3.0 s
  Buffer b = RenderSong(s, 22050, 0.7f);
  ASSERT_EQ(b.size(), 22050u * 4);
  EXPECT_LT(Peak(Buffer(b.begin() + 22050 / 10, b.begin() + 22050 * 9 / 10)), 0.01f) << "silent before the note";
  EXPECT_GT(Peak(Buffer(b.begin() + 22050 * 11 / 10, b.begin() + 22050 * 3 / 2)), 0.3f);
  EXPECT_NEAR(AutocorrelationPitch(b, 22050, 22050 * 6 / 5, 22050 * 9 / 5, 440), 440.0f, 3.0f);
  EXPECT_LT(Peak(Buffer(b.begin() + 22050 * 25 / 10, b.begin() + 22050 * 29 / 10)), 0.01f) << "released";
}

TEST(SynthScore, ChordLinesFollowTheBarsChord) {
  // A bass line on the root, one bar of C and one of A minor over E: C2 and then E2 (its bass).
  Song s = SmallSong();
  s.sections[0] = {'A', "C Am/E", {{"bass", "1..............."}}};
  Buffer b = RenderSong(s, 22050, 0.7f);
  float first = AutocorrelationPitch(b, 22050, 22050 / 5, 22050 * 3 / 2, 65.4f);
  float second = AutocorrelationPitch(b, 22050, 22050 * 22 / 10, 22050 * 35 / 10, 82.4f);
  EXPECT_NEAR(first, MidiToHz(36), 1.0f);
  EXPECT_NEAR(second, MidiToHz(40), 1.0f);
}

TEST(SynthScore, ALoopIsTheSteadyStateOfTheSongPlayedOverAndOver) {
  // A note ringing over the end, with echo and room: what spills over must reappear at the
  // start. Played twice, the second pass must equal one loop.
  Song s = SmallSong();
  s.voices[0].reverb = 0.5f;
  s.voices[0].echo = 0.4f;
  s.voices[0].instrument = Instrument::Bell;
  s.sections = {{'A', "C C", {{"mel", "C5:4 r:20 E5:8"}, {"hat", "x...x...x...x..."}}}};
  Buffer once = RenderSong(s, 22050, 0.7f);
  s.form = "AA";
  Buffer twice = RenderSong(s, 22050, 0.7f);
  ASSERT_EQ(twice.size(), once.size() * 2);
  float worst = 0;
  for (size_t i = 0; i < once.size(); ++i) worst = std::max(worst, std::fabs(twice[once.size() + i] - once[i]));
  EXPECT_LT(worst, 1e-3f);
  EXPECT_GT(Peak(Buffer(once.begin(), once.begin() + 100)), 0.01f) << "the tail has come round";
  EXPECT_LT(std::fabs(once.front() - once.back()), StepQuantile(once, 0.999));
}

TEST(SynthScore, EveryNoteOfADenseSongIsMixedOnceWithItsEchoAndRoom) {
  // Mixing is linear: the song equals the sum of its lines played alone. Sixteenth hats, a
  // ringing melody with echo and room and a bass (notes beginning together, notes reused, notes
  // ringing across pieces of the mix and past the loop's end) make a dropped, doubled or
  // misplaced note show.
  Song s = SmallSong();
  s.bpm = 180;
  s.voices[0].instrument = Instrument::Bell;
  s.voices[0].reverb = 0.4f;
  s.voices[0].echo = 0.3f;
  s.voices[1].reverb = 0.2f;
  s.voices[2].echo = 0.5f;
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"mel", "C5:2 E5 G5 C5 E5:4 G5:4 | C5:2 C5 E5 E5 G5:8"},
      {"bass", "1.5.1.5.8.5.1..."},
      {"hat", "xxxxXxxxxxxxXxxo"}};
  s.sections = {{'A', "C Am F G", lines}, {'B', "F G C C", lines}};
  s.form = "ABA";
  const Buffer all = MixSong(s, 22050);
  ASSERT_GT(Peak(all), 0.1f);
  Buffer sum(all.size(), 0.0f);
  for (const auto& line : lines) {
    Song alone = s;
    for (Section& sec : alone.sections) sec.lines = {line};
    const Buffer part = MixSong(alone, 22050);
    ASSERT_EQ(part.size(), all.size());
    for (size_t i = 0; i < part.size(); ++i) sum[i] += part[i];
  }
  float worst = 0;
  for (size_t i = 0; i < all.size(); ++i) worst = std::max(worst, std::fabs(all[i] - sum[i]));
  EXPECT_LT(worst, 1e-4f);
}

TEST(SynthScore, MelodyEventsForEffects) {
  std::string error;
  auto ev = MelodyEvents("C5:2 r:2 E5 G5:4", Instrument::Bell, 0.1f, 0.7f, 0.5f, &error);
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_FLOAT_EQ(ev[0].time, 0.5f);
  EXPECT_FLOAT_EQ(ev[1].time, 0.9f);  // the rest's length carries on to E5
  EXPECT_FLOAT_EQ(ev[1].midi, 76.0f);
  EXPECT_FLOAT_EQ(ev[2].time, 1.1f);
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(MelodyEvents("C5:2 Q5", Instrument::Bell, 0.1f, 0.7f, 0.0f, &error).empty());
  EXPECT_NE(error.find("Q5"), std::string::npos);
}
