// Plates held by screws through collision alone, layers, triggers, queries and callbacks.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestUtil.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;
using namespace phys_test;

namespace {

// Records every contact callback its object receives.
class ContactLog : public Component {
  PW_COMPONENT(ContactLog)
 public:
  std::vector<Collider2D*> triggers;
  std::vector<Collision2D> collisions;
  void OnTriggerEnter2D(Collider2D* other) override { triggers.push_back(other); }
  void OnCollisionEnter2D(const Collision2D& c) override { collisions.push_back(c); }
  int TriggersFrom(const GameObject* go) const {
    return static_cast<int>(
        std::count_if(triggers.begin(), triggers.end(), [&](Collider2D* c) { return c->gameObject() == go; }));
  }
  int CollisionsWith(const GameObject* go) const {
    return static_cast<int>(
        std::count_if(collisions.begin(), collisions.end(), [&](auto& c) { return c.gameObject == go; }));
  }
};

// A key that deactivates itself and makes a new collider when a plate enters.
class Vanish : public Component {
  PW_COMPONENT(Vanish)
 public:
  int hits = 0;
  void OnTriggerEnter2D(Collider2D*) override {
    ++hits;
    gameObject()->SetActive(false);
    GameObject* spawned = GameObject::Create("Spawned");
    spawned->AddComponent<CircleCollider2D>()->radius = 0.3f;
  }
};

float Dist(Vec2 a, Vec2 b) { return Vec2::Distance(a, b); }

bool Contains(const std::vector<Collider2D*>& v, const Collider2D* c) {
  return std::find(v.begin(), v.end(), c) != v.end();
}

}  // namespace

TEST_F(PhysicsTest, OneScrewPendulumSettlesBelowItWithoutJitter) {
  // A 3 x 1 plate pinned 1.2 to the left of its centre, starting level.
  MakeScrew({-1.2f, 0});
  Plate p = MakePlate(1, {0, 0}, 3, 1, {{-1.2f, 0}});
  // Settles within 1 degree of hanging straight down, centre below the screw, 1.2 away.
  Steps(330);
  EXPECT_NEAR(std::fmod(std::fabs(p.angle()), 360.0f), 90.0f, 1.0f);
  EXPECT_NEAR(p.pos().x, -1.2f, 0.03f);
  EXPECT_NEAR(p.pos().y, -1.2f, 0.03f);
  // No jitter: it comes to rest and stays there.
  Steps(150);
  EXPECT_TRUE(p.rb->IsSleeping());
  float lo = p.angle(), hi = lo;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    lo = std::min(lo, p.angle());
    hi = std::max(hi, p.angle());
  }
  EXPECT_LT(hi - lo, 1e-3f);
}

TEST_F(PhysicsTest, TwoScrewsHoldStillAndNoScrewFalls) {
  MakeScrew({-1, 2});
  MakeScrew({1, 2});
  Plate held = MakePlate(2, {0, 2}, 3, 1, {{-1, 0}, {1, 0}});
  Plate free = MakePlate(3, {8, 6}, 3, 1, {{-1, 0}, {1, 0}});  // its holes are under no screw
  Steps(1000);
  EXPECT_LT(Dist(held.pos(), {0, 2}), 1e-3f);
  EXPECT_NEAR(held.angle(), 0.0f, 0.05f);
  EXPECT_LT(free.pos().y, -13.0f);
}

TEST_F(PhysicsTest, ScrewsHoldEveryPlateLayer) {
  for (int n : {1, 8, 15}) {
    SCOPED_TRACE(n);
    Physics2D::Reset();
    Runtime::ResetAll();
    MakeScrew({0, 0});
    Plate p = MakePlate(n, {0.9f, 0}, 3, 1, {{-0.9f, 0}});
    Steps(200);
    EXPECT_LT(Dist(p.pos(), {0, -0.9f}), 0.05f);
  }
}

TEST_F(PhysicsTest, PinnedPlateSpunFastNeverEscapesItsScrew) {
  MakeScrew({0, 0});
  Plate p = MakePlate(4, {1, 0}, 3, 0.8f, {{-1, 0}});
  Steps(2);
  p.rb->SetAngularVelocity(60 * kRad2Deg);
  float worst = 0;
  for (int i = 0; i < 400; ++i) {
    Steps(1);
    worst = std::max(worst, std::fabs(Dist(p.pos(), {0, 0}) - 1.0f));
  }
  EXPECT_LT(worst, 0.05f);
}

