// Two authoring aids for laying out a stage. GameEdior holds the stage's layout grid and can
// give every plate group its layer at once; GridDraw is a plain coordinate grid. Neither
// takes part in play: GameEdior removes itself and its marker object when the stage starts.
// Their drawings show only in the developer view (pinwood --gizmos): the layout grid in black
// (with a cross in every cell when UnShow is set), the coordinate grid in red.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Transform;
}

namespace game {

// One line of an authoring drawing, world units.
struct GizmoLine {
  engine::Vec3 from, to;
};

class GameEdior : public engine::Component {
  PW_COMPONENT(GameEdior)
 public:
  void Fields(engine::FieldIO& f) override;
  // The stage starts: the grid goes to the developer view (when it is on), then this
  // component and the pointCheck object are destroyed.
  void Awake() override;

  void SortLayerAll() { DoSortLayerAll(); }
  // Runs DoSortLayer on every EditorLayer of the scene.
  static void DoSortLayerAll();
  // The layout grid: a wire rectangle per cell (four lines), plus two diagonals per cell with
  // UnShow. Nothing when xy.x is not above 0.
  std::vector<GizmoLine> GridLines() const;

  engine::Vec2 xy{0, 0};      // columns, rows
  engine::Vec2 size{1, 1};    // one cell, world units
  engine::Vec2 offset{0, 0};  // centre of the grid
  engine::Ref<engine::Transform> pointCheck;
  bool UnShow = false;
};

class GridDraw : public engine::Component {
  PW_COMPONENT(GridDraw)
 public:
  void Fields(engine::FieldIO& f) override;
  void Awake() override;
  // Lines x = i from -minY to maxY for i in [-minX, maxX), then y = j from -minX to maxX for
  // j in [-minY, maxY): the grid's plane is the board's, its second axis drawn upwards.
  std::vector<GizmoLine> GridLines() const;

  int minX = 0, maxX = 0, minY = 0, maxY = 0;
};

}  // namespace game
