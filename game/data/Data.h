// Data records: each record class derives from Data<T> and is stored whole, under its class
// name, in a save file of its own ("DataPlayer" in "DataPlayer.txt") through the engine's save
// store. GameData hands out one shared instance per record class, created and loaded on first
// use. A record class declares `static constexpr const char* kDataName` and lists its saved
// fields in `void Fields(engine::FieldIO&)`.
//
// A save file that cannot be read (damaged JSON, or a value that is not a record) is reported
// and moved aside by the store, and the record starts from its first-run defaults, which are
// written at once: one damaged file never stops the game and the damaged copy is kept.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/scene/FieldIO.h"

namespace game {

namespace data_detail {
bool FileExists(const std::string& file);
bool Write(const std::string& key, const nlohmann::json& value, const std::string& file);
// The stored object under key, or nothing; a value that is not an object moves the file aside.
std::optional<nlohmann::json> Read(const std::string& key, const std::string& file);
}  // namespace data_detail

template <class T>
class Data {
 public:
  virtual ~Data() = default;

  // Writes this instance to its file; on a missing file Init runs first.
  virtual void Save() {
    if (!data_detail::FileExists(FileName())) Init();
    data_detail::Write(Key(), ToJson(), FileName());
  }
  // The instance stored in the file (a new one), creating the file first if it is missing.
  // Does not change the instance it is called on (apart from Init on a missing file).
  virtual std::shared_ptr<T> Load() {
    if (!data_detail::FileExists(FileName())) {
      Init();
      data_detail::Write(Key(), ToJson(), FileName());
    }
    auto out = std::make_shared<T>();
    if (auto j = data_detail::Read(Key(), FileName())) {
      auto r = engine::FieldIO::Reader(*j, FileName() + "#/" + Key());
      out->Fields(r);
      return out;
    }
    // Unreadable: the store moved the file aside. Start from the defaults and write them.
    out->Init();
    data_detail::Write(Key(), out->ToJson(), FileName());
    return out;
  }
  // First-run defaults.
  virtual void Init() {}

  std::string Key() const { return T::kDataName; }
  std::string FileName() const { return Key() + ".txt"; }

  nlohmann::json ToJson() {
    nlohmann::json j = nlohmann::json::object();
    auto w = engine::FieldIO::Writer(j);
    static_cast<T*>(this)->Fields(w);
    return j;
  }
};

class GameData {
 public:
  // Shared instances by record key.
  static inline std::map<std::string, std::shared_ptr<void>> ALLDATA;

  template <class T>
  static T& GetData() {
    const std::string key = T::kDataName;
    auto it = ALLDATA.find(key);
    if (it == ALLDATA.end()) {
      T fresh;
      std::shared_ptr<T> loaded = fresh.Load();
      it = ALLDATA.emplace(loaded->Key(), std::static_pointer_cast<void>(loaded)).first;
    }
    return *std::static_pointer_cast<T>(it->second);
  }
  // Forgets every record (tests; a changed data folder).
  static void Clear() { ALLDATA.clear(); }
};

}  // namespace game

