/*
 * Connects the record templates to the engine's save store, turning each store status into the
 * smaller set that Load acts on. Only an Ok result carries a value.
 */
#include "game/data/Data.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace game::data_detail {

bool FileExists(const std::string& file) { return engine::SaveStore::FileExists(file); }

bool Write(const std::string& key, const nlohmann::json& value, const std::string& file) {
  return engine::SaveStore::Save(key, value, file);
}

ReadResult Read(const std::string& key, const std::string& file) {
  using S = engine::SaveStore::Status;
  engine::SaveStore::ReadResult r = engine::SaveStore::Read(key, file);
  ReadResult out;
  switch (r.status) {
    case S::Ok:
      // Valid JSON can still be no record, such as a bare 5. The file is moved aside first,
      // because Load answers Damaged by writing defaults under the same name.
      if (!r.value.is_object()) {
        engine::QuarantineFile(engine::SaveStore::PathOf(file), key + " is not a record");
        out.status = ReadResult::Damaged;
        return out;
      }
      out.status = ReadResult::Ok;
      out.value = std::move(r.value);
      return out;
    case S::NoKey:
      engine::Log::Error("[Data] " + file + " holds no " + key + "; defaults used");
      out.status = ReadResult::Missing;
      return out;
    case S::Missing:
      out.status = ReadResult::Missing;
      return out;
    case S::Damaged:
      out.status = ReadResult::Damaged;
      return out;
    case S::Unreadable:
      out.status = ReadResult::Unreadable;
      return out;
  }
  // Reached only by a status outside the cases above; out still has its initial Missing.
  return out;
}

}  // namespace game::data_detail
