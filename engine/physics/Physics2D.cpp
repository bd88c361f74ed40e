// Physics2D over Box2D 2.4: one b2World per group of layers whose moving bodies can touch
// (see PhysicsWorld.h), static colliders copied into the worlds that need them, and a
// separate tree of every collider for area queries.
//
// Components only register and unregister themselves; Box2D objects are made lazily by a
// sync pass (before each step, query or body call), so the order in which a body and its
// colliders become active does not matter. Box2D is never touched while it steps: contacts
// are collected by the listener and delivered after the step.
#include "engine/physics/Physics2D.h"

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
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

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

namespace {

using physics::Piece;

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
  std::vector<Piece> localPieces;  // polygon colliders: decomposition in collider-local space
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
int LayerOf(const GameObject* go) {
  int l = go->layer();
  if (l >= 0 && l < 32) return l;
  static std::unordered_set<const GameObject*> reported;
  if (reported.insert(go).second) {
    Log::Error("Physics2D: " + go->name() + " is on layer " + std::to_string(l) + ", outside 0..31; treated as layer 0");
  }
  return 0;
}

uint64_t PairKey(uint64_t a, uint64_t b) {
  if (a > b) std::swap(a, b);
  return (a << 32) ^ b;
}

ColliderImpl* FixtureOwner(b2Fixture* f) { return reinterpret_cast<ColliderImpl*>(f->GetUserData().pointer); }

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

Vec2 ToVec(b2Vec2 v) { return {v.x, v.y}; }
b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

Mat2x3 FromXf(const b2Transform& xf) {
  Mat2x3 m;
  m.a = xf.q.c;
  m.b = xf.q.s;
  m.c = -xf.q.s;
  m.d = xf.q.c;
  m.tx = xf.p.x;
  m.ty = xf.p.y;
  return m;
}

bool NearlySame(const Mat2x3& x, const Mat2x3& y) {
  const float e = 1e-5f;
  return std::fabs(x.a - y.a) < e && std::fabs(x.b - y.b) < e && std::fabs(x.c - y.c) < e &&
         std::fabs(x.d - y.d) < e && std::fabs(x.tx - y.tx) < e && std::fabs(x.ty - y.ty) < e;
}

// Whether p lies in the convex counter-clockwise piece (edges included) or closer than r to it.
bool PieceWithin(Vec2 p, const Piece& piece, float r) {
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

  State() {
    layerWorld.fill(-1);
    gravity = gravityAtWake = Project::Settings().gravity;
    Runtime::onReset.Add([] { Physics2D::Reset(); });
  }

  // ----- registration

  void MarkDirty(ColliderImpl* ci) {
    ci->needsBuild = true;
    if (!ci->dirtyListed) {
      ci->dirtyListed = true;
      dirty.push_back(ci);
    }
  }

  ColliderSig ReadSig(const ColliderImpl& ci) const {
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

  void RegisterCollider(Collider2D* c) {
    if (c->impl) return;
    auto ci = std::make_unique<ColliderImpl>();
    ci->c = c;
    ci->kind = dynamic_cast<CircleCollider2D*>(c) ? Kind::Circle : dynamic_cast<BoxCollider2D*>(c) ? Kind::Box : Kind::Polygon;
    ci->serial = nextSerial++;
    c->impl = ci.get();
    bySerial[ci->serial] = ci.get();
    MarkDirty(ci.get());
    colliders.push_back(std::move(ci));
    attachDirty = true;
  }

  void UnregisterCollider(Collider2D* c) {
    auto* ci = static_cast<ColliderImpl*>(c->impl);
    if (!ci) return;
    DestroyShapes(*ci);
    if (ci->proxy >= 0) tree.DestroyProxy(ci->proxy);
    if (ci->body) Detach(*ci);
    bySerial.erase(ci->serial);
    dirty.erase(std::remove(dirty.begin(), dirty.end(), ci), dirty.end());
    c->impl = nullptr;
    colliders.erase(std::find_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == ci; }));
  }

  void RegisterBody(Rigidbody2D* rb) {
    if (rb->impl) return;
    auto bi = std::make_unique<BodyImpl>();
    bi->rb = rb;
    bi->serial = nextSerial++;
    bi->layer = LayerOf(rb->gameObject());
    bi->type = rb->bodyType;
    rb->impl = bi.get();
    bodies.push_back(std::move(bi));
    attachDirty = bodiesDirty = true;
  }

