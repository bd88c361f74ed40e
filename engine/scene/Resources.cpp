/*
 * Finds content files by relative path and turns them into text, JSON or template objects. Load
 * builds a template once, keeps it in a cache that owns it, and returns a raw pointer; Instantiate
 * clones that template into the active scene. ClearCache deletes the templates, so pointers from
 * Load do not outlive it or a call to SetContentDir.
 */
#include "engine/scene/Resources.h"

#include <map>
#include <set>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/TriangleBook.h"
#include "engine/scene/SceneFile.h"

#ifndef PINWOOD_DEFAULT_CONTENT_DIR
#define PINWOOD_DEFAULT_CONTENT_DIR "content"
#endif

namespace engine {

namespace {
std::filesystem::path& Dir() {
  static std::filesystem::path d = [] {
    std::filesystem::path dir = PINWOOD_DEFAULT_CONTENT_DIR;
    // Runs on the first use of Dir(), so the default book is set even if SetContentDir is never
    // called. When it is called, its own later call replaces this setting.
    SetTriangulationBook(dir / kTriangleBookFile);
    return dir;
  }();
  return d;
}
std::map<std::string, std::unique_ptr<GameObject>>& Templates() {
  static std::map<std::string, std::unique_ptr<GameObject>> t;
  return t;
}
std::set<std::string>& Reported() {
  static std::set<std::string> r;
  return r;
}
// Resource paths are relative and may not climb out of the resource folder.
bool SafePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  std::filesystem::path p(path);
  // Whole path parts are compared: "a/../b" is refused although it stays inside the folder, while
  // "a..b" passes.
  for (auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

void Resources::SetContentDir(const std::filesystem::path& dir) {
  Dir() = dir;
  ClearCache();
  SetTriangulationBook(dir / kTriangleBookFile);
}
const std::filesystem::path& Resources::ContentDir() { return Dir(); }

std::optional<std::filesystem::path> Resources::FindFile(const std::string& path,
                                                         std::initializer_list<const char*> extensions) {
  if (!SafePath(path)) return std::nullopt;
  for (const char* ext : extensions) {
    std::filesystem::path f = ResourcesDir() / (path + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return std::nullopt;
}

bool Resources::Exists(const std::string& path, std::initializer_list<const char*> extensions) {
  return FindFile(path, extensions).has_value();
}

GameObject* Resources::Load(const std::string& path) {
  auto& t = Templates();
  if (auto it = t.find(path); it != t.end()) return it->second.get();
  // Templates being built, outermost first: a template that starts from itself, directly or
  // through others, is a cycle and is refused (it would never finish).
  static std::vector<std::string> building;
  for (size_t i = 0; i < building.size(); ++i) {
    if (building[i] != path) continue;
    std::string chain;
    // With A and B being built, a request for A inside B logs "A -> B -> A".
    for (size_t k = i; k < building.size(); ++k) chain += building[k] + " -> ";
    Log::Error("Resources: template cycle " + chain + path + "; '" + path + "' is not loaded again");
    return nullptr;
  }
  if (building.size() >= static_cast<size_t>(limits::kMaxTemplateDepth)) {
    Log::Error("Resources: template '" + path + "' is inside more than " + std::to_string(limits::kMaxTemplateDepth) +
               " templates; it is left out");
    return nullptr;
  }
  auto file = FindFile(path, {".json"});
  if (!file) {
    // A missing template is logged once per path until ClearCache, but the file is looked for
    // again on each call.
    if (Reported().insert(path).second)
      Log::Error("Resources: no template '" + path + "' (expected " + (ResourcesDir() / (path + ".json")).string() +
                 ")");
    return nullptr;
  }
  nlohmann::json j;
  if (!ReadJsonFile(*file, j)) return nullptr;
  // BuildTree can call back into Load for nested templates, so the path stays on this stack
  // exactly while its tree is being built. The result enters the cache only afterwards, which is
  // why a cycle is caught by the stack and not by the cache lookup.
  building.push_back(path);
  auto root = SceneBuilder::BuildTree(j, file->string());
  building.pop_back();
  GameObject* raw = root.get();
  t.emplace(path, std::move(root));
  return raw;
}

GameObject* Resources::Instantiate(const std::string& path) {
  GameObject* proto = Load(path);
  return proto ? GameObject::Instantiate(proto) : nullptr;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  // The first match wins, and the empty extension comes last to accept a path that already has
  // one: "a.txt" is tried as "a.txt.json", "a.txt.txt" and then "a.txt".
  auto file = FindFile(path, {".json", ".txt", ""});
  if (!file) {
    Log::Error("Resources: no text asset '" + path + "'");
    return std::nullopt;
  }
  std::string s, why;
  if (!ReadTextFile(*file, s, limits::kMaxFileBytes, &why)) {
    Log::Error(file->string() + ": " + why);
    return std::nullopt;
  }
  return s;
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) {
  auto file = FindFile(path, {".json"});
  if (!file) {
    Log::Error("Resources: no JSON asset '" + path + "'");
    return std::nullopt;
  }
  nlohmann::json j;
  if (!ReadJsonFile(*file, j)) return std::nullopt;
  return j;
}

void Resources::ClearCache() {
  Templates().clear();
  Reported().clear();
}

}  // namespace engine
