// Physics state: its one instance and reset, and colliders and bodies registering as they are
// enabled and unregistering as they are disabled or destroyed.
#include "engine/physics/PhysicsState.h"

namespace engine::physics::detail {

// Keeps one record per registered collider and body, owned by the single State and pointed to by
// the component's impl. A non-null impl is what marks a component as registered, so repeated calls
// to register or unregister do nothing. Registering only fills the tables and raises dirty flags,
// which the sync pass later acts on; unregistering must also remove every raw pointer to the
// record before it is freed.
State& S() {
  static State s;
  return s;
}

State::State() {
  // 0 would be a valid world index, so "no world" has to be -1.
  layerWorld.fill(-1);
  gravity = gravityAtWake = Project::Settings().gravity;
  Runtime::onReset.Add([] { Physics2D::Reset(); });
}

// The components outlive their records here, so each impl is cleared first; a later unregister
// then finds null and returns. nextSerial keeps counting, so a serial from before the reset is
// never given out again.
void State::Reset() {
  for (auto& ci : colliders) ci->c->impl = nullptr;
  for (auto& bi : bodies) bi->rb->impl = nullptr;
  for (auto& ci : colliders)
    if (ci->proxy >= 0) tree.DestroyProxy(ci->proxy);
  colliders.clear();
  bodies.clear();
  bodyHolders.clear();
  bySerial.clear();
  dirty.clear();
  worlds.clear();
  layerWorld.fill(-1);
  attachDirty = bodiesDirty = staticsDirty = treeStale = false;
  touching.clear();
  enteredThisStep.clear();
  events.clear();
  gravity = gravityAtWake = Project::Settings().gravity;
  rebuilds = 0;
}

// needsBuild says the shapes are out of date, dirtyListed that the collider is already queued; the
// second keeps it from entering the list twice.
void State::MarkDirty(ColliderImpl* ci) {
  ci->needsBuild = true;
  if (!ci->dirtyListed) {
    ci->dirtyListed = true;
    dirty.push_back(ci);
  }
}

// Radius and size stay 0 for kinds that lack them, so they never make two signatures differ.
ColliderSig State::ReadSig(const ColliderImpl& ci) const {
  const Collider2D* c = ci.c;
  ColliderSig s;
  s.layer = LayerOf(c->gameObject());
  s.trigger = c->isTrigger;
  s.density = c->density;
  s.friction = c->friction;
  s.bounciness = c->bounciness;
  s.offset = c->offset;
  if (ci.kind == Kind::Circle) s.radius = static_cast<const CircleCollider2D*>(c)->radius;
  if (ci.kind == Kind::Box) s.size = static_cast<const BoxCollider2D*>(c)->size;
  return s;
}

void State::RegisterCollider(Collider2D* c) {
  if (c->impl) return;
  auto ci = std::make_unique<ColliderImpl>();
  ci->c = c;
  ci->kind = dynamic_cast<CircleCollider2D*>(c) ? Kind::Circle
             : dynamic_cast<BoxCollider2D*>(c)  ? Kind::Box
                                                : Kind::Polygon;
  // Colliders and bodies draw from the same counter. Contact events name colliders by serial, so a
  // collider that has gone is simply not found.
  ci->serial = nextSerial++;
  c->impl = ci.get();
  bySerial[ci->serial] = ci.get();
  MarkDirty(ci.get());
  colliders.push_back(std::move(ci));
  attachDirty = true;
}

void State::UnregisterCollider(Collider2D* c) {
  auto* ci = static_cast<ColliderImpl*>(c->impl);
  if (!ci) return;
  // Fixtures, the tree, the body's list, bySerial and the dirty list all hold raw pointers to this
  // record, so it is erased last.
  DestroyShapes(*ci);
  if (ci->proxy >= 0) tree.DestroyProxy(ci->proxy);
  if (ci->body) Detach(*ci);
  bySerial.erase(ci->serial);
  dirty.erase(std::remove(dirty.begin(), dirty.end(), ci), dirty.end());
  c->impl = nullptr;
  colliders.erase(std::find_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == ci; }));
}

void State::RegisterBody(Rigidbody2D* rb) {
  if (rb->impl) return;
  auto bi = std::make_unique<BodyImpl>();
  bi->rb = rb;
  bi->serial = nextSerial++;
  bi->layer = LayerOf(rb->gameObject());
  bi->type = rb->bodyType;
  rb->impl = bi.get();
  bodyHolders[rb->gameObject()].push_back(rb);
  bodies.push_back(std::move(bi));
  attachDirty = bodiesDirty = true;
}

void State::UnregisterBody(Rigidbody2D* rb) {
  auto* bi = static_cast<BodyImpl*>(rb->impl);
  if (!bi) return;
  DestroyBody(*bi);
  // Clears the links directly, since Detach would erase from the very list being walked.
  for (ColliderImpl* ci : bi->colliders) {
    ci->body = nullptr;
    ci->attachedRb = nullptr;
    MarkDirty(ci);
  }
  // Colliders on a static body have attachedRb set but no body, so they are missing from the list
  // above and need this second pass.
  for (auto& ci : colliders)
    if (ci->attachedRb == rb) {
      ci->attachedRb = nullptr;
      MarkDirty(ci.get());
    }
  rb->impl = nullptr;
  if (auto it = bodyHolders.find(rb->gameObject()); it != bodyHolders.end()) {
    auto& held = it->second;
    held.erase(std::remove(held.begin(), held.end(), rb), held.end());
    if (held.empty()) bodyHolders.erase(it);
  }
  bodies.erase(std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == bi; }));
  attachDirty = bodiesDirty = true;
}

// Leaves attachedRb alone; ResolveAttachment sets it right after this call.
void State::Detach(ColliderImpl& ci) {
  if (!ci.body) return;
  auto& v = ci.body->colliders;
  v.erase(std::remove(v.begin(), v.end(), &ci), v.end());
  ci.body = nullptr;
}

}  // namespace engine::physics::detail
