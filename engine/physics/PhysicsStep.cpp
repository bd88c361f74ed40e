// Physics state: stepping the worlds, writing poses back and delivering contacts after the step.
#include "engine/physics/PhysicsState.h"

namespace engine::physics::detail {

// Advances every world by one step, copies the resulting poses to the scene and then tells
// components about new contacts. While Box2D steps, the Listener only counts contacts per collider
// pair and queues events; WriteBack runs next, so callbacks sent by Deliver see transforms that
// match the new poses. Callbacks may disable or destroy anything, so delivery looks colliders up
// again by serial and rechecks them before each call.
void State::Step(float dt) {
  SyncFull();
  stepping = true;
  enteredThisStep.clear();
  for (auto& ws : worlds) ws->w->Step(dt, kVelocityIterations, kPositionIterations);
  stepping = false;
  WriteBack();
  // Set before Deliver, so an area query made inside a callback refreshes the tree first.
  treeStale = true;
  Deliver();
}

void State::WriteBack() {
  for (auto& bi : bodies) {
    if (!bi->b || bi->parked) continue;
    Vec2 p = ToVec(bi->b->GetPosition());
    float angle = bi->b->GetAngle();
    if (p == bi->lastPos && angle == bi->lastAngle) continue;
    Transform* t = bi->rb->transform();
    // Physics is flat, so the object keeps its world z; without a parent the local z is the same
    // value.
    float z = t->parent() ? t->position().z : t->localPosition().z;
    t->SetPositionAndRotation({p.x, p.y, z}, angle * kRad2Deg);
    bi->lastPos = p;
    bi->lastAngle = angle;
    // Recorded after the write, or SyncBodies would take this change for a move made by code.
    bi->seenVersion = t->WorldVersion();
    // A dynamic body that falls below parkDepth is stopped and disabled. It stays so until code
    // places it at or above that depth, which SyncBodies notices.
    if (bi->type == RigidbodyType2D::Dynamic && p.y < parkDepth) {
      bi->parked = true;
      bi->b->SetLinearVelocity(b2Vec2(0, 0));
      bi->b->SetAngularVelocity(0);
      bi->b->SetEnabled(false);
    }
  }
}

void State::Deliver() {
  if (events.empty()) return;
  std::vector<Event> list;
  // Takes the queue over, so anything added to events during a callback cannot disturb this loop.
  list.swap(events);
  delivering = true;
  for (const Event& e : list) {
    auto ia = bySerial.find(e.a), ib = bySerial.find(e.b);
    if (ia == bySerial.end() || ib == bySerial.end()) continue;  // gone during delivery
    Collider2D* a = ia->second->c;
    Collider2D* b = ib->second->c;
    if (e.trigger) {
      SendTrigger(a, b);
      if (bySerial.count(e.a) && bySerial.count(e.b)) SendTrigger(b, a);
    } else {
      // Each side gets the other's velocity minus its own: with A at (2, 0) and B at (-1, 0), A
      // receives (-3, 0) and B (3, 0).
      SendCollision(a, b, e.point, e.velB - e.velA);
      if (bySerial.count(e.a) && bySerial.count(e.b)) SendCollision(b, a, e.point, e.velA - e.velB);
    }
  }
  delivering = false;
}

std::vector<Ref<Component>> State::Receivers(Collider2D* self) {
  std::vector<Ref<Component>> out;
  for (auto& comp : self->gameObject()->components())
    if (comp->isActiveAndEnabled()) out.emplace_back(comp.get());
  return out;
}

// The component can outlive its registration, so a live reference is not enough; a null impl means
// it was unregistered.
bool State::StillThere(const Ref<Collider2D>& c) { return c && c.Get()->impl; }

void State::SendTrigger(Collider2D* self, Collider2D* other) {
  Ref<Collider2D> s(self), o(other);
  for (auto& r : Receivers(self)) {
    Component* comp = r.Get();
    if (!comp || !comp->isActiveAndEnabled() || !StillThere(s) || !StillThere(o)) continue;
    comp->OnTriggerEnter2D(other);
  }
}

void State::SendCollision(Collider2D* self, Collider2D* other, Vec2 point, Vec2 relVel) {
  Collision2D col;
  col.collider = other;
  col.otherCollider = self;
  col.rigidbody = other->attachedRigidbody();
  col.gameObject = other->gameObject();
  col.point = point;
  col.relativeVelocity = relVel;
  Ref<Collider2D> s(self), o(other);
  for (auto& r : Receivers(self)) {
    Component* comp = r.Get();
    if (!comp || !comp->isActiveAndEnabled() || !StillThere(s) || !StillThere(o)) continue;
    comp->OnCollisionEnter2D(col);
  }
}

void Listener::BeginContact(b2Contact* contact) {
  State& s = S();
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  ColliderImpl* a = FixtureOwner(fa);
  ColliderImpl* b = FixtureOwner(fb);
  uint64_t key = PairKey(a->serial, b->serial);
  // A collider may have several fixtures, so one pair can have several contacts. Only the first
  // counts as an enter: the count goes 1 (reported), 2 (silent), and must drop to 0 before the
  // pair can report again.
  if (++s.touching[key] != 1) return;
  // A pair that parts and meets again within one step is reported once.
  if (!s.enteredThisStep.insert(key).second) return;
  Event e;
  e.a = a->serial;
  e.b = b->serial;
  e.trigger = fa->IsSensor() || fb->IsSensor();
  b2Body* ba = fa->GetBody();
  b2Body* bb = fb->GetBody();
  // Sensors produce no contact points, so the midpoint of the two body positions stands in.
  b2Vec2 point = 0.5f * (ba->GetPosition() + bb->GetPosition());
  if (!e.trigger && contact->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    point = wm.points[0];
  }
  e.point = ToVec(point);
  // Read before the solver responds to this contact, so these are the approach velocities.
  e.velA = ToVec(ba->GetLinearVelocityFromWorldPoint(point));
  e.velB = ToVec(bb->GetLinearVelocityFromWorldPoint(point));
  s.events.push_back(e);
}

void Listener::EndContact(b2Contact* contact) {
  State& s = S();
  uint64_t key = PairKey(FixtureOwner(contact->GetFixtureA())->serial, FixtureOwner(contact->GetFixtureB())->serial);
  // Uses find, not [], because TearDown may have cleared the count; a missing pair must not be
  // created here.
  auto it = s.touching.find(key);
  if (it != s.touching.end() && --it->second <= 0) s.touching.erase(it);
}

}  // namespace engine::physics::detail