TEST_F(PhysicsTest, SameLayerCollidesOtherLayersPassThrough) {
  // A shelf plate held by two screws; a plate dropped onto it from above.
  struct Case {
    int dropLayer;
    bool rests;
  } cases[] = {{5, true}, {6, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.dropLayer);
    Runtime::ResetAll();
    MakeScrew({-2, 0});
    MakeScrew({2, 0});
    MakePlate(5, {0, 0}, 5, 1, {{-2, 0}, {2, 0}});
    Plate drop = MakePlate(c.dropLayer, {0, 3}, 1.5f, 0.5f, {});
    Steps(120);
    if (c.rests)
      EXPECT_NEAR(drop.pos().y, 0.75f, 0.05f);
    else
      EXPECT_LT(drop.pos().y, -5.0f);
  }
}

TEST_F(PhysicsTest, KeyTriggerSeesPlatesOfAnyLayerOnceAndDoesNotPushThem) {
  // A key on "Default" (it collides with every plate layer), in the fall path of two plates
  // of different layers. Each plate passes through it and is reported once.
  GameObject* key = GameObject::Create("Key");
  key->SetLayer(Layer("Default"));
  key->transform()->SetPosition({0, -2, 0});
  auto* keyCol = key->AddComponent<CircleCollider2D>();
  keyCol->isTrigger = true;
  keyCol->radius = 0.5f;
  auto* keyLog = key->AddComponent<ContactLog>();
  // Many convex pieces: several holes in each plate.
  Plate a = MakePlate(1, {0, 0}, 2.5f, 1.2f, {{-0.8f, 0}, {0, 0.1f}, {0.8f, 0}});
  Plate b = MakePlate(15, {0, 3}, 2.5f, 1.2f, {{-0.8f, 0}, {0.8f, 0}});
  auto* aLog = a.go->AddComponent<ContactLog>();
  Steps(90);
  EXPECT_LT(a.pos().y, -8.0f);
  EXPECT_LT(b.pos().y, -8.0f);
  EXPECT_NEAR(a.pos().x, 0.0f, 1e-3f);  // not pushed sideways
  EXPECT_NEAR(a.angle(), 0.0f, 1e-3f);
  EXPECT_EQ(keyLog->TriggersFrom(a.go), 1);
  EXPECT_EQ(keyLog->TriggersFrom(b.go), 1);
  EXPECT_EQ(aLog->TriggersFrom(key), 1);
  EXPECT_TRUE(keyLog->collisions.empty());
}

TEST_F(PhysicsTest, CollisionEnterOncePerPairNotPerPiece) {
  // A plate of many pieces lands flat on a wide static box, and a second plate of the same
  // layer lands on it: one enter per pair and side, whatever the number of touching pieces.
  GameObject* floor = GameObject::Create("Floor");
  floor->transform()->SetPosition({0, -3, 0});
  floor->AddComponent<BoxCollider2D>()->size = {10, 1};
  auto* floorLog = floor->AddComponent<ContactLog>();
  Plate a = MakePlate(2, {0, 0}, 3, 1, {{-1, 0}, {0, 0}, {1, 0}});
  Plate b = MakePlate(2, {0, 2}, 3, 1, {{-1, 0}, {1, 0}});
  auto* aLog = a.go->AddComponent<ContactLog>();
  auto* bLog = b.go->AddComponent<ContactLog>();
  Steps(200);
  EXPECT_NEAR(a.pos().y, -2.0f, 0.05f);
  EXPECT_NEAR(b.pos().y, -1.0f, 0.05f);
  EXPECT_EQ(floorLog->CollisionsWith(a.go), 1);
  EXPECT_EQ(aLog->CollisionsWith(floor), 1);
  EXPECT_EQ(aLog->CollisionsWith(b.go), 1);
  EXPECT_EQ(bLog->CollisionsWith(a.go), 1);
  EXPECT_EQ(floorLog->CollisionsWith(b.go), 0);
  // The report describes the other side.
  const Collision2D& c = bLog->collisions.front();
  EXPECT_EQ(c.collider, a.poly);
  EXPECT_EQ(c.otherCollider, b.poly);
  EXPECT_EQ(c.rigidbody, a.rb);
  EXPECT_GT(c.relativeVelocity.y, 0.5f);  // a comes up towards b
  EXPECT_NEAR(c.point.y, -1.5f, 0.1f);
}

