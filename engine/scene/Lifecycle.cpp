/*
 * Turns changes of the scene tree into component callbacks, with flags on each component ensuring
 * that Awake, Start and OnDestroy run at most once and that OnEnable and OnDisable alternate.
 * Propagate handles activation, and RunStartAndUpdate takes a snapshot that RunLateUpdate reuses
 * and clears, so the two must run in that order within a frame. Destroy requests wait in two
 * queues until ProcessDestroys. Callbacks may change the tree at any point, so the loops hold Refs
 * and test them again before each call.
 */
#include "engine/scene/Lifecycle.h"

#include <algorithm>
#include <functional>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
std::vector<Ref<GameObject>> g_destroyObjects;
std::vector<Ref<Component>> g_destroyComponents;
}  // namespace

void Lifecycle::WakeComponent(Component* c) {
  Ref<Component> ref(c);
  // Awake runs even for a disabled component; only OnEnable depends on enabled_. Both flags are
  // set before their callback so that a nested wake cannot deliver it twice.
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (!ref || !c->gameObject_->effectiveActive_) return;
  if (c->enabled_ && !c->enableDelivered_ && !c->pendingDestroy_) {
    c->enableDelivered_ = true;
    c->OnEnable();
  }
}

void Lifecycle::SleepComponent(Component* c) {
  if (c->enableDelivered_) {
    c->enableDelivered_ = false;
    c->OnDisable();
  }
}

void Lifecycle::Propagate(GameObject* go) {
  bool parentLive = go->parent_ ? go->parent_->effectiveActive_ : (go->scene_ && go->scene_->live_);
  bool live = go->activeSelf_ && parentLive && !go->pendingDestroy_;
  // Unchanged liveness ends the walk here, so an object switched on under an inactive parent costs
  // nothing. The new state is stored before any callback, because children and nested calls read
  // it.
  if (live == go->effectiveActive_) return;
  go->effectiveActive_ = live;
  Ref<GameObject> self(go);
  // Callbacks may change the tree; walk snapshots and re-check liveness.
  std::vector<Ref<Component>> cs;
  cs.reserve(go->components_.size());
  for (auto& c : go->components_) cs.emplace_back(c.get());
  for (auto& r : cs) {
    if (!r || !self) continue;
    if (live) {
      // An earlier component's Awake may have switched the object off again; the remaining ones
      // then stay asleep.
      if (go->effectiveActive_) WakeComponent(r.Get());
    } else {
      SleepComponent(r.Get());
    }
  }
  if (!self) return;
  std::vector<Ref<GameObject>> kids;
  kids.reserve(go->children_.size());
  for (auto& ch : go->children_) kids.emplace_back(ch.get());
  for (auto& k : kids)
    if (k && k->parent_ == go) Propagate(k.Get());
}

std::vector<Component*> Lifecycle::Snapshot() {
  std::vector<Component*> out;
  SceneManager::ForEachActiveObject([&](GameObject* go) {
    if (!go->effectiveActive_) return true;
    for (auto& c : go->components_)
      if (c->enableDelivered_) out.push_back(c.get());
    return true;
  });
  return out;
}

namespace {
std::vector<Ref<Component>> g_frameSnapshot;

}

// A component whose object (or an ancestor) is destroyed this frame gets no more calls.
bool Lifecycle::Dying(const Component* c) {
  if (c->pendingDestroy_) return true;
  // QueueDestroy marks just the object it is given, so a component deep in the subtree learns of
  // it only by climbing its ancestors.
  for (const GameObject* g = c->gameObject_; g; g = g->parent_)
    if (g->pendingDestroy_) return true;
  return false;
}

void Lifecycle::RunStartAndUpdate() {
  std::vector<Component*> raw = Snapshot();
  g_frameSnapshot.assign(raw.begin(), raw.end());
  for (auto& r : g_frameSnapshot) {
    Component* c = r.Get();
    if (c && c->enableDelivered_ && !c->started_ && !Dying(c)) {
      c->started_ = true;
      c->Start();
    }
  }
  // A separate pass, so the Start calls of this frame are over before the first Update. A
  // component created during either pass is not in the snapshot and waits for the next frame.
  for (auto& r : g_frameSnapshot) {
    Component* c = r.Get();
    if (c && c->enableDelivered_ && c->started_ && !Dying(c)) c->Update();
  }
}

void Lifecycle::RunLateUpdate() {
  for (auto& r : g_frameSnapshot) {
    Component* c = r.Get();
    if (c && c->enableDelivered_ && c->started_ && !Dying(c)) c->LateUpdate();
  }
  g_frameSnapshot.clear();
}

void Lifecycle::QueueDestroy(GameObject* go) {
  if (go->pendingDestroy_) return;
  go->pendingDestroy_ = true;
  g_destroyObjects.emplace_back(go);
}

void Lifecycle::QueueDestroy(Component* c) {
  // A Transform cannot be removed alone, since its GameObject keeps a raw transform_ pointer to
  // it.
  if (c->pendingDestroy_ || dynamic_cast<Transform*>(c)) return;
  c->pendingDestroy_ = true;
  g_destroyComponents.emplace_back(c);
}

void Lifecycle::DeliverDestroy(GameObject* go) {
  // OnDisable for the whole subtree (going inactive), then OnDestroy.
  go->pendingDestroy_ = true;
  Propagate(go);
  std::function<void(GameObject*)> destroy = [&](GameObject* g) {
    for (auto& c : g->components_) {
      if (c->awoken_ && !c->destroyDelivered_) {
        c->destroyDelivered_ = true;
        c->OnDestroy();
      }
    }
    // Indexing rereads the vector on each step, so a child appended by a callback does not
    // invalidate the loop.
    for (size_t i = 0; i < g->children_.size(); ++i) destroy(g->children_[i].get());
  };
  destroy(go);
}

void Lifecycle::ProcessDestroys() {
  // Callbacks may queue further destroys, which land in the emptied queues and are handled in the
  // next round. After 16 rounds the rest stays queued for the next call, so objects that keep
  // spawning and destroying others cannot hang the frame.
  for (int round = 0; round < 16 && (!g_destroyObjects.empty() || !g_destroyComponents.empty()); ++round) {
    auto comps = std::move(g_destroyComponents);
    g_destroyComponents.clear();
    for (auto& r : comps) {
      Component* c = r.Get();
      if (!c) continue;
      GameObject* go = c->gameObject_;
      SleepComponent(c);
      if (c->awoken_ && !c->destroyDelivered_) {
        c->destroyDelivered_ = true;
        c->OnDestroy();
      }
      if (!r) continue;
      auto& list = go->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    auto objs = std::move(g_destroyObjects);
    g_destroyObjects.clear();
    for (auto& r : objs) {
      if (GameObject* go = r.Get()) GameObject::DestroyImmediate(go);
    }
  }
}

void Lifecycle::Clear() {
  g_destroyObjects.clear();
  g_destroyComponents.clear();
  g_frameSnapshot.clear();
}

}  // namespace engine
