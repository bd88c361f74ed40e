/*
 * Turns parsed scene and template JSON into trees of GameObjects. Each builder makes one BuildCtx,
 * installs the reference resolver in it and lets BuildNode recurse over the object entries.
 * Components read their fields while the tree is still growing, so work that must wait for the
 * full tree is queued in the context's fixups and run at the end. Errors are logged with a path
 * into the file and building goes on; an exception discards the whole result.
 */
#include "engine/scene/SceneFile.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/core/Limits.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/scene/Clone.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

struct BuildCtx {
  std::string file;
  size_t objects = 0;      // objects built so far, template copies included
  bool overCount = false;  // the object bound was reported
  // The raw pointers stay valid while the tree grows: objects are held by unique_ptr, so moving an
  // owner into a children or roots list does not move the object itself.
  std::unordered_map<std::string, GameObject*> ids;
  std::vector<std::function<void()>> fixups;
  std::function<Object*(const nlohmann::json&)> resolve;
};

// Used only for the unknown-key warning. A key newly read by BuildNode or by a transform's Fields
// must be added here too, or it takes effect and is still reported as unknown.
const std::vector<std::string> kObjectKeys = {
    "id",       "name",     "active", "layer",     "ui",        "template", "components", "children",
    "position", "rotation", "scale",  "anchorMin", "anchorMax", "pivot",    "sizeDelta",  "anchoredPosition"};

// A number and its text give the same id, so 7 and "7" collide. Empty text marks an unusable
// value, such as true or 1.5.
std::string IdText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  return {};
}

}  // namespace

class SceneBuilderImpl {
 public:
  static void SetScene(GameObject* g, Scene* s) {
    g->scene_ = s;
    for (auto& ch : g->children_) SetScene(ch.get(), s);
  }

  static size_t CountTree(const GameObject& g) {
    size_t n = 1;
    for (auto& ch : g.children_) n += CountTree(*ch);
    return n;
  }
  // Counts levels, not links: an object without children has depth 1.
  static int TreeDepth(const GameObject& g) {
    int d = 0;
    for (auto& ch : g.children_) d = std::max(d, TreeDepth(*ch));
    return d + 1;
  }

  // Counts `n` more objects; false (reported once per file) when that passes the bound.
  static bool Admit(BuildCtx& ctx, size_t n, const std::string& where) {
    // The sum is tested before it is stored, so a refused template takes nothing from the count.
    if (ctx.objects + n <= limits::kMaxObjectsPerFile) {
      ctx.objects += n;
      return true;
    }
    if (!ctx.overCount)
      Log::Error(where + ": more than " + std::to_string(limits::kMaxObjectsPerFile) +
                 " objects in this file; the rest is left out");
    // Once this is set, the loops over child entries and root objects stop.
    ctx.overCount = true;
    return false;
  }

