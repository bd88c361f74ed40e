#include "engine/storage/Storage.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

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
  return !f.empty() && f.find('/') == std::string::npos && f.find('\\') == std::string::npos && f != "." &&
         f != ".." && f.find('\0') == std::string::npos;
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
  CrashPointAfterTemporaryFile();
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    Log::Error(file.string() + ": cannot replace: " + ec.message());
    std::remove(tmp.c_str());
    return false;
  }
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
  return aside;
}

// ---------------------------------------------------------------- Prefs

namespace {
struct PrefsState {
  bool loaded = false;
  nlohmann::json data = {{"int", nlohmann::json::object()},
                         {"float", nlohmann::json::object()},
                         {"string", nlohmann::json::object()}};
};
PrefsState& P() {
  static PrefsState s;
  return s;
}
std::filesystem::path PrefsFile() { return DataDir::Get() / "prefs.json"; }

void EnsureLoaded() {
  auto& s = P();
  if (s.loaded) return;
  s.loaded = true;
  std::filesystem::path file = PrefsFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::string text, why;
  if (!ReadTextFile(file, text, limits::kMaxSaveFileBytes, &why)) {
    QuarantineFile(file, why == "cannot read" ? "cannot be read" : "holds " + why);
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
      if (ok) s.data[t][it.key()] = *it;
      else Log::Error(file.string() + ": \"" + it.key() + "\" is not a " + t + "; ignored");
    }
  }
}

void Write() { AtomicWriteFile(PrefsFile(), DumpJson(P().data, 2)); }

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
  for (const char* other : {"int", "float", "string"})
    if (std::string(other) != type) d[other].erase(key);
  d[type][key] = v;
  Write();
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
  for (const char* t : {"int", "float", "string"}) P().data[t].erase(key);
  Write();
}
void Prefs::DeleteAll() {
  P() = PrefsState{};
  P().loaded = true;
  Write();
}
void Prefs::Save() {
  if (P().loaded) Write();
}
void Prefs::Reload() { P() = PrefsState{}; }

// ---------------------------------------------------------------- SaveStore

std::filesystem::path SaveStore::PathOf(const std::string& file) { return DataDir::Get() / file; }

bool SaveStore::FileExists(const std::string& file) {
  if (!SafeFileName(file)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(file), ec);
}

namespace {
// Reads a save file as an object; a damaged file is moved aside and reads as empty.
std::optional<nlohmann::json> ReadSaveFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::string text, why;
  if (!ReadTextFile(path, text, limits::kMaxSaveFileBytes, &why)) {
    QuarantineFile(path, why == "cannot read" ? "cannot be read" : "holds " + why);
    return std::nullopt;
  }
  nlohmann::json j;
  std::string error;
  if (!ParseJson(text, j, &error)) {
    QuarantineFile(path, "is not valid JSON (" + error + ")");
    return std::nullopt;
  }
  if (!j.is_object()) {
    QuarantineFile(path, "does not hold a JSON object");
    return std::nullopt;
  }
  return j;
}
}  // namespace

bool SaveStore::Save(const std::string& key, const nlohmann::json& value, const std::string& file) {
  if (!SafeFileName(file)) {
    Log::Error("save store: refused file name '" + file + "'");
    return false;
  }
  auto path = PathOf(file);
  nlohmann::json j = ReadSaveFile(path).value_or(nlohmann::json::object());
  j[key] = value;
  return AtomicWriteFile(path, DumpJson(j, 1));
}

std::optional<nlohmann::json> SaveStore::Load(const std::string& key, const std::string& file) {
  if (!SafeFileName(file)) return std::nullopt;
  auto j = ReadSaveFile(PathOf(file));
  if (!j) return std::nullopt;
  auto it = j->find(key);
  if (it == j->end()) return std::nullopt;
  return *it;
}

}  // namespace engine
