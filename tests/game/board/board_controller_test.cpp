#include "BoardHarness.h"

using namespace boardtest;
using engine::Vec2;

// Stage set-up: holes cut under every screw, lists filled, plates on their layers.
TEST_F(BoardTest, SetUpCutsHolesAndCollectsElements) {
  Start("two_screws");
  ASSERT_EQ(gc->AllElementScew.size(), 2u);
  ASSERT_EQ(gc->AllElementPlate.size(), 2u);  // the board and the plate
  // 4 authored board holes + per screw one plate hole and one board hole.
  EXPECT_EQ(gc->AllElementHoleMasks.size(), 8u);
  EXPECT_EQ(gc->GetAllMainHole().size(), 6u);
  auto* poly = Plate("Plate1")->gameObject()->GetComponent<engine::PolygonCollider2D>();
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->pathCount(), 3);  // outline and two hole circles
  EXPECT_EQ(poly->GetPath(0).size(), 4u);
  EXPECT_EQ(poly->GetPath(1).size(), 16u);
  EXPECT_FALSE(engine::GameObject::Find("Obj Base"));
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  auto& ev = game::GameHelper::Events();
  ASSERT_FALSE(ev.empty());
  EXPECT_NE(ev.back().find("vermo_evt_StartGame"), std::string::npos);
  EXPECT_NE(ev.back().find("1_1"), std::string::npos);
  // The HUD is up with the countdown.
  ASSERT_NE(gc->screenGamePlay, nullptr);
  EXPECT_EQ(gc->screenGamePlay->txtTimeUpdate->text(), "01:00");
}

TEST(BoardTimer, LabelShowsMinutesAndSeconds) {
  EXPECT_EQ(game::GameController::FormatTime(75.4f), "01:15");
  EXPECT_EQ(game::GameController::FormatTime(59.99f), "00:59");
  EXPECT_EQ(game::GameController::FormatTime(360), "06:00");
  EXPECT_EQ(game::GameController::FormatTime(-0.5f), "00:00");
}

// The whole road of a stage: lift, place, the plate swings on one screw, the second move
// frees it, it falls below the line and the stage is won.
TEST_F(BoardTest, PlayedToAWin) {
  Start("two_screws");
  auto* left = Screw("ScrewL");
  auto* right = Screw("ScrewR");
  auto* plate = Plate("Plate1");
  Tap({-1, 2});
  EXPECT_EQ(gc->holdScrew, left);
  EXPECT_EQ(Played("ScewUp"), 1);
  Frame();
  Tap({-3.5, -4});  // HoleA
  EXPECT_NEAR(Pos(left).x, -3.5f, 1e-4);
  EXPECT_NEAR(Pos(left).y, -4.0f, 1e-4);
  EXPECT_EQ(gc->stackRecord.size(), 1u);
  Frames(60);
  // Held by the right screw only: it hangs from it and does not fall.
  EXPECT_GT(Pos(plate).y, 0.0f);
  EXPECT_LT(Vec2::Distance(Pos(plate), {1, 2}), 1.6f);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  Move({1, 2}, {3.5, -4});
  EXPECT_NEAR(Pos(right).x, 3.5f, 1e-4);
  for (int i = 0; i < 200 && gc->typeStatusGame == game::TypeStatusGame::Play; ++i) Frame();
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Win);
  EXPECT_LE(Pos(plate).y, -13.0f);
  EXPECT_EQ(Played("Win"), 1);
}

// The countdown runs out: lost, with the lose popup open.
TEST_F(BoardTest, PlayedToALoss) {
  LoadScene("two_screws");
  gc->timeUpdate = 0.5f;
  gc->Intialize(1, 1, 360);
  Frames(29);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  Frames(2);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Over);
  EXPECT_EQ(Played("Lose"), 1);
  auto* popups = game::PopupUI::Instance();
  ASSERT_NE(popups, nullptr);
  EXPECT_TRUE(popups->GetActivingPanelByName("PopUpLoseGame"));
}

// Which screw a tap lifts: the nearest one in range, and nothing when that one is locked.
struct TapLiftsTheNearestUnlockedScrewCase {
  Vec2 tap;
  bool lockLeft;
  const char* lifted;  // nullptr: nothing lifts
};
const TapLiftsTheNearestUnlockedScrewCase kTapLiftsTheNearestUnlockedScrewCases[] = {
    {{-0.2f, 2}, false, "ScrewL"},  // both in range, the left one is nearer
    {{0.2f, 2}, false, "ScrewR"},
    {{-0.2f, 2}, true, nullptr},  // the nearest is locked: the farther free one does not lift
    {{0.2f, 2}, true, "ScrewR"},
    {{0, -1}, false, nullptr},  // nothing in range
};

class TapLiftsTheNearestUnlockedScrew : public BoardTest,
                                        public ::testing::WithParamInterface<TapLiftsTheNearestUnlockedScrewCase> {};