TEST_F(PhysicsTest, CallbacksMayDestroyAndCreateObjects) {
  GameObject* key = GameObject::Create("Key");
  key->transform()->SetPosition({0, -1, 0});
  auto* kc = key->AddComponent<CircleCollider2D>();
  kc->isTrigger = true;
  auto* v = key->AddComponent<Vanish>();
  MakePlate(3, {0, 0}, 2, 1, {});
  Steps(60);
  EXPECT_EQ(v->hits, 1);
  auto found = Physics2D::OverlapCircleAll({0, 0}, 0.1f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->gameObject()->name(), "Spawned");
}

TEST_F(PhysicsTest, HoleClearanceQueriesMatchTheAlignmentRule) {
  // A plate pinned by two screws with a third, empty hole at (1, 0): the clearance circle of
  // 0.375 is free of the plate when a board hole lies within 0.05 of the plate hole, and
  // blocked at 0.08.
  MakeScrew({-1, 0});
  MakeScrew({0, 0.1f});
  Plate p = MakePlate(7, {0, 0}, 3.5f, 1.2f, {{-1, 0}, {0, 0.1f}, {1, 0}}, true);
  Steps(100);
  struct Case {
    Vec2 offset;
    bool blocked;
  } cases[] = {{{0, 0}, false},    {{0.05f, 0}, false}, {{0, -0.05f}, false},   {{0.035f, 0.035f}, false},
               {{0.08f, 0}, true}, {{0, 0.08f}, true},  {{-0.06f, 0.06f}, true}};
  Vec2 hole = p.go->transform()->TransformPoint({1, 0});
  for (auto c : cases) {
    auto hits = Physics2D::OverlapCircleAll(hole + c.offset, 0.375f);
    EXPECT_EQ(Contains(hits, p.poly), c.blocked) << c.offset.x << ", " << c.offset.y;
  }
  // The hole's own trigger is always found there.
  auto hits = Physics2D::OverlapCircleAll(hole, 0.375f);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.back()->gameObject()->name(), "Hole");
}

TEST_F(PhysicsTest, AreaQueriesSeeEveryLayerInRegistrationOrder) {
  // Board (Basket, collides with nothing), a board hole trigger, a screw, a key and a plate,
  // all over one point; the query lists them in the order they became active.
  GameObject* board = GameObject::Create("Board");
  board->SetLayer(Layer("Basket"));
  board->AddComponent<BoxCollider2D>()->size = {10, 16};
  GameObject* hole = GameObject::Create("BoardHole", board->transform());
  hole->SetLayer(Layer("Basket"));
  hole->transform()->SetLocalPosition({1, 1, 0});
  auto* hc = hole->AddComponent<CircleCollider2D>();
  hc->isTrigger = true;
  hc->radius = 0.45f;
  MakePlate(9, {1, 1}, 3, 1, {{0, 0}});  // hole of the plate over the board hole
  CircleCollider2D* screw = MakeScrew({1, 1});
  auto hits = Physics2D::OverlapCircleAll({1, 1}, 0.45f);
  std::vector<std::string> names;
  for (auto* c : hits) names.push_back(c->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Board", "BoardHole", "Plate9", "Screw"}));
  // Stable across steps; the plate is held and stays found.
  Steps(30);
  EXPECT_EQ(Physics2D::OverlapCircleAll({1, 1}, 0.45f), hits);
  // A screw moved by code is found at its new place at once, without a step.
  screw->transform()->SetPosition({-3, 4, 0});
  EXPECT_FALSE(Contains(Physics2D::OverlapCircleAll({1, 1}, 0.2f), screw));
  EXPECT_TRUE(Contains(Physics2D::OverlapCircleAll({-3, 4}, 0.1f), screw));
  EXPECT_EQ(Physics2D::OverlapPoint({-3, 4})->gameObject(), board);
  EXPECT_TRUE(screw->OverlapPoint({-3.3f, 4}));
  EXPECT_FALSE(screw->OverlapPoint({-3.5f, 4}));
  // A re-activated collider goes to the end of the order.
  board->SetActive(false);
  board->SetActive(true);
  hits = Physics2D::OverlapCircleAll({-3, 4}, 0.1f);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0], screw);
}

