// 2D physics over Box2D. The world never steps by itself: game code calls Simulate(dt).
//
// Components: Rigidbody2D (dynamic / kinematic / static), and colliders (CircleCollider2D,
// BoxCollider2D, PolygonCollider2D) that attach to the Rigidbody2D on their own object or
// the nearest ancestor; a collider without any body is static and follows its transform
// when code moves it. Layers are the GameObject's layer; which layers collide comes from
// content/project.json. Triggers (isTrigger) report but never push.
//
// After each Simulate, OnCollisionEnter2D / OnTriggerEnter2D are delivered to the
// components of both objects, once per pair of objects that started touching.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;

struct Collision2D {
  Collider2D* collider = nullptr;       // the other object's collider
  Collider2D* otherCollider = nullptr;  // this object's collider
  Rigidbody2D* rigidbody = nullptr;     // the other object's body, if any
  GameObject* gameObject = nullptr;     // the other object
  Vec2 point{};                         // a contact point (world)
  Vec2 relativeVelocity{};
};

class Physics2D {
 public:
  static Vec2 gravity();
  static void SetGravity(Vec2 g);
  // Advances the world by dt seconds in one step, then delivers contact callbacks.
  static void Simulate(float dt);
  // Every collider overlapping the circle, triggers included, over all layers. Order: by
  // the collider's registration order (the order colliders became active), stable for a scene.
  static std::vector<Collider2D*> OverlapCircleAll(Vec2 centre, float radius);
  static Collider2D* OverlapPoint(Vec2 p);
  // Makes moved transforms of static colliders and code-moved bodies take effect now
  // (Simulate does this itself before stepping).
  static void SyncTransforms();
  static void Reset();
};

}  // namespace engine
