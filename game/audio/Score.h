// Music as data: note names, chord symbols, pattern strings and songs made of sections, and the
// sequencer that renders a song into one seamlessly looping buffer.
//
// Time is counted in steps of a sixteenth note; a bar has 16 steps.
//
// Line patterns, by kind of line (spaces and '|' are ignored, so bars can be marked off):
// - Melody: tokens "NOTE:LEN" or "r:LEN" (a rest), e.g. "E5:4 D5:2 C#5:2 r:8"; LEN in steps,
//   may be left out to repeat the previous token's length ("C5:2 D5 E5"). A note name is a
//   letter A-G, optional '#' or 'b', and an octave (C4 = MIDI 60).
// - Bass / Arp: one character per step. '1'..'7' play that degree of the bar's chord (1 root,
//   3 third, 5 fifth, 7 seventh (the octave when the chord has none), 2/4/6 the ninth, fourth and
//   sixth of the chord's scale), '8' the root an octave up, '0' the fifth below the root, 'a'..'h'
//   the chord's tones counted upwards (a the lowest, wrapping into the next octave).
//   '.' holds the sounding note, '-' silences it.
// - Chord: 'x' strikes the whole chord, '.' holds, '-' silences.
// - Drum: 'X' accented hit, 'x' hit, 'o' soft hit, '.' nothing.
// Bass, arp, chord and drum patterns shorter than their section repeat; each must be a whole
// number of bars long.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Dsp.h"
#include "game/audio/Voices.h"

namespace game::synth {

// The engine's building blocks (buffers, oscillators, envelopes, filters) by their plain names.
using namespace engine::synth;

// MIDI number of a note name ("C4" = 60, "A4" = 69, "Bb3" = 58); -1 when malformed.
int ParseNoteName(const std::string& name);

struct Chord {
  int root = 0;            // MIDI pitch class 0..11 (C = 0)
  int bass = 0;            // pitch class of the bass note ("C/E": 4)
  std::vector<int> tones;  // semitones above the root, ascending, starting with 0
  bool minor = false;
};
// Parses a chord symbol: root (C, F#, Bb, ...), then m, maj7, m7, 7, sus2, sus4, dim, add9, 6,
// m6, 9, maj9, m9, and an optional "/X" bass note. False when malformed.
bool ParseChord(const std::string& symbol, Chord& out);

enum class LineKind { Melody, Bass, Arp, Chord, Drum };

// A part of the band: which instrument plays a line, how loud and how wet.
struct Voice {
  std::string name;  // the key sections use for this line
  LineKind kind = LineKind::Melody;
  Instrument instrument = Instrument::Pluck;
  float gain = 1.0f;
  float reverb = 0.15f;  // send to the room
  float echo = 0.0f;     // send to the echo
  int octave = 4;        // Bass/Arp/Chord: octave of the chord root (4: C4..B4)
  int transpose = 0;     // Melody: semitones added to every note
  float legato = 0.9f;   // fraction of a note's length that it is held
};

struct Section {
  char id = 'A';
  std::string chords;                                      // one symbol per bar; "F,G" splits a bar in two halves
  std::vector<std::pair<std::string, std::string>> lines;  // voice name -> pattern
};

struct Song {
  std::string name;
  float bpm = 100;
  float swing = 0;      // 0..0.6: delay of the off-beat eighths, in sixteenth steps
  float echoSteps = 3;  // echo delay in steps
  float echoFeedback = 0.3f;
  float roomSize = 0.5f;
  float humanize = 0.08f;  // random velocity spread
  std::vector<Voice> voices;
  std::vector<Section> sections;
  std::string form;  // section ids in play order, e.g. "AABA"
};

// Problems in a song's data (unknown voices, bad notes, patterns of the wrong length), one
// message each; empty when the song is sound.
std::vector<std::string> ValidateSong(const Song& song);

// Length of one pass through the song's form, in seconds.
float SongSeconds(const Song& song);

// Samples in one pass of the song at `rate` (the length of its loop).
long SongLoopSamples(const Song& song, float rate);

// Mixes one pass of the song at the voices' own gains. Whatever rings past the end (releases,
// echoes, the room's tail) is folded back onto the beginning, so the buffer loops without a
// seam.
Buffer MixSong(const Song& song, float rate);
// MixSong, then gain staging: raised so its peaks slightly exceed `ceiling`, and limited to it
// with a loop-aware limiter (so the seam stays clean).
Buffer RenderSong(const Song& song, float rate, float ceiling);

// RenderSong in pieces, so the work can be spread over frames without a thread: each Step does
// one piece (one line of one section, or one closing pass: echo, room, fold, gain) and returns
// true while more is left. The song must outlive the renderer. Take finishes what is left and
// moves the loop out; the samples equal RenderSong's (or MixSong's when `ceiling` is 0).
class SongRenderer {
 public:
  SongRenderer(const Song& song, float rate, float ceiling);
  ~SongRenderer();
  SongRenderer(const SongRenderer&) = delete;
  SongRenderer& operator=(const SongRenderer&) = delete;
  bool Step();
  bool done() const;
  float progress() const;  // 0..1, roughly proportional to the work done
  Buffer Take();
  // As Take, the loop in consecutive blocks (each but the last the same length), so whoever
  // takes it can let it go a block at a time.
  std::vector<Buffer> TakeBlocks();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

// A timed note, for short melodic effects built outside a song.
struct NoteEvent {
  float time = 0;  // seconds
  Instrument instrument = Instrument::Pluck;
  float midi = 60;
  float gate = 0.2f;
  float velocity = 0.8f;
};
// Parses a melody line (the Melody syntax above) into events at `stepSeconds` per step.
std::vector<NoteEvent> MelodyEvents(const std::string& melody, Instrument inst, float stepSeconds, float velocity,
                                    float startSeconds, std::string* error = nullptr);
// Renders events into one buffer (notes mixed at their times).
Buffer RenderEvents(const std::vector<NoteEvent>& events, float rate, uint32_t seed);

}  // namespace game::synth