TEST_F(PhysicsTest, ChildHoleTriggerMovesAndTurnsWithItsPlate) {
  MakeScrew({-1, 0});
  Plate p = MakePlate(10, {0, 0}, 3, 1, {{-1, 0}, {1, 0}}, true);
  auto holes = p.go->GetComponentsInChildren<CircleCollider2D>();
  ASSERT_EQ(holes.size(), 2u);
  EXPECT_EQ(holes[1]->attachedRigidbody(), p.rb);
  Steps(200);  // swings down about the screw at (-1, 0): the free hole ends below it
  Vec2 now = p.go->transform()->TransformPoint({1, 0});
  EXPECT_NEAR(now.x, -1.0f, 0.05f);
  EXPECT_NEAR(now.y, -2.0f, 0.05f);
  EXPECT_TRUE(Contains(Physics2D::OverlapCircleAll(now, 0.1f), holes[1]));
  EXPECT_FALSE(Contains(Physics2D::OverlapCircleAll({1, 0}, 0.3f), holes[1]));
  // Triggers add no mass: the plate weighs its solid area.
  float area = 3 * 1 - 2 * (16 * 0.5f * 0.45f * 0.45f * std::sin(2 * kPi / 16));
  EXPECT_NEAR(p.rb->mass(), area, 0.01f);
}

// A falling plate whose shape changes (a hole cut into it, so its pieces are made again) weighs
// and moves as a plate made with that shape, and a collider on its child keeps its weight.
TEST_F(PhysicsTest, PlateReshapedWhileFallingMovesAsOneMadeWithTheShape) {
  auto withKnob = [](Plate& p) {
    GameObject* knob = GameObject::Create("Knob", p.go->transform());
    knob->SetLayer(p.go->layer());
    knob->transform()->SetLocalPosition({1.5f, 0, 0});
    knob->AddComponent<CircleCollider2D>()->radius = 0.3f;
  };
  Plate cut = MakePlate(1, {-4, 0}, 4, 1.2f, {{-1.2f, 0}});
  Plate made = MakePlate(2, {4, 0}, 4, 1.2f, {{-1.2f, 0}, {1.2f, 0}});
  withKnob(cut);
  withKnob(made);
  // Screws off the middle, below both: the plates land on them and turn.
  MakeScrew({-4 + 0.6f, -3});
  MakeScrew({4 + 0.6f, -3});
  Steps(5);
  ASSERT_LT(cut.rb->velocity().y, 0);
  ASSERT_EQ(cut.rb->angularVelocity(), 0);  // moving, not turning
  cut.poly->AddPath(Circle16(kHoleRadius, {1.2f, 0}));
  Steps(1);
  const float area = 4 * 1.2f - 2 * (16 * 0.5f * kHoleRadius * kHoleRadius * std::sin(2 * kPi / 16)) + kPi * 0.09f;
  EXPECT_NEAR(cut.rb->mass(), area, 0.01f);
  EXPECT_NEAR(cut.rb->mass(), made.rb->mass(), 1e-4f);
  Steps(60);
  ASSERT_GT(std::fabs(made.angle()), 1.0f);  // it turned on the screw
  EXPECT_NEAR(cut.angle(), made.angle(), 0.05f);
  EXPECT_NEAR(cut.pos().y, made.pos().y, 1e-3f);
  EXPECT_NEAR(cut.pos().x + 8, made.pos().x, 1e-3f);
}

TEST_F(PhysicsTest, MovedScrewFreesASleepingPlateAtTheNextStep) {
  CircleCollider2D* screw = MakeScrew({0, 0});
  Plate p = MakePlate(11, {0, -1}, 1, 3, {{0, 1}});
  Steps(300);
  ASSERT_TRUE(p.rb->IsSleeping());
  Vec2 rest = p.pos();
  screw->transform()->SetPosition({5, 5, 0});
  Steps(1);
  EXPECT_TRUE(p.rb->IsAwake());
  Steps(30);
  EXPECT_LT(p.pos().y, rest.y - 1);
}

TEST_F(PhysicsTest, BodiesFollowTransformsSetByCode) {
  // The undo replay: the plate falls, then code puts it back over ~1 s with zero velocity
  // each frame, without stepping; physics then resumes from that pose, at rest.
  CircleCollider2D* left = MakeScrew({-2, 0});
  CircleCollider2D* right = MakeScrew({2, 0});
  Plate p = MakePlate(12, {0, 0}, 5, 1, {{-2, 0}, {2, 0}});
  Steps(20);
  left->transform()->SetPosition({-20, 20, 0});
  right->transform()->SetPosition({20, 20, 0});
  Steps(60);
  ASSERT_LT(p.pos().y, -5);
  Vec2 start = p.pos();
  float startAngle = p.angle();
  for (int f = 1; f <= 36; ++f) {
    float t = f / 36.0f;
    p.go->transform()->SetPositionAndRotation({start.x * (1 - t), start.y * (1 - t), 0}, startAngle * (1 - t));
    p.rb->SetVelocity({0, 0});
  }
  EXPECT_LT(Dist(p.rb->position(), {0, 0}), 1e-5f);
  EXPECT_EQ(p.rb->velocity(), Vec2(0, 0));
  left->transform()->SetPosition({-2, 0, 0});
  right->transform()->SetPosition({2, 0, 0});
  Steps(30);
  EXPECT_LT(Dist(p.pos(), {0, 0}), 0.01f);
  EXPECT_NEAR(p.angle(), 0.0f, 0.5f);
}