  void UnregisterBody(Rigidbody2D* rb) {
    auto* bi = static_cast<BodyImpl*>(rb->impl);
    if (!bi) return;
    DestroyBody(*bi);
    for (ColliderImpl* ci : bi->colliders) {
      ci->body = nullptr;
      ci->attachedRb = nullptr;
      MarkDirty(ci);
    }
    for (auto& ci : colliders)
      if (ci->attachedRb == rb) {
        ci->attachedRb = nullptr;
        MarkDirty(ci.get());
      }
    rb->impl = nullptr;
    bodies.erase(std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == bi; }));
    attachDirty = bodiesDirty = true;
  }

  void Detach(ColliderImpl& ci) {
    if (!ci.body) return;
    auto& v = ci.body->colliders;
    v.erase(std::remove(v.begin(), v.end(), &ci), v.end());
    ci.body = nullptr;
  }

  // ----- Box2D objects

  void DestroyShapes(ColliderImpl& ci) {
    if (ci.body && ci.body->b)
      for (b2Fixture* f : ci.fixtures) ci.body->b->DestroyFixture(f);
    ci.fixtures.clear();
    for (auto& [wi, body] : ci.copies) worlds[static_cast<size_t>(wi)]->w->DestroyBody(body);
    ci.copies.clear();
  }

  void SaveMotion(BodyImpl& bi) {
    if (!bi.b) return;
    bi.vel = bi.b->GetLinearVelocity();
    bi.angVel = bi.b->GetAngularVelocity();
    bi.awake = bi.b->IsAwake();
  }

  void DestroyBody(BodyImpl& bi) {
    if (!bi.b) return;
    SaveMotion(bi);
    worlds[static_cast<size_t>(bi.world)]->w->DestroyBody(bi.b);
    bi.b = nullptr;
    bi.world = -1;
    for (ColliderImpl* ci : bi.colliders) {
      ci->fixtures.clear();  // gone with the body
      MarkDirty(ci);
    }
  }

  void CreateBody(BodyImpl& bi) {
    int wi = layerWorld[static_cast<size_t>(bi.layer)];
    if (wi < 0) return;
    Transform* t = bi.rb->transform();
    Vec2 p = t->position().xy();
    float deg = t->rotation();
    if (!Finite(p) || !std::isfinite(deg)) {
      Log::Error("Rigidbody2D on " + bi.rb->gameObject()->name() + ": transform is not finite; body placed at the origin");
      p = {0, 0};
      deg = 0;
    }
    b2BodyDef def;
    def.type = bi.type == RigidbodyType2D::Kinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = ToB2(p);
    def.angle = deg * kDeg2Rad;
    def.linearVelocity = bi.vel;
    def.angularVelocity = bi.angVel;
    def.awake = bi.awake;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&bi);
    ApplySettings(bi, def);
    bi.b = worlds[static_cast<size_t>(wi)]->w->CreateBody(&def);
    bi.world = wi;
    bi.lastPos = p;
    bi.lastAngle = def.angle;
    bi.seenVersion = t->WorldVersion();
    bi.scale = t->lossyScale();
    if (bi.parked) bi.b->SetEnabled(false);
    for (ColliderImpl* ci : bi.colliders) MarkDirty(ci);
  }

  void ApplySettings(BodyImpl& bi, b2BodyDef& def) {
    const Rigidbody2D* rb = bi.rb;
    bi.gravityScale = rb->gravityScale;
    bi.linearDrag = rb->linearDrag;
    bi.angularDrag = rb->angularDrag;
    bi.fixedRotation = rb->fixedRotation;
    bi.cdm = rb->collisionDetectionMode;
    def.gravityScale = std::isfinite(bi.gravityScale) ? bi.gravityScale : 1;
    def.linearDamping = std::isfinite(bi.linearDrag) ? std::max(0.0f, bi.linearDrag) : 0;
    def.angularDamping = std::isfinite(bi.angularDrag) ? std::max(0.0f, bi.angularDrag) : 0;
    def.fixedRotation = bi.fixedRotation;
    // Box2D always sweeps moving bodies against static ones; "continuous" adds the sweep
    // against other moving bodies.
    def.bullet = bi.cdm == CollisionDetectionMode2D::Continuous;
  }

  bool SettingsChanged(const BodyImpl& bi) const {
    const Rigidbody2D* rb = bi.rb;
    return rb->gravityScale != bi.gravityScale || rb->linearDrag != bi.linearDrag || rb->angularDrag != bi.angularDrag ||
           rb->fixedRotation != bi.fixedRotation || rb->collisionDetectionMode != bi.cdm;
  }

  void ReapplySettings(BodyImpl& bi) {
    b2BodyDef def;
    ApplySettings(bi, def);
    if (!bi.b) return;
    bi.b->SetGravityScale(def.gravityScale);
    bi.b->SetLinearDamping(def.linearDamping);
    bi.b->SetAngularDamping(def.angularDamping);
    bi.b->SetFixedRotation(def.fixedRotation);
    bi.b->SetBullet(def.bullet);
  }

  // Where the collider's geometry lives, and its shapes there.
  void ComputeGeometry(ColliderImpl& ci) {
    Collider2D* c = ci.c;
    Transform* t = c->transform();
    const Mat2x3& M = t->localToWorld();
    Mat2x3 frame;
    if (ci.body && ci.body->b) {
      frame = FromXf(ci.body->b->GetTransform());
    } else {
      float deg = t->rotation();
      ci.frameXf.Set(b2Vec2(M.tx, M.ty), deg * kDeg2Rad);
      frame = FromXf(ci.frameXf);
    }
    ci.rel = frame.Inverse() * M;
    ci.seenWorldVersion = t->WorldVersion();
    ci.seenChainVersion = ChainVersion(ci);
    ci.framePieces.clear();
    ci.pieceBoxes.clear();
    ci.circle = false;
    const std::string& name = c->gameObject()->name();
    const Mat2x3& R = ci.rel;
    auto addPiece = [&](Piece p) {
      for (auto& v : p) v = R.Apply(v);
      if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
      p = physics::CleanPiece(p);
      if (physics::PieceIsSafe(p)) {
        Vec2 lo = p[0], hi = p[0];
        for (Vec2 v : p) {
          lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
          hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
        }
        ci.pieceBoxes.push_back({lo, hi});
        ci.framePieces.push_back(std::move(p));
        return true;
      }
      return false;
    };
    switch (ci.kind) {
      case Kind::Circle: {
        float r = static_cast<CircleCollider2D*>(c)->radius;
        float sx = Vec2(R.a, R.b).Length(), sy = Vec2(R.c, R.d).Length();
        ci.circle = true;
        ci.centre = R.Apply(c->offset);
        ci.radius = r * std::max(sx, sy);
        if (!(ci.radius > 0) || !std::isfinite(ci.radius) || !Finite(ci.centre)) {
          Log::Warning("CircleCollider2D on " + name + ": radius " + std::to_string(r) + " is not positive; it has no shape");
          ci.radius = 0;
        }
        break;
      }
      case Kind::Box: {
        Vec2 h = static_cast<BoxCollider2D*>(c)->size * 0.5f;
        Vec2 o = c->offset;
        if (!(h.x > 0 && h.y > 0) || !addPiece({{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}}))
          Log::Warning("BoxCollider2D on " + name + ": size is degenerate; it has no shape");
        break;
      }
      case Kind::Polygon: {
        auto* pc = static_cast<PolygonCollider2D*>(c);
        if (ci.piecesDirty) {
          std::vector<std::vector<Vec2>> paths;
          for (int i = 0; i < pc->pathCount(); ++i) {
            auto p = pc->GetPath(i);
            for (auto& v : p) v += c->offset;
            paths.push_back(std::move(p));
          }
          ci.localPieces = physics::DecomposePaths(paths);
          ci.piecesDirty = false;
          if (ci.localPieces.empty() && pc->pathCount() > 0)
            Log::Warning("PolygonCollider2D on " + name + ": its paths enclose no solid area; it has no shape");
        }
        int dropped = 0;
        for (const Piece& p : ci.localPieces)
          if (!addPiece(p)) ++dropped;
        if (dropped > 0)
          Log::Warning("PolygonCollider2D on " + name + ": " + std::to_string(dropped) +
                       " piece(s) too thin at this scale were left out");
        break;
      }
    }
  }

  uint64_t ChainVersion(const ColliderImpl& ci) const {
    // Local versions of the objects between the collider and its body (the body excluded).
    if (!ci.body) return 0;
    uint64_t v = 0;
    const GameObject* stop = ci.body->rb->gameObject();
    for (const GameObject* g = ci.c->gameObject(); g && g != stop; g = g->parentObject())
      v = std::max(v, g->transform()->LocalVersion());
    return v;
  }

  void AddFixtures(ColliderImpl& ci, b2Body* body, std::vector<b2Fixture*>* out) {
    const Collider2D* c = ci.c;
    b2FixtureDef fd;
    fd.isSensor = c->isTrigger;
    // Triggers add no mass; negative or broken densities count as none.
    fd.density = (c->isTrigger || !(c->density > 0) || !std::isfinite(c->density)) ? 0 : c->density;
    fd.friction = std::isfinite(c->friction) ? std::max(0.0f, c->friction) : 0;
    fd.restitution = std::isfinite(c->bounciness) ? mathf::Clamp01(c->bounciness) : 0;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&ci);
    if (ci.circle) {
      if (ci.radius <= 0) return;
      b2CircleShape s;
      s.m_p = ToB2(ci.centre);
      s.m_radius = ci.radius;
      fd.shape = &s;
      b2Fixture* f = body->CreateFixture(&fd);
      if (out) out->push_back(f);
      return;
    }
    for (const Piece& p : ci.framePieces) {
      b2Vec2 pts[b2_maxPolygonVertices];
      for (size_t i = 0; i < p.size(); ++i) pts[i] = ToB2(p[i]);
      b2PolygonShape s;
      s.Set(pts, static_cast<int32>(p.size()));
      s.m_radius = kPolygonSkin;
      fd.shape = &s;
      b2Fixture* f = body->CreateFixture(&fd);
      if (out) out->push_back(f);
    }
  }

  void WakeAround(b2World* w, const b2AABB& box) {
    struct Q : b2QueryCallback {
      bool ReportFixture(b2Fixture* f) override {
        if (f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
        return true;
      }
    } q;
    w->QueryAABB(&q, box);
  }

  static void WakeTouching(b2Body* body) {
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next)
      if (ce->other->GetType() != b2_staticBody) ce->other->SetAwake(true);
  }

  void Build(ColliderImpl& ci) {
    DestroyShapes(ci);
    ci.sig = ReadSig(ci);
    ComputeGeometry(ci);
    ci.needsBuild = false;
    if (ci.body) {
      if (ci.body->b) AddFixtures(ci, ci.body->b, &ci.fixtures);
    } else {
      uint32_t bit = 1u << ci.sig.layer;
      for (size_t wi = 0; wi < worlds.size(); ++wi) {
        WorldSlot& ws = *worlds[wi];
        if (!(ws.needMask & bit)) continue;
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ci.frameXf.p;
        def.angle = ci.frameXf.q.GetAngle();
        def.userData.pointer = reinterpret_cast<uintptr_t>(&ci);
        b2Body* sb = ws.w->CreateBody(&def);
        AddFixtures(ci, sb, nullptr);
        ci.copies.push_back({static_cast<int>(wi), sb});
        // A sensor (or a screw) made over a sleeping body must still see it.
        WakeAround(ws.w.get(), WorldAABB(ci));
      }
    }
    UpdateProxy(ci);
  }

  // ----- query tree

  b2Transform FrameTransform(const ColliderImpl& ci) const {
    if (ci.body && ci.body->b) return ci.body->b->GetTransform();
    return ci.frameXf;
  }

  b2AABB WorldAABB(const ColliderImpl& ci) const {
    b2Transform xf = FrameTransform(ci);
    b2AABB box;
    if (ci.circle) {
      b2Vec2 c = b2Mul(xf, ToB2(ci.centre));
      box.lowerBound = c - b2Vec2(ci.radius, ci.radius);
      box.upperBound = c + b2Vec2(ci.radius, ci.radius);
      return box;
    }
    bool any = false;
    for (const Piece& p : ci.framePieces)
      for (Vec2 v : p) {
        b2Vec2 w = b2Mul(xf, ToB2(v));
        if (!any) {
          box.lowerBound = box.upperBound = w;
          any = true;
        } else {
          box.lowerBound = b2Min(box.lowerBound, w);
          box.upperBound = b2Max(box.upperBound, w);
        }
      }
    if (!any) box.lowerBound = box.upperBound = xf.p;
    return box;
  }

  void UpdateProxy(ColliderImpl& ci) {
    b2AABB box = WorldAABB(ci);
    if (ci.proxy < 0)
      ci.proxy = tree.CreateProxy(box, &ci);
    else
      tree.MoveProxy(ci.proxy, box, b2Vec2(0, 0));
  }

  bool Overlaps(const ColliderImpl& ci, Vec2 centre, float r) const {
    Vec2 local = ToVec(b2MulT(FrameTransform(ci), ToB2(centre)));
    if (ci.circle) {
      if (ci.radius <= 0) return false;
      float d = Vec2::Distance(local, ci.centre) - ci.radius;
      return d <= 0 || d < r;
    }
    for (size_t i = 0; i < ci.framePieces.size(); ++i) {
      const auto& [lo, hi] = ci.pieceBoxes[i];
      if (local.x < lo.x - r || local.y < lo.y - r || local.x > hi.x + r || local.y > hi.y + r) continue;
      if (PieceWithin(local, ci.framePieces[i], r)) return true;
    }
    return false;
  }

  std::vector<ColliderImpl*> Query(Vec2 centre, float r) {
    SyncLight();
    RefreshTree();
    std::vector<ColliderImpl*> out;
    if (!Finite(centre) || !(r >= 0) || !std::isfinite(r)) {
      Log::Warning("Physics2D: area query with a non-finite centre or a negative radius; nothing found");
      return out;
    }
    struct Cb {
      const State* s;
      Vec2 c;
      float r;
      std::vector<ColliderImpl*>* out;
      bool QueryCallback(int32 id) {
        auto* ci = static_cast<ColliderImpl*>(s->tree.GetUserData(id));
        if (s->Overlaps(*ci, c, r)) out->push_back(ci);
        return true;
      }
    } cb{this, centre, r, &out};
    b2AABB box;
    box.lowerBound = b2Vec2(centre.x - r, centre.y - r);
    box.upperBound = b2Vec2(centre.x + r, centre.y + r);
    tree.Query(&cb, box);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    return out;
  }

  void RefreshTree() {
    if (!treeStale) return;
    for (auto& bi : bodies)
      if (bi->b)
        for (ColliderImpl* ci : bi->colliders) UpdateProxy(*ci);
    treeStale = false;
  }

  // ----- partition

  // Ideal groups: the layers that hold moving bodies now, joined when they collide.
  std::vector<uint32_t> Groups(uint32_t layers) const {
    std::array<int, 32> parent{};
    for (int i = 0; i < 32; ++i) parent[static_cast<size_t>(i)] = i;
    auto find = [&](int x) {
      while (parent[static_cast<size_t>(x)] != x) x = parent[static_cast<size_t>(x)];
      return x;
    };
    for (int i = 0; i < 32; ++i)
      for (int j = i + 1; j < 32; ++j)
        if ((layers >> i & 1) && (layers >> j & 1) && Project::LayersCollide(i, j)) {
          int a = find(i), b = find(j);
          if (a != b) parent[static_cast<size_t>(a)] = b;
        }
    std::vector<uint32_t> groups;
    for (int i = 0; i < 32; ++i) {
      if (!(layers >> i & 1) || find(i) != i) continue;
      uint32_t g = 0;
      for (int j = 0; j < 32; ++j)
        if ((layers >> j & 1) && find(j) == i) g |= 1u << j;
      groups.push_back(g);
    }
    return groups;
  }

  // Keeps one world per group. New groups get new worlds and a group may grow into its world
  // cheaply; when groups must merge or split, every Box2D object is rebuilt (level set-up).
  void UpdatePartition() {
    bodiesDirty = false;
    uint32_t live = 0;
    for (auto& bi : bodies)
      if (bi->type != RigidbodyType2D::Static) live |= 1u << bi->layer;
    std::vector<uint32_t> groups = Groups(live);
    bool rebuild = false;
    std::vector<int> target(groups.size(), -1);
    for (size_t g = 0; g < groups.size(); ++g)
      for (size_t wi = 0; wi < worlds.size(); ++wi)
        if (worlds[wi]->layers & live & groups[g]) {
          if (target[g] >= 0) rebuild = true;  // two worlds must merge
          target[g] = static_cast<int>(wi);
        }
    for (auto& ws : worlds) {
      int hit = 0;
      for (uint32_t g : groups)
        if (ws->layers & live & g) ++hit;
      if (hit > 1) rebuild = true;  // a world holds groups that no longer touch
    }
    bool grown = false;
    if (rebuild) {
      TearDown();
      ++rebuilds;
      std::fill(target.begin(), target.end(), -1);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
      if (target[g] >= 0 && (worlds[static_cast<size_t>(target[g])]->layers & groups[g]) == groups[g]) continue;
      grown = true;
      if (target[g] < 0) {
        auto ws = std::make_unique<WorldSlot>();
        ws->w = std::make_unique<b2World>(ToB2(gravity));
        ws->w->SetContactFilter(&ws->filter);
        ws->w->SetContactListener(&ws->listener);
        target[g] = static_cast<int>(worlds.size());
        worlds.push_back(std::move(ws));
      }
      for (size_t wi = 0; wi < worlds.size(); ++wi)
        if (static_cast<int>(wi) != target[g]) worlds[wi]->layers &= ~groups[g];
      WorldSlot& ws = *worlds[static_cast<size_t>(target[g])];
      ws.layers |= groups[g];
    }
    if (!grown) return;
    layerWorld.fill(-1);
    for (size_t wi = 0; wi < worlds.size(); ++wi) {
      WorldSlot& ws = *worlds[wi];
      uint32_t need = 0;
      for (int l = 0; l < 32; ++l)
        if (ws.layers >> l & 1) {
          need |= Project::Settings().collides[static_cast<size_t>(l)];
          layerWorld[static_cast<size_t>(l)] = static_cast<int>(wi);
        }
      ws.needMask = need;
    }
    // Static colliders may now be needed in more worlds.
    for (auto& ci : colliders)
      if (!ci->body) MarkDirty(ci.get());
    // Bodies whose layer moved to another world.
    for (auto& bi : bodies)
      if (bi->b && bi->world != layerWorld[static_cast<size_t>(bi->layer)]) DestroyBody(*bi);
  }

  void TearDown() {
    for (auto& bi : bodies) {
      SaveMotion(*bi);
      bi->b = nullptr;
      bi->world = -1;
    }
    for (auto& ci : colliders) {
      ci->fixtures.clear();
      ci->copies.clear();
      MarkDirty(ci.get());
    }
    worlds.clear();
    layerWorld.fill(-1);
    touching.clear();
  }

  // ----- sync

  void ResolveAttachments() {
    attachDirty = false;
    for (auto& ci : colliders) ResolveAttachment(*ci);
  }

  void ResolveAttachment(ColliderImpl& ci) {
    Rigidbody2D* found = nullptr;
    for (GameObject* g = ci.c->gameObject(); g && !found; g = g->parentObject())
      for (auto& comp : g->components())
        if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->impl) {
          found = rb;
          break;
        }
    BodyImpl* body = found && found->bodyType != RigidbodyType2D::Static ? static_cast<BodyImpl*>(found->impl) : nullptr;
    if (found == ci.attachedRb && body == ci.body) return;
    DestroyShapes(ci);
    Detach(ci);
    ci.attachedRb = found;
    ci.body = body;
    if (body) body->colliders.push_back(&ci);
    MarkDirty(&ci);
  }

  // Polls what code may have changed without telling us: layers, body types and settings,
  // collider values, child colliders moved on their body.
  void PollFields() {
    for (auto& bi : bodies) {
      int layer = LayerOf(bi->rb->gameObject());
      if (layer != bi->layer || bi->rb->bodyType != bi->type) {
        bool wasStatic = bi->type == RigidbodyType2D::Static, isStatic = bi->rb->bodyType == RigidbodyType2D::Static;
        DestroyBody(*bi);
        bi->layer = layer;
        bi->type = bi->rb->bodyType;
        bodiesDirty = true;
        if (wasStatic != isStatic) attachDirty = true;
      } else if (SettingsChanged(*bi)) {
        ReapplySettings(*bi);
      }
    }
    for (auto& ci : colliders) {
      if (ci->needsBuild) continue;
      if (!(ReadSig(*ci) == ci->sig)) {
        MarkDirty(ci.get());
      } else if (ci->body && ci->c->gameObject() != ci->body->rb->gameObject() && ChainVersion(*ci) != ci->seenChainVersion) {
        ResolveAttachment(*ci);
        if (!ci->needsBuild) {
          Mat2x3 old = ci->rel;
          ComputeGeometry(*ci);
          if (!NearlySame(old, ci->rel)) MarkDirty(ci.get());
        }
      }
    }
  }

  void SyncBodies() {
    for (auto& bi : bodies) {
      if (bi->type == RigidbodyType2D::Static) continue;
      if (!bi->b) {
        CreateBody(*bi);
        continue;
      }
      Transform* t = bi->rb->transform();
      uint64_t v = t->WorldVersion();
      if (v == bi->seenVersion) continue;
      bi->seenVersion = v;
      // Moved by code: the body follows.
      Vec2 p = t->position().xy();
      float angle = t->rotation() * kDeg2Rad;
      if (!Finite(p) || !std::isfinite(angle)) {
        Log::Error("Rigidbody2D on " + bi->rb->gameObject()->name() + ": transform set to a non-finite pose; ignored");
        continue;
      }
      if (p == bi->lastPos && angle == bi->lastAngle && t->lossyScale() == bi->scale) continue;
      bi->b->SetTransform(ToB2(p), angle);
      bi->lastPos = p;
      bi->lastAngle = angle;
      if (bi->parked && p.y >= parkDepth) {
        bi->parked = false;
        bi->b->SetEnabled(true);
      }
      if (!bi->parked) bi->b->SetAwake(true);
      Vec3 s = t->lossyScale();
      if (!(s == bi->scale)) {
        bi->scale = s;
        for (ColliderImpl* ci : bi->colliders) MarkDirty(ci);
      }
      treeStale = true;
    }
  }

  void SyncStatics() {
    for (auto& cp : colliders) {
      ColliderImpl& ci = *cp;
      if (ci.body || ci.needsBuild) continue;
      Transform* t = ci.c->transform();
      uint64_t v = t->WorldVersion();
      if (v == ci.seenWorldVersion) continue;
      ci.seenWorldVersion = v;
      Mat2x3 oldRel = ci.rel;
      b2Transform oldXf = ci.frameXf;
      ComputeGeometryFrameOnly(ci);
      if (!NearlySame(oldRel, ci.rel)) {
        MarkDirty(&ci);  // scaled or re-shaped: new shapes
        continue;
      }
      if (oldXf.p == ci.frameXf.p && oldXf.q.s == ci.frameXf.q.s && oldXf.q.c == ci.frameXf.q.c) continue;
      for (auto& [wi, body] : ci.copies) {
        WakeTouching(body);
        body->SetTransform(ci.frameXf.p, ci.frameXf.q.GetAngle());
        WakeAround(worlds[static_cast<size_t>(wi)]->w.get(), WorldAABB(ci));
      }
      UpdateProxy(ci);
    }
  }

  // The static frame and the collider-to-frame matrix, without rebuilding shapes.
  void ComputeGeometryFrameOnly(ColliderImpl& ci) {
    Transform* t = ci.c->transform();
    const Mat2x3& M = t->localToWorld();
    ci.frameXf.Set(b2Vec2(M.tx, M.ty), t->rotation() * kDeg2Rad);
    ci.rel = FromXf(ci.frameXf).Inverse() * M;
  }

  void BuildDirty() {
    // Building may mark others (never itself) dirty: loop until settled.
    while (!dirty.empty()) {
      std::vector<ColliderImpl*> todo;
      todo.swap(dirty);
      for (ColliderImpl* ci : todo) {
        ci->dirtyListed = false;
        if (ci->needsBuild) Build(*ci);
      }
    }
  }

  // Every transform change anywhere takes a number from one process-wide counter; bumping a
  // private probe and finding the number just after the probe's previous one proves that no
  // transform moved in between, so a query right after another skips the scan.
  bool TransformsMovedSinceLastLook() {
    probe.SetLocalRotation(0);
    uint64_t v = probe.LocalVersion();
    bool moved = v != probeSeen + 1;
    probeSeen = v;
    return moved;
  }

  void SyncLight() {
    if (!TransformsMovedSinceLastLook() && !attachDirty && !bodiesDirty && dirty.empty()) return;
    if (attachDirty) ResolveAttachments();
    if (bodiesDirty) UpdatePartition();
    SyncBodies();
    BuildDirty();
    SyncStatics();
    BuildDirty();
  }

  void SyncFull() {
    PollFields();
    SyncLight();
  }

  // ----- stepping

  void Step(float dt) {
    SyncFull();
    stepping = true;
    enteredThisStep.clear();
    for (auto& ws : worlds) ws->w->Step(dt, kVelocityIterations, kPositionIterations);
    stepping = false;
    WriteBack();
    treeStale = true;
    Deliver();
  }

  void WriteBack() {
    for (auto& bi : bodies) {
      if (!bi->b || bi->parked) continue;
      Vec2 p = ToVec(bi->b->GetPosition());
      float angle = bi->b->GetAngle();
      if (p == bi->lastPos && angle == bi->lastAngle) continue;
      Transform* t = bi->rb->transform();
      float z = t->parent() ? t->position().z : t->localPosition().z;
      t->SetPositionAndRotation({p.x, p.y, z}, angle * kRad2Deg);
      bi->lastPos = p;
      bi->lastAngle = angle;
      bi->seenVersion = t->WorldVersion();
      if (bi->type == RigidbodyType2D::Dynamic && p.y < parkDepth) {
        bi->parked = true;
        bi->b->SetLinearVelocity(b2Vec2(0, 0));
        bi->b->SetAngularVelocity(0);
        bi->b->SetEnabled(false);
      }
    }
  }

  void Deliver() {
    if (events.empty()) return;
    std::vector<Event> list;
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
        SendCollision(a, b, e.point, e.velB - e.velA);
        if (bySerial.count(e.a) && bySerial.count(e.b)) SendCollision(b, a, e.point, e.velA - e.velB);
      }
    }
    delivering = false;
  }

  // The enabled components of the collider's object, held weakly: a callback may end any of
  // them (or both colliders) before the next one runs.
  static std::vector<Ref<Component>> Receivers(Collider2D* self) {
    std::vector<Ref<Component>> out;
    for (auto& comp : self->gameObject()->components())
      if (comp->isActiveAndEnabled()) out.emplace_back(comp.get());
    return out;
  }

  static bool StillThere(const Ref<Collider2D>& c) { return c && c.Get()->impl; }

  void SendTrigger(Collider2D* self, Collider2D* other) {
    Ref<Collider2D> s(self), o(other);
    for (auto& r : Receivers(self)) {
      Component* comp = r.Get();
      if (!comp || !comp->isActiveAndEnabled() || !StillThere(s) || !StillThere(o)) continue;
      comp->OnTriggerEnter2D(other);
    }
  }

  void SendCollision(Collider2D* self, Collider2D* other, Vec2 point, Vec2 relVel) {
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

  void Reset() {
    for (auto& ci : colliders) ci->c->impl = nullptr;
    for (auto& bi : bodies) bi->rb->impl = nullptr;
    for (auto& ci : colliders)
      if (ci->proxy >= 0) tree.DestroyProxy(ci->proxy);
    colliders.clear();
    bodies.clear();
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
};

State& S() {
  static State s;
  return s;
}

void Listener::BeginContact(b2Contact* contact) {
  State& s = S();
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  ColliderImpl* a = FixtureOwner(fa);
  ColliderImpl* b = FixtureOwner(fb);
  uint64_t key = PairKey(a->serial, b->serial);
  if (++s.touching[key] != 1) return;
  if (!s.enteredThisStep.insert(key).second) return;
  Event e;
  e.a = a->serial;
  e.b = b->serial;
  e.trigger = fa->IsSensor() || fb->IsSensor();
  b2Body* ba = fa->GetBody();
  b2Body* bb = fb->GetBody();
  b2Vec2 point = 0.5f * (ba->GetPosition() + bb->GetPosition());
  if (!e.trigger && contact->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    point = wm.points[0];
  }
  e.point = ToVec(point);
  e.velA = ToVec(ba->GetLinearVelocityFromWorldPoint(point));
  e.velB = ToVec(bb->GetLinearVelocityFromWorldPoint(point));
  s.events.push_back(e);
}

void Listener::EndContact(b2Contact* contact) {
  State& s = S();
  uint64_t key = PairKey(FixtureOwner(contact->GetFixtureA())->serial, FixtureOwner(contact->GetFixtureB())->serial);
  auto it = s.touching.find(key);
  if (it != s.touching.end() && --it->second <= 0) s.touching.erase(it);
}

BodyImpl* ReadyBody(const Rigidbody2D* rb) {
  if (!rb->impl) return nullptr;
  S().SyncLight();
  return static_cast<BodyImpl*>(rb->impl);
}

}  // namespace

