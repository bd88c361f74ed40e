/*
 * Holds four background tunes as text scores and renders them on request. Each song function fills
 * in tempo, echo, room, voices and sections; a section pairs a chord list with named lines, and a
 * line belongs to the voice of the same name. The last pass is derived by Vary from section C, and
 * the form string gives the playing order by section id. Songs builds the four scores once,
 * MusicSong hands out pointers into that list, and RenderMusic turns one into samples.
 */
#include "game/audio/Music.h"

namespace game::synth {

namespace {

using L = LineKind;
using I = Instrument;

// Falls back to the first section for an unknown id, so the song must have at least one. The
// result refers into s.sections and stops being valid once that vector grows.
const Section& Find(const Song& s, char id) {
  for (const Section& sec : s.sections)
    if (sec.id == id) return sec;
  return s.sections.front();
}

// A missing line gives a shared empty string, which outlives the call, so the returned reference
// is valid either way. Otherwise it points into the section and lives only as long as that does.
const std::string& LineOf(const Section& sec, const std::string& name) {
  static const std::string none;
  for (const auto& l : sec.lines)
    if (l.first == name) return l.second;
  return none;
}

// A copy of section `base` as section `id`, with some lines replaced or added: the last pass
// of a tune, re-orchestrated.
Section Vary(const Song& s, char base, char id, const std::vector<std::pair<std::string, std::string>>& changes) {
  // Works on a copy, so the base section keeps its own lines; chords and lines not named in the
  // changes carry over as they are.
  Section out = Find(s, base);
  out.id = id;
  for (const auto& [name, pattern] : changes) {
    // A known name has its pattern swapped in place, and a new one is appended after the existing
    // lines. Nothing can be removed this way; a line that should fall silent needs a pattern of
    // rests.
    bool replaced = false;
    for (auto& l : out.lines)
      if (l.first == name) {
        l.second = pattern;
        replaced = true;
      }
    if (!replaced) out.lines.push_back({name, pattern});
  }
  return out;
}

// Eight bars of 16 steps make 128. SunnyPorch uses it to silence inherited lines in its last pass.
const std::string kRestAll = "r:128";  // eight bars of rest

// Track 0, for levels: "Workbench". D major, 96 BPM, celesta over plucked arpeggios; the
// bridge hands the tune to a marimba, which doubles it an octave down in the last pass.
// Form A A' B A'' (32 bars, 80 s).
Song Workbench() {
  // Timing check: 32 bars of 4 beats are 128 beats, and 128 * 60 / 96 = 80 s. One step, a
  // sixteenth note, lasts about 0.156 s.
  Song s;
  s.name = "Workbench";
  s.bpm = 96;
  s.echoSteps = 3;
  s.echoFeedback = 0.32f;
  s.roomSize = 0.55f;
  // The voice names are what the section lines refer to, so renaming one means renaming its lines.
  // The -12 on "low" is the octave drop in semitones; that voice has no line in A, C or B and
  // comes in only with D.
  s.voices = {
      {"mel", L::Melody, I::Celesta, 0.36f, 0.3f, 0.28f, 4, 0, 0.9f},
      {"mar", L::Melody, I::Marimba, 0.55f, 0.25f, 0.12f, 4, 0, 0.9f},
      {"low", L::Melody, I::Marimba, 0.3f, 0.2f, 0.0f, 4, -12, 0.9f},
      {"arp", L::Arp, I::Pluck, 0.5f, 0.22f, 0.0f, 4, 0, 0.95f},
      {"bass", L::Bass, I::Bass, 0.62f, 0.04f, 0.0f, 2, 0, 0.92f},
      {"pad", L::Chord, I::Pad, 0.11f, 0.4f, 0.0f, 4, 0, 1.0f},
      {"kick", L::Drum, I::Kick, 0.42f, 0.02f, 0.0f},
      {"rim", L::Drum, I::Rim, 0.26f, 0.2f, 0.0f},
      {"hat", L::Drum, I::HatClosed, 0.24f, 0.1f, 0.0f},
      {"shk", L::Drum, I::Shaker, 0.3f, 0.1f, 0.0f},
  };
  // Sixteen characters, one per step, so this pattern spans one bar. Sections A and C share it.
  const std::string arpA = "a.c.e.c.b.d.c.d.";
  // Each section spans eight bars: eight chord entries, where a comma splits a bar between two
  // chords, and melody bars whose lengths add up to 16. In A the first bar is 4 + 2 + 2 + 8. The
  // other lines hold one-bar or two-bar patterns. Keep these sums when editing, or the parts drift
  // against each other.
  s.sections = {
      {'A',
       "Dmaj7 Bm7 Gmaj7 A Dmaj7 Bm7 Em7 Asus4,A",
       {{"mel",
         "r:4 F#5:2 A5:2 E5:8 | D5:2 E5:2 F#5:4 B4:8 | r:2 G5:2 F#5:2 D5:2 B4:4 D5:4 | C#5:6 B4:2 A4:8 |"
         "r:4 F#5:2 A5:2 C#6:4 A5:4 | B5:4 A5:2 F#5:2 D5:8 | E5:2 G5:2 B5:4 A5:2 G5:2 F#5:2 E5:2 | D5:4 E5:4 r:8"},
        {"arp", arpA},
        {"bass", "1.......5......."},
        {"pad", "x..............."},
        {"kick", "x.......o......."},
        {"shk", "..o...o...o...o."}}},
      {'C',
       "Dmaj7 Bm7 Gmaj7 A Dmaj7 Bm7 Em7,A7 D",
       {{"mel",
         "r:4 F#5:2 A5:2 E5:6 D5:2 | C#5:2 D5:2 F#5:4 B4:8 | r:2 G5:2 F#5:2 D5:2 B4:2 C#5:2 D5:4 | E5:6 C#5:2 A4:8 |"
         "r:2 A4:2 D5:2 F#5:2 A5:6 G5:2 | F#5:4 E5:2 D5:2 B4:8 | G5:4 F#5:2 E5:2 C#5:4 E5:4 | D5:16"},
        {"arp", arpA},
        {"bass", "1.......5...1... 1.......5...8..."},
        {"pad", "x..............."},
        {"kick", "x.......o......."},
        {"hat", "..x...x...x...o."},
        {"shk", "o.o.o.o.o.o.o.o."}}},
      {'B',
       "Gmaj7 F#m7 Em7 D/F# Gmaj7 A/G F#m7,Bm7 Em7,A7",
       {{"mar",
         "B4:4 D5:4 F#5:6 E5:2 | E5:4 C#5:4 A4:8 | G4:2 B4:2 D5:2 E5:2 G5:4 F#5:2 E5:2 | F#5:8 r:4 A4:4 |"
         "B4:4 D5:4 G5:6 F#5:2 | E5:4 A5:4 C#6:8 | A5:4 F#5:4 D5:4 F#5:4 | E5:4 G5:4 E5:2 C#5:2 A4:4"},
        {"mel", "r:8 B5:8 | r:16 | r:8 E6:8 | r:16 | r:8 D6:8 | r:8 C#6:8 | r:16 | r:16"},
        {"arp", "a...c...b...d..."},
        {"bass", "1.....1.5.......1.....5.8......."},
        {"pad", "x..............."},
        {"kick", "x.....o.x......."},
        {"rim", "....x.......x..o"},
        {"hat", "..x...x...x...x."}}},
  };
  // D is C with a new arpeggio, plus two lines C lacks: "low", which repeats C's melody text, and
  // "rim". Vary returns a finished copy before push_back can move the sections, so the references
  // from Find and LineOf are no longer needed by then.
  s.sections.push_back(Vary(
      s, 'C', 'D', {{"low", LineOf(Find(s, 'C'), "mel")}, {"arp", "e.d.c.a.d.c.b.a."}, {"rim", "....x.......x..."}}));
  // Playing order by id, not by position in the list: B is stored third and D last, and each
  // section is heard once.
  s.form = "ACBD";
  return s;
}

// Track 1, for levels: "Grain". F major, 104 BPM, flute over electric-piano comping and a
// plucked bass; the bridge turns to D minor with a soft lead; the last pass comps busier under a
// low doubling. Form A A' B A'' (32 bars, 74 s).
Song Grain() {
  // The same 128 beats at 104 BPM take 128 * 60 / 104, about 74 s.
  Song s;
  s.name = "Grain";
  s.bpm = 104;
  s.echoSteps = 4;
  s.echoFeedback = 0.28f;
  s.roomSize = 0.5f;
  // Three melody voices take turns: "fl" carries A and C, "lead" only the bridge B, and "low"
  // joins in D, an octave down. Drum rows stop after three numbers and leave the remaining fields
  // at their defaults.
  s.voices = {
      {"fl", L::Melody, I::Flute, 0.32f, 0.3f, 0.18f, 4, 0, 0.92f},
      {"lead", L::Melody, I::SoftLead, 0.38f, 0.3f, 0.22f, 4, 0, 0.88f},
      {"low", L::Melody, I::SoftLead, 0.16f, 0.25f, 0.0f, 4, -12, 0.88f},
      {"ep", L::Chord, I::EPiano, 0.2f, 0.25f, 0.0f, 4, 0, 0.9f},
      {"arp", L::Arp, I::Pluck, 0.4f, 0.25f, 0.1f, 5, 0, 0.6f},
      {"bass", L::Bass, I::PluckBass, 0.7f, 0.04f, 0.0f, 2, 0, 0.85f},
      {"kick", L::Drum, I::Kick, 0.4f, 0.02f, 0.0f},
      {"rim", L::Drum, I::Rim, 0.24f, 0.2f, 0.0f},
      {"hat", L::Drum, I::HatClosed, 0.22f, 0.1f, 0.0f},
      {"shk", L::Drum, I::Shaker, 0.28f, 0.1f, 0.0f},
  };
  // C opens with the same first bar as A but closes on F where A ends on C7, so A leads onward and
  // C comes to rest. Its arpeggio and bass patterns are two bars long, and the space between the
  // bars is only for reading.
  s.sections = {
      {'A',
       "Fmaj7 Am7 Bbmaj7 C7sus4,C7 Fmaj7 Dm7 Gm7 C7",
       {{"fl",
         "A4:3 C5:3 E5:2 r:2 D5:2 C5:4 | E5:3 G5:3 E5:2 C5:8 | D5:3 F5:3 A5:2 r:2 G5:2 F5:4 | G5:6 F5:2 E5:8 |"
         "A4:3 C5:3 E5:2 r:2 F5:2 G5:4 | A5:4 G5:2 F5:2 D5:8 | r:2 Bb4:2 D5:2 F5:2 A5:4 G5:4 | E5:4 C5:4 G4:8"},
        {"ep", "x.......x......."},
        {"arp", "..a...c...b...c."},
        {"bass", "1.....1.5...3..."},
        {"kick", "x.........x....."},
        {"rim", "....o.......o..."},
        {"hat", "x.o.x.o.x.o.x.o."}}},
      {'C',
       "Fmaj7 Am7 Bbmaj7 C7sus4,C7 Fmaj7 Dm7 Gm7,C7 F",
       {{"fl",
         "A4:3 C5:3 E5:2 r:2 D5:2 C5:4 | E5:3 G5:3 A5:2 G5:8 | F5:3 D5:3 Bb4:2 r:2 C5:2 D5:4 | F5:8 E5:4 C5:4 |"
         "A4:2 C5:2 F5:4 E5:2 F5:2 G5:4 | A5:3 G5:3 F5:2 D5:8 | Bb5:4 A5:4 G5:4 E5:4 | F5:16"},
        {"ep", "x.....x.....x..."},
        {"arp", "..a...c...b...c.  ..b...d...c...a."},
        {"bass", "1.....1.5...3... 1.....1.5...8..."},
        {"kick", "x.........x....."},
        {"rim", "....x.......x..."},
        {"hat", "x.o.x.o.x.o.x.ox"},
        {"shk", "..o...o...o...o."}}},
      {'B',
       "Dm7 Bbmaj7 Gm7 A7 Dm7 Bbmaj7 Gm7 C7sus4,C7",
       {{"lead",
         "D5:2 F5:2 A5:4 G5:2 F5:2 E5:4 | D5:4 F5:4 r:4 A4:4 | Bb4:2 D5:2 G5:4 F5:2 D5:2 Bb4:4 | C#5:8 E5:4 G5:4 |"
         "F5:4 E5:2 D5:2 A5:8 | G5:2 F5:2 D5:4 F5:4 A5:4 | Bb5:6 A5:2 G5:4 F5:4 | G5:8 E5:8"},
        {"ep", "x..............."},
        {"arp", "a.c.e.c.a.c.e.c."},
        {"bass", "1.......5.......1.......0......."},
        {"kick", "x.......x......."},
        {"shk", "o.o.o.o.o.o.o.o."}}},
  };
  // Swaps two lines of C and adds "low" with the flute's melody. The electric piano goes from
  // three hits a bar to five, which is the busier comping; bass and drums stay as in C.
  s.sections.push_back(Vary(
      s, 'C', 'D', {{"low", LineOf(Find(s, 'C'), "fl")}, {"ep", "x..x..x...x..x.."}, {"arp", "..b...d...c...e."}}));
  s.form = "ACBD";
  return s;
}

// Track 2, for the home screen: "Sunny Porch". G major, 108 BPM, a soft lead over a harp and
// a pad with a light back beat; the repeat adds a bell doubling, the bridge and the last pass
// give the tune to a flute.
// Form A A' B A'' (32 bars, 71 s).
Song SunnyPorch() {
  // At 108 BPM the 32 bars take 128 * 60 / 108, about 71 s.
  Song s;
  s.name = "Sunny Porch";
  s.bpm = 108;
  s.swing = 0.12f;
  s.echoSteps = 3;
  s.echoFeedback = 0.3f;
  s.roomSize = 0.6f;
  // The +12 on "bell" sets its doubling an octave above the lead, although both voices are given
  // the same melody text.
  s.voices = {
      {"lead", L::Melody, I::SoftLead, 0.36f, 0.3f, 0.2f, 4, 0, 0.9f},
      {"bell", L::Melody, I::Bell, 0.1f, 0.35f, 0.15f, 4, 12, 0.6f},
      {"fl", L::Melody, I::Flute, 0.45f, 0.32f, 0.2f, 4, 0, 0.92f},
      {"harp", L::Arp, I::Harp, 0.38f, 0.3f, 0.0f, 4, 0, 0.95f},
      {"pad", L::Chord, I::Pad, 0.12f, 0.4f, 0.0f, 4, 0, 1.0f},
      {"bass", L::Bass, I::Bass, 0.6f, 0.04f, 0.0f, 2, 0, 0.85f},
      {"kick", L::Drum, I::Kick, 0.45f, 0.02f, 0.0f},
      {"clap", L::Drum, I::Clap, 0.35f, 0.3f, 0.0f},
      {"hat", L::Drum, I::HatClosed, 0.25f, 0.1f, 0.0f},
      {"open", L::Drum, I::HatOpen, 0.12f, 0.1f, 0.0f},
      {"shk", L::Drum, I::Shaker, 0.28f, 0.1f, 0.0f},
  };
  // Held in a variable to keep the section table readable; its eight bars again add up to 16 steps
  // each.
  const std::string melA =
      "B4:2 D5:2 G5:3 F#5:1 G5:4 D5:4 | A5:4 G5:2 F#5:2 E5:2 F#5:2 r:4 | E5:2 G5:2 B5:3 A5:1 G5:4 E5:4 |"
      "D5:6 E5:2 C5:8 | B4:2 D5:2 G5:3 A5:1 B5:4 G5:4 | F#5:3 E5:1 D5:4 F#5:2 A5:2 B5:4 |"
      "C6:4 B5:2 A5:2 G5:2 E5:2 G5:4 | A5:8 r:4 F#5:2 A5:2";
  // Used three times: by the lead and the bell in C, and by the flute in D. An edit here changes
  // all of them, which keeps the doubling in unison.
  const std::string melC =
      "G5:2 D5:2 G5:3 F#5:1 G5:4 B5:4 | A5:4 G5:2 F#5:2 E5:2 D5:2 r:4 | E5:2 G5:2 B5:3 C6:1 B5:4 G5:4 |"
      "E5:4 D5:4 C5:4 D5:4 | B4:2 D5:2 G5:3 A5:1 B5:4 D6:4 | B5:3 A5:1 F#5:4 D5:4 F#5:4 |"
      "E5:4 A5:4 F#5:4 D5:4 | G5:12 r:4";
  // A ends on D and its melody climbs out through F# and A, leading on to C; C ends on G with a
  // long held note. The "open" hat appears only in C and, through Vary, in D.
  s.sections = {
      {'A',
       "G Dsus4,D Em7 Cadd9 G Bm7 C D",
       {{"lead", melA},
        {"harp", "a.b.c.e.c.b.a.b."},
        {"pad", "x..............."},
        {"bass", "1.....1.5.....5."},
        {"kick", "x.....x...x....."},
        {"clap", "....x.......x..."},
        {"hat", "x.x.x.x.x.x.x.x."}}},
      {'C',
       "G Dsus4,D Em7 Cadd9 G Bm7 Am7,D G",
       {{"lead", melC},
        {"bell", melC},
        {"harp", "a.b.c.e.c.b.a.b. a.c.e.f.e.c.b.c."},
        {"pad", "x..............."},
        {"bass", "1.....1.5.....5. 1.....1.5...3..."},
        {"kick", "x.....x...x....."},
        {"clap", "....x.......x..."},
        {"hat", "x.x.x.x.x.x.x.x."},
        {"open", "..............x."}}},
      {'B',
       "Em7 Cmaj7 G D/F# Em7 Cmaj7 Am7 D7sus4,D7",
       {{"fl",
         "B4:4 E5:4 G5:4 F#5:2 E5:2 | E5:8 D5:4 B4:4 | D5:4 G5:4 B5:4 A5:2 G5:2 | A5:8 F#5:8 |"
         "G5:4 F#5:2 E5:2 B5:4 A5:2 G5:2 | E5:4 G5:4 B5:8 | C6:4 B5:2 A5:2 E5:4 G5:4 | G5:8 F#5:4 A5:4"},
        {"harp", "a...c...e...c..."},
        {"pad", "x..............."},
        {"bass", "1.......5.......1.......8......."},
        {"kick", "x.......x......."},
        {"shk", "..o...o...o...o."},
        {"clap", "............x..."}}},
  };
  // Hands the tune to the flute. C's "lead" and "bell" would otherwise be copied along and play
  // over it, so both are overwritten with rests; "fl" is new to the section, and the harp, open
  // hat and clap get fuller patterns.
  s.sections.push_back(Vary(s, 'C', 'D',
                            {{"lead", kRestAll},
                             {"bell", kRestAll},
                             {"fl", melC},
                             {"harp", "a.c.e.c.f.e.c.b."},
                             {"open", "......x.......x."},
                             {"clap", "....x.......x.x."}}));
  s.form = "ACBD";
  return s;
}

// Track 3, for the home screen: "Bounce". C major, 100 BPM with a shuffle, marimba tune over
// off-beat plucked chords and a walking bass; the bridge is a soft lead over F, the last pass
// adds an organ and a low doubling. Form A A' B A'' (32 bars, 77 s).
Song Bounce() {
  // At 100 BPM the 32 bars take 128 * 60 / 100, about 77 s. The swing of 0.33 is much stronger
  // than the 0.12 of SunnyPorch, and this gives the shuffle.
  Song s;
  s.name = "Bounce";
  s.bpm = 100;
  s.swing = 0.33f;
  s.echoSteps = 6;
  s.echoFeedback = 0.25f;
  s.roomSize = 0.45f;
  // "mar" carries A and C, "lead" the bridge, and "low" is kept for D, where it sounds an octave
  // under the marimba. "organ" is absent from A and C.
  s.voices = {
      {"mar", L::Melody, I::Marimba, 0.45f, 0.22f, 0.12f, 4, 0, 0.9f},
      {"lead", L::Melody, I::SoftLead, 0.36f, 0.3f, 0.2f, 4, 0, 0.9f},
      {"low", L::Melody, I::SoftLead, 0.18f, 0.25f, 0.0f, 4, -12, 0.9f},
      {"uke", L::Chord, I::Pluck, 0.28f, 0.2f, 0.0f, 4, 0, 0.8f},
      {"organ", L::Chord, I::Organ, 0.12f, 0.3f, 0.0f, 4, 0, 1.0f},
      {"bass", L::Bass, I::PluckBass, 0.7f, 0.04f, 0.0f, 2, 0, 0.85f},
      {"kick", L::Drum, I::Kick, 0.42f, 0.02f, 0.0f},
      {"clap", L::Drum, I::Clap, 0.32f, 0.3f, 0.0f},
      {"hat", L::Drum, I::HatClosed, 0.24f, 0.08f, 0.0f},
      {"wood", L::Drum, I::WoodBlock, 0.18f, 0.2f, 0.0f},
  };
  // The walking bass of C moves every four steps over two bars, up 1, 3, 5, 6 to 8 and back down,
  // while A repeats a one-bar figure. B thins the bass out to leave space for the lead.
  s.sections = {
      {'A',
       "C Am7 Dm7 G7 Em7 Am7 Dm7 G7",
       {{"mar",
         "E5:2 G5:2 r:2 E5:2 C6:4 G5:4 | A5:2 G5:2 E5:2 C5:2 r:4 E5:2 G5:2 | F5:2 A5:2 r:2 F5:2 D6:4 A5:4 |"
         "B5:2 A5:2 G5:2 F5:2 D5:4 r:4 | G5:2 B5:2 r:2 G5:2 E6:4 D6:2 B5:2 | C6:2 B5:2 A5:2 G5:2 E5:4 C5:2 E5:2 |"
         "D5:2 F5:2 A5:2 C6:2 B5:2 A5:2 F5:4 | G5:4 D5:4 B4:4 r:4"},
        {"uke", "..x.-.x.-.x.-.x."},
        {"bass", "1...5...8...5..."},
        {"kick", "x.......x......."},
        {"clap", "....x.......x..."},
        {"hat", "x.o.x.o.x.o.x.o."}}},
      {'C',
       "C Am7 Dm7 G7 Em7 A7 Dm7,G7 C",
       {{"mar",
         "E5:2 G5:2 r:2 E5:2 C6:4 D6:4 | E6:2 D6:2 C6:2 A5:2 r:4 G5:2 A5:2 | F5:2 A5:2 r:2 F5:2 D6:4 C6:4 |"
         "B5:2 C6:2 D6:2 B5:2 G5:4 r:4 | E5:2 G5:2 B5:2 D6:2 r:2 B5:2 G5:4 | C#6:4 A5:2 G5:2 E5:4 C#5:4 |"
         "D5:2 F5:2 A5:4 G5:2 B5:2 D6:4 | C6:8 r:8"},
        {"uke", "..x.-.x.-.x.-.x."},
        {"bass", "1...3...5...6...8...6...5...3..."},
        {"kick", "x.......x.....o."},
        {"clap", "....x.......x..."},
        {"hat", "x.o.x.o.x.o.x.ox"},
        {"wood", "..............x."}}},
      {'B',
       "Fmaj7 Em7 Dm7 Cmaj7 Fmaj7 Em7 Dm7 G7sus4,G7",
       {{"lead",
         "A5:6 G5:2 E5:8 | G5:6 F5:2 D5:8 | F5:6 E5:2 C5:4 D5:4 | E5:12 r:4 |"
         "C6:6 A5:2 F5:8 | B5:6 G5:2 E5:8 | A5:4 F5:4 D5:4 F5:4 | G5:8 F5:4 D5:4"},
        {"organ", "x..............."},
        {"uke", "..x.-.x.-.x.-.x."},
        {"bass", "1.......5.......1.......5...3..."},
        {"kick", "x.......x......."},
        {"hat", "..o...o...o...o."},
        {"wood", "......x.......x."}}},
  };
  // Adds "low" with the marimba's melody and an organ chord on each bar, and replaces the single
  // wood block hit of C with four off-beat ones. The other lines are inherited unchanged.
  s.sections.push_back(
      Vary(s, 'C', 'D',
           {{"low", LineOf(Find(s, 'C'), "mar")}, {"organ", "x..............."}, {"wood", "..x...x...x...x."}}));
  s.form = "ACBD";
  return s;
}

// The position here is the index callers pass, so reordering changes which tune plays where. The
// list needs at least kMusicCount entries, since MusicSong checks against that constant and not
// against the size.
const std::vector<Song>& Songs() {
  static const std::vector<Song> songs = {Workbench(), Grain(), SunnyPorch(), Bounce()};
  return songs;
}

}  // namespace

// Null for an index out of range. Otherwise the pointer stays valid for the rest of the run,
// because the list is static and never changes after it is built.
const Song* MusicSong(int index) {
  if (index < 0 || index >= kMusicCount) return nullptr;
  return &Songs()[index];
}

// Synthesises the whole tune on each call and stores nothing, over a minute of audio each time, so
// callers should keep the result. A bad index gives an empty buffer.
Buffer RenderMusic(int index, float rate) {
  const Song* song = MusicSong(index);
  if (!song) return {};
  return RenderSong(*song, rate, kMusicPeak);
}

}  // namespace game::synth