TEST_F(PhysicsTest, GravityChangeWakesSleepingBodies) {
  MakeScrew({0, 0});
  Plate p = MakePlate(13, {0, -1}, 0.9f, 3, {{0, 1}});
  Steps(300);
  ASSERT_TRUE(p.rb->IsSleeping());
  float hanging = p.angle();
  // The sideways nudge: set for a few frames, then back.
  Vec2 g = Physics2D::gravity();
  for (int i = 0; i < 10; ++i) {
    Physics2D::SetGravity({-1.5f, g.y});
    Steps(1);
  }
  EXPECT_GT(std::fabs(p.angle() - hanging), 1.0f);
  Physics2D::SetGravity(g);
  Steps(400);
  EXPECT_NEAR(p.angle(), hanging, 1.0f);
}

TEST_F(PhysicsTest, FallenPlatesAreParkedAndComeBackWhenMovedUp) {
  Plate p = MakePlate(14, {0, 0}, 2, 1, {});
  Steps(150);
  auto st = physics::GetStats();
  EXPECT_EQ(st.parked, 1);
  float y = p.pos().y;
  EXPECT_LT(y, Physics2D::parkingDepth());
  Steps(50);
  EXPECT_EQ(p.pos().y, y);  // parked: no motion, no cost
  EXPECT_TRUE(p.rb->IsSleeping());
  p.go->transform()->SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(physics::GetStats().parked, 0);
  EXPECT_LT(p.pos().y, 0);
  EXPECT_GT(p.pos().y, -0.1f);  // velocity was zeroed when parked
}

TEST_F(PhysicsTest, EachPlateLayerGetsItsOwnWorldWithScrewCopies) {
  for (int n = 1; n <= 15; ++n) MakePlate(n, {0, static_cast<float>(n)}, 1, 1, {});
  MakeScrew({5, 5});
  GameObject* board = GameObject::Create("Board");
  board->SetLayer(Layer("Basket"));
  board->AddComponent<BoxCollider2D>()->size = {10, 16};
  Steps(1);
  auto st = physics::GetStats();
  EXPECT_EQ(st.worlds, 15);
  EXPECT_EQ(st.staticCopies, 15);  // the screw once per plate world; the board in none
  EXPECT_NE(physics::WorldOfLayer(Layer("PlateLayer1")), physics::WorldOfLayer(Layer("PlateLayer2")));
  EXPECT_EQ(physics::WorldOfLayer(Layer("Basket")), -1);
  // A moving body on "Default" collides with every plate layer: one world for all.
  GameObject* ball = GameObject::Create("Ball");
  ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<CircleCollider2D>();
  Steps(1);
  EXPECT_EQ(physics::GetStats().worlds, 1);
  // Once it is gone, layers split again.
  GameObject::DestroyImmediate(ball);
  Steps(1);
  EXPECT_EQ(physics::GetStats().worlds, 15);
}

TEST_F(PhysicsTest, ChangedLayerAndRadiusTakeEffectAtTheNextStep) {
  // A hole object is made on one layer and put on its plate's layer afterwards; a screw's
  // radius is set after it became active.
  CircleCollider2D* screw = MakeScrew({0, 0});
  screw->radius = 0.2f;
  Plate p = MakePlate(1, {0, 0}, 3, 1, {{0, 0}});
  p.go->SetLayer(Layer("PlateLayer6"));
  Steps(1);
  screw->radius = kScrewRadius;
  Steps(100);
  EXPECT_LT(Dist(p.pos(), {0, 0}), 0.02f);
  EXPECT_NE(physics::WorldOfLayer(Layer("PlateLayer6")), -1);
  EXPECT_TRUE(Contains(Physics2D::OverlapCircleAll({0.4f, 0}, 0.05f), screw));
  EXPECT_FALSE(Contains(Physics2D::OverlapCircleAll({0.5f, 0}, 0.05f), screw));
  // A hole scaled after it became active (the game scales holes by 1.15): its circle grows
  // with the scale and stays on its plate.
  GameObject* hole = GameObject::Create("Hole", p.go->transform());
  auto* hc = hole->AddComponent<CircleCollider2D>();
  hc->isTrigger = true;
  hc->radius = 0.1f;
  hole->transform()->SetLocalScale({1.15f, 1.15f, 1.15f});
  Steps(1);
  Vec2 c = hole->transform()->position().xy();
  EXPECT_TRUE(Contains(Physics2D::OverlapCircleAll(c + Vec2(0.11f, 0), 0.001f), hc));
  EXPECT_FALSE(Contains(Physics2D::OverlapCircleAll(c + Vec2(0.12f, 0), 0.001f), hc));
  EXPECT_EQ(hc->attachedRigidbody(), p.rb);
}

