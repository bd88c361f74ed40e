/*
 * Resolves the data folder, replaces files atomically, and keeps two keyed stores whose changes go
 * to disk through WriteQueue. Preferences are loaded once into one shared in-memory document;
 * saved records have no such cache and are read from the queue's pending copy or from disk. In
 * both stores a pending copy wins over the disk, being newer. Loading first probes the path, then
 * reads, then parses: malformed content is moved aside, while a file that cannot be read stays put
 * and blocks later writes to it. Changing the folder must also drop the cached preferences, as Set
 * and Reset do.
 */
#include "engine/storage/Storage.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <unistd.h>

#include <fstream>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/FileWrite.h"
#include "engine/storage/WriteQueue.h"

namespace engine {

namespace {
std::optional<std::filesystem::path>& Explicit() {
  static std::optional<std::filesystem::path> d;
  return d;
}
// An empty path means not resolved yet. Set and Reset clear it, so the next Get chooses and
// creates the folder again.
std::filesystem::path& Resolved() {
  static std::filesystem::path d;
  return d;
}
// Accepts a single path component, so joining it to the data folder cannot lead out of it:
// "DataPlayer.txt" passes, "../x" fails on the slash. A NUL is refused because C file calls would
// cut the name there.
bool SafeFileName(const std::string& f) {
  return !f.empty() && f.find('/') == std::string::npos && f.find('\\') == std::string::npos && f != "." && f != ".." &&
         f.find('\0') == std::string::npos;
}

void ReportUnreadable(const std::filesystem::path& file, const std::string& why) {
  Log::Error(file.string() + ": " + why + "; it is left in place, untouched, and defaults are used in memory");
}

// What is at a path, without opening it (a pipe would block an open for reading).
enum class FileProbe { Missing, Regular, Unreadable };
FileProbe ProbeFile(const std::filesystem::path& file) {
  std::error_code ec;
  auto st = std::filesystem::status(file, ec);
  // Tested before `ec`, since status() may set an error code for a path that does not exist; the
  // other order would report a first run as unreadable. Links are followed, so a link to a regular
  // file counts as regular and a dangling one as missing.
  if (st.type() == std::filesystem::file_type::not_found) return FileProbe::Missing;
  if (ec) {
    ReportUnreadable(file, "cannot be examined (" + ec.message() + ")");
    return FileProbe::Unreadable;
  }
  if (st.type() != std::filesystem::file_type::regular) {
    ReportUnreadable(file, "is not a regular file");
    return FileProbe::Unreadable;
  }
  return FileProbe::Regular;
}
}  // namespace

// The first source that is set wins and is cached, so later changes to the environment have no
// effect until Set or Reset. The `*e` style tests make an empty variable count as unset. If the
// folder cannot be created, the path is still returned and cached, and later writes report their
// own failures.
const std::filesystem::path& DataDir::Get() {
  auto& r = Resolved();
  if (!r.empty()) return r;
  if (Explicit()) {
    r = *Explicit();
  } else if (const char* e = std::getenv("PINWOOD_DATA_DIR"); e && *e) {
    r = e;
  } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    r = std::filesystem::path(x) / "pinwood";
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    r = std::filesystem::path(h) / ".local" / "share" / "pinwood";
  } else {
    // Relative, so it lands in the process's working directory.
    r = std::filesystem::path("pinwood-data");
  }
  std::error_code ec;
  std::filesystem::create_directories(r, ec);
  if (ec) Log::Error("data folder " + r.string() + " cannot be created: " + ec.message());
  return r;
}

// The folder itself is created by the next Get, not here. Changes already queued keep the full
// path they were queued under, so they still go to the former folder.
void DataDir::Set(const std::filesystem::path& dir) {
  Explicit() = dir;
  Resolved().clear();
  Prefs::Reload();
}

void DataDir::Reset() {
  Explicit().reset();
  Resolved().clear();
  Prefs::Reload();
}

