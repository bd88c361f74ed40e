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
