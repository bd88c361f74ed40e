#include "BoardHarness.h"

using namespace boardtest;
using engine::Vec2;

TEST(BoardGeometry, SquareAndCirclePoints) {
  auto sq = game::GameUtilities::CreateSquare(3, 1);
  const Vec2 want[4] = {{-1.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, -0.5f}, {-1.5f, -0.5f}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sq[i], want[i]) << i;
  auto c = game::GameUtilities::CreateCircle(0.45f, {1, 0});
  EXPECT_NEAR(c[0].x, 1.45f, 1e-6);
  EXPECT_NEAR(c[0].y, 0.0f, 1e-6);
  EXPECT_NEAR(c[4].x, 1.0f, 1e-6);
  EXPECT_NEAR(c[4].y, 0.45f, 1e-6);
  for (auto& p : c) EXPECT_NEAR(Vec2::Distance(p, {1, 0}), 0.45f, 1e-6);
  // The key's path: direction by angle and length linearly, not a straight line.
  Vec2 m = game::SlerpFromOrigin({2, 0}, {0, 1}, 0.5f);
  EXPECT_NEAR(m.Length(), 1.5f, 1e-5);
  EXPECT_NEAR(std::atan2(m.y, m.x), engine::kPi / 4, 1e-5);
}

// A screw over two plates of different layers cuts a hole into each, drawn on that plate's
// layer; the board gets a board hole without a collider path; a rectangle plate's outline
// is its drawn size.
TEST_F(BoardTest, HolesAreCutIntoEveryPlateUnderAScrew) {
  Start("two_layers");
  auto* lower = Plate("Lower");
  auto* upper = Plate("Upper");
  auto* lowerPoly = lower->gameObject()->GetComponent<engine::PolygonCollider2D>();
  auto* upperPoly = upper->gameObject()->GetComponent<engine::PolygonCollider2D>();
  EXPECT_EQ(lowerPoly->pathCount(), 3);  // outline + left and shared screw
  EXPECT_EQ(upperPoly->pathCount(), 3);  // outline + shared and top screw
  const Vec2 outline[4] = {{-2, 0.55f}, {2, 0.55f}, {2, -0.55f}, {-2, -0.55f}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lowerPoly->GetPath(0)[i], outline[i]) << i;
  auto holesOf = [](game::ElementPlate* p) {
    return p->gameObject()->GetComponentsInChildren<game::ElementHoleMask>();
  };
  ASSERT_EQ(holesOf(upper).size(), 2u);
  for (auto* h : holesOf(upper)) {
    EXPECT_FALSE(h->IsMainHole);
    EXPECT_EQ(engine::Project::LayerName(h->gameObject()->layer()), "PlateLayer2");
    EXPECT_EQ(h->imgHole2->sortingLayerName, "PlateLayer2");
    EXPECT_TRUE(h->mask->enabled());
    EXPECT_FALSE(h->transform()->GetChild(0)->gameObject()->activeSelf());  // board look off
    EXPECT_TRUE(h->transform()->GetChild(1)->gameObject()->activeSelf());   // plate look on
  }
  for (auto* h : holesOf(lower)) EXPECT_EQ(engine::Project::LayerName(h->gameObject()->layer()), "PlateLayer1");
  auto* board = engine::GameObject::Find("Board");
  EXPECT_EQ(board->GetComponentsInChildren<game::ElementHoleMask>().size(), 4u + 3u);
  for (auto* h : board->GetComponentsInChildren<game::ElementHoleMask>()) {
    EXPECT_TRUE(h->IsMainHole);
    EXPECT_FALSE(h->mask->enabled());
    EXPECT_FLOAT_EQ(h->transform()->localScale().x, 1.15f);
  }
}

