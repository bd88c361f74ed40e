#include "game/audio/Score.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "engine/core/Memory.h"

namespace game::synth {

namespace {

constexpr int kStepsPerBar = 16;

std::string StripSpaces(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '|') out += c;
  return out;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Pitch class of "C", "F#", "Bb" at the start of `s`; the number of characters read in `used`.
int PitchClass(const std::string& s, size_t& used) {
  static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  used = 0;
  if (s.empty() || s[0] < 'A' || s[0] > 'G') return -1;
  int pc = kBase[s[0] - 'A'];
  used = 1;
  if (s.size() > 1 && (s[1] == '#' || s[1] == 'b')) {
    pc += s[1] == '#' ? 1 : -1;
    used = 2;
  }
  return (pc + 12) % 12;
}

// One parsed melody token: a note (midi >= 0) or a rest, `steps` long.
struct MelodyToken {
  int midi;
  int steps;
};

bool ParseMelody(const std::string& melody, std::vector<MelodyToken>& out, std::string& error) {
  int lastLen = 4;
  for (const std::string& word : Words(melody)) {
    std::string w = StripSpaces(word);  // drops bar marks
    if (w.empty()) continue;
    std::string head = w, len;
    size_t colon = w.find(':');
    if (colon != std::string::npos) {
      head = w.substr(0, colon);
      len = w.substr(colon + 1);
    }
    if (!len.empty()) {
      char* end = nullptr;
      long v = std::strtol(len.c_str(), &end, 10);
      if (*end != '\0' || v <= 0 || v > 256) {
        error = "bad length in melody token '" + w + "'";
        return false;
      }
      lastLen = static_cast<int>(v);
    }
    int midi = -1;
    if (head != "r") {
      midi = ParseNoteName(head);
      if (midi < 0) {
        error = "bad note in melody token '" + w + "'";
        return false;
      }
    }
    out.push_back({midi, lastLen});
  }
  return true;
}

// Places a pitch class near C of `octave` (within a fifth below to a tritone above), so chords
// and bass lines keep a steady register across roots.
int Place(int pitchClass, int octave) {
  int c = 12 * (octave + 1);
  int m = c + pitchClass;
  if (m > c + 6) m -= 12;
  return m;
}

int Degree(const Chord& ch, char d) {
  auto find = [&](std::initializer_list<int> options, int fallback) {
    for (int t : ch.tones)
      for (int o : options)
        if (t == o) return t;
    return fallback;
  };
  switch (d) {
    case '1':
      return 0;
    case '2':
      return 2;
    case '3':
      return find({3, 4, 2, 5}, 4);
    case '4':
      return 5;
    case '5':
      return find({7, 6, 8}, 7);
    case '6':
      return ch.minor ? 8 : 9;
    case '7':
      return find({10, 11}, 12);
    case '8':
      return 12;
    case '0':
      return find({7, 6, 8}, 7) - 12;
    default:
      return 0;
  }
}

// Integer hash (the murmur3 finaliser), for seeds derived from positions.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x85ebca6bu;
  x ^= x >> 13;
  x *= 0xc2b2ae35u;
  x ^= x >> 16;
  return x;
}

struct SectionTiming {
  const Section* section;
  int bars;
  int firstStep;
};

// Chord at each step of a section, from its chord string.
bool ChordsPerStep(const Section& s, std::vector<Chord>& out, std::string& error) {
  for (const std::string& bar : Words(s.chords)) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : bar) {
      if (c == ',') {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    parts.push_back(cur);
    if (kStepsPerBar % parts.size() != 0 || parts.size() > 4) {
      error = "bar '" + bar + "' cannot be split evenly";
      return false;
    }
    for (const std::string& p : parts) {
      Chord ch;
      if (!ParseChord(p, ch)) {
        error = "bad chord '" + p + "'";
        return false;
      }
      for (size_t i = 0; i < kStepsPerBar / parts.size(); ++i) out.push_back(ch);
    }
  }
  return true;
}

const Voice* FindVoice(const Song& song, const std::string& name) {
  for (const Voice& v : song.voices)
    if (v.name == name) return &v;
  return nullptr;
}

const Section* FindSection(const Song& song, char id) {
  for (const Section& s : song.sections)
    if (s.id == id) return &s;
  return nullptr;
}

std::vector<SectionTiming> Timeline(const Song& song) {
  std::vector<SectionTiming> out;
  int step = 0;
  for (char id : song.form) {
    const Section* s = FindSection(song, id);
    if (!s) continue;
    int bars = static_cast<int>(Words(s->chords).size());
    out.push_back({s, bars, step});
    step += bars * kStepsPerBar;
  }
  return out;
}

// A note of a line, in steps, before timing is applied.
struct StepNote {
  int step;
  int steps;
  int midi;
  float velocity;
};

// Expands one line of one section into notes; false (with `error`) when the pattern is bad.
bool LineNotes(const Voice& v, const std::string& pattern, const std::vector<Chord>& chords, int bars,
               std::vector<StepNote>& out, std::string& error) {
  const int total = bars * kStepsPerBar;
  if (v.kind == LineKind::Melody) {
    std::vector<MelodyToken> tokens;
    if (!ParseMelody(pattern, tokens, error)) return false;
    int len = 0;
    for (const auto& t : tokens) len += t.steps;
    if (len == 0 || total % len != 0) {
      error = "melody of " + std::to_string(len) + " steps does not fill " + std::to_string(total) + " steps";
      return false;
    }
    for (int start = 0; start < total; start += len) {
      int s = start;
      for (const auto& t : tokens) {
        if (t.midi >= 0) out.push_back({s, t.steps, t.midi + v.transpose, 0.8f});
        s += t.steps;
      }
    }
    return true;
  }
  const std::string p = StripSpaces(pattern);
  if (p.empty() || p.size() % kStepsPerBar != 0 || total % p.size() != 0) {
    error = "pattern of " + std::to_string(p.size()) + " steps does not tile " + std::to_string(total) + " steps";
    return false;
  }
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    bool ok = c == '.' || c == '-';
    if (v.kind == LineKind::Drum)
      ok = ok || c == 'X' || c == 'x' || c == 'o';
    else if (v.kind == LineKind::Chord)
      ok = ok || c == 'x';
    else
      ok = ok || (c >= '0' && c <= '8') || (c >= 'a' && c <= 'h');
    if (!ok) {
      error = std::string("unexpected '") + c + "' in pattern";
      return false;
    }
  }
  for (int step = 0; step < total; ++step) {
    char c = p[step % p.size()];
    if (c == '.' || c == '-') continue;
    if (v.kind == LineKind::Drum) {
      float vel = c == 'X' ? 1.0f : c == 'x' ? 0.72f : 0.4f;
      out.push_back({step, 1, 60, vel});
      continue;
    }
    int len = 1;
    while (step + len < total && p[(step + len) % p.size()] == '.') ++len;
    const Chord& ch = chords[std::min<size_t>(step, chords.size() - 1)];
    float vel = (step % 4 == 0) ? 0.8f : 0.7f;
    if (v.kind == LineKind::Chord) {
      int base = Place(ch.root, v.octave);
      for (int t : ch.tones) out.push_back({step, len, base + t, 0.6f});
      continue;
    }
    int midi;
    if (c >= 'a' && c <= 'h') {
      int k = c - 'a', n = static_cast<int>(ch.tones.size());
      midi = Place(ch.root, v.octave) + ch.tones[k % n] + 12 * (k / n);
    } else if (c == '1' && v.kind == LineKind::Bass) {
      midi = Place(ch.bass, v.octave);
    } else {
      midi = Place(ch.root, v.octave) + Degree(ch, c);
    }
    out.push_back({step, len, midi, vel});
  }
  return true;
}

}  // namespace

