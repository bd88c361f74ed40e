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