// ----- Physics2D

Vec2 Physics2D::gravity() { return S().gravity; }

void Physics2D::SetGravity(Vec2 g) {
  State& s = S();
  if (!Finite(g)) {
    Log::Error("Physics2D: gravity must be finite; unchanged");
    return;
  }
  s.gravity = g;
  for (auto& ws : s.worlds) ws->w->SetGravity(ToB2(g));
  if ((g - s.gravityAtWake).Length() > kGravityWakeDelta) {
    s.gravityAtWake = g;
    for (auto& bi : s.bodies)
      if (bi->b && !bi->parked) bi->b->SetAwake(true);
  }
}

void Physics2D::Simulate(float dt) {
  State& s = S();
  if (s.stepping || s.delivering) {
    Log::Error("Physics2D::Simulate called from a contact callback; ignored");
    return;
  }
  if (dt == 0) return;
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
  auto hits = S().Query(p, 0);
  return hits.empty() ? nullptr : hits.front()->c;
}

void Physics2D::SyncTransforms() {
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
    if (bi->parked) ++st.parked;
    else if (bi->b && bi->b->IsAwake()) ++st.awake;
  }
  st.colliders = static_cast<int>(s.colliders.size());
  for (auto& ci : s.colliders) st.staticCopies += static_cast<int>(ci->copies.size());
  st.rebuilds = s.rebuilds;
  return st;
}
int WorldOfLayer(int layer) {
  if (layer < 0 || layer > 31) return -1;
  S().SyncLight();
  return S().layerWorld[static_cast<size_t>(layer)];
}
}  // namespace physics

