// Resources by path under content/resources: templates ("Preb/ElementHoleMask" ->
// content/resources/Preb/ElementHoleMask.json), text assets ("Json/Language" ->
// Json/Language.json or .txt) and the files of pictures and sounds (found by extension).
// A template is built once into a detached prototype tree that is never live; Instantiate
// copies it. A missing or malformed file gives one diagnostic and a null result.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

class GameObject;

class Resources {
 public:
  // The content folder (holding project.json, scenes/ and resources/).
  static void SetContentDir(const std::filesystem::path& dir);
  static const std::filesystem::path& ContentDir();
  static std::filesystem::path ResourcesDir() { return ContentDir() / "resources"; }
  static std::filesystem::path ScenesDir() { return ContentDir() / "scenes"; }

  // The prototype of a template, or null. Do not change it; Instantiate it.
  static GameObject* Load(const std::string& path);
  template <class T>
  static T* Load(const std::string& path);
  static GameObject* Instantiate(const std::string& path);

  static std::optional<std::string> LoadText(const std::string& path);
  static std::optional<nlohmann::json> LoadJson(const std::string& path);
  // The first existing file among path + each extension (".svg", ".png"...), if any.
  static std::optional<std::filesystem::path> FindFile(const std::string& path,
                                                       std::initializer_list<const char*> extensions);
  static bool Exists(const std::string& path, std::initializer_list<const char*> extensions = {".json"});

  static void ClearCache();
};

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {
template <class T>
T* Resources::Load(const std::string& path) {
  GameObject* go = Load(path);
  return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace engine
