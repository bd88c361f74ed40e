// GameObject: a named node of a scene with an active flag, a layer, a Transform (or a
// RectTransform for UI) and ordered components. A GameObject owns its children; a Scene
// owns its root objects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  // Creates an object under `parent`, or at the root of the active scene when parent is null.
  // `ui` gives it a RectTransform.
  static GameObject* Create(std::string name, Transform* parent = nullptr, bool ui = false);
  // Deep copy of `original` (its subtree, components and fields; references inside the copy
  // point inside the copy). Placed under `parent`, or at the root of the active scene.
  static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
  // Destruction happens at the end of the frame (OnDisable, then OnDestroy, then gone).
  static void Destroy(GameObject* go);
  static void Destroy(Component* c);
  // Immediate destruction; for engine code (scene unload) and tests.
  static void DestroyImmediate(GameObject* go);
  // Moves a root object (or the root of `go`) into the scene that survives scene loads.
  static void DontDestroyOnLoad(GameObject* go);
  // First active object with this name in hierarchy order (surviving objects first), or null.
  // A name with '/' is a path from a root object.
  static GameObject* Find(std::string_view name);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  Transform* transform() const { return transform_; }
  RectTransform* rectTransform() const;
  Scene* scene() const { return scene_; }
  bool IsPendingDestroy() const { return pendingDestroy_; }
  // True when lifecycle callbacks run for this object: active in hierarchy in a live scene.
  bool IsLive() const { return effectiveActive_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitSubtree(includeInactive, [&](const GameObject* go) {
      if (!found) found = go->GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitSubtree(includeInactive, [&](const GameObject* go) {
      for (auto& c : go->components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->parent_)
      if (auto* t = go->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponentByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  int IndexOfComponent(const Component* c) const;

  GameObject* parentObject() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

  // Visits this object and its descendants depth first; the visitor returns false to stop.
  template <class F>
  bool VisitSubtree(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy()) return true;
    if (!f(this)) return false;
    for (auto& ch : children_)
      if (!ch->VisitSubtree(includeInactive, f)) return false;
    return true;
  }

 private:
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend class Lifecycle;
  friend class Component;
  friend class SceneBuilder;
  friend class SceneBuilderImpl;
  friend std::unique_ptr<GameObject> CloneTree(const GameObject&);
  friend class CloneImpl;
  GameObject(std::string name, bool ui);

  std::string name_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool effectiveActive_ = false;
  bool pendingDestroy_ = false;
  Transform* transform_ = nullptr;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

// Scene-wide queries over active objects in hierarchy order, surviving objects first.
template <class T>
std::vector<T*> FindObjectsOfType();
template <class T>
T* FindObjectOfType();

}  // namespace engine

#include "engine/scene/SceneManager.h"

namespace engine {
namespace scene_detail {
// dynamic_cast<T*>(c) for the scene-wide walks. A scene holds thousands of components of a few
// dozen types, and a cast's answer depends only on the component's type: the types that are not
// T are remembered and skipped without the cast.
template <class T>
T* CastTo(Component* c) {
  thread_local std::unordered_set<const std::type_info*> notT;
  const std::type_info* type = &typeid(*c);
  if (notT.count(type)) return nullptr;
  T* t = dynamic_cast<T*>(c);
  if (!t) notT.insert(type);
  return t;
}
}  // namespace scene_detail

template <class T>
std::vector<T*> FindObjectsOfType() {
  std::vector<T*> out;
  SceneManager::ForEachActiveObject([&](GameObject* go) {
    for (auto& c : go->components())
      if (auto* t = scene_detail::CastTo<T>(c.get())) out.push_back(t);
    return true;
  });
  return out;
}
template <class T>
T* FindObjectOfType() {
  T* found = nullptr;
  SceneManager::ForEachActiveObject([&](GameObject* go) {
    for (auto& c : go->components())
      if ((found = scene_detail::CastTo<T>(c.get()))) return false;
    return true;
  });
  return found;
}
}  // namespace engine