int ParseNoteName(const std::string& name) {
  size_t used = 0;
  int pc = PitchClass(name, used);
  if (pc < 0 || used >= name.size()) return -1;
  // The octave belongs to the written letter: "Cb4" is B3, "B#3" is C4.
  int letterPc = PitchClass(name.substr(0, 1), used);
  int shift = 0;
  if (name.size() > 1 && name[1] == '#') shift = 1;
  if (name.size() > 1 && name[1] == 'b') shift = -1;
  std::string oct = name.substr(shift != 0 ? 2 : 1);
  if (oct.empty() || oct.size() > 1 || oct[0] < '0' || oct[0] > '9') return -1;
  return 12 * (oct[0] - '0' + 1) + letterPc + shift;
}

bool ParseChord(const std::string& symbol, Chord& out) {
  size_t used = 0;
  int root = PitchClass(symbol, used);
  if (root < 0) return false;
  std::string rest = symbol.substr(used), quality = rest, bass;
  size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    quality = rest.substr(0, slash);
    bass = rest.substr(slash + 1);
  }
  static const std::map<std::string, std::vector<int>> kQualities = {
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},        {"maj7", {0, 4, 7, 11}},
      {"m7", {0, 3, 7, 10}},    {"sus2", {0, 2, 7}},      {"sus4", {0, 5, 7}},         {"7sus4", {0, 5, 7, 10}},
      {"dim", {0, 3, 6}},       {"aug", {0, 4, 8}},       {"add9", {0, 4, 7, 14}},     {"6", {0, 4, 7, 9}},
      {"m6", {0, 3, 7, 9}},     {"9", {0, 4, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}}, {"m9", {0, 3, 7, 10, 14}},
      {"madd9", {0, 3, 7, 14}}, {"m7b5", {0, 3, 6, 10}},
  };
  auto it = kQualities.find(quality);
  if (it == kQualities.end()) return false;
  int bassPc = root;
  if (slash != std::string::npos) {
    size_t bu = 0;
    bassPc = PitchClass(bass, bu);
    if (bassPc < 0 || bu != bass.size()) return false;
  }
  out.root = root;
  out.bass = bassPc;
  out.tones = it->second;
  out.minor = quality.size() > 0 && quality[0] == 'm' && quality.rfind("maj", 0) != 0;
  return true;
}

