#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody2D;

class Collider2D : public Component {
 public:
  void Fields(FieldIO& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool isTrigger = false;
  float density = 1;
  float friction = 0.3f;
  float bounciness = 0;
  Vec2 offset{};

  // The body this collider is attached to (own object or nearest ancestor), or null.
  Rigidbody2D* attachedRigidbody() const;
  bool OverlapPoint(Vec2 worldPoint) const;
  // Rebuilds the physics shapes after a change of the collider's geometry.
  void Rebuild();

  void* impl = nullptr;
};

class CircleCollider2D : public Collider2D {
  PW_COMPONENT(CircleCollider2D)
 public:
  void Fields(FieldIO& f) override;
  float radius = 0.5f;
  void SetRadius(float r) {
    radius = r;
    Rebuild();
  }
};

class BoxCollider2D : public Collider2D {
  PW_COMPONENT(BoxCollider2D)
 public:
  void Fields(FieldIO& f) override;
  Vec2 size{1, 1};
};

// A list of closed paths in the object's local coordinates. Path 0 is the outline; every
// later path is a hole (inside it or cutting through its edge; one that misses the outline
// changes nothing). The solid area is the outline minus its holes, decomposed into convex
// pieces of at most 8 vertices (see physics/Decompose.h).
class PolygonCollider2D : public Collider2D {
  PW_COMPONENT(PolygonCollider2D)
 public:
  void Fields(FieldIO& f) override;
  int pathCount() const { return static_cast<int>(paths_.size()); }
  void SetPathCount(int n);
  const std::vector<Vec2>& GetPath(int i) const;
  void SetPath(int i, const std::vector<Vec2>& points);
  void AddPath(const std::vector<Vec2>& points);

 private:
  std::vector<std::vector<Vec2>> paths_;
};

}  // namespace engine