  // Builds one entry and its subtree: first the template copy or a fresh object, then the
  // overrides, the components, the child entries and the id. The null returns all come before an
  // object is created or a fixup is queued, so a dropped entry leaves no fixup behind. A root has
  // depth 1.
  static std::unique_ptr<GameObject> BuildNode(const nlohmann::json& j, GameObject* parent, Scene* scene, BuildCtx& ctx,
                                               const std::string& where, int depth) {
    if (!j.is_object()) {
      Log::Error(where + ": expected an object");
      return nullptr;
    }
    if (depth > limits::kMaxObjectDepth) {
      Log::Error(where + ": objects nested deeper than " + std::to_string(limits::kMaxObjectDepth) +
                 " levels; this one and its children are left out");
      return nullptr;
    }
    if (!Admit(ctx, 1, where)) return nullptr;
    std::string name = "GameObject";
    if (auto it = j.find("name"); it != j.end()) {
      if (it->is_string())
        name = it->get<std::string>();
      else
        Log::Error(where + "/name: expected a string");
    }
    bool ui = false;
    if (auto it = j.find("ui"); it != j.end()) {
      if (it->is_boolean())
        ui = it->get<bool>();
      else
        Log::Error(where + "/ui: expected true or false");
    }
    std::unique_ptr<GameObject> go;
    bool fromTemplate = false;
    if (j.contains("template")) {
      std::string path = j["template"].is_string() ? j["template"].get<std::string>() : "";
      if (!j["template"].is_string()) Log::Error(where + "/template: expected a template path");
      GameObject* proto = path.empty() ? nullptr : Resources::Load(path);
      // The copy's root sits at this entry's own depth, hence the -1: a template of 3 levels
      // placed at depth 4 reaches depth 6.
      if (proto && depth + TreeDepth(*proto) - 1 > limits::kMaxObjectDepth) {
        Log::Error(where + "/template: template '" + path + "' would nest objects deeper than " +
                   std::to_string(limits::kMaxObjectDepth) + " levels; an empty object stands in");
      } else if (!proto) {
        Log::Error(where + "/template: template '" + path + "' could not be loaded; an empty object stands in");
      } else if (Admit(ctx, CountTree(*proto) - 1, where)) {
        go = CloneTree(*proto);
        fromTemplate = true;
        // The copy keeps the template's name unless the entry gives a usable one.
        if (!j.contains("name") || !j["name"].is_string()) name = go->name();
      }
    }
    // Reached without a template and also after a failed one, so the entry's overrides and
    // children still have an object to go on. The ui flag matters only here; a copy keeps the kind
    // of transform it was cloned with.
    if (!go) go = std::unique_ptr<GameObject>(new GameObject(name, ui));
    go->name_ = name;
    go->parent_ = parent;
    // Covers the whole subtree because a template copy brings descendants with it. The scene is
    // null while a prototype is built.
    SetScene(go.get(), scene);
    if (j.contains("active")) {
      if (j["active"].is_boolean())
        go->activeSelf_ = j["active"].get<bool>();
      else
        Log::Error(where + "/active: expected true or false");
    }
    if (j.contains("layer")) {
      const auto& l = j["layer"];
      if (l.is_number_integer()) {
        long long idx = l.is_number_unsigned() ? 32 : l.get<long long>();
        if (idx >= 0 && idx < 32)
          go->layer_ = static_cast<int>(idx);
        else
          Log::Error(where + "/layer: expected a layer index from 0 to 31");
      } else if (l.is_string()) {
        int idx = Project::LayerIndex(l.get<std::string>());
        if (idx >= 0) go->layer_ = idx;
      } else {
        Log::Error(where + "/layer: expected a layer name or index");
      }
    }
    {
      // The transform reads from the object entry itself, since its keys stand beside "name" and
      // "children". Unknown keys are therefore checked at the end of this method, not by this
      // reader.
      FieldIO tr = FieldIO::Reader(j, where);
      go->transform()->Fields(tr);
    }
    if (j.contains("components")) {
      const auto& comps = j["components"];
      if (!comps.is_array()) Log::Error(where + "/components: expected an array");
      for (size_t i = 0; comps.is_array() && i < comps.size(); ++i) {
        const auto& cj = comps[i];
        std::string cw = where + "/components/" + std::to_string(i);
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
          Log::Error(cw + ": expected an object with a \"type\"");
          continue;
        }
        std::string type = cj["type"].get<std::string>();
        // Only a template copy is searched for an existing component. On a fresh object, two
        // entries of the same type give two components.
        Component* target = fromTemplate ? go->GetComponentByTypeName(type) : nullptr;
        if (!target) {
          std::unique_ptr<Component> c = ComponentRegistry::Create(type);
          if (!c) {
            Log::Error(cw + "/type: unknown component type '" + type + "'");
            continue;
          }
          // The owner is set and the component stored before its fields are read, so Fields runs
          // on an attached component.
          c->gameObject_ = go.get();
          target = c.get();
          go->components_.push_back(std::move(c));
        }
        if (cj.contains("enabled") && cj["enabled"].is_boolean()) target->enabled_ = cj["enabled"].get<bool>();
        FieldIO r = FieldIO::Reader(cj, cw);
        r.resolve = ctx.resolve;
        r.fixups = &ctx.fixups;
        target->Fields(r);
        for (auto& k : r.UnusedKeys({"type", "enabled"})) Log::Warning(cw + ": unknown field '" + k + "' of " + type);
      }
    }
    if (j.contains("children")) {
      const auto& ch = j["children"];
      if (!ch.is_array()) Log::Error(where + "/children: expected an array");
      for (size_t i = 0; ch.is_array() && i < ch.size(); ++i) {
        if (ctx.overCount) break;
        auto child = BuildNode(ch[i], go.get(), scene, ctx, where + "/children/" + std::to_string(i), depth + 1);
        if (child) go->children_.push_back(std::move(child));
      }
    }
    // The id is recorded after the children were built, so if a parent and its child share one,
    // the child keeps it. A duplicate is reported, but its object stays in the tree.
    if (j.contains("id")) {
      std::string id = IdText(j["id"]);
      if (id.empty())
        Log::Error(where + "/id: expected a string or a number");
      else if (!ctx.ids.emplace(id, go.get()).second)
        Log::Error(where + "/id: id '" + id + "' is used twice in this file");
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (auto& k : kObjectKeys) known = known || k == it.key();
      if (!known) Log::Warning(where + ": unknown key '" + it.key() + "'");
    }
    return go;
  }

  // The lambda holds a reference to ctx and is stored inside it, so ctx must stay in place until
  // the fixups have run. Do not copy or move it after this call.
  static void MakeResolver(BuildCtx& ctx) {
    ctx.resolve = [&ctx](const nlohmann::json& v) -> Object* {
      std::string id;
      // Drops the leading marker: "@door" looks up "door". The {"$ref": ...} form holds the bare
      // id, which may be a number. An unknown id resolves to null.
      if (v.is_string())
        id = v.get<std::string>().substr(1);
      else if (v.is_object() && v.contains("$ref"))
        id = IdText(v["$ref"]);
      auto it = ctx.ids.find(id);
      return it == ctx.ids.end() ? nullptr : it->second;
    };
  }
};

