// Small scene builders for the physics tests: plates with hole paths, screws, keys, and a
// fixture that resets the engine with the project's layers and collision matrix.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/physics/Shapes.h"

namespace phys_test {

using namespace engine;

constexpr float kHoleRadius = 0.45f;
constexpr float kScrewRadius = 0.44f;
constexpr float kStep = 0.03f;

inline int Layer(const char* name) { return Project::LayerIndex(name); }

struct Plate {
  GameObject* go = nullptr;
  Rigidbody2D* rb = nullptr;
  PolygonCollider2D* poly = nullptr;
  Vec2 pos() const { return go->transform()->position().xy(); }
  float angle() const { return go->transform()->rotation(); }
};

// A dynamic plate of w x h on PlateLayer<n> with 16-point holes at the given local points
// and, when asked, a trigger child object per hole (the plate hole of the game).
inline Plate MakePlate(int n, Vec2 at, float w, float h, const std::vector<Vec2>& holes, bool holeObjects = false,
                       float deg = 0) {
  Plate p;
  p.go = GameObject::Create("Plate" + std::to_string(n));
  p.go->SetLayer(Layer(("PlateLayer" + std::to_string(n)).c_str()));
  p.go->transform()->SetPositionAndRotation({at.x, at.y, 0}, deg);
  p.rb = p.go->AddComponent<Rigidbody2D>();
  p.rb->collisionDetectionMode = CollisionDetectionMode2D::Discrete;
  p.poly = p.go->AddComponent<PolygonCollider2D>();
  p.poly->AddPath(RectPath(w, h));
  for (Vec2 c : holes) p.poly->AddPath(Circle16(kHoleRadius, c));
  if (holeObjects)
    for (Vec2 c : holes) {
      GameObject* hole = GameObject::Create("Hole", p.go->transform());
      hole->SetLayer(p.go->layer());
      hole->transform()->SetLocalPosition({c.x, c.y, 0});
      auto* cc = hole->AddComponent<CircleCollider2D>();
      cc->isTrigger = true;
      cc->radius = kHoleRadius;
    }
  return p;
}

inline CircleCollider2D* MakeScrew(Vec2 at, const char* name = "Screw") {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(Layer("Screw"));
  go->transform()->SetPosition({at.x, at.y, 0});
  auto* c = go->AddComponent<CircleCollider2D>();
  c->radius = kScrewRadius;
  c->friction = 0;
  return c;
}

inline void Steps(int steps) {
  for (int i = 0; i < steps; ++i) Physics2D::Simulate(kStep);
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime::ResetAll();
    ASSERT_TRUE(Project::Load(std::string(PINWOOD_SOURCE_DIR) + "/content/project.json"));
    Physics2D::Reset();
    Log::SetEchoToStderr(false);
  }
  void TearDown() override {
    Runtime::ResetAll();
    Log::SetEchoToStderr(true);
  }
};

}  // namespace phys_test
