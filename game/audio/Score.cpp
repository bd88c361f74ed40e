#include "game/audio/Score.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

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

// The mixing state of one song: the buses, the notes rendered so far, and where the work stands.
struct SongRenderer::Work {
  enum class Stage { Count, Lines, Echo, Reverb, Fold, Peak, Scale, Limit, Done };
  // Samples of one piece of a closing pass: a fraction of a millisecond of work.
  static constexpr size_t kChunk = 1 << 14;
  const Song* song = nullptr;
  float rate = 0, ceiling = 0;
  double stepSec = 0;
  std::vector<SectionTiming> timeline;
  long loopLen = 0;
  Buffer dry, room, echo, out;
  // Rendered notes are reused: the same instrument, pitch, length and loudness sound the same.
  using Key = std::tuple<int, int, int, int, int>;
  std::map<Key, Buffer> cache;
  std::map<Key, int> uses;  // how many notes still to come use each key
  Stage stage = Stage::Count;
  size_t section = 0, line = 0;  // the next line to read
  std::vector<Chord> chords;     // of `section`, read when its first line is read
  bool chordsOk = false;
  int linesTotal = 0, linesDone = 0;
  // The line being mixed, one note per piece.
  const Voice* voice = nullptr;
  const SectionTiming* lineTiming = nullptr;
  uint32_t lineSeed = 0;
  std::vector<StepNote> notes;
  size_t note = 0;
  // The closing passes: where the current one stands.
  size_t at = 0;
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
    notes.clear();
    note = 0;
    voice = chordsOk ? FindVoice(*song, name) : nullptr;
    if (!voice) return true;
    std::string error;
    if (!LineNotes(*voice, pattern, chords, st.bars, notes, error)) notes.clear();
    lineTiming = &st;
    lineSeed = Hash(static_cast<uint32_t>(st.section->id) * 131u + static_cast<uint32_t>(voice - song->voices.data()));
    return true;
  }

  // Where and how a note of the current line sounds, and the key of its rendered samples.
  struct Placed {
    Key key;
    int gateSamples = 0, velQ = 1, variant = 0;
    float vel = 0;
    double t = 0;
  };
  Placed Place(const StepNote& n) const {
    const Voice* v = voice;
    const SectionTiming& st = *lineTiming;
    // Humanising depends only on the note's place in its section, so a section sounds the
    // same each time it comes round (and a song played twice repeats exactly).
    Rng rng(Hash(lineSeed ^ Hash(static_cast<uint32_t>(n.step) * 997u + static_cast<uint32_t>(n.midi))));
    Placed p;
    int step = st.firstStep + n.step;
    p.t = step * stepSec;
    if (step % 4 == 2)
      p.t += song->swing * stepSec;
    else if (step % 2 == 1)
      p.t += 0.5 * song->swing * stepSec;
    p.vel = std::clamp(n.velocity * (1.0f + song->humanize * rng.Bipolar()), 0.05f, 1.0f);
    p.velQ = std::max(1, static_cast<int>(std::lround(p.vel * 8)));
    p.gateSamples = static_cast<int>(n.steps * stepSec * v->legato * rate);
    p.variant = IsDrum(v->instrument) ? static_cast<int>(rng.Next() % 4) : 0;
    p.key = Key{static_cast<int>(v->instrument), n.midi, IsDrum(v->instrument) ? 0 : p.gateSamples, p.velQ, p.variant};
    return p;
  }

  void MixNote(const StepNote& n) {
    const Voice* v = voice;
    const Placed p = Place(n);
    auto it = cache.find(p.key);
    if (it == cache.end()) {
      NoteParams params;
      params.midi = static_cast<float>(n.midi);
      params.gate = p.gateSamples / rate;
      params.velocity = p.velQ / 8.0f;
      params.seed = 1234u + static_cast<uint32_t>(n.midi) * 31u + static_cast<uint32_t>(p.variant) * 977u;
      it = cache.emplace(p.key, RenderVoice(v->instrument, params, rate)).first;
    }
    float gain = v->gain * p.vel / (p.velQ / 8.0f);
    long atSample = static_cast<long>(std::llround(p.t * rate));
    MixInto(dry, it->second, atSample, gain);
    if (v->reverb > 0) MixInto(room, it->second, atSample, gain * v->reverb);
    if (v->echo > 0) MixInto(echo, it->second, atSample, gain * v->echo);
    // A rendered note is kept only until its last use (counted before the first line).
    if (auto u = uses.find(p.key); u != uses.end() && --u->second <= 0) {
      uses.erase(u);
      cache.erase(it);
    }
  }

  // The next chunk [at, end) of a pass over `n` samples; false when the pass is over.
  bool Chunk(size_t n, size_t& begin, size_t& end) {
    if (at >= n) return false;
    begin = at;
    end = std::min(n, at + kChunk);
    at = end;
    return true;
  }
  void NextStage(Stage s) {
    stage = s;
    at = 0;
  }

  // One piece of work: one note of a line (or reading the next line), or one chunk of a
  // closing pass (echo, room, fold, peak, gain, limiter). The samples come out the same
  // however the work is cut.
  void Step() {
    size_t b = 0, e = 0;
    switch (stage) {
      case Stage::Count:  // one line per piece: how often each rendered note will be used
        if (!NextLine()) {
          section = line = 0;
          notes.clear();
          note = 0;
          voice = nullptr;
          stage = Stage::Lines;
          return;
        }
        linesDone = 0;  // progress counts the mixing
        if (voice)
          for (const StepNote& n : notes) ++uses[Place(n).key];
        return;
      case Stage::Lines:
        if (note < notes.size()) {
          MixNote(notes[note++]);
          return;
        }
        if (!NextLine()) {
          cache.clear();
          notes.clear();
          // MixInto may have grown the buses past the tail for notes ringing at the very end.
          size_t n = std::max({dry.size(), room.size(), echo.size()});
          dry.resize(n, 0.0f);
          room.resize(n, 0.0f);
          echo.resize(n, 0.0f);
          echoer = std::make_unique<engine::synth::Echo>(rate, static_cast<float>(song->echoSteps * stepSec),
                                                         song->echoFeedback, 2800.0f);
          NextStage(Stage::Echo);
        }
        return;
      case Stage::Echo:
        if (Chunk(echo.size(), b, e)) {
          echoer->Process(echo.data() + b, e - b);
          for (size_t i = b; i < e; ++i) {
            dry[i] += echo[i];
            room[i] += 0.5f * echo[i];
          }
          return;
        }
        Buffer().swap(echo);
        echoer.reset();
        reverb = std::make_unique<engine::synth::Reverb>(rate, song->roomSize, 3500.0f);
        NextStage(Stage::Reverb);
        return;
      case Stage::Reverb:
        if (Chunk(room.size(), b, e)) {
          reverb->Process(room.data() + b, e - b);
          for (size_t i = b; i < e; ++i) dry[i] += room[i];
          return;
        }
        Buffer().swap(room);
        reverb.reset();
        out.assign(dry.begin(), dry.begin() + loopLen);
        NextStage(Stage::Fold);
        at = static_cast<size_t>(loopLen);
        return;
      case Stage::Fold:
        // Fold everything past one pass back onto the start: the loop's steady state.
        if (Chunk(dry.size(), b, e)) {
          for (size_t i = b; i < e; ++i) out[i % loopLen] += dry[i];
          return;
        }
        Buffer().swap(dry);
        peak = 0;
        NextStage(ceiling > 0 ? Stage::Peak : Stage::Done);
        return;
      case Stage::Peak:
        if (Chunk(out.size(), b, e)) {
          for (size_t i = b; i < e; ++i) peak = std::max(peak, std::fabs(out[i]));
          return;
        }
        NextStage(peak > 1e-9f ? Stage::Scale : Stage::Limit);
        if (stage == Stage::Limit)
          limiter = std::make_unique<engine::synth::Limiter>(out, rate, ceiling, 0.004f, 0.12f, true);
        return;
      case Stage::Scale:
        // As NormalizePeak to ceiling * 1.4, then the limiter.
        if (Chunk(out.size(), b, e)) {
          const float gain = ceiling * 1.4f / peak;
          for (size_t i = b; i < e; ++i) out[i] *= gain;
          return;
        }
        limiter = std::make_unique<engine::synth::Limiter>(out, rate, ceiling, 0.004f, 0.12f, true);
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
  const long tail = static_cast<long>(6.0f * rate);
  w.dry.assign(w.loopLen + tail, 0.0f);
  w.room.assign(w.loopLen + tail, 0.0f);
  w.echo.assign(w.loopLen + tail, 0.0f);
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
  // The closing passes (echo, room, fold, peak, scale, limiter) cost about as much as a quarter
  // of the lines.
  constexpr int kClosing = 6;
  int closing = static_cast<int>(w.stage) - static_cast<int>(Work::Stage::Echo);
  float total = static_cast<float>(w.linesTotal) * 1.25f;
  float doneWork = static_cast<float>(w.linesDone) + w.linesTotal * 0.25f * std::max(0, closing) / kClosing;
  return total > 0 ? std::min(1.0f, doneWork / total) : 0.0f;
}

Buffer SongRenderer::Take() {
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