// Does not return null: a file of the wrong shape or an exception gives an empty scene with the
// requested name.
std::unique_ptr<Scene> SceneBuilder::BuildScene(const std::string& name, const nlohmann::json& j,
                                                const std::string& file) {
  auto scene = std::make_unique<Scene>(name);
  BuildCtx ctx;
  ctx.file = file;
  SceneBuilderImpl::MakeResolver(ctx);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    Log::Error(file + "#: expected {\"objects\": [...]}");
    return scene;
  }
  const auto& objs = j["objects"];
  try {
    for (size_t i = 0; i < objs.size() && !ctx.overCount; ++i) {
      auto go =
          SceneBuilderImpl::BuildNode(objs[i], nullptr, scene.get(), ctx, file + "#/objects/" + std::to_string(i), 1);
      if (go) scene->roots_.push_back(std::move(go));
    }
    // Runs after the last root is in place, because a reference may point to an object further
    // down the file.
    for (auto& f : ctx.fixups) f();
  } catch (const std::exception& e) {
    // A backstop: every field reader reports and goes on, so this means a fault in a reader.
    Log::Error(file + "#: " + e.what() + "; the scene is left empty");
    return std::make_unique<Scene>(name);
  }
  return scene;
}

// Passes no parent and no scene, so the tree belongs to the caller alone. The result is null when
// the root entry is refused or an exception is thrown.
std::unique_ptr<GameObject> SceneBuilder::BuildTree(const nlohmann::json& j, const std::string& file) {
  BuildCtx ctx;
  ctx.file = file;
  SceneBuilderImpl::MakeResolver(ctx);
  try {
    auto go = SceneBuilderImpl::BuildNode(j, nullptr, nullptr, ctx, file + "#", 1);
    for (auto& f : ctx.fixups) f();
    return go;
  } catch (const std::exception& e) {
    Log::Error(file + "#: " + e.what() + "; the template is left out");
    return nullptr;
  }
}

}  // namespace engine