std::vector<std::string> ValidateSong(const Song& song) {
  std::vector<std::string> problems;
  if (song.bpm < 30 || song.bpm > 240) problems.push_back(song.name + ": tempo out of range");
  if (song.form.empty()) problems.push_back(song.name + ": empty form");
  for (char id : song.form)
    if (!FindSection(song, id)) problems.push_back(song.name + ": form names unknown section " + std::string(1, id));
  for (const Section& s : song.sections) {
    std::string where = song.name + " section " + std::string(1, s.id) + ": ";
    std::vector<Chord> chords;
    std::string error;
    if (!ChordsPerStep(s, chords, error)) {
      problems.push_back(where + error);
      continue;
    }
    int bars = static_cast<int>(Words(s.chords).size());
    if (bars == 0) problems.push_back(where + "no bars");
    for (const auto& [name, pattern] : s.lines) {
      const Voice* v = FindVoice(song, name);
      if (!v) {
        problems.push_back(where + "unknown voice '" + name + "'");
        continue;
      }
      std::vector<StepNote> notes;
      if (!LineNotes(*v, pattern, chords, bars, notes, error)) problems.push_back(where + name + ": " + error);
    }
  }
  return problems;
}

float SongSeconds(const Song& song) {
  int steps = 0;
  for (const auto& t : Timeline(song)) steps += t.bars * kStepsPerBar;
  return steps * 15.0f / song.bpm;
}

long SongLoopSamples(const Song& song, float rate) {
  int totalSteps = 0;
  for (const auto& t : Timeline(song)) totalSteps += t.bars * kStepsPerBar;
  return static_cast<long>(std::llround(totalSteps * (15.0 / song.bpm) * rate));
}