namespace {
// Crash tests: with PINWOOD_KILL_AT_WRITE=N the process kills itself (SIGKILL, as a power cut
// or the system would) inside its Nth atomic write, after the temporary file is complete and
// before it replaces the target: the one moment a non-atomic save would lose the file.
void CrashPointAfterTemporaryFile() {
  // Read once, at the first write to get this far. An unset or non-numeric variable gives 0, which
  // turns the crash point off.
  static const long killAt = [] {
    const char* v = std::getenv("PINWOOD_KILL_AT_WRITE");
    return v ? std::strtol(v, nullptr, 10) : 0L;
  }();
  static long writes = 0;
  // With N=3 two writes complete and the third dies here, leaving a whole .tmp file beside the old
  // target. Writes that failed earlier are not counted.
  if (killAt > 0 && ++writes == killAt) std::raise(SIGKILL);
}
}  // namespace

namespace storage_detail {
// The page supplies the function; where it is absent the call does nothing.
void PersistDataDir() {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (Module['pinwoodPersist']) Module['pinwoodPersist']();
  });
#endif
}

// The temporary file sits in the target's own folder, because a rename cannot cross file systems.
// Both failure paths after it is opened remove it again.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& content, std::string& why) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    why = "cannot write";
    return false;
  }
  // `ok` stands on the right of && in the steps below, so each of them runs even after a failure;
  // otherwise a short write would skip fclose and leak the handle.
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = (std::fflush(f) == 0) && ok;
  // Must follow fflush, which hands the stdio buffer to the system, and precede the rename:
  // otherwise a power cut could leave the target's name on content that never reached the disk.
  ok = (fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    why = "writing failed";
    std::remove(tmp.c_str());
    return false;
  }
  std::error_code ec;
  CrashPointAfterTemporaryFile();
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    why = "cannot replace: " + ec.message();
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}
}  // namespace storage_detail

// Writes at once, without going through the queue. The browser copy is requested only after
// success, since a failure leaves the target as it was.
bool AtomicWriteFile(const std::filesystem::path& file, const std::string& content) {
  std::string why;
  if (!storage_detail::WriteFileAtomically(file, content, why)) {
    Log::Error(file.string() + ": " + why + "; the previous file is kept");
    return false;
  }
  storage_detail::PersistDataDir();
  return true;
}

std::filesystem::path QuarantineFile(const std::filesystem::path& file, const std::string& why) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::filesystem::path aside = file;
  aside += std::string(".damaged-") + stamp;
  // The stamp counts whole seconds and a rename would replace an existing file, so a second
  // damaged file within the same second gets "-1", the next "-2".
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = file;
    aside += std::string(".damaged-") + stamp + "-" + std::to_string(n);
  }
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec)
    Log::Error(file.string() + ": " + why + "; it could not be moved aside (" + ec.message() + ")");
  else
    Log::Error(file.string() + ": " + why + "; kept as " + aside.filename().string() + ", defaults used");
  // The rename changes the folder too, so the browser's copy has to follow it.
  storage_detail::PersistDataDir();
  return aside;
}

// ---------------------------------------------------------------- Prefs

namespace {
// The three type tables exist from the start and loading never removes one, so lookups index them
// by type without checking.
struct PrefsState {
  bool loaded = false;
  bool unreadable = false;  // the file exists but cannot be read: it is never written over
  nlohmann::json data = {
      {"int", nlohmann::json::object()}, {"float", nlohmann::json::object()}, {"string", nlohmann::json::object()}};
};
PrefsState& P() {
  static PrefsState s;
  return s;
}
std::filesystem::path PrefsFile() { return DataDir::Get() / "prefs.json"; }

// A stored whole number as an int: one outside the int range is reported and clamped to it.
int ClampedInt(const nlohmann::json& v, const std::string& what) {
  constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // The parser holds non-negative integers as unsigned, and a huge one read as int64_t could turn
  // negative, so each kind is compared in its own type. 3000000000 takes this branch and reads as
  // 2147483647; -3000000000 takes the other and reads as -2147483648.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(hi)) return static_cast<int>(u);
  } else {
    int64_t i = v.get<int64_t>();
    if (i >= lo && i <= hi) return static_cast<int>(i);
    if (i < lo) {
      Log::Error(what + " is below the int range; read as " + std::to_string(lo));
      return lo;
    }
  }
  Log::Error(what + " is above the int range; read as " + std::to_string(hi));
  return hi;
}

