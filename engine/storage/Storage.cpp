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

namespace engine {

namespace {
std::optional<std::filesystem::path>& Explicit() {
  static std::optional<std::filesystem::path> d;
  return d;
}
std::filesystem::path& Resolved() {
  static std::filesystem::path d;
  return d;
}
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

namespace {
void PersistDataDir() {
#ifdef __EMSCRIPTEN__
  // The browser's data folder is a copy in memory of IndexedDB: write it back (the page
  // coalesces overlapping requests).
  EM_ASM({
    if (Module['pinwoodPersist']) Module['pinwoodPersist']();
  });
#endif
}
}  // namespace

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
    r = std::filesystem::path("pinwood-data");
  }
  std::error_code ec;
  std::filesystem::create_directories(r, ec);
  if (ec) Log::Error("data folder " + r.string() + " cannot be created: " + ec.message());
  return r;
}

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
  static const long killAt = [] {
    const char* v = std::getenv("PINWOOD_KILL_AT_WRITE");
    return v ? std::strtol(v, nullptr, 10) : 0L;
  }();
  static long writes = 0;
  if (killAt > 0 && ++writes == killAt) std::raise(SIGKILL);
}
}  // namespace

bool AtomicWriteFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    Log::Error(file.string() + ": cannot write");
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    Log::Error(file.string() + ": writing failed; the previous file is kept");
    std::remove(tmp.c_str());
    return false;
  }
  std::error_code ec;
  CrashPointAfterTemporaryFile();
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    Log::Error(file.string() + ": cannot replace: " + ec.message());
    std::remove(tmp.c_str());
    return false;
  }
  PersistDataDir();
  return true;
}

std::filesystem::path QuarantineFile(const std::filesystem::path& file, const std::string& why) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::filesystem::path aside = file;
  aside += std::string(".damaged-") + stamp;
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
  PersistDataDir();
  return aside;
}

// ---------------------------------------------------------------- Prefs