// A hidden screw takes no part in play but still cuts its holes.
TEST_F(BoardTest, HiddenScrewCutsHolesAndStaysOut) {
  LoadScene("two_screws");
  Screw("ScrewR")->visibleOnPlay = true;
  auto* right = Screw("ScrewR");
  gc->Intialize(1, 1, 360);
  EXPECT_FALSE(right->gameObject()->activeSelf());
  EXPECT_EQ(gc->AllElementScew.size(), 1u);
  EXPECT_EQ(Plate("Plate1")->gameObject()->GetComponent<engine::PolygonCollider2D>()->pathCount(), 3);
  // Nothing holds the right end any more: the plate swings on the left screw.
  Frames(40);
  EXPECT_LT(Pos(Plate("Plate1")).y, 1.5f);
}

// Locking and unlocking a hole shows and hides its lock marker; a hole that always starts
// locked is locked even when authored unlocked.
TEST_F(BoardTest, HoleUnlockTogglesTheMarker) {
  Start("two_screws");
  auto* proto = engine::Resources::Load("Preb/ElementHoleMaskAds");
  auto* ads = engine::GameObject::Instantiate(proto, engine::GameObject::Find("Board")->transform());
  ads->GetComponent<game::ElementHoleMask>()->isLock = false;
  ads->SetActive(false);
  ads->GetComponent<game::ElementHoleMask>()->SetUpHole();
  EXPECT_TRUE(ads->GetComponent<game::ElementHoleMask>()->isLock);
  auto* hole = engine::GameObject::Find("HoleA")->GetComponent<game::ElementHoleMask>();
  auto* marker = hole->transform()->GetChild(2)->gameObject();
  EXPECT_FALSE(marker->activeSelf());
  hole->Unlock(true);
  EXPECT_TRUE(hole->isLock);
  EXPECT_TRUE(marker->activeSelf());
  hole->Unlock(false);
  EXPECT_FALSE(hole->isLock);
  EXPECT_FALSE(marker->activeSelf());
}

