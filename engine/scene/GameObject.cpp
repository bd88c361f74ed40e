/*
 * Builds, copies, moves, finds and destroys the nodes of a scene tree. Ownership runs downwards: a
 * parent's children_ or a scene's roots_ holds the unique_ptr, while parent_, scene_ and
 * transform_ are plain pointers that must be kept in step with it. Create, Instantiate and
 * SetActive first put the tree in its final shape and then call Lifecycle::Propagate, which runs
 * component callbacks at once. Destroy only queues, while DestroyImmediate delivers the callbacks
 * and then erases the owning pointer.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Clone.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/SceneManager.h"

namespace engine {

// ---------------------------------------------------------------- Component

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // On an object that is not live only the flag is stored; WakeComponent reads it when the object
  // goes live. A component that disables itself in Awake therefore gets no OnEnable.
  if (!gameObject_ || !gameObject_->IsLive()) return;
  if (on)
    Lifecycle::WakeComponent(this);
  else
    Lifecycle::SleepComponent(this);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name, bool ui) : name_(std::move(name)) {
  std::unique_ptr<Component> t =
      ui ? std::unique_ptr<Component>(new RectTransform()) : std::unique_ptr<Component>(new Transform());
  t->gameObject_ = this;
  transform_ = static_cast<Transform*>(t.get());
  components_.push_back(std::move(t));
}

// Runs no OnDisable or OnDestroy; DeliverDestroy has to come first where they are wanted. Refs to
// this object still resolve during this body, since the life flag is cleared later, in ~Object.
GameObject::~GameObject() {
  // Children first, then components in reverse order of addition.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent, bool ui) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), ui));
  GameObject* go = owned.get();
  if (parent) {
    GameObject* p = parent->gameObject();
    go->parent_ = p;
    go->scene_ = p->scene_;
    go->layer_ = 0;
    p->children_.push_back(std::move(owned));
  } else {
    Scene* s = SceneManager::ActiveScene();
    go->scene_ = s;
    s->roots_.push_back(std::move(owned));
  }
  Lifecycle::Propagate(go);
  return go;
}

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
  if (!original) {
    Log::Error("Instantiate: the original object is null");
    return nullptr;
  }
  std::unique_ptr<GameObject> copy = CloneTree(*original);
  GameObject* go = copy.get();
  if (parent) {
    GameObject* p = parent->gameObject();
    go->parent_ = p;
    go->scene_ = p->scene_;
    p->children_.push_back(std::move(copy));
  } else {
    Scene* s = SceneManager::ActiveScene();
    go->scene_ = s;
    s->roots_.push_back(std::move(copy));
  }
  // The copy's subtree must know its scene before it wakes.
  std::function<void(GameObject*)> setScene = [&](GameObject* g) {
    g->scene_ = go->scene_;
    for (auto& ch : g->children_) setScene(ch.get());
  };
  setScene(go);
  Lifecycle::Propagate(go);
  return go;
}

void GameObject::Destroy(GameObject* go) {
  if (go) Lifecycle::QueueDestroy(go);
}
void GameObject::Destroy(Component* c) {
  if (c) Lifecycle::QueueDestroy(c);
}

void GameObject::DestroyImmediate(GameObject* go) {
  if (!go) return;
  Lifecycle::DeliverDestroy(go);
  if (!go->parent_ && !go->scene_) return;  // a template's root belongs to Resources
  // The owning list is looked up after the callbacks, which may have moved the object or changed
  // its siblings.
  auto& siblings = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == go; });
  if (it != siblings.end()) siblings.erase(it);
}

void GameObject::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  while (go->parent_) go = go->parent_;
  Scene* target = SceneManager::PersistentScene();
  if (go->scene_ == target || !go->scene_) return;
  auto& roots = go->scene_->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == go; });
  if (it == roots.end()) return;
  // Ownership is taken out before the erase; erasing the slot while it still held the pointer
  // would delete the whole tree.
  std::unique_ptr<GameObject> owned = std::move(*it);
  roots.erase(it);
  std::function<void(GameObject*)> setScene = [&](GameObject* g) {
    g->scene_ = target;
    for (auto& ch : g->children_) setScene(ch.get());
  };
  setScene(go);
  target->roots_.push_back(std::move(owned));
}

GameObject* GameObject::Find(std::string_view name) {
  if (name.find('/') != std::string_view::npos) {
    // "A/B/C" splits into the root name "A" and the path "B/C", which is searched from that root's
    // Transform. If several roots are called "A", the next one is tried when the path fails under
    // the first.
    std::string_view first = name.substr(0, name.find('/'));
    std::string_view rest = name.substr(name.find('/') + 1);
    GameObject* found = nullptr;
    for (Scene* s : {SceneManager::PersistentScene(), SceneManager::ActiveScene()}) {
      for (auto& r : s->roots()) {
        if (found || r->name() != first || !r->activeInHierarchy()) continue;
        Transform* t = r->transform()->Find(rest);
        if (t && t->gameObject()->activeInHierarchy()) found = t->gameObject();
      }
    }
    return found;
  }
  GameObject* found = nullptr;
  SceneManager::ForEachActiveObject([&](GameObject* go) {
    if (go->name() == name && !go->IsPendingDestroy()) found = go;
    return found == nullptr;
  });
  return found;
}

// Walks the activeSelf_ flags up to the root and ignores the scene. An object without a scene can
// thus be active here while IsLive(), the state cached by Propagate, is false.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  Lifecycle::Propagate(this);
}

RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(transform_); }

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // On a live object Awake and OnEnable run before the caller gets the pointer back, so whatever
  // they need must be set in the constructor. Otherwise Propagate wakes the component later.
  if (effectiveActive_) Lifecycle::WakeComponent(raw);
  return raw;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (typeName == c->TypeName()) return c.get();
  return nullptr;
}

int GameObject::IndexOfComponent(const Component* c) const {
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i].get() == c) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