TEST_F(PhysicsTest, BadStepsAndValuesAreRefused) {
  LogCapture cap;
  Plate p = MakePlate(1, {0, 0}, 1, 1, {});
  Physics2D::Simulate(-1);
  Physics2D::Simulate(NAN);
  Physics2D::SetGravity({NAN, 0});
  p.rb->SetVelocity({INFINITY, 0});
  Steps(1);
  EXPECT_TRUE(cap.ContainsPrefix("Physics2D::Simulate"));
  EXPECT_TRUE(cap.ContainsPrefix("Physics2D: gravity"));
  EXPECT_TRUE(std::isfinite(p.pos().x));
  EXPECT_LT(p.pos().y, 0);
}

TEST_F(PhysicsTest, TriggerMadeOverASleepingPlateStillReportsIt) {
  MakeScrew({-1, 0});
  MakeScrew({1, 0});
  Plate p = MakePlate(4, {0, 0}, 3, 1, {{-1, 0}, {1, 0}});
  Steps(200);
  ASSERT_TRUE(p.rb->IsSleeping());
  GameObject* key = GameObject::Create("Key");
  key->transform()->SetPosition({0, 0.2f, 0});
  auto* kc = key->AddComponent<CircleCollider2D>();
  kc->isTrigger = true;
  kc->radius = 0.3f;
  auto* log = key->AddComponent<ContactLog>();
  Steps(2);
  EXPECT_EQ(log->TriggersFrom(p.go), 1);
  Steps(50);
  EXPECT_EQ(log->TriggersFrom(p.go), 1);
  EXPECT_LT(Dist(p.pos(), {0, 0}), 1e-3f);
}

TEST_F(PhysicsTest, CopiedPlateTemplateKeepsItsBodyAndPaths) {
  // Scenes and templates carry the physics fields: a copy behaves like the original.
  Plate p = MakePlate(3, {0, 0}, 2, 1, {{0.5f, 0}}, true);
  p.rb->gravityScale = 0.5f;
  p.poly->friction = 0.1f;
  GameObject* copy = GameObject::Instantiate(p.go);
  copy->transform()->SetPosition({10, 0, 0});
  auto* rb = copy->GetComponent<Rigidbody2D>();
  auto* poly = copy->GetComponent<PolygonCollider2D>();
  ASSERT_TRUE(rb && poly);
  EXPECT_EQ(rb->gravityScale, 0.5f);
  EXPECT_EQ(poly->friction, 0.1f);
  ASSERT_EQ(poly->pathCount(), 2);
  EXPECT_EQ(poly->GetPath(1), p.poly->GetPath(1));
  Steps(20);
  // Same fields, same motion as the original.
  EXPECT_NEAR(copy->transform()->position().y, p.pos().y, 1e-4f);
  EXPECT_LT(p.pos().y, -0.5f);
  Vec2 hole = copy->transform()->TransformPoint({0.5f, 0});
  auto hits = Physics2D::OverlapCircleAll(hole, 0.3f);
  ASSERT_EQ(hits.size(), 1u);  // the copied hole trigger, not the plate
  EXPECT_EQ(hits[0]->attachedRigidbody(), rb);
}

TEST_F(PhysicsTest, ResetForgetsEverything) {
  MakeScrew({0, 0});
  MakePlate(1, {0, 0}, 2, 1, {{0, 0}});
  Physics2D::SetGravity({3, -2});
  Steps(1);
  Runtime::ResetAll();
  EXPECT_EQ(Physics2D::gravity(), Project::Settings().gravity);
  auto st = physics::GetStats();
  EXPECT_EQ(st.bodies, 0);
  EXPECT_EQ(st.colliders, 0);
  EXPECT_EQ(st.worlds, 0);
  EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 5).empty());
}