// The key stage played through: the falling plate sets off the key, which flies once to the
// locked screw and opens it in about two seconds; the stage is then won.
TEST_F(BoardTest, KeyUnlocksItsScrewAndTheStageIsWon) {
  Start("key_lock");
  auto* key = engine::GameObject::Find("Key")->GetComponent<game::ElementKey>();
  auto* locked = Screw("ScrewLocked");
  EXPECT_TRUE(locked->isLock);
  EXPECT_FALSE(locked->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_TRUE(locked->transform()->GetChild(1)->gameObject()->activeSelf());
  Tap({-2.5f, -0.5f});
  EXPECT_EQ(gc->holdScrew, nullptr);  // locked: cannot be picked
  Move({0.5f, 3}, {3.5f, -4});
  int fired = -1;
  for (int i = 0; i < 60 && fired < 0; ++i) {
    Frame();
    if (key->activeEvt) fired = i;
  }
  ASSERT_GE(fired, 0);
  // Fly 1 s, fade 1 s.
  Frames(50);
  EXPECT_TRUE(key->gameObject()->activeSelf());
  EXPECT_TRUE(locked->isLock);
  Frames(20);
  EXPECT_FALSE(key->gameObject()->activeSelf());
  EXPECT_TRUE(locked->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_TRUE(locked->isLock);
  Frames(65);
  EXPECT_FALSE(locked->isLock);
  EXPECT_FALSE(locked->transform()->GetChild(1)->gameObject()->activeSelf());
  EXPECT_FALSE(key->actionEvt);
  Move({-2.5f, -0.5f}, {-3.5f, -4});
  for (int i = 0; i < 300 && gc->typeStatusGame == game::TypeStatusGame::Play; ++i) Frame();
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Win);
}

// Only plates set a key off, and only once.
TEST_F(BoardTest, KeyIgnoresAllButPlatesAndFiresOnce) {
  Start("key_lock");
  auto* key = engine::GameObject::Find("Key")->GetComponent<game::ElementKey>();
  auto colliderOf = [](const char* name) { return engine::GameObject::Find(name)->GetComponent<engine::Collider2D>(); };
  key->OnTriggerEnter2D(colliderOf("ScrewDrop"));
  key->OnTriggerEnter2D(colliderOf("Board"));
  key->OnTriggerEnter2D(colliderOf("HoleA"));
  key->OnTriggerEnter2D(nullptr);
  EXPECT_FALSE(key->activeEvt);
  key->OnTriggerEnter2D(colliderOf("Dropper"));
  ASSERT_TRUE(key->activeEvt);
  engine::Vec2 start = Pos(key);
  Frames(30);
  // Half way along its arc about the world origin.
  Vec2 target = Pos(Screw("ScrewLocked"));
  Vec2 mid = game::SlerpFromOrigin(start, target, 0.5f);
  EXPECT_NEAR(Pos(key).x, mid.x, 1e-3);
  EXPECT_NEAR(Pos(key).y, mid.y, 1e-3);
  key->OnTriggerEnter2D(colliderOf("Held"));  // a second plate: ignored, the flight goes on
  Frames(30);
  Vec2 end = game::SlerpFromOrigin(start, target, 1.0f);
  EXPECT_NEAR(Pos(key).x, end.x, 1e-3);
  EXPECT_NEAR(Pos(key).y, end.y, 1e-3);
}

// Two plates touching knock ("HitWood"); a plate landing on a screw does not.
TEST_F(BoardTest, PlatesKnockOnEachOther) {
  Start("two_layers");
  EXPECT_EQ(Played("HitWood"), 0);
  // Put a second layer-1 plate right on top of the lower bar.
  auto* proto = engine::Resources::Load("Preb/ElementPlateRectangle");
  auto* go = engine::GameObject::Instantiate(proto);
  go->SetName("Dropped");
  go->transform()->SetPosition({-1, 4, 0});
  go->GetComponent<engine::SpriteRenderer>()->size = {1.5f, 0.6f};
  go->GetComponent<game::EditorPlate>()->DoCreateBodyPlate();
  for (int i = 0; i < 80 && Played("HitWood") == 0; ++i) Frame();
  EXPECT_GT(Played("HitWood"), 0);
}

// Layout aids: a layer group puts its plates on its layer; the board keeps its own collider.
TEST_F(BoardTest, LayerGroupsAndTheBoardBody) {
  LoadScene("two_layers");
  auto* group = engine::GameObject::Find("Layer1")->GetComponent<game::EditorLayer>();
  group->layerSort = game::TypeLayerPlate::PlateLayer4;
  group->DoSortLayer();
  auto* lower = engine::GameObject::Find("Lower");
  EXPECT_EQ(engine::Project::LayerName(lower->layer()), "PlateLayer4");
  EXPECT_EQ(lower->GetComponent<engine::SpriteRenderer>()->sortingLayerName, "PlateLayer4");
  EXPECT_EQ(lower->GetComponent<engine::SortingGroup>()->sortingLayerName, "PlateLayer4");
  EXPECT_EQ(engine::Project::LayerName(engine::GameObject::Find("Upper")->layer()), "PlateLayer2");
  engine::LogCapture log;
  gc->Intialize(1, 1, 360);
  EXPECT_TRUE(log.Contains("Not Allow This Funication Board"));
  EXPECT_TRUE(engine::GameObject::Find("Board")->GetComponent<engine::BoxCollider2D>());
}

// Finding descendants by name: active objects only, depth first, the object itself first.
TEST_F(BoardTest, FindObjWithName) {
  LoadScene("two_screws");
  auto* root = engine::GameObject::Create("Root");
  auto* a = engine::GameObject::Create("X", root->transform());
  auto* b = engine::GameObject::Create("Y", a->transform());
  auto* c = engine::GameObject::Create("X", b->transform());
  auto* hidden = engine::GameObject::Create("X", root->transform());
  hidden->SetActive(false);
  using game::TransformExtension;
  EXPECT_EQ(TransformExtension::FindObjWithName(root->transform(), "X"), a->transform());
  EXPECT_EQ(TransformExtension::FindObjWithName(root->transform(), "Root"), root->transform());
  EXPECT_EQ(TransformExtension::FindObjWithName(root->transform(), "Z"), nullptr);
  auto all = TransformExtension::FindObjsWithName(root->transform(), "X");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1], c->transform());
}
