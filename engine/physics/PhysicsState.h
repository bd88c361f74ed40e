// Shared state of the physics module (Physics2D.h over Box2D 2.4), split by topic into
// PhysicsRegistry.cpp (components registering and the state's reset), PhysicsBuild.cpp (Box2D
// bodies and shapes), PhysicsQuery.cpp (the tree for area queries), PhysicsPartition.cpp (layers
// into worlds, see PhysicsWorld.h), PhysicsSync.cpp (bringing Box2D up to date with the scene)
// and PhysicsStep.cpp (stepping and contact delivery). Physics2D.cpp holds the public API and the
// components. Only those files include this header.
//
// Components only register and unregister themselves; Box2D objects are made lazily by a
// sync pass (before each step, query or body call), so the order in which a body and its
// colliders become active does not matter. Box2D is never touched while it steps: contacts
// are collected by the listener and delivered after the step.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Decompose.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace engine::physics::detail {

// Polygon skin. Box2D's default (0.01) makes the pinched contacts of a screw in its hole
// force time-of-impact sub-steps every frame (slow steps, plates that never sleep).
constexpr float kPolygonSkin = 0.005f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A gravity change smaller than this (m/s^2, since the last wake) does not wake bodies.
constexpr float kGravityWakeDelta = 1e-3f;

enum class Kind { Circle, Box, Polygon };

struct BodyImpl;

// The collider's values that the Box2D shapes were made from.
struct ColliderSig {
  int layer = 0;
  bool trigger = false;
  float density = 0, friction = 0, bounciness = 0;
  Vec2 offset{};
  float radius = 0;
  Vec2 size{};
  bool operator==(const ColliderSig&) const = default;
};

struct ColliderImpl {
  Collider2D* c = nullptr;
  Kind kind = Kind::Circle;
  uint64_t serial = 0;
  ColliderSig sig;
  bool needsBuild = true;
  bool piecesDirty = true;
  Rigidbody2D* attachedRb = nullptr;
  BodyImpl* body = nullptr;  // the moving body it is attached to, if any
  // Collider-local to frame (the body's frame, or the static collider's rigid world pose).
  Mat2x3 rel{};
  b2Transform frameXf{};  // static colliders: the frame in the world
  uint64_t seenWorldVersion = 0;
  uint64_t seenChainVersion = 0;
  // Geometry in the frame.
  bool circle = false;
  Vec2 centre{};
  float radius = 0;
  std::vector<Piece> framePieces;
  std::vector<std::pair<Vec2, Vec2>> pieceBoxes;  // bounds of each frame piece
  std::vector<Piece> localPieces;                 // polygon colliders: decomposition in collider-local space
  std::vector<b2Fixture*> fixtures;
  std::vector<std::pair<int, b2Body*>> copies;
  int32_t proxy = -1;
  bool dirtyListed = false;
};

struct BodyImpl {
  Rigidbody2D* rb = nullptr;
  uint64_t serial = 0;
  int layer = 0;
  RigidbodyType2D type = RigidbodyType2D::Dynamic;
  int world = -1;
  b2Body* b = nullptr;
  uint64_t seenVersion = 0;
  Vec2 lastPos{};
  float lastAngle = 0;
  Vec3 scale{1, 1, 1};
  bool parked = false;
  float gravityScale = 1, linearDrag = 0, angularDrag = 0;
  bool fixedRotation = false;
  CollisionDetectionMode2D cdm = CollisionDetectionMode2D::Continuous;
  // Motion kept while no Box2D body exists (before it is built, across a rebuild).
  b2Vec2 vel{0, 0};
  float angVel = 0;
  bool awake = true;
  std::vector<ColliderImpl*> colliders;
};

struct Event {
  uint64_t a = 0, b = 0;
  bool trigger = false;
  Vec2 point{};
  Vec2 velA{}, velB{};
};

// Layers are 0..31; anything else is reported once per object and treated as layer 0.
inline int LayerOf(const GameObject* go) {
  int l = go->layer();
  if (l >= 0 && l < 32) return l;
  static std::unordered_set<const GameObject*> reported;
  if (reported.insert(go).second) {
    Log::Error("Physics2D: " + go->name() + " is on layer " + std::to_string(l) +
               ", outside 0..31; treated as layer 0");
  }
  return 0;
}

inline uint64_t PairKey(uint64_t a, uint64_t b) {
  if (a > b) std::swap(a, b);
  return (a << 32) ^ b;
}

inline ColliderImpl* FixtureOwner(b2Fixture* f) { return reinterpret_cast<ColliderImpl*>(f->GetUserData().pointer); }

class Filter : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return Project::LayersCollide(FixtureOwner(a)->sig.layer, FixtureOwner(b)->sig.layer);
  }
};

class Listener : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
};

struct WorldSlot {
  std::unique_ptr<b2World> w;
  uint32_t layers = 0;    // layers whose moving bodies live here
  uint32_t needMask = 0;  // layers that collide with any of them (static copies needed)
  Filter filter;
  Listener listener;
};

inline Vec2 ToVec(b2Vec2 v) { return {v.x, v.y}; }
inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

inline Mat2x3 FromXf(const b2Transform& xf) {
  Mat2x3 m;
  m.a = xf.q.c;
  m.b = xf.q.s;
  m.c = -xf.q.s;
  m.d = xf.q.c;
  m.tx = xf.p.x;
  m.ty = xf.p.y;
  return m;
}

inline bool NearlySame(const Mat2x3& x, const Mat2x3& y) {
  const float e = 1e-5f;
  return std::fabs(x.a - y.a) < e && std::fabs(x.b - y.b) < e && std::fabs(x.c - y.c) < e && std::fabs(x.d - y.d) < e &&
         std::fabs(x.tx - y.tx) < e && std::fabs(x.ty - y.ty) < e;
}