void EnsureLoaded() {
  auto& s = P();
  if (s.loaded) return;
  // Set before reading, so a missing or bad file is examined and reported once, not at every
  // access, until Reload.
  s.loaded = true;
  std::filesystem::path file = PrefsFile();
  // After a Reload the disk may still hold older values, so the queued copy must win. It was built
  // from checked data and needs no validation.
  if (const nlohmann::json* pending = WriteQueue::Find(file)) {  // written by this store, not yet on disk
    s.data = *pending;
    return;
  }
  switch (ProbeFile(file)) {
    case FileProbe::Missing:
      return;
    case FileProbe::Unreadable:
      // Makes Change keep later edits in memory without queueing them.
      s.unreadable = true;
      return;
    case FileProbe::Regular:
      break;
  }
  std::string text, why;
  if (!ReadTextFile(file, text, limits::kMaxSaveFileBytes, &why)) {
    // The exact text tells a failed read from bad content such as an oversized file. If
    // ReadTextFile's wording changes, this test and the one in ReadSaveFile must change with it,
    // or an unreadable file would be moved aside.
    if (why == "cannot read") {
      ReportUnreadable(file, "cannot be opened");
      s.unreadable = true;
    } else {
      QuarantineFile(file, "holds " + why);
    }
    return;
  }
  nlohmann::json j;
  std::string error;
  if (!ParseJson(text, j, &error)) {
    QuarantineFile(file, "is not valid JSON (" + error + ")");
    return;
  }
  if (!j.is_object()) {
    QuarantineFile(file, "does not hold {\"int\": {}, \"float\": {}, \"string\": {}}");
    return;
  }
  for (const char* t : {"int", "float", "string"}) {
    // A table may be absent; its empty default stays.
    if (!j.contains(t)) continue;
    if (!j[t].is_object()) {
      QuarantineFile(file, std::string("has a \"") + t + "\" entry that is not an object");
      return;
    }
    for (auto it = j[t].begin(); it != j[t].end(); ++it) {
      // The first letter is enough to tell the three types apart. A float entry may be written as
      // a whole number (1), but an int entry of 1.5 is refused. A bad entry costs itself, not the
      // file.
      bool ok = (t[0] == 'i' && it->is_number_integer()) || (t[0] == 'f' && it->is_number()) ||
                (t[0] == 's' && it->is_string());
      if (!ok) {
        Log::Error(file.string() + ": \"" + it.key() + "\" is not a " + t + "; ignored");
        continue;
      }
      if (t[0] == 'i') {
        s.data[t][it.key()] = ClampedInt(*it, file.string() + ": \"" + it.key() + "\"");
      } else if (t[0] == 'f') {
        double d = it->get<double>();
        // JSON numbers are doubles: 1e39 is finite there but beyond the float maximum of about
        // 3.4e38, so Get could not convert it.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
          Log::Error(file.string() + ": \"" + it.key() + "\" is not a finite float; ignored");
          continue;
        }
        s.data[t][it.key()] = *it;
      } else {
        s.data[t][it.key()] = *it;
      }
    }
  }
}

// A change, made to the store and to its pending copy in the write queue (written at the
// frame's end). Only the first change after a write hands the queue a whole copy; later ones
// edit that copy in place, so a setter costs what it changes.
template <class Edit>
void Change(Edit edit) {
  // `edit` may run twice, on the store and on the queued copy, so it must give the same result
  // both times and must not move from what it captures. That keeps the two documents equal.
  auto& s = P();
  edit(s.data);
  // The change has already been made in memory, so reads see it for the rest of the session.
  if (s.unreadable) {
    Log::Error(PrefsFile().string() + ": preferences not written, since the file cannot be read");
    return;
  }
  if (nlohmann::json* pending = WriteQueue::Edit(PrefsFile()))
    edit(*pending);
  else
    WriteQueue::Put(PrefsFile(), s.data, 2);
}