// ----- Rigidbody2D

void Rigidbody2D::Fields(FieldIO& f) {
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
  return bi->b ? ToVec(bi->b->GetLinearVelocity()) : ToVec(bi->vel);
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!Finite(v)) {
    Log::Error("Rigidbody2D on " + gameObject()->name() + ": velocity must be finite; unchanged");
    return;
  }
  BodyImpl* bi = ReadyBody(this);
  if (!bi || bi->type == RigidbodyType2D::Static) return;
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
  bi->angVel = degPerSec * kDeg2Rad;
  if (bi->b && !bi->parked) bi->b->SetAngularVelocity(bi->angVel);
}

float Rigidbody2D::mass() const {
  BodyImpl* bi = ReadyBody(this);
  return bi && bi->b ? bi->b->GetMass() : 0;
}

Vec2 Rigidbody2D::position() const {
  BodyImpl* bi = ReadyBody(this);
  if (bi && bi->b) return ToVec(bi->b->GetPosition());
  return transform()->position().xy();
}

float Rigidbody2D::rotation() const {
  BodyImpl* bi = ReadyBody(this);
  if (bi && bi->b) return bi->b->GetAngle() * kRad2Deg;
  return transform()->rotation();
}

void Rigidbody2D::WakeUp() {
  BodyImpl* bi = ReadyBody(this);
  if (bi && bi->b && !bi->parked) bi->b->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() const {
  BodyImpl* bi = ReadyBody(this);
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
  if (f.reading()) Rebuild();
}

void Collider2D::OnEnable() { S().RegisterCollider(this); }
void Collider2D::OnDisable() { S().UnregisterCollider(this); }
void Collider2D::OnDestroy() { S().UnregisterCollider(this); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (impl) {
    S().SyncLight();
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
  if (f.reading()) Rebuild();
}

void PolygonCollider2D::SetPathCount(int n) {
  paths_.resize(static_cast<size_t>(std::max(0, n)));
  Rebuild();
}

const std::vector<Vec2>& PolygonCollider2D::GetPath(int i) const {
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
  if (i >= pathCount()) paths_.resize(static_cast<size_t>(i) + 1);
  paths_[static_cast<size_t>(i)] = points;
  Rebuild();
}

void PolygonCollider2D::AddPath(const std::vector<Vec2>& points) {
  paths_.push_back(points);
  Rebuild();
}

}  // namespace engine
