// Physics2D's public API and the physics components; the state behind them is in
// PhysicsState.h.
#include "engine/physics/Physics2D.h"

#include "engine/physics/PhysicsState.h"

namespace engine {

PW_REGISTER_COMPONENT(Rigidbody2D)
PW_REGISTER_COMPONENT(CircleCollider2D)
PW_REGISTER_COMPONENT(BoxCollider2D)
PW_REGISTER_COMPONENT(PolygonCollider2D)

template <>
struct EnumNames<RigidbodyType2D> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Dynamic"}, {1, "Kinematic"}, {2, "Static"}};
};
template <>
struct EnumNames<CollisionDetectionMode2D> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Discrete"}, {1, "Continuous"}};
};
template <>
struct EnumNames<RigidbodyInterpolation2D> {
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "None"}, {1, "Interpolate"}, {2, "Extrapolate"}};
};

using namespace physics::detail;

// ----- Physics2D

Vec2 Physics2D::gravity() { return S().gravity; }

// Every world gets the new value at once, while sleeping bodies are woken only by a large enough
// change.
void Physics2D::SetGravity(Vec2 g) {
  State& s = S();
  if (!Finite(g)) {
    Log::Error("Physics2D: gravity must be finite; unchanged");
    return;
  }
  s.gravity = g;
  for (auto& ws : s.worlds) ws->w->SetGravity(ToB2(g));
  // The comparison is with the gravity at the last wake, not the previous value, so small changes
  // add up. With steps of 0.4 times the threshold in one direction, the third call wakes the
  // bodies.
  if ((g - s.gravityAtWake).Length() > kGravityWakeDelta) {
    s.gravityAtWake = g;
    for (auto& bi : s.bodies)
      if (bi->b && !bi->parked) bi->b->SetAwake(true);
  }
}

void Physics2D::Simulate(float dt) {
  State& s = S();
  // Both flags are needed: one covers callbacks during the Box2D step, the other those delivered
  // after it.
  if (s.stepping || s.delivering) {
    Log::Error("Physics2D::Simulate called from a contact callback; ignored");
    return;
  }
  if (dt == 0) return;
  // Written as !(dt > 0) so that NaN is caught along with negative values; zero has already
  // returned without a message.
  if (!(dt > 0) || !std::isfinite(dt)) {
    Log::Warning("Physics2D::Simulate: time step " + std::to_string(dt) + " is not positive; ignored");
    return;
  }
  s.Step(dt);
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 centre, float radius) {
  std::vector<Collider2D*> out;
  for (ColliderImpl* ci : S().Query(centre, radius)) out.push_back(ci->c);
  return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 p) {
  // A zero radius turns the circle query into a point test. All hits are collected and the first
  // is taken.
  auto hits = S().Query(p, 0);
  return hits.empty() ? nullptr : hits.front()->c;
}

void Physics2D::SyncTransforms() {
  // Box2D worlds are locked during a step, so bodies cannot be created or destroyed then. The call
  // does nothing, without a message.
  if (S().stepping) return;
  S().SyncFull();
}

void Physics2D::Reset() { S().Reset(); }

float Physics2D::parkingDepth() { return S().parkDepth; }
void Physics2D::SetParkingDepth(float y) {
  if (!std::isfinite(y)) {
    Log::Error("Physics2D: parking depth must be finite; unchanged");
    return;
  }
  // Only the height is stored; no body is parked or brought back here.
  S().parkDepth = y;
}

namespace physics {
Stats GetStats() {
  State& s = S();
  Stats st;
  st.worlds = static_cast<int>(s.worlds.size());
  for (auto& bi : s.bodies) {
    if (bi->type == RigidbodyType2D::Static) continue;
    ++st.bodies;
    // Parked and awake exclude each other. Bodies in neither count are asleep or have no Box2D
    // body.
    if (bi->parked)
      ++st.parked;
    else if (bi->b && bi->b->IsAwake())
      ++st.awake;
  }
  st.colliders = static_cast<int>(s.colliders.size());
  for (auto& ci : s.colliders) st.staticCopies += static_cast<int>(ci->copies.size());
  st.rebuilds = s.rebuilds;
  return st;
}
int WorldOfLayer(int layer) {
  if (layer < 0 || layer > 31) return -1;
  // The sync comes first so that the layer table is read after pending changes are taken in.
  S().SyncLight();
  return S().layerWorld[static_cast<size_t>(layer)];
}
}  // namespace physics

// ----- Rigidbody2D

void Rigidbody2D::Fields(FieldIO& f) {
  // Unlike the colliders' Fields, this requests no rebuild. State::SettingsChanged compares the
  // gravity scale, drags, fixed rotation and collision mode with the values last applied.
  f("bodyType", bodyType);
  f("gravityScale", gravityScale);
  f("linearDrag", linearDrag);
  f("angularDrag", angularDrag);
  f("fixedRotation", fixedRotation);
  f("collisionDetectionMode", collisionDetectionMode);
  f("interpolation", interpolation);
}

void Rigidbody2D::OnEnable() { S().RegisterBody(this); }
void Rigidbody2D::OnDisable() { S().UnregisterBody(this); }
void Rigidbody2D::OnDestroy() { S().UnregisterBody(this); }