// A key held under another type reads as absent: after SetInt("a", 1), GetFloat("a", 0.5f) returns
// 0.5.
template <class T>
T Get(const char* type, const std::string& key, T def) {
  EnsureLoaded();
  auto& t = P().data[type];
  auto it = t.find(key);
  return it == t.end() ? def : it->template get<T>();
}
template <class T>
void Set(const char* type, const std::string& key, T v) {
  EnsureLoaded();
  auto& d = P().data;
  // Floats compare as doubles: 0.5 in the file equals 0.5f, but a hand-written 0.7 differs from
  // 0.7f widened to double, so setting it counts as a change.
  bool same = d[type].contains(key) && d[type][key] == nlohmann::json(v);
  for (const char* other : {"int", "float", "string"})
    if (std::string(other) != type && d[other].contains(key)) same = false;
  if (same) return;  // nothing to write
  // Erasing the key from the other tables gives it one type: SetInt("a", 1) followed by
  // SetString("a", "x") leaves just the string.
  Change([&](nlohmann::json& doc) {
    for (const char* other : {"int", "float", "string"})
      if (std::string(other) != type) doc[other].erase(key);
    doc[type][key] = v;
  });
}
}  // namespace

bool Prefs::HasKey(const std::string& key) {
  EnsureLoaded();
  for (const char* t : {"int", "float", "string"})
    if (P().data[t].contains(key)) return true;
  return false;
}
int Prefs::GetInt(const std::string& key, int def) { return Get<int>("int", key, def); }
float Prefs::GetFloat(const std::string& key, float def) { return Get<float>("float", key, def); }
std::string Prefs::GetString(const std::string& key, const std::string& def) {
  return Get<std::string>("string", key, def);
}
void Prefs::SetInt(const std::string& key, int v) { Set("int", key, v); }
void Prefs::SetFloat(const std::string& key, float v) { Set("float", key, v); }
void Prefs::SetString(const std::string& key, const std::string& v) { Set("string", key, v); }
void Prefs::DeleteKey(const std::string& key) {
  EnsureLoaded();
  bool had = false;
  for (const char* t : {"int", "float", "string"}) had = had || P().data[t].contains(key);
  if (!had) return;
  Change([&](nlohmann::json& doc) {
    for (const char* t : {"int", "float", "string"}) doc[t].erase(key);
  });
}
void Prefs::DeleteAll() {
  EnsureLoaded();
  bool unreadable = P().unreadable;
  P() = PrefsState{};
  P().loaded = true;
  // Carried over from the old state; without it Change would queue an empty document over a file
  // that could not be read.
  P().unreadable = unreadable;
  // A separate copy, because Change applies the edit to the store's own document and perhaps to
  // the queued one.
  const nlohmann::json empty = P().data;
  Change([&](nlohmann::json& doc) { doc = empty; });
}
// Writes the preference file alone; other pending files stay queued. A failed write is reported by
// the queue and stays pending.
void Prefs::Save() { WriteQueue::Flush(PrefsFile()); }
// Also clears `unreadable`, so a file that has become readable is picked up at the next access.
void Prefs::Reload() { P() = PrefsState{}; }

// ---------------------------------------------------------------- SaveStore

std::filesystem::path SaveStore::PathOf(const std::string& file) { return DataDir::Get() / file; }

// A queued file counts as existing before its first write, in agreement with Read. A folder or
// pipe under that name does not count.
bool SaveStore::FileExists(const std::string& file) {
  if (!SafeFileName(file)) return false;
  if (WriteQueue::IsPending(PathOf(file))) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(file), ec);
}

