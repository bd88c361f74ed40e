// Physics state: bringing Box2D up to date with the scene (attachments, polled fields, bodies,
// static copies, dirty colliders) before each step, query or body call.
#include "engine/physics/PhysicsState.h"

namespace engine::physics::detail {

// Carries scene changes into Box2D in dependency order: attachments, worlds, bodies, shapes, then
// static poses. Work is found through the attachDirty and bodiesDirty flags, the dirty collider
// list, and transform version numbers compared with the last ones seen. SyncFull, used before a
// step, first polls component fields and raises those same flags; SyncLight skips the polling and
// returns early when nothing is pending.
void State::ResolveAttachments() {
  attachDirty = false;
  for (auto& ci : colliders) ResolveAttachment(*ci);
}

// Climbs from the collider's object to the nearest one with a registered body. When the result is
// unchanged it returns without marking the collider dirty, which PollFields relies on.
void State::ResolveAttachment(ColliderImpl& ci) {
  Rigidbody2D* found = nullptr;
  for (GameObject* g = ci.c->gameObject(); g && !found; g = g->parentObject()) {
    auto held = bodyHolders.find(g);
    if (held == bodyHolders.end()) continue;
    // A registered body is the only one with an impl: with one on the object it is the one the
    // scan below would find. With more, the first in component order.
    if (held->second.size() == 1) {
      found = held->second.front();
      break;
    }
    for (auto& comp : g->components())
      if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->impl) {
        found = rb;
        break;
      }
  }
  // A static body is remembered in attachedRb but gives no moving body, so its colliders are
  // handled like static ones.
  BodyImpl* body = found && found->bodyType != RigidbodyType2D::Static ? static_cast<BodyImpl*>(found->impl) : nullptr;
  if (found == ci.attachedRb && body == ci.body) return;
  DestroyShapes(ci);
  Detach(ci);
  ci.attachedRb = found;
  ci.body = body;
  if (body) body->colliders.push_back(&ci);
  MarkDirty(&ci);
}

void State::PollFields() {
  for (auto& bi : bodies) {
    int layer = LayerOf(bi->rb->gameObject());
    if (layer != bi->layer || bi->rb->bodyType != bi->type) {
      bool wasStatic = bi->type == RigidbodyType2D::Static, isStatic = bi->rb->bodyType == RigidbodyType2D::Static;
      // The Box2D body is only removed here; SyncBodies makes the new one after UpdatePartition
      // has settled which world the layer belongs to.
      DestroyBody(*bi);
      bi->layer = layer;
      bi->type = bi->rb->bodyType;
      bodiesDirty = true;
      // Crossing between static and moving changes whether the colliders have a body at all, so
      // attachments must be resolved again.
      if (wasStatic != isStatic) attachDirty = true;
    } else if (SettingsChanged(*bi)) {
      ReapplySettings(*bi);
    }
  }
  for (auto& ci : colliders) {
    if (ci->needsBuild) continue;
    if (!(ReadSig(*ci) == ci->sig)) {
      MarkDirty(ci.get());
    } else if (ci->body && ci->c->gameObject() != ci->body->rb->gameObject() &&
               ChainVersion(*ci) != ci->seenChainVersion) {
      ResolveAttachment(*ci);
      // Still on the same body: the shapes are rebuilt only if the collider really shifted
      // relative to it, beyond the 1e-5 tolerance of NearlySame.
      if (!ci->needsBuild) {
        Mat2x3 old = ci->rel;
        ComputeGeometry(*ci);
        if (!NearlySame(old, ci->rel)) MarkDirty(ci.get());
      }
    }
  }
}

void State::SyncBodies() {
  for (auto& bi : bodies) {
    if (bi->type == RigidbodyType2D::Static) continue;
    if (!bi->b) {
      CreateBody(*bi);
      continue;
    }
    Transform* t = bi->rb->transform();
    uint64_t v = t->WorldVersion();
    if (v == bi->seenVersion) continue;
    // Stored before the pose is checked, so a non-finite pose is logged once per change and not on
    // every sync.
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
    // Box2D bodies have no scale; it is baked into the shapes, so they must be rebuilt.
    if (!(s == bi->scale)) {
      bi->scale = s;
      for (ColliderImpl* ci : bi->colliders) MarkDirty(ci);
    }
    treeStale = true;
  }
}

void State::SyncStatics() {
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
    // The matrix from collider to frame is baked into the shapes. While it is unchanged, a move
    // only needs new body poses.
    if (!NearlySame(oldRel, ci.rel)) {
      MarkDirty(&ci);  // scaled or re-shaped: new shapes
      continue;
    }
    if (oldXf.p == ci.frameXf.p && oldXf.q.s == ci.frameXf.q.s && oldXf.q.c == ci.frameXf.q.c) continue;
    for (auto& [wi, body] : ci.copies) {
      // The first wake call comes before the copy leaves its old place, the second uses the box at
      // the new pose, so bodies at both ends are covered.
      WakeTouching(body);
      body->SetTransform(ci.frameXf.p, ci.frameXf.q.GetAngle());
      WakeAround(worlds[static_cast<size_t>(wi)]->w.get(), WorldAABB(ci));
    }
    UpdateProxy(ci);
  }
}

// The frame takes only position and rotation, and rel keeps what remains, such as scale. An object
// at (3, 0), turned 90 degrees and scaled by 2, has a rel of pure scale 2; moving it to (5, 0)
// changes frameXf but not rel.
void State::ComputeGeometryFrameOnly(ColliderImpl& ci) {
  Transform* t = ci.c->transform();
  const Mat2x3& M = t->localToWorld();
  ci.frameXf.Set(b2Vec2(M.tx, M.ty), t->rotation() * kDeg2Rad);
  ci.rel = FromXf(ci.frameXf).Inverse() * M;
}

void State::BuildDirty() {
  // Building may mark others (never itself) dirty: loop until settled.
  while (!dirty.empty()) {
    std::vector<ColliderImpl*> todo;
    // Works on a private copy of the list, and clears dirtyListed before building, so a collider
    // marked during a build lands in the next round.
    todo.swap(dirty);
    for (ColliderImpl* ci : todo) {
      ci->dirtyListed = false;
      if (ci->needsBuild) Build(*ci);
    }
  }
}

bool State::TransformsMovedSinceLastLook() {
  probe.SetLocalRotation(0);
  uint64_t v = probe.LocalVersion();
  // With probeSeen at 40, a result of 41 means nothing moved; 43 means other transforms took 41
  // and 42.
  bool moved = v != probeSeen + 1;
  probeSeen = v;
  return moved;
}

// Bodies need layerWorld from the partition, and shapes need the bodies. SyncStatics skips
// colliders that still await a build, so it follows the first BuildDirty; the second one handles
// statics it found rescaled. Edits to plain component fields are not looked for here and wait for
// SyncFull.
void State::SyncLight() {
  if (!TransformsMovedSinceLastLook() && !attachDirty && !bodiesDirty && dirty.empty()) return;
  if (attachDirty) ResolveAttachments();
  if (bodiesDirty) UpdatePartition();
  SyncBodies();
  BuildDirty();
  SyncStatics();
  BuildDirty();
}

void State::SyncFull() {
  PollFields();
  SyncLight();
}

BodyImpl* ReadyBody(const Rigidbody2D* rb) {
  if (!rb->impl) return nullptr;
  S().SyncLight();
  return static_cast<BodyImpl*>(rb->impl);
}

}  // namespace engine::physics::detail