// The mixing state of one song. Every note is placed first (in the order the lines are read);
// then the song is mixed a piece of time at a time: the notes sounding in the piece are added
// to a piece-long dry, room and echo bus in that order, the echo and the room run over the
// piece, and the piece is folded into the loop. Each sample gets the same additions in the same
// order as when whole-song buses are mixed line by line and then filtered, so the samples are
// the same; only a piece of each bus is held, and a rendered note only while it sounds or will
// sound again.
struct SongRenderer::Work {
  enum class Stage { Count, Mix, Peak, Scale, Limit, Done };
  // Samples of one piece of a pass: a fraction of a millisecond of work.
  static constexpr size_t kChunk = 1 << 14;
  // Samples of one mixed piece of the song.
  static constexpr long kPiece = 1 << 12;
  const Song* song = nullptr;
  float rate = 0, ceiling = 0;
  double stepSec = 0;
  std::vector<SectionTiming> timeline;
  long loopLen = 0;
  long total = 0;  // samples mixed: the loop, its tail, and whatever rings past them
  Buffer dry, room, echo;
  // The loop, in blocks of kBlock samples (the last one shorter), so it can be let go a block at
  // a time once it is handed on.
  static constexpr int kBlockBits = 16;
  static constexpr long kBlock = 1L << kBlockBits;
  std::vector<Buffer> out;
  float& Out(long i) { return out[static_cast<size_t>(i >> kBlockBits)][static_cast<size_t>(i & (kBlock - 1))]; }
  // Rendered notes are reused: the same instrument, pitch, length and loudness sound the same.
  using Key = std::tuple<int, int, int, int, int>;
  struct Rendered {
    Instrument instrument = Instrument::Pluck;
    NoteParams params;  // of the key's first note in line order, which the samples are made from
    Buffer samples;
    bool made = false;
    int uses = 0;              // notes still to end that use it
    int playing = 0;           // notes sounding now that use it
    std::vector<long> starts;  // where its notes start, in the order they begin
    size_t next = 0;           // its first note not yet begun
  };
  // Rendered notes kept between their uses, at most this many bytes: past it the ones needed
  // again last are let go and made again when they are next needed (the same samples).
  static constexpr size_t kKeptBytes = 2 << 20;
  std::map<Key, Rendered> rendered;
  // A note of the song: where it starts, its gains on the three buses, its samples.
  struct Note {
    long at = 0;
    float gain = 0, room = 0, echo = 0;
    bool toRoom = false, toEcho = false;
    Rendered* samples = nullptr;
  };
  std::vector<Note> notes;       // in line order
  std::vector<size_t> byStart;   // note indices by start (ties in line order)
  size_t started = 0;            // notes of byStart begun so far
  std::vector<size_t> sounding;  // begun and not ended, in line order
  Stage stage = Stage::Count;
  size_t section = 0, line = 0;  // the next line to read
  std::vector<Chord> chords;     // of `section`, read when its first line is read
  bool chordsOk = false;
  int linesTotal = 0, linesDone = 0;
  // The line being read.
  const Voice* voice = nullptr;
  const SectionTiming* lineTiming = nullptr;
  uint32_t lineSeed = 0;
  std::vector<StepNote> lineNotes;
  // The passes: where the current one stands.
  long at = 0;
  std::unique_ptr<engine::synth::Echo> echoer;
  std::unique_ptr<engine::synth::Reverb> reverb;
  std::unique_ptr<engine::synth::Limiter> limiter;
  float peak = 0;

  // Reads the next line's notes; false when every line has been read.
  bool NextLine() {
    while (section < timeline.size() && line >= timeline[section].section->lines.size()) {
      ++section;
      line = 0;
    }
    if (section >= timeline.size()) return false;
    const SectionTiming& st = timeline[section];
    if (line == 0) {
      chords.clear();
      std::string error;
      chordsOk = ChordsPerStep(*st.section, chords, error);
    }
    const auto& [name, pattern] = st.section->lines[line++];
    ++linesDone;
    lineNotes.clear();
    voice = chordsOk ? FindVoice(*song, name) : nullptr;
    if (!voice) return true;
    std::string error;
    if (!LineNotes(*voice, pattern, chords, st.bars, lineNotes, error)) lineNotes.clear();
    lineTiming = &st;
    lineSeed = Hash(static_cast<uint32_t>(st.section->id) * 131u + static_cast<uint32_t>(voice - song->voices.data()));
    return true;
  }