TEST_P(TapLiftsTheNearestUnlockedScrew, EachCase) {
  const TapLiftsTheNearestUnlockedScrewCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << "tap " << c.tap.x << "," << c.tap.y << " lockLeft " << c.lockLeft);
  Start("two_screws");
  Screw("ScrewL")->isLock = c.lockLeft;
  Tap(c.tap);
  EXPECT_EQ(gc->holdScrew, c.lifted ? Screw(c.lifted) : nullptr);
  EXPECT_EQ(Played("ScewUp"), c.lifted ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(BoardTest, TapLiftsTheNearestUnlockedScrew,
                         ::testing::ValuesIn(kTapLiftsTheNearestUnlockedScrewCases));

// Holding a screw: another free screw swaps silently; a locked one does not; the screw's own
// hole is refused by clearance and the tap puts it back instead.
TEST_F(BoardTest, HoldingSwapsAndPutsBack) {
  Start("two_screws");
  auto* left = Screw("ScrewL");
  auto* right = Screw("ScrewR");
  Tap({-1, 2});
  Frame();
  Tap({1, 2});
  EXPECT_EQ(gc->holdScrew, right);
  EXPECT_EQ(Played("ScewUp"), 1);
  EXPECT_EQ(Played("ScewDown"), 0);
  EXPECT_TRUE(gc->stackRecord.empty());
  Frame();  // settle
  left->isLock = true;
  engine::LogCapture log;
  Tap({1, 2});  // the right screw's own hole: blocked by itself, so it goes back down
  EXPECT_TRUE(log.Contains("Block By : ScrewR"));
  EXPECT_EQ(Played("ScewDown"), 1);
  Frame();
  EXPECT_EQ(gc->holdScrew, nullptr);
  EXPECT_NEAR(Pos(right).x, 1.0f, 1e-5);
  // A locked screw is not taken in a swap: the tap falls through to put-back.
  Tap({1, 2});
  Frame();
  Tap({-1, 2});
  EXPECT_EQ(gc->holdScrew, right);
}

// A placement needs every plate over the board hole to have a hole within 0.075 of it.
struct PlacementNeedsLinedUpPlateHolesCase {
  float offset;  // of the plate's hole from the board hole; < 0: no plate hole at all
  bool placed;
};

class PlacementNeedsLinedUpPlateHoles : public BoardTest,
                                        public ::testing::WithParamInterface<PlacementNeedsLinedUpPlateHolesCase> {};

TEST_P(PlacementNeedsLinedUpPlateHoles, EachCase) {
  const PlacementNeedsLinedUpPlateHolesCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << "offset " << c.offset);
  Start("two_screws");
  // A board hole under the middle of the plate, and a plate hole near it.
  auto* board = engine::GameObject::Find("Board");
  auto* proto = game::GameUtilities::GetPrebGame<game::ElementHoleMask>();
  auto* go = engine::GameObject::Instantiate(proto->gameObject(), board->transform());
  go->transform()->SetPosition({0, 2, 0});
  gc->AllElementHoleMasks.push_back(go->GetComponent<game::ElementHoleMask>());
  if (c.offset >= 0) game::EditorPlate::DoCreateHolePlate(Plate("Plate1"), {c.offset, 2}, 0.45f);
  engine::Physics2D::SyncTransforms();
  engine::LogCapture log;
  Tap({3.5f, 4.5f});  // no screw there
  Tap({-1, 2});
  Frame();
  Tap({0, 2});
  auto* left = Screw("ScrewL");
  EXPECT_EQ(Vec2::Distance(Pos(left), {0, 2}) < 1e-4f, c.placed);
  EXPECT_EQ(gc->stackRecord.size(), c.placed ? 1u : 0u);
  if (c.offset < 0) {
    EXPECT_TRUE(log.Contains("Block By : Plate1"));
  }
  // A refused hole answers: a knock, and the lifted screw's head shakes and comes to rest.
  EXPECT_EQ(Played("HitWood"), c.placed ? 0 : 1);
  Frames(4);
  EXPECT_EQ(std::fabs(left->imgFakeScrew()->localRotation()) > 1.0f, !c.placed);
  Frames(30);
  EXPECT_FLOAT_EQ(left->imgFakeScrew()->localRotation(), 0.0f);
}
INSTANTIATE_TEST_SUITE_P(BoardTest, PlacementNeedsLinedUpPlateHoles,
                         ::testing::Values(PlacementNeedsLinedUpPlateHolesCase{0.0f, true},
                                           PlacementNeedsLinedUpPlateHolesCase{0.05f, true},
                                           PlacementNeedsLinedUpPlateHolesCase{0.08f, false},
                                           PlacementNeedsLinedUpPlateHolesCase{-1, false}));

// The frame after a move belongs to the settle step: its tap is not seen.
TEST_F(BoardTest, FrameAfterAMoveIgnoresTaps) {
  Start("two_screws");
  Tap({-1, 2});
  Frame();
  Tap({-3.5, -4});
  Tap({1, 2});  // the settle frame
  EXPECT_EQ(gc->holdScrew, nullptr);
  Tap({1, 2});
  EXPECT_EQ(gc->holdScrew, Screw("ScrewR"));
}

