// 2D physics over Box2D. The world never steps by itself: game code calls Simulate(dt).
//
// Components: Rigidbody2D (dynamic / kinematic / static), and colliders (CircleCollider2D,
// BoxCollider2D, PolygonCollider2D) that attach to the Rigidbody2D on their own object or
// the nearest ancestor; a collider without any body is static and follows its transform
// when code moves it. Layers are the GameObject's layer; which layers collide comes from
// content/project.json. Triggers (isTrigger) report but never push.
//
// Layers and worlds: bodies on layers that can collide (directly or through a chain of layers)
// share one Box2D world; keep layers that need not meet apart so each group steps alone (see
// PhysicsWorld.h). A layer that collides with every other joins them all into one world.
//
// After each Simulate, OnCollisionEnter2D / OnTriggerEnter2D are delivered to the enabled
// components of both colliders' objects, once per pair of colliders that started touching
// (not once per convex piece). A trigger touching a trigger reports too when one of them
// moves; two colliders that never move never report.
//
// Gravity: SetGravity wakes every sleeping body when the value really changes (Box2D alone
// would leave them asleep under a sideways nudge).
//
// Moving colliders: setting the transform of a static collider (a screw) moves it at the next
// Simulate or query and wakes the bodies touching its old and new place; setting the
// transform of a body teleports the body there (velocity untouched: zero it with
// SetVelocity / SetAngularVelocity when that is meant).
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
  Vec2 relativeVelocity{};              // the other side's velocity minus this side's, at the point
};

class Physics2D {
 public:
  static Vec2 gravity();
  static void SetGravity(Vec2 g);
  // Advances the world by dt seconds in one step, then delivers contact callbacks.
  static void Simulate(float dt);
  // Every collider overlapping the circle (touching is not overlapping), triggers and static
  // colliders included, over all layers, at current transforms (a screw moved this frame is
  // found at its new place). A polygon's holes are empty: a circle inside a hole does not
  // find the plate. Order: the order colliders became active (registration order; a collider
  // enabled again goes last), so the same scene set up the same way gives the same order.
  static std::vector<Collider2D*> OverlapCircleAll(Vec2 centre, float radius);
  // The first collider (same order) containing the point, edges included, or null.
  static Collider2D* OverlapPoint(Vec2 p);
  // Makes moved transforms of static colliders and code-moved bodies take effect now
  // (Simulate does this itself before stepping).
  static void SyncTransforms();
  // Removes every body and collider from the physics side and restores the project's gravity
  // (Runtime::ResetAll calls it).
  static void Reset();
  // Dynamic bodies below this height are parked: no cost, no motion, velocity zeroed; moving
  // their transform above it brings them back. Default -25.
  static float parkingDepth();
  static void SetParkingDepth(float y);
};

}  // namespace engine