// Whether p lies in the convex counter-clockwise piece (edges included) or closer than r to it.
inline bool PieceWithin(Vec2 p, const Piece& piece, float r) {
  bool inside = true;
  float best = INFINITY;
  const size_t n = piece.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = piece[i], b = piece[(i + 1) % n];
    Vec2 e = b - a;
    if (Vec2::Cross(e, p - a) < 0) {
      inside = false;
      float len2 = e.SqrLength();
      float t = len2 > 0 ? mathf::Clamp01(Vec2::Dot(p - a, e) / len2) : 0;
      best = std::min(best, (p - (a + e * t)).SqrLength());
    }
  }
  return inside || best < r * r;
}

struct State {
  std::vector<std::unique_ptr<WorldSlot>> worlds;
  std::vector<std::unique_ptr<BodyImpl>> bodies;
  std::vector<std::unique_ptr<ColliderImpl>> colliders;  // registration order
  std::unordered_map<uint64_t, ColliderImpl*> bySerial;
  // Objects holding a registered Rigidbody2D, with those bodies (in registration order): an
  // attachment looks for a body only on these.
  std::unordered_map<const GameObject*, std::vector<Rigidbody2D*>> bodyHolders;
  std::vector<ColliderImpl*> dirty;
  std::array<int, 32> layerWorld{};
  bool attachDirty = false;
  bool bodiesDirty = false;
  bool staticsDirty = false;
  uint64_t nextSerial = 1;
  Vec2 gravity{0, -9.81f};
  Vec2 gravityAtWake{0, -9.81f};
  float parkDepth = -25;
  b2DynamicTree tree;
  bool treeStale = false;
  std::unordered_map<uint64_t, int> touching;
  std::unordered_set<uint64_t> enteredThisStep;
  std::vector<Event> events;
  bool stepping = false;
  bool delivering = false;
  int rebuilds = 0;
  Transform probe;
  uint64_t probeSeen = 0;

  State();
  // Drops every body, collider and world and restores the project's gravity.
  void Reset();

  // ----- registration

  void MarkDirty(ColliderImpl* ci);
  ColliderSig ReadSig(const ColliderImpl& ci) const;
  void RegisterCollider(Collider2D* c);
  void UnregisterCollider(Collider2D* c);
  void RegisterBody(Rigidbody2D* rb);
  void UnregisterBody(Rigidbody2D* rb);
  void Detach(ColliderImpl& ci);

  // ----- Box2D objects

  void DestroyShapes(ColliderImpl& ci);
  void SaveMotion(BodyImpl& bi);
  void DestroyBody(BodyImpl& bi);
  void CreateBody(BodyImpl& bi);
  void ApplySettings(BodyImpl& bi, b2BodyDef& def);
  bool SettingsChanged(const BodyImpl& bi) const;
  void ReapplySettings(BodyImpl& bi);
  // Where the collider's geometry lives, and its shapes there.
  void ComputeGeometry(ColliderImpl& ci);
  uint64_t ChainVersion(const ColliderImpl& ci) const;
  void AddFixtures(ColliderImpl& ci, b2Body* body, std::vector<b2Fixture*>* out);
  void WakeAround(b2World* w, const b2AABB& box);
  static void WakeTouching(b2Body* body);
  void Build(ColliderImpl& ci);

  // ----- query tree

  b2Transform FrameTransform(const ColliderImpl& ci) const;
  b2AABB WorldAABB(const ColliderImpl& ci) const;
  void UpdateProxy(ColliderImpl& ci);
  bool Overlaps(const ColliderImpl& ci, Vec2 centre, float r) const;
  std::vector<ColliderImpl*> Query(Vec2 centre, float r);
  void RefreshTree();

  // ----- partition

  // Ideal groups: the layers that hold moving bodies now, joined when they collide.
  std::vector<uint32_t> Groups(uint32_t layers) const;
  // Keeps one world per group. New groups get new worlds and a group may grow into its world
  // cheaply; when groups must merge or split, every Box2D object is rebuilt (level set-up).
  void UpdatePartition();
  void TearDown();

  // ----- sync

  void ResolveAttachments();
  void ResolveAttachment(ColliderImpl& ci);
  // Polls what code may have changed without telling us: layers, body types and settings,
  // collider values, child colliders moved on their body.
  void PollFields();
  void SyncBodies();
  void SyncStatics();
  // The static frame and the collider-to-frame matrix, without rebuilding shapes.
  void ComputeGeometryFrameOnly(ColliderImpl& ci);
  void BuildDirty();
  // Every transform change anywhere takes a number from one process-wide counter; bumping a
  // private probe and finding the number just after the probe's previous one proves that no
  // transform moved in between, so a query right after another skips the scan.
  bool TransformsMovedSinceLastLook();
  void SyncLight();
  void SyncFull();

  // ----- stepping

  void Step(float dt);
  void WriteBack();
  void Deliver();
  // The enabled components of the collider's object, held weakly: a callback may end any of
  // them (or both colliders) before the next one runs.
  static std::vector<Ref<Component>> Receivers(Collider2D* self);
  static bool StillThere(const Ref<Collider2D>& c);
  void SendTrigger(Collider2D* self, Collider2D* other);
  void SendCollision(Collider2D* self, Collider2D* other, Vec2 point, Vec2 relVel);
};

// The one physics state of the process.
State& S();
// The body's Box2D side after a light sync, or null while it is not registered.
BodyImpl* ReadyBody(const Rigidbody2D* rb);

}  // namespace engine::physics::detail