// A locked board hole takes the tap: the unlock popup opens over a paused stage, the lifted
// screw stays lifted, and buying with a ticket unlocks the hole.
TEST_F(BoardTest, LockedHoleOffersTheUnlockPopup) {
  Start("locked_hole");
  auto* holeGo = engine::GameObject::Find("HoleAds");
  auto* hole = holeGo->GetComponent<game::ElementHoleMask>();
  EXPECT_TRUE(hole->isLock);
  EXPECT_TRUE(hole->transform()->GetChild(2)->gameObject()->activeSelf());  // the template shows its lock
  game::GameData::GetData<game::DataPlayer>().SetTicket(1);
  Tap({-1, 2});
  Frame();
  Tap({0.3f, -3.6f});
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  EXPECT_EQ(gc->holdScrew, Screw("ScrewL"));
  auto* popup = game::PopupUI::Instance()->GetPanelByName<game::PopupUnlockScew>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(game::PopupUI::Instance()->Activing(popup));
  popup->btnBuy->onClick.Invoke();
  EXPECT_FALSE(hole->isLock);
  EXPECT_FALSE(hole->transform()->GetChild(2)->gameObject()->activeSelf());
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  EXPECT_EQ(game::GameData::GetData<game::DataPlayer>().tickets, 0);
  EXPECT_FALSE(game::PopupUI::Instance()->Activing(popup));
  Frame();
  Tap({0, -4});  // now a free hole
  EXPECT_NEAR(Pos(Screw("ScrewL")).y, -4.0f, 1e-4);
}

// The hard-level warning holds countdown and input for about two seconds.
TEST_F(BoardTest, HardLevelHoldsTheStart) {
  Start("hard_level");
  EXPECT_EQ(Played("Warring"), 1);
  float t0 = gc->timeUpdate;
  Tap({-1, 2});
  Frames(100);
  EXPECT_EQ(gc->holdScrew, nullptr);
  EXPECT_FLOAT_EQ(gc->timeUpdate, t0);
  Frames(30);
  Tap({-1, 2});
  EXPECT_EQ(gc->holdScrew, Screw("ScrewL"));
  EXPECT_LT(gc->timeUpdate, t0);
}

// The camera is widened to 10.8 units or heightened to 10 + insets / 100.
struct CameraFitCase {
  int w, h;
  float insetTop;
  float size;
};

class CameraFit : public BoardTest, public ::testing::WithParamInterface<CameraFitCase> {};

TEST_P(CameraFit, EachCase) {
  const CameraFitCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " inset " << c.insetTop);
  engine::Device::SetScreenSize(c.w, c.h);
  engine::Device::Insets in;
  in.top = c.insetTop;
  engine::Device::SetInsets(in);
  Start("two_screws");
  EXPECT_NEAR(engine::Camera::main()->orthographicSize, c.size, 1e-4);
}
INSTANTIATE_TEST_SUITE_P(BoardTest, CameraFit,
                         ::testing::Values(CameraFitCase{1080, 2400, 0, 12.0f}, CameraFitCase{1080, 1920, 150, 11.5f},
                                           CameraFitCase{1080, 1920, 0, 10.0f}));

// Every test stage builds clean bodies: no plate without a shape, no hole poking out of a plate.
class FixtureStagesBuildCleanBodies : public BoardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FixtureStagesBuildCleanBodies, EachCase) {
  const char* name = GetParam();
  SCOPED_TRACE(name);
  engine::LogCapture log;
  Start(name);
  for (auto& l : log.Lines()) EXPECT_NE(l.text.rfind("PolygonCollider2D", 0), 0u) << l.text;
  for (auto* p : gc->AllElementPlate) {
    auto* poly = p->gameObject()->GetComponent<engine::PolygonCollider2D>();
    if (!poly) continue;
    // Every hole circle lies inside the outline's bounds, clear of its edges.
    auto& outline = poly->GetPath(0);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (auto v : outline) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
    for (int i = 1; i < poly->pathCount(); ++i)
      for (auto v : poly->GetPath(i)) {
        EXPECT_TRUE(v.x > minX + 0.01f && v.x < maxX - 0.01f && v.y > minY + 0.01f && v.y < maxY - 0.01f)
            << p->gameObject()->name() << " hole " << i;
      }
  }
}
INSTANTIATE_TEST_SUITE_P(BoardTest, FixtureStagesBuildCleanBodies,
                         ::testing::Values("two_screws", "two_layers", "key_lock", "locked_hole", "hard_level",
                                           "fifteen_layers"));

// The stage asks the tutorial for its lesson: on level 1 stage 2 the undo booster is
// introduced, and marked unlocked as the introduction starts.
TEST_F(BoardTest, StageAsksForItsTutorial) {
  Start("two_screws", 1, 2);
  EXPECT_TRUE(game::GameData::GetData<game::DataTutorial>().IsUnlockItemUndo);
  EXPECT_FALSE(game::GameData::GetData<game::DataTutorial>().IsUnlockItemReplay);
}
