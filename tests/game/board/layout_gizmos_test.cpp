// The layout aids: the layout grid's cells and crosses, the coordinate grid, re-sorting every
// plate group, and GameEdior leaving the stage at start (its drawing kept for the gizmo view).
#include "BoardHarness.h"
#include "engine/render/Gizmos.h"
#include "game/board/LayoutGizmos.h"

using namespace boardtest;

namespace {

struct Bounds {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(engine::Vec3 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

// Cells of `size` centred on `offset`, columns left to right, rows top to bottom; a cross of
// size.x / 2 arms per cell with UnShow; nothing without columns.
TEST(LayoutGrid, CellsAndCrosses) {
  game::GameEdior e;
  e.xy = {2, 1};
  e.size = {1, 2};
  e.offset = {3, -1};
  auto lines = e.GridLines();
  ASSERT_EQ(lines.size(), 8u);
  Bounds b;
  for (auto& l : lines) b.Add(l.from), b.Add(l.to);
  EXPECT_FLOAT_EQ(b.x0, 2);
  EXPECT_FLOAT_EQ(b.x1, 4);
  EXPECT_FLOAT_EQ(b.y0, -2);
  EXPECT_FLOAT_EQ(b.y1, 0);
  // The first cell is the left one: its first edge starts at its lower-left corner.
  EXPECT_FLOAT_EQ(lines[0].from.x, 2);
  EXPECT_FLOAT_EQ(lines[0].from.y, -2);

  e.xy = {1, 2};
  e.size = {2, 2};
  e.offset = {0, 0};
  e.UnShow = true;
  lines = e.GridLines();
  ASSERT_EQ(lines.size(), 12u);
  // Row 0 is the top row (centre y = 1); its cross spans 1 each way from the centre.
  EXPECT_FLOAT_EQ(lines[4].from.x, -1);
  EXPECT_FLOAT_EQ(lines[4].from.y, 0);
  EXPECT_FLOAT_EQ(lines[4].to.x, 1);
  EXPECT_FLOAT_EQ(lines[4].to.y, 2);

  e.xy = {0, 5};
  EXPECT_TRUE(e.GridLines().empty());
}

TEST(LayoutGrid, CoordinateGridRunsFromMinusMinToMaxMinusOne) {
  game::GridDraw g;
  g.minX = 1, g.maxX = 2, g.minY = 1, g.maxY = 1;
  auto lines = g.GridLines();
  ASSERT_EQ(lines.size(), 5u);  // x = -1, 0, 1, then y = -1, 0
  EXPECT_FLOAT_EQ(lines[0].from.x, -1);
  EXPECT_FLOAT_EQ(lines[0].from.y, -1);
  EXPECT_FLOAT_EQ(lines[0].to.y, 1);
  EXPECT_FLOAT_EQ(lines[2].from.x, 1);
  EXPECT_FLOAT_EQ(lines[3].from.y, -1);
  EXPECT_FLOAT_EQ(lines[3].from.x, -1);
  EXPECT_FLOAT_EQ(lines[3].to.x, 2);
  EXPECT_FLOAT_EQ(lines[4].from.y, 0);
}

class LayoutTest : public BoardTest {
 protected:
  void Build(bool gizmos) {
    engine::Gizmos::SetEnabled(gizmos);
    nlohmann::json j = nlohmann::json::parse(R"({"objects": [
      {"name": "Obj Base", "components": [
         {"type": "GameEdior", "xy": [3, 2], "size": [1, 1], "pointCheck": "@guide"},
         {"type": "GridDraw", "minX": 2, "maxX": 2, "minY": 2, "maxY": 2}],
       "children": [{"name": "Guide", "id": "guide"}]},
      {"name": "Layer2", "components": [{"type": "EditorLayer", "layerSort": "PlateLayer2"}],
       "children": [{"template": "Preb/ElementPlate", "name": "P", "layer": "PlateLayer1"}]}]})");
    auto scene = engine::SceneBuilder::BuildScene("layout", j, "layout");
    ASSERT_TRUE(scene);
    engine::SceneManager::Activate(std::move(scene));
    Frame();
  }
};

TEST_F(LayoutTest, EditorLeavesAtStartAndItsDrawingShowsOnlyInTheGizmoView) {
  for (bool gizmos : {false, true}) {
    SCOPED_TRACE(gizmos ? "gizmo view" : "play");
    Build(gizmos);  // a new scene: the previous one's drawings go with it
    engine::GameObject* base = engine::GameObject::Find("Obj Base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetComponent<game::GameEdior>(), nullptr);
    EXPECT_EQ(engine::GameObject::Find("Guide"), nullptr);
    EXPECT_EQ(engine::Gizmos::drawerCount(), gizmos ? 2 : 0);  // the layout grid and the coordinate grid
  }
}

TEST_F(LayoutTest, SortLayerAllPutsEveryPlateOnItsGroupsLayer) {
  Build(false);
  engine::GameObject* plate = engine::GameObject::Find("P");
  ASSERT_NE(plate, nullptr);
  const int l2 = engine::Project::LayerIndex("PlateLayer2");
  EXPECT_NE(plate->layer(), l2);
  game::GameEdior::DoSortLayerAll();
  EXPECT_EQ(plate->layer(), l2);
  EXPECT_EQ(plate->GetComponent<engine::SpriteRenderer>()->sortingLayerName, "PlateLayer2");
}

}  // namespace
