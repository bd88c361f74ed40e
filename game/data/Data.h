// Data records: each record class derives from Data<T> and is stored whole, under its class
// name, in a save file of its own ("DataPlayer" in "DataPlayer.txt") through the engine's save
// store. GameData hands out one shared instance per record class, created and loaded on first
// use. A record class declares `static constexpr const char* kDataName` and lists its saved
// fields in `void Fields(engine::FieldIO&)`; it may override `Repair` to bring values read from
// disk into the game's range, and `OnLoaded` to restore what the record owns elsewhere.
//
// Reading a save file:
// - missing (or without the record): the first-run defaults (`Init`), saved at once;
// - damaged content (bad JSON, a value that is not a record): reported and moved aside by the
//   store, then as missing, so one damaged file never stops the game and the copy is kept;
// - exists but cannot be read (no permission, a folder or a pipe in its place): reported and
//   left in place; the record runs on its defaults in memory and is never written this run.
//
// A save goes to the store's write queue, which writes the file at the frame's end. A write
// that fails, or a save the store refuses, keeps the record's state in memory and marks its
// file unsaved; see SaveHealth.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/FieldIO.h"
#include "game/data/SaveHealth.h"

namespace game {

namespace data_detail {
bool FileExists(const std::string& file);
bool Write(const std::string& key, const nlohmann::json& value, const std::string& file);
struct ReadResult {
  enum Status { Ok, Missing, Damaged, Unreadable } status = Missing;
  nlohmann::json value;  // the stored record when Ok
};
// The stored object under key. A file without the key reads as Missing; a value that is not an
// object moves the file aside (Damaged).
ReadResult Read(const std::string& key, const std::string& file);
}  // namespace data_detail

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
  // The shared instance of T, or null when it was not loaded yet.
  template <class T>
  static T* Find() {
    auto it = ALLDATA.find(T::kDataName);
    return it == ALLDATA.end() ? nullptr : std::static_pointer_cast<T>(it->second).get();
  }
  // Forgets every record and every unsaved mark (tests; a changed data folder).
  static void Clear() {
    ALLDATA.clear();
    SaveHealth::Reset();
  }
};

template <class T>
class Data {
 public:
  virtual ~Data() = default;

  // Saves this instance to its file; on a missing file an instance that holds no record yet
  // runs Init first. A failed write leaves the file marked unsaved (retried later).
  virtual void Save() { SaveNow(); }
  // Save, telling whether the store took this instance (it is written at the frame's end).
  bool SaveNow() {
    if (unreadable_) {
      SaveHealth::HeldBack(FileName());
      return false;
    }
    if (!holdsRecord_ && !data_detail::FileExists(FileName())) Init();
    holdsRecord_ = true;
    bool ok = data_detail::Write(Key(), ToJson(), FileName());
    ReportSave(ok);
    return ok;
  }
  // The instance stored in the file (a new one), creating the file first if it is missing.
  // Does not change the instance it is called on, apart from Init when the file is missing and
  // this instance holds no record yet.
  virtual std::shared_ptr<T> Load() {
    data_detail::ReadResult r = data_detail::Read(Key(), FileName());
    auto out = std::make_shared<T>();
    out->holdsRecord_ = true;
    switch (r.status) {
      case data_detail::ReadResult::Ok: {
        auto reader = engine::FieldIO::Reader(r.value, FileName() + "#/" + Key());
        out->Fields(reader);
        out->Repair();
        break;
      }
      case data_detail::ReadResult::Unreadable:
        out->Init();
        out->unreadable_ = true;
        SaveHealth::HeldBack(FileName());
        break;
      case data_detail::ReadResult::Missing:
      case data_detail::ReadResult::Damaged: {
        if (!holdsRecord_) Init();
        holdsRecord_ = true;
        nlohmann::json j = ToJson();
        bool ok = data_detail::Write(Key(), j, FileName());
        auto reader = engine::FieldIO::Reader(j, FileName() + "#/" + Key());
        out->Fields(reader);
        out->ReportSave(ok);
        break;
      }
    }
    out->OnLoaded();
    return out;
  }
  // First-run defaults.
  virtual void Init() {}
  // Brings fields just read from the file into the game's range, reporting each change.
  virtual void Repair() {}
  // Runs on every instance Load returns, after its fields are set.
  virtual void OnLoaded() {}

  std::string Key() const { return T::kDataName; }
  std::string FileName() const { return Key() + ".txt"; }

  nlohmann::json ToJson() {
    nlohmann::json j = nlohmann::json::object();
    auto w = engine::FieldIO::Writer(j);
    static_cast<T*>(this)->Fields(w);
    return j;
  }

  // The file existed but could not be read: this instance is never written.
  bool unreadable() const { return unreadable_; }

 private:
  // A save the store took is written at the frame's end, and the write queue tells SaveHealth
  // how that went; one it refused is marked unsaved here and tried again.
  void ReportSave(bool accepted) {
    if (accepted) return;
    SaveHealth::Failed(FileName(), [] {
      T* shared = GameData::Find<T>();
      return !shared || shared->SaveNow();
    });
  }
  bool holdsRecord_ = false;  // loaded from the file or given its defaults
  bool unreadable_ = false;
};

}  // namespace game