namespace {
// Reads a save file as an object; a damaged file is moved aside and reads as empty, an
// unreadable one is reported and left alone.
struct FileRead {
  SaveStore::Status status = SaveStore::Status::Missing;
  nlohmann::json object;
};
// `object` may be used only when the status is Ok: a file holding a JSON array, for example,
// leaves that array in it with the status Damaged.
FileRead ReadSaveFile(const std::filesystem::path& path) {
  FileRead r;
  switch (ProbeFile(path)) {
    case FileProbe::Missing:
      return r;
    case FileProbe::Unreadable:
      r.status = SaveStore::Status::Unreadable;
      return r;
    case FileProbe::Regular:
      break;
  }
  std::string text, why;
  if (!ReadTextFile(path, text, limits::kMaxSaveFileBytes, &why)) {
    if (why == "cannot read") {
      ReportUnreadable(path, "cannot be opened");
      r.status = SaveStore::Status::Unreadable;
    } else {
      // Read, and longer than any record: content, and malformed.
      QuarantineFile(path, "holds " + why);
      r.status = SaveStore::Status::Damaged;
    }
    return r;
  }
  std::string error;
  if (!ParseJson(text, r.object, &error)) {
    QuarantineFile(path, "is not valid JSON (" + error + ")");
    r.status = SaveStore::Status::Damaged;
    return r;
  }
  if (!r.object.is_object()) {
    QuarantineFile(path, "does not hold a JSON object");
    r.status = SaveStore::Status::Damaged;
    return r;
  }
  r.status = SaveStore::Status::Ok;
  return r;
}

}  // namespace

// The queue is shared, so this writes pending preferences too.
bool SaveStore::Flush() { return WriteQueue::Flush(); }

bool SaveStore::Save(const std::string& key, const nlohmann::json& value, const std::string& file) {
  if (!SafeFileName(file)) {
    Log::Error("save store: refused file name '" + file + "'");
    return false;
  }
  auto path = PathOf(file);
  // A record that is already stored as it stands is not written again (each write is fsync'd).
  if (const nlohmann::json* pending = WriteQueue::Find(path)) {
    // Compared through the read-only Find first, because Edit marks the entry as changed and would
    // cause a needless write.
    if (auto it = pending->find(key); it != pending->end() && *it == value) return true;
    (*WriteQueue::Edit(path))[key] = value;
    return true;
  }
  // Nothing is queued, so the file is read to keep its other keys: saving "b" into {"a": 1} queues
  // both. Later saves work on the queued copy without touching the disk until it is written.
  FileRead r = ReadSaveFile(path);
  if (r.status == Status::Unreadable) {
    Log::Error(path.string() + ": not written, since it cannot be read and writing would replace it");
    return false;
  }
  // Missing and damaged files both start from an empty object; the damaged one has been moved
  // aside by now, so the new file does not replace it.
  nlohmann::json j = r.status == Status::Ok ? std::move(r.object) : nlohmann::json::object();
  if (auto it = j.find(key); it != j.end() && *it == value) return true;
  j[key] = value;
  WriteQueue::Put(path, std::move(j), 1);
  return true;
}

SaveStore::ReadResult SaveStore::Read(const std::string& key, const std::string& file) {
  ReadResult out;
  // A refused name reads as Missing, the default status, with nothing logged.
  if (!SafeFileName(file)) return out;
  auto path = PathOf(file);
  if (const nlohmann::json* p = WriteQueue::Find(path)) {
    auto it = p->find(key);
    if (it == p->end()) {
      out.status = Status::NoKey;
    } else {
      out.status = Status::Ok;
      out.value = *it;
    }
    return out;
  }
  FileRead r = ReadSaveFile(path);
  out.status = r.status;
  if (r.status != Status::Ok) return out;
  auto it = r.object.find(key);
  if (it == r.object.end()) {
    out.status = Status::NoKey;
    return out;
  }
  out.value = std::move(*it);
  return out;
}

// A stored JSON null comes back as a value holding null, not as nullopt. Callers that must tell a
// damaged file from a missing key need Read.
std::optional<nlohmann::json> SaveStore::Load(const std::string& key, const std::string& file) {
  ReadResult r = Read(key, file);
  if (r.status != Status::Ok) return std::nullopt;
  return std::move(r.value);
}

}  // namespace engine
