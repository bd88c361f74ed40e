/*
 * Deep-copies an object tree in stages. CopyNode builds the nodes and fresh components, filling a
 * map from source objects to copies and a list of source/copy pairs. CloneTree then moves field
 * values pair by pair over a tape, or as JSON where the tape does not fit, and finally runs the
 * queued reference assignments and the OnCloned hooks. The map has to be complete before fields
 * are copied, since a reference may point to a later node.
 */
#include "engine/scene/Clone.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace engine {

namespace {

struct ClonePair {
  const Component* src;
  Component* dst;
};

}  // namespace

class CloneImpl {
 public:
  static std::unique_ptr<GameObject> CopyNode(const GameObject& src, GameObject* parent,
                                              std::unordered_map<const Object*, Object*>& remap,
                                              std::vector<ClonePair>& pairs) {
    bool ui = src.rectTransform() != nullptr;
    std::unique_ptr<GameObject> dst(new GameObject(src.name(), ui));
    dst->activeSelf_ = src.activeSelf();
    dst->layer_ = src.layer();
    dst->parent_ = parent;
    remap[&src] = dst.get();
    remap[src.transform()] = dst->transform();
    pairs.push_back({src.transform(), dst->transform()});
    for (auto& c : src.components()) {
      // The constructor already made the transform, paired above; copying it here would give the
      // node a second one.
      if (c.get() == static_cast<const Component*>(src.transform())) continue;
      std::unique_ptr<Component> copy = ComponentRegistry::Create(c->TypeName());
      // A component dropped here gets no map entry, so references to it from the copy keep
      // pointing at the source's component.
      if (!copy) {
        Log::Error(std::string("Instantiate: component type '") + c->TypeName() + "' is not registered; not copied");
        continue;
      }
      copy->gameObject_ = dst.get();
      copy->enabled_ = c->enabled();
      remap[c.get()] = copy.get();
      pairs.push_back({c.get(), copy.get()});
      dst->components_.push_back(std::move(copy));
    }
    for (auto& ch : src.children()) dst->children_.push_back(CopyNode(*ch, dst.get(), remap, pairs));
    return dst;
  }
};

std::unique_ptr<GameObject> CloneTree(const GameObject& source) {
  std::unordered_map<const Object*, Object*> remap;
  std::vector<ClonePair> pairs;
  std::unique_ptr<GameObject> root = CloneImpl::CopyNode(source, nullptr, remap, pairs);

  // Each copy takes its source's fields straight from a tape. A type whose field list differs
  // between two objects (so the values cannot be matched in order) goes through JSON, by name.
  std::vector<std::function<void()>> fixups, applied;
  FieldTape tape;
  for (auto& p : pairs) {
    tape.Clear();
    FieldIO capture = FieldIO::Capturer(tape);
    const_cast<Component*>(p.src)->Fields(capture);
    // Kept apart from fixups until the tape is known to fit: after a partial apply these hold
    // addresses inside vectors that the JSON pass may reallocate.
    applied.clear();
    FieldIO apply = FieldIO::Applier(tape, &remap, &applied);
    p.dst->Fields(apply);
    if (apply.AppliedAll()) {
      for (auto& f : applied) fixups.push_back(std::move(f));
      continue;
    }
    nlohmann::json data;
    std::vector<Object*> ptrs;
    std::vector<std::shared_ptr<void>> assets;
    FieldIO w = FieldIO::Writer(data);
    w.ptrTable = &ptrs;
    w.assetTable = &assets;
    const_cast<Component*>(p.src)->Fields(w);

    FieldIO r = FieldIO::Reader(data, std::string("clone of ") + source.name() + "/" + p.src->TypeName());
    r.assetTableIn_ = &assets;
    r.fixups = &fixups;
    // The resolver runs after this iteration has ended, so it shares ownership of the pointer
    // table; remap outlives the fixups and is held by reference.
    auto ptrsShared = std::make_shared<std::vector<Object*>>(std::move(ptrs));
    r.resolve = [ptrsShared, &remap](const nlohmann::json& v) -> Object* {
      if (!v.is_object() || !v.contains("$ptr")) return nullptr;
      Object* o = (*ptrsShared)[v["$ptr"].get<size_t>()];
      auto it = remap.find(o);
      return it != remap.end() ? it->second : o;
    };
    p.dst->Fields(r);
  }
  for (auto& f : fixups) f();
  // Waits for the fixups so that a hook sees references already pointing at the copies; parents
  // come before their children.
  for (auto& p : pairs) p.dst->OnCloned(*p.src);
  return root;
}

}  // namespace engine
