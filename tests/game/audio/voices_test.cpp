// The game's instrument voices: plucked strings in tune, every instrument a finite note that
// ends in silence.
#include "game/audio/Voices.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/SoundMeasure.h"

using namespace game::synth;
using namespace soundtest;

// Renders single notes and measures the samples: plucked strings for pitch and decay, and every
// instrument for level, length and a silent end.
TEST(SynthPluck, KarplusStrongIsInTuneAcrossTheRange) {
  const float rate = 44100;
  for (float midi : {40.0f, 52.0f, 64.0f, 69.0f, 81.0f, 88.0f}) {
    SCOPED_TRACE(midi);
    float hz = MidiToHz(midi);
    Buffer b = KarplusStrong(hz, 0.5f, 2.0f, 0.6f, rate, 7);
    float measured = AutocorrelationPitch(b, rate, 4000, 12000, hz);
    // The error is in cents, hundredths of a semitone: 442 Hz measured for 440 Hz is about 7.9 and
    // just passes.
    EXPECT_LT(std::fabs(1200.0f * std::log2(measured / hz)), 8.0f) << measured << " Hz for " << hz;
    EXPECT_LT(Peak(Buffer(b.end() - 2000, b.end())), Peak(b) * 0.7f) << "it decays";
  }
}

TEST(SynthVoices, EveryInstrumentRendersAFiniteNoteThatEndsInSilence) {
  const float rate = 22050;
  // Relies on WoodBlock being the last enumerator; an instrument added after it would go untested.
  for (int i = 0; i <= static_cast<int>(Instrument::WoodBlock); ++i) {
    SCOPED_TRACE(i);
    NoteParams n{64, 0.3f, 0.8f, 5};
    Buffer b = RenderVoice(static_cast<Instrument>(i), n, rate);
    ASSERT_FALSE(b.empty());
    EXPECT_TRUE(AllFinite(b));
    EXPECT_GT(Peak(b), 0.05f);
    EXPECT_LT(Peak(b), 2.0f);
    EXPECT_FLOAT_EQ(b.back(), 0.0f);
    EXPECT_LT(b.size() / rate, 4.0f);
  }
}
