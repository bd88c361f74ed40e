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

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1;
  float linearDrag = 0.3f;
  float angularDrag = 4;
  bool fixedRotation = false;
  CollisionDetectionMode2D collisionDetectionMode = CollisionDetectionMode2D::Continuous;
  RigidbodyInterpolation2D interpolation = RigidbodyInterpolation2D::None;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degPerSec);
  float mass() const;             // from the colliders' density and area
  Vec2 position() const;          // world
  float rotation() const;         // degrees
  void WakeUp();
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }

  // Opaque handle for the physics module.
  void* impl = nullptr;
};

}  // namespace engine