  // Places a note of the current line: its start, gains and the samples it plays.
  void AddNote(const StepNote& n) {
    const Voice* v = voice;
    const SectionTiming& st = *lineTiming;
    // Humanising depends only on the note's place in its section, so a section sounds the
    // same each time it comes round (and a song played twice repeats exactly).
    Rng rng(Hash(lineSeed ^ Hash(static_cast<uint32_t>(n.step) * 997u + static_cast<uint32_t>(n.midi))));
    int step = st.firstStep + n.step;
    double t = step * stepSec;
    if (step % 4 == 2)
      t += song->swing * stepSec;
    else if (step % 2 == 1)
      t += 0.5 * song->swing * stepSec;
    const float vel = std::clamp(n.velocity * (1.0f + song->humanize * rng.Bipolar()), 0.05f, 1.0f);
    const int velQ = std::max(1, static_cast<int>(std::lround(vel * 8)));
    const int gateSamples = static_cast<int>(n.steps * stepSec * v->legato * rate);
    const int variant = IsDrum(v->instrument) ? static_cast<int>(rng.Next() % 4) : 0;
    const Key key{static_cast<int>(v->instrument), n.midi, IsDrum(v->instrument) ? 0 : gateSamples, velQ, variant};
    auto [it, fresh] = rendered.try_emplace(key);
    Rendered& r = it->second;
    if (fresh) {
      r.instrument = v->instrument;
      r.params.midi = static_cast<float>(n.midi);
      r.params.gate = gateSamples / rate;
      r.params.velocity = velQ / 8.0f;
      r.params.seed = 1234u + static_cast<uint32_t>(n.midi) * 31u + static_cast<uint32_t>(variant) * 977u;
    }
    ++r.uses;
    Note note;
    note.at = static_cast<long>(std::llround(t * rate));
    note.gain = v->gain * vel / (velQ / 8.0f);
    note.toRoom = v->reverb > 0;
    note.toEcho = v->echo > 0;
    note.room = note.gain * v->reverb;
    note.echo = note.gain * v->echo;
    note.samples = &r;
    notes.push_back(note);
  }

  void NextStage(Stage s) {
    stage = s;
    at = 0;
  }

  // A note not yet begun that starts in the piece from `at` and whose samples are still to be
  // made (null when there is none).
  Rendered* NextToRender() const {
    for (size_t k = started; k < byStart.size() && notes[byStart[k]].at < at + kPiece; ++k)
      if (!notes[byStart[k]].samples->made) return notes[byStart[k]].samples;
    return nullptr;
  }

  // Mixes the piece [at, end) into the loop.
  void MixPiece() {
    while (started < byStart.size() && notes[byStart[started]].at < at + kPiece) {
      const size_t i = byStart[started++];
      ++notes[i].samples->playing;
      ++notes[i].samples->next;
      total = std::max(total, notes[i].at + static_cast<long>(notes[i].samples->samples.size()));
      sounding.insert(std::upper_bound(sounding.begin(), sounding.end(), i), i);
    }
    const long end = std::min(total, at + kPiece);
    const size_t m = static_cast<size_t>(end - at);
    dry.assign(m, 0.0f);
    room.assign(m, 0.0f);
    echo.assign(m, 0.0f);
    for (size_t i : sounding) {
      const Note& n = notes[i];
      const Buffer& s = n.samples->samples;
      const long from = std::max(at, n.at), to = std::min(end, n.at + static_cast<long>(s.size()));
      if (from >= to) continue;
      // Piece samples [from - at, to - at) take note samples [from - n.at, to - n.at).
      const size_t len = static_cast<size_t>(to - from);
      const float* src = s.data() + (from - n.at);
      float* d = dry.data() + (from - at);
      for (size_t k = 0; k < len; ++k) d[k] += n.gain * src[k];
      if (n.toRoom) {
        float* r = room.data() + (from - at);
        for (size_t k = 0; k < len; ++k) r[k] += n.room * src[k];
      }
      if (n.toEcho) {
        float* e = echo.data() + (from - at);
        for (size_t k = 0; k < len; ++k) e[k] += n.echo * src[k];
      }
    }
    // Notes that have ended let go of their samples after their last use.
    std::erase_if(sounding, [&](size_t i) {
      const Note& n = notes[i];
      if (n.at + static_cast<long>(n.samples->samples.size()) > end) return false;
      --n.samples->playing;
      if (--n.samples->uses <= 0) Buffer().swap(n.samples->samples);
      return true;
    });
    std::vector<Rendered*> kept;
    size_t keptBytes = 0;
    for (auto& [key, r] : rendered)
      if (r.made && r.playing == 0 && r.uses > 0) {
        kept.push_back(&r);
        keptBytes += r.samples.size() * sizeof(float);
      }
    if (keptBytes > kKeptBytes) {
      std::sort(kept.begin(), kept.end(),
                [](const Rendered* x, const Rendered* y) { return x->starts[x->next] > y->starts[y->next]; });
      for (Rendered* r : kept) {
        if (keptBytes <= kKeptBytes) break;
        keptBytes -= r->samples.size() * sizeof(float);
        Buffer().swap(r->samples);
        r->made = false;
      }
    }
    echoer->Process(echo.data(), m);
    for (size_t i = 0; i < m; ++i) {
      dry[i] += echo[i];
      room[i] += 0.5f * echo[i];
    }
    reverb->Process(room.data(), m);
    for (size_t i = 0; i < m; ++i) dry[i] += room[i];
    // Everything past one pass folds back onto the start: the loop's steady state.
    for (long g = at; g < std::min(end, loopLen); g = (g | (kBlock - 1)) + 1)
      if (Buffer& block = out[static_cast<size_t>(g >> kBlockBits)]; block.empty())
        block.assign(static_cast<size_t>(std::min(kBlock, loopLen - (g & ~(kBlock - 1)))), 0.0f);
    for (size_t i = 0; i < m; ++i) {
      const long g = at + static_cast<long>(i);
      if (g < loopLen)
        Out(g) = dry[i];
      else
        Out(g % loopLen) += dry[i];
    }
    at = end;
  }

