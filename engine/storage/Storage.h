// Storage in the per-user data folder: the preference store (ints, floats and strings by
// key) and the save store (whole records as values under keys in named files).
//
// Data folder: --data-dir, else $PINWOOD_DATA_DIR, else $XDG_DATA_HOME/pinwood, else
// ~/.local/share/pinwood. Both stores save through the write queue (WriteQueue.h): a change is
// read back at once and written at the frame's end, once per changed file. Every write is
// atomic: a temporary file beside the target is written, flushed and renamed over it. A file whose content is damaged
// (bad JSON, wrong shape) is reported, moved aside as NAME.damaged-YYYYMMDD-HHMMSS (kept, never deleted) and treated as
// missing, so one damaged file never takes the others with it. A file that exists but cannot be opened or read (no
// permission, a folder or a pipe in its place, an I/O error) is not damaged: it is reported and left where it is, and
// it is never written over. In the web build the folder (/data) is kept in the browser's IndexedDB: each write is
// copied back there.
//
// Preference file: prefs.json, {"int": {KEY: 1}, "float": {KEY: 0.7}, "string": {KEY: "4,4"}}.
// Save store files: NAME (as given, e.g. "DataPlayer.txt"), a JSON object {KEY: VALUE}.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

class DataDir {
 public:
  // Resolves the folder from the environment (unless set explicitly) and creates it.
  static const std::filesystem::path& Get();
  static void Set(const std::filesystem::path& dir);
  static void Reset();  // forget an explicit folder (tests)
};

// Writes `content` to `file` atomically. Returns false (with a diagnostic) on failure.
bool AtomicWriteFile(const std::filesystem::path& file, const std::string& content);
// Moves an unreadable file aside and reports it; returns the new name.
std::filesystem::path QuarantineFile(const std::filesystem::path& file, const std::string& why);

class Prefs {
 public:
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int def = 0);
  static float GetFloat(const std::string& key, float def = 0);
  static std::string GetString(const std::string& key, const std::string& def = "");
  // A setter that changes something queues the file; one that changes nothing writes nothing.
  static void SetInt(const std::string& key, int v);
  static void SetFloat(const std::string& key, float v);
  static void SetString(const std::string& key, const std::string& v);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the store now if a change is pending (the player's own choice that must not wait
  // for the frame's end).
  static void Save();
  // Drops the in-memory copy; the next access reads the file again, or its pending content
  // (tests, folder change).
  static void Reload();
};

class SaveStore {
 public:
  enum class Status {
    Ok,          // the file holds the key; `value` is its value
    NoKey,       // the file is readable and holds no such key
    Missing,     // no file
    Damaged,     // the content was malformed; the file was moved aside
    Unreadable,  // the file exists but cannot be read; it was left in place
  };
  struct ReadResult {
    Status status = Status::Missing;
    nlohmann::json value;
  };
  static bool FileExists(const std::string& file);
  // The value under `key` in `file`, with what happened when the file was read.
  static ReadResult Read(const std::string& key, const std::string& file);
  // Puts `value` under `key` in `file`, keeping the file's other keys; the file is written at
  // the frame's end (true: accepted; reads see it at once). How that write went is told by the
  // write queue's outcome hook. Refused (false) when the file exists but cannot be read, since
  // writing would replace what it holds: nothing is queued then. A value already stored there
  // unchanged is not written again.
  static bool Save(const std::string& key, const nlohmann::json& value, const std::string& file);
  // Writes every pending file now. False when a write failed.
  static bool Flush();
  // The value under `key`, or nothing (missing file, missing key, an unreadable file, or a
  // damaged file, which is then reported and moved aside).
  static std::optional<nlohmann::json> Load(const std::string& key, const std::string& file);
  static std::filesystem::path PathOf(const std::string& file);
};

}  // namespace engine
