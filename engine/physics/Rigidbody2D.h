#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };
enum class RigidbodyInterpolation2D { None = 0, Interpolate = 1, Extrapolate = 2 };

class Rigidbody2D : public Component {
  PW_COMPONENT(Rigidbody2D)
 public:
  void Fields(FieldIO& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Fields may be changed at any time; changes take effect at the next Simulate.
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1;
  float linearDrag = 0.3f;
  float angularDrag = 4;
  bool fixedRotation = false;
  // Moving bodies are always swept against static colliders (screws); Continuous also sweeps
  // against other moving bodies (Box2D "bullet"), which costs more.
  CollisionDetectionMode2D collisionDetectionMode = CollisionDetectionMode2D::Continuous;
  // Kept for scenes. The world steps once per frame and writes poses at once, so there is
  // nothing between steps to interpolate; it has no effect.
  RigidbodyInterpolation2D interpolation = RigidbodyInterpolation2D::None;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degPerSec);
  float mass() const;      // from the colliders' density and area (triggers weigh nothing); 0 unless dynamic
  Vec2 position() const;   // world
  float rotation() const;  // degrees
  void WakeUp();
  // A parked body (fallen below Physics2D::parkingDepth()) counts as sleeping.
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }

  // Opaque handle for the physics module.
  void* impl = nullptr;
};

}  // namespace engine