  // The next chunk [at, end) of a pass over `n` samples; false when the pass is over.
  bool Chunk(size_t n, size_t& begin, size_t& end) {
    if (static_cast<size_t>(at) >= n) return false;
    begin = static_cast<size_t>(at);
    end = std::min(n, begin + kChunk);
    at = static_cast<long>(end);
    return true;
  }

  // One piece of work: reading one line, making one note's samples, mixing one piece of the
  // song, or one chunk of a closing pass (peak, gain, limiter). The samples come out the same
  // however the work is cut.
  void Step() {
    size_t b = 0, e = 0;
    switch (stage) {
      case Stage::Count:  // one line per piece
        if (NextLine()) {
          if (voice)
            for (const StepNote& n : lineNotes) AddNote(n);
          return;
        }
        lineNotes.clear();
        voice = nullptr;
        byStart.resize(notes.size());
        for (size_t i = 0; i < notes.size(); ++i) byStart[i] = i;
        std::stable_sort(byStart.begin(), byStart.end(), [&](size_t x, size_t y) { return notes[x].at < notes[y].at; });
        for (size_t i : byStart) notes[i].samples->starts.push_back(notes[i].at);
        echoer = std::make_unique<engine::synth::Echo>(rate, static_cast<float>(song->echoSteps * stepSec),
                                                       song->echoFeedback, 2800.0f);
        reverb = std::make_unique<engine::synth::Reverb>(rate, song->roomSize, 3500.0f);
        // Each block is made when the mixing reaches it, so the loop grows with the work done.
        out.clear();
        out.resize(static_cast<size_t>((loopLen + kBlock - 1) / kBlock));
        NextStage(Stage::Mix);
        return;
      case Stage::Mix:
        if (at < total) {
          if (Rendered* r = NextToRender()) {
            r->samples = RenderVoice(r->instrument, r->params, rate);
            r->made = true;
            return;
          }
          MixPiece();
          return;
        }
        Buffer().swap(dry);
        Buffer().swap(room);
        Buffer().swap(echo);
        echoer.reset();
        reverb.reset();
        rendered.clear();
        std::vector<Note>().swap(notes);
        std::vector<size_t>().swap(byStart);
        sounding.clear();
        engine::ReturnFreedMemory();  // the notes, a few MB of small blocks
        peak = 0;
        NextStage(ceiling > 0 ? Stage::Peak : Stage::Done);
        return;
      case Stage::Peak:
        if (Chunk(static_cast<size_t>(loopLen), b, e)) {
          for (size_t i = b; i < e; ++i) peak = std::max(peak, std::fabs(Out(static_cast<long>(i))));
          return;
        }
        NextStage(peak > 1e-9f ? Stage::Scale : Stage::Limit);
        if (stage == Stage::Limit)
          limiter = std::make_unique<engine::synth::Limiter>(out, kBlockBits, rate, ceiling, 0.004f, 0.12f, true);
        return;
      case Stage::Scale:
        // As NormalizePeak to ceiling * 1.4, then the limiter.
        if (Chunk(static_cast<size_t>(loopLen), b, e)) {
          const float gain = ceiling * 1.4f / peak;
          for (size_t i = b; i < e; ++i) Out(static_cast<long>(i)) *= gain;
          return;
        }
        limiter = std::make_unique<engine::synth::Limiter>(out, kBlockBits, rate, ceiling, 0.004f, 0.12f, true);
        NextStage(Stage::Limit);
        return;
      case Stage::Limit:
        if (!limiter->Step(kChunk)) {
          limiter.reset();
          NextStage(Stage::Done);
        }
        return;
      case Stage::Done:
        return;
    }
  }
};