Vec2 Rigidbody2D::velocity() const {
  BodyImpl* bi = ReadyBody(this);
  if (!bi) return {};
  // Without a Box2D body the answer is the velocity that SaveMotion stored when the body was
  // destroyed, or the one set since.
  return bi->b ? ToVec(bi->b->GetLinearVelocity()) : ToVec(bi->vel);
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!Finite(v)) {
    Log::Error("Rigidbody2D on " + gameObject()->name() + ": velocity must be finite; unchanged");
    return;
  }
  BodyImpl* bi = ReadyBody(this);
  if (!bi || bi->type == RigidbodyType2D::Static) return;
  // Stored even when there is no Box2D body, because CreateBody starts the new body with this
  // value. A parked body's Box2D velocity is left alone.
  bi->vel = ToB2(v);
  if (bi->b && !bi->parked) bi->b->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
  BodyImpl* bi = ReadyBody(this);
  if (!bi) return 0;
  return (bi->b ? bi->b->GetAngularVelocity() : bi->angVel) * kRad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degPerSec) {
  if (!std::isfinite(degPerSec)) {
    Log::Error("Rigidbody2D on " + gameObject()->name() + ": angular velocity must be finite; unchanged");
    return;
  }
  BodyImpl* bi = ReadyBody(this);
  if (!bi || bi->type == RigidbodyType2D::Static) return;
  // Box2D and the stored copy use radians per second, the public API degrees: 180 is kept as about
  // 3.14.
  bi->angVel = degPerSec * kDeg2Rad;
  if (bi->b && !bi->parked) bi->b->SetAngularVelocity(bi->angVel);
}

float Rigidbody2D::mass() const {
  BodyImpl* bi = ReadyBody(this);
  return bi && bi->b ? bi->b->GetMass() : 0;
}

Vec2 Rigidbody2D::position() const {
  BodyImpl* bi = ReadyBody(this);
  // This is the body's origin, not its centre of mass. The transform answers only when there is no
  // Box2D body.
  if (bi && bi->b) return ToVec(bi->b->GetPosition());
  return transform()->position().xy();
}

float Rigidbody2D::rotation() const {
  BodyImpl* bi = ReadyBody(this);
  // Box2D does not wrap its angle, so a body that keeps turning can read more than 360.
  if (bi && bi->b) return bi->b->GetAngle() * kRad2Deg;
  return transform()->rotation();
}

void Rigidbody2D::WakeUp() {
  BodyImpl* bi = ReadyBody(this);
  if (bi && bi->b && !bi->parked) bi->b->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() const {
  BodyImpl* bi = ReadyBody(this);
  // A body that is missing on the physics side counts as asleep, and so does a parked one.
  if (!bi || !bi->b) return true;
  return bi->parked || !bi->b->IsAwake();
}

// ----- colliders

void Collider2D::Fields(FieldIO& f) {
  f("isTrigger", isTrigger);
  f("density", density);
  f("friction", friction);
  f("bounciness", bounciness);
  f("offset", offset);
  // Only reading changes the values, so writing the fields out leaves the shapes alone.
  if (f.reading()) Rebuild();
}

void Collider2D::OnEnable() { S().RegisterCollider(this); }
void Collider2D::OnDisable() { S().UnregisterCollider(this); }
void Collider2D::OnDestroy() { S().UnregisterCollider(this); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (impl) {
    S().SyncLight();
    // impl is tested again because the sync ran since the first test. An unregistered collider
    // falls back to searching its parents.
    if (impl) return static_cast<ColliderImpl*>(impl)->attachedRb;
  }
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody2D>() : nullptr;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!impl) return false;
  State& s = S();
  s.SyncLight();
  if (!impl) return false;
  return s.Overlaps(*static_cast<ColliderImpl*>(impl), worldPoint, 0);
}

void Collider2D::Rebuild() {
  auto* ci = static_cast<ColliderImpl*>(impl);
  if (!ci) return;
  // Without this flag ComputeGeometry would reuse the pieces of the old paths. Moving or scaling a
  // collider does not need it, since the local pieces stay the same.
  ci->piecesDirty = true;
  S().MarkDirty(ci);
}

void CircleCollider2D::Fields(FieldIO& f) {
  Collider2D::Fields(f);
  f("radius", radius);
}

void BoxCollider2D::Fields(FieldIO& f) {
  Collider2D::Fields(f);
  f("size", size);
}

void PolygonCollider2D::Fields(FieldIO& f) {
  Collider2D::Fields(f);
  f("paths", paths_);
  // The base class asked for a rebuild before paths_ was read, so it is requested again now that
  // the new points are in place.
  if (f.reading()) Rebuild();
}

void PolygonCollider2D::SetPathCount(int n) {
  // A negative count becomes zero. Added paths are empty, and DecomposePaths skips empty holes
  // without a warning.
  paths_.resize(static_cast<size_t>(std::max(0, n)));
  Rebuild();
}

const std::vector<Vec2>& PolygonCollider2D::GetPath(int i) const {
  // Static, so the reference returned for a bad index stays valid. A reference to a real path
  // lasts only until paths_ is resized.
  static const std::vector<Vec2> empty;
  if (i < 0 || i >= pathCount()) {
    Log::Error("PolygonCollider2D::GetPath: no path " + std::to_string(i));
    return empty;
  }
  return paths_[static_cast<size_t>(i)];
}

void PolygonCollider2D::SetPath(int i, const std::vector<Vec2>& points) {
  if (i < 0) {
    Log::Error("PolygonCollider2D::SetPath: negative index");
    return;
  }
  // Setting a path past the end fills the gap with empty ones: with one path, index 3 makes four,
  // and 1 and 2 are empty.
  if (i >= pathCount()) paths_.resize(static_cast<size_t>(i) + 1);
  paths_[static_cast<size_t>(i)] = points;
  Rebuild();
}

void PolygonCollider2D::AddPath(const std::vector<Vec2>& points) {
  // Position decides the meaning: the first path added is the outline, and each later one is a
  // hole.
  paths_.push_back(points);
  Rebuild();
}

}  // namespace engine
