// Physics state: Box2D bodies and fixtures made from the components, and waking what a change
// touches.
#include "engine/physics/PhysicsState.h"

namespace engine::physics::detail {

void State::DestroyShapes(ColliderImpl& ci) {
  if (ci.body && ci.body->b) {
    b2Body* body = ci.body->b;
    // Box2D recomputes a moving body's mass over all its remaining fixtures after each fixture
    // it destroys. With the densities of the fixtures to go set to none first, each of those
    // passes skips them, and the last one (over the fixtures that stay) gives the same mass,
    // bit for bit, while the body does not turn and no velocity component is -0: each step of
    // the mass centre then leaves the velocity as it was (see AddFixtures).
    const b2Vec2 v = body->GetLinearVelocity();
    if (ci.fixtures.size() > 1 && body->GetType() == b2_dynamicBody && body->GetAngularVelocity() == 0 &&
        !(v.x == 0 && std::signbit(v.x)) && !(v.y == 0 && std::signbit(v.y)))
      for (b2Fixture* f : ci.fixtures) f->SetDensity(0);
    for (b2Fixture* f : ci.fixtures) body->DestroyFixture(f);
  }
  ci.fixtures.clear();
  for (auto& [wi, body] : ci.copies) worlds[static_cast<size_t>(wi)]->w->DestroyBody(body);
  ci.copies.clear();
}

void State::SaveMotion(BodyImpl& bi) {
  if (!bi.b) return;
  bi.vel = bi.b->GetLinearVelocity();
  bi.angVel = bi.b->GetAngularVelocity();
  bi.awake = bi.b->IsAwake();
}

void State::DestroyBody(BodyImpl& bi) {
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

void State::CreateBody(BodyImpl& bi) {
  int wi = layerWorld[static_cast<size_t>(bi.layer)];
  if (wi < 0) return;
  Transform* t = bi.rb->transform();
  Vec2 p = t->position().xy();
  float deg = t->rotation();
  if (!Finite(p) || !std::isfinite(deg)) {
    Log::Error("Rigidbody2D on " + bi.rb->gameObject()->name() +
               ": transform is not finite; body placed at the origin");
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

void State::ApplySettings(BodyImpl& bi, b2BodyDef& def) {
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

bool State::SettingsChanged(const BodyImpl& bi) const {
  const Rigidbody2D* rb = bi.rb;
  return rb->gravityScale != bi.gravityScale || rb->linearDrag != bi.linearDrag || rb->angularDrag != bi.angularDrag ||
         rb->fixedRotation != bi.fixedRotation || rb->collisionDetectionMode != bi.cdm;
}

void State::ReapplySettings(BodyImpl& bi) {
  b2BodyDef def;
  ApplySettings(bi, def);
  if (!bi.b) return;
  bi.b->SetGravityScale(def.gravityScale);
  bi.b->SetLinearDamping(def.linearDamping);
  bi.b->SetAngularDamping(def.angularDamping);
  bi.b->SetFixedRotation(def.fixedRotation);
  bi.b->SetBullet(def.bullet);
}

void State::ComputeGeometry(ColliderImpl& ci) {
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
  // Under the identity the points keep their values (only a zero's sign may change), so a piece
  // already safe stays so and has nothing to clean: the checks are skipped for it.
  const bool identity = R.a == 1 && R.b == 0 && R.c == 0 && R.d == 1 && R.tx == 0 && R.ty == 0;
  auto addPiece = [&](Piece p, bool safe = false) {
    for (auto& v : p) v = R.Apply(v);
    if (!(safe && identity)) {
      if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
      p = physics::CleanPiece(std::move(p));
    }
    if ((safe && identity) || physics::PieceIsSafe(p)) {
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
        Log::Warning("CircleCollider2D on " + name + ": radius " + std::to_string(r) +
                     " is not positive; it has no shape");
        ci.radius = 0;
      }
      break;
    }
    case Kind::Box: {
      Vec2 h = static_cast<BoxCollider2D*>(c)->size * 0.5f;
      Vec2 o = c->offset;
      if (!(h.x > 0 && h.y > 0) ||
          !addPiece({{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}}))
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
      // The decomposition hands out safe pieces only.
      for (const Piece& p : ci.localPieces)
        if (!addPiece(p, true)) ++dropped;
      if (dropped > 0)
        Log::Warning("PolygonCollider2D on " + name + ": " + std::to_string(dropped) +
                     " piece(s) too thin at this scale were left out");
      break;
    }
  }
}

uint64_t State::ChainVersion(const ColliderImpl& ci) const {
  // Local versions of the objects between the collider and its body (the body excluded).
  if (!ci.body) return 0;
  uint64_t v = 0;
  const GameObject* stop = ci.body->rb->gameObject();
  for (const GameObject* g = ci.c->gameObject(); g && g != stop; g = g->parentObject())
    v = std::max(v, g->transform()->LocalVersion());
  return v;
}

void State::AddFixtures(ColliderImpl& ci, b2Body* body, std::vector<b2Fixture*>* out) {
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
  // Box2D recomputes a moving body's mass over all its fixtures for each fixture added with a
  // density. Added massless, with the densities set after and the mass computed once, the body
  // ends the same, bit for bit, while it does not turn and no velocity component is -0: then
  // each step of the mass centre leaves the velocity as it was (v + 0 is v, and +0 stays +0).
  const float density = fd.density;
  const b2Vec2 v = body->GetLinearVelocity();
  const bool massOnce = density > 0 && ci.framePieces.size() > 1 && body->GetType() == b2_dynamicBody &&
                        body->GetAngularVelocity() == 0 && !(v.x == 0 && std::signbit(v.x)) &&
                        !(v.y == 0 && std::signbit(v.y));
  if (massOnce) fd.density = 0;
  b2Fixture* last = nullptr;
  size_t made = 0;
  for (const Piece& p : ci.framePieces) {
    b2Vec2 pts[b2_maxPolygonVertices];
    for (size_t i = 0; i < p.size(); ++i) pts[i] = ToB2(p[i]);
    b2PolygonShape s;
    s.Set(pts, static_cast<int32>(p.size()));
    s.m_radius = kPolygonSkin;
    fd.shape = &s;
    b2Fixture* f = body->CreateFixture(&fd);
    if (out) out->push_back(f);
    last = f;
    ++made;
  }
  if (massOnce && last) {
    // The fixtures just made are the first `made` of the body's list (each is put in front).
    b2Fixture* f = body->GetFixtureList();
    for (size_t i = 0; i < made && f; ++i, f = f->GetNext()) f->SetDensity(density);
    body->ResetMassData();
  }
}

void State::WakeAround(b2World* w, const b2AABB& box) {
  struct Q : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      if (f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
      return true;
    }
  } q;
  w->QueryAABB(&q, box);
}

void State::WakeTouching(b2Body* body) {
  for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next)
    if (ce->other->GetType() != b2_staticBody) ce->other->SetAwake(true);
}

void State::Build(ColliderImpl& ci) {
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

}  // namespace engine::physics::detail