SongRenderer::SongRenderer(const Song& song, float rate, float ceiling) : work_(std::make_unique<Work>()) {
  Work& w = *work_;
  w.song = &song;
  w.rate = rate;
  w.ceiling = ceiling;
  w.stepSec = 15.0 / song.bpm;
  w.timeline = Timeline(song);
  for (const auto& t : w.timeline) w.linesTotal += static_cast<int>(t.section->lines.size());
  w.loopLen = SongLoopSamples(song, rate);
  if (w.loopLen <= 0) {
    w.stage = Work::Stage::Done;
    return;
  }
  w.total = w.loopLen + static_cast<long>(6.0f * rate);
}

SongRenderer::~SongRenderer() = default;

bool SongRenderer::Step() {
  work_->Step();
  return !done();
}

bool SongRenderer::done() const { return work_->stage == Work::Stage::Done; }

float SongRenderer::progress() const {
  const Work& w = *work_;
  if (w.stage == Work::Stage::Done) return 1;
  // Reading the lines is a small share of the work, mixing most of it, and the closing passes
  // (peak, gain, limiter) cost about a tenth.
  if (w.stage == Work::Stage::Count)
    return w.linesTotal > 0 ? 0.05f * static_cast<float>(w.linesDone) / static_cast<float>(w.linesTotal) : 0.0f;
  if (w.stage == Work::Stage::Mix)
    return 0.05f + 0.85f * static_cast<float>(w.at) / static_cast<float>(std::max(1L, w.total));
  return 0.9f + 0.1f * (static_cast<float>(w.stage) - static_cast<float>(Work::Stage::Peak)) / 3.0f;
}

Buffer SongRenderer::Take() {
  std::vector<Buffer> blocks = TakeBlocks();
  size_t n = 0;
  for (const Buffer& b : blocks) n += b.size();
  Buffer all;
  all.reserve(n);
  // Each block is let go once copied, so the loop is held about once.
  for (Buffer& b : blocks) {
    all.insert(all.end(), b.begin(), b.end());
    Buffer().swap(b);
  }
  return all;
}

std::vector<Buffer> SongRenderer::TakeBlocks() {
  while (Step()) {
  }
  return std::move(work_->out);
}

Buffer MixSong(const Song& song, float rate) { return SongRenderer(song, rate, 0).Take(); }

Buffer RenderSong(const Song& song, float rate, float ceiling) { return SongRenderer(song, rate, ceiling).Take(); }

std::vector<NoteEvent> MelodyEvents(const std::string& melody, Instrument inst, float stepSeconds, float velocity,
                                    float startSeconds, std::string* error) {
  std::vector<MelodyToken> tokens;
  std::string err;
  std::vector<NoteEvent> out;
  if (!ParseMelody(melody, tokens, err)) {
    if (error) *error = err;
    return out;
  }
  float t = startSeconds;
  for (const auto& tok : tokens) {
    if (tok.midi >= 0) out.push_back({t, inst, static_cast<float>(tok.midi), tok.steps * stepSeconds * 0.9f, velocity});
    t += tok.steps * stepSeconds;
  }
  return out;
}

Buffer RenderEvents(const std::vector<NoteEvent>& events, float rate, uint32_t seed) {
  Buffer out;
  uint32_t s = seed;
  for (const NoteEvent& e : events) {
    NoteParams params{e.midi, e.gate, e.velocity, s++};
    MixInto(out, RenderVoice(e.instrument, params, rate), static_cast<long>(std::lround(e.time * rate)), 1.0f);
  }
  return out;
}

}  // namespace game::synth