namespace {
struct PrefsState {
  bool loaded = false;
  bool unreadable = false;  // the file exists but cannot be read: it is never written over
  bool dirty = false;       // changed since the last successful write
  int held = 0;             // HoldWrites depth: changes are written when it returns to 0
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
  s.loaded = true;
  std::filesystem::path file = PrefsFile();
  switch (ProbeFile(file)) {
    case FileProbe::Missing:
      return;
    case FileProbe::Unreadable:
      s.unreadable = true;
      return;
    case FileProbe::Regular:
      break;
  }
  std::string text, why;
  if (!ReadTextFile(file, text, limits::kMaxSaveFileBytes, &why)) {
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
    if (!j.contains(t)) continue;
    if (!j[t].is_object()) {
      QuarantineFile(file, std::string("has a \"") + t + "\" entry that is not an object");
      return;
    }
    for (auto it = j[t].begin(); it != j[t].end(); ++it) {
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

void Write() {
  if (P().unreadable) {
    Log::Error(PrefsFile().string() + ": preferences not written, since the file cannot be read");
    return;
  }
  // A failed write leaves the store dirty, so the next write point tries again.
  if (AtomicWriteFile(PrefsFile(), DumpJson(P().data, 2))) P().dirty = false;
}

// A change: written at once, or when the outermost hold ends.
void Changed() {
  P().dirty = true;
  if (P().held == 0) Write();
}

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
  bool same = d[type].contains(key) && d[type][key] == nlohmann::json(v);
  for (const char* other : {"int", "float", "string"})
    if (std::string(other) != type && d[other].erase(key)) same = false;
  if (same) return;  // nothing to write
  d[type][key] = v;
  Changed();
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
  for (const char* t : {"int", "float", "string"}) had = P().data[t].erase(key) > 0 || had;
  if (had) Changed();
}
void Prefs::DeleteAll() {
  EnsureLoaded();
  bool unreadable = P().unreadable;
  P() = PrefsState{};
  P().loaded = true;
  P().unreadable = unreadable;
  Changed();
}
void Prefs::Save() {
  if (P().loaded && P().dirty) Write();
}
void Prefs::HoldWrites() { ++P().held; }
void Prefs::ReleaseWrites() {
  if (P().held > 0 && --P().held == 0) Save();
}
void Prefs::Reload() {
  int held = P().held;  // holds stay balanced across a reload
  P() = PrefsState{};
  P().held = held;
}

// ---------------------------------------------------------------- SaveStore

namespace {
// Saves made inside a hold: the whole content each file is to hold, in the order first changed.
struct Pending {
  std::filesystem::path path;
  nlohmann::json object;
};
struct SaveHold {
  int held = 0;
  std::vector<Pending> files;
  std::function<void(const std::string&)> failed;
};
SaveHold& H() {
  static SaveHold h;
  return h;
}
Pending* PendingFor(const std::filesystem::path& path) {
  for (auto& p : H().files)
    if (p.path == path) return &p;
  return nullptr;
}
}  // namespace

std::filesystem::path SaveStore::PathOf(const std::string& file) { return DataDir::Get() / file; }

bool SaveStore::FileExists(const std::string& file) {
  if (!SafeFileName(file)) return false;
  if (PendingFor(PathOf(file))) return true;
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

void SaveStore::HoldWrites() { ++H().held; }
void SaveStore::ReleaseWrites() {
  if (H().held > 0 && --H().held == 0) Flush();
}
bool SaveStore::Held() { return H().held > 0; }
bool SaveStore::Flush() {
  std::vector<Pending> failed;
  for (auto& p : H().files)
    if (!AtomicWriteFile(p.path, DumpJson(p.object, 1))) failed.push_back(std::move(p));
  H().files = std::move(failed);
  if (H().failed)
    for (auto& p : std::vector<Pending>(H().files)) H().failed(p.path.filename().string());
  return H().files.empty();
}
void SaveStore::SetHeldWriteFailedHook(std::function<void(const std::string& file)> hook) {
  H().failed = std::move(hook);
}

bool SaveStore::Save(const std::string& key, const nlohmann::json& value, const std::string& file) {
  if (!SafeFileName(file)) {
    Log::Error("save store: refused file name '" + file + "'");
    return false;
  }
  auto path = PathOf(file);
  if (Pending* p = PendingFor(path)) {
    if (auto it = p->object.find(key); it == p->object.end() || *it != value) p->object[key] = value;
    if (H().held > 0) return true;
    // Outside a hold a file left pending by a failed write is written now, with this change.
    if (!AtomicWriteFile(path, DumpJson(p->object, 1))) return false;
    std::erase_if(H().files, [&](const Pending& q) { return q.path == path; });
    return true;
  }
  FileRead r = ReadSaveFile(path);
  if (r.status == Status::Unreadable) {
    Log::Error(path.string() + ": not written, since it cannot be read and writing would replace it");
    return false;
  }
  nlohmann::json j = r.status == Status::Ok ? std::move(r.object) : nlohmann::json::object();
  // A record that is already stored as it stands is not written again (each write is fsync'd).
  if (auto it = j.find(key); it != j.end() && *it == value) return true;
  j[key] = value;
  if (H().held > 0) {
    H().files.push_back({path, std::move(j)});
    return true;
  }
  return AtomicWriteFile(path, DumpJson(j, 1));
}

SaveStore::ReadResult SaveStore::Read(const std::string& key, const std::string& file) {
  ReadResult out;
  if (!SafeFileName(file)) return out;
  auto path = PathOf(file);
  if (Pending* p = PendingFor(path)) {
    auto it = p->object.find(key);
    if (it == p->object.end()) {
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

std::optional<nlohmann::json> SaveStore::Load(const std::string& key, const std::string& file) {
  ReadResult r = Read(key, file);
  if (r.status != Status::Ok) return std::nullopt;
  return std::move(r.value);
}

}  // namespace engine
