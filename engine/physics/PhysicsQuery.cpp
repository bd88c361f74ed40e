// Physics state: the dynamic tree of every collider that area queries search.
#include "engine/physics/PhysicsState.h"

namespace engine::physics::detail {

// Finds the colliders that a circle touches, in two stages: a dynamic tree of world-space boxes
// gives candidates, and an exact test in each collider's own frame decides. FrameTransform
// supplies that frame for both stages, from the live Box2D body when there is one and from the
// stored static pose otherwise. After a step the boxes lag behind the bodies, so Query refreshes
// them before it searches.
b2Transform State::FrameTransform(const ColliderImpl& ci) const {
  if (ci.body && ci.body->b) return ci.body->b->GetTransform();
  return ci.frameXf;
}

b2AABB State::WorldAABB(const ColliderImpl& ci) const {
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
  // A collider without pieces gets a zero-size box at its frame's origin, so the tree never
  // receives uninitialised bounds.
  if (!any) box.lowerBound = box.upperBound = xf.p;
  return box;
}

void State::UpdateProxy(ColliderImpl& ci) {
  b2AABB box = WorldAABB(ci);
  if (ci.proxy < 0)
    ci.proxy = tree.CreateProxy(box, &ci);
  else
    tree.MoveProxy(ci.proxy, box, b2Vec2(0, 0));
}

// The query point moves into the frame instead of every vertex moving out; the frame is rigid, so
// distances are kept. A point inside or on the edge hits even with r = 0, otherwise the gap must
// be strictly less than r: for a circle of radius 1 whose centre is 2.5 away the gap is 1.5, so r
// = 1.5 misses and r = 1.6 hits.
bool State::Overlaps(const ColliderImpl& ci, Vec2 centre, float r) const {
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

std::vector<ColliderImpl*> State::Query(Vec2 centre, float r) {
  SyncLight();
  RefreshTree();
  std::vector<ColliderImpl*> out;
  // Written as !(r >= 0) so that NaN is refused too.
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
  // Tree order depends on how the tree was built; serials give registration order, so results are
  // repeatable.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
  return out;
}

void State::RefreshTree() {
  if (!treeStale) return;
  for (auto& bi : bodies)
    if (bi->b)
      for (ColliderImpl* ci : bi->colliders) UpdateProxy(*ci);
  treeStale = false;
}

}  // namespace engine::physics::detail
