#include "game/data/Data.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace game::data_detail {

bool FileExists(const std::string& file) { return engine::SaveStore::FileExists(file); }

bool Write(const std::string& key, const nlohmann::json& value, const std::string& file) {
  return engine::SaveStore::Save(key, value, file);
}

std::optional<nlohmann::json> Read(const std::string& key, const std::string& file) {
  std::optional<nlohmann::json> j = engine::SaveStore::Load(key, file);
  if (!j) {
    if (FileExists(file)) engine::Log::Error("[Data] " + file + " holds no " + key + "; defaults used");
    return std::nullopt;
  }
  if (!j->is_object()) {
    engine::QuarantineFile(engine::SaveStore::PathOf(file), key + " is not a record");
    return std::nullopt;
  }
  return j;
}

}  // namespace game::data_detail
