/*
 * Builds two line grids and hands them to the gizmo drawer when gizmos are enabled. GameEdior
 * computes its lines once in Awake and passes them on by value, because it then destroys itself.
 * GridDraw stays in the scene and recomputes its lines at each drawing, so changed bounds show up
 * at once.
 */
#include "game/board/LayoutGizmos.h"

#include "engine/render/Gizmos.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/board/EditorPlate.h"

namespace game {

PW_REGISTER_COMPONENT(GameEdior)
PW_REGISTER_COMPONENT(GridDraw)

namespace {
void Draw(const std::vector<GizmoLine>& lines, engine::Color c) {
  // The gizmo colour is shared by all drawers, so it is set before each batch of lines.
  engine::Gizmos::color = c;
  for (const GizmoLine& l : lines) engine::Gizmos::DrawLine(l.from, l.to);
}
}  // namespace

void GameEdior::Fields(engine::FieldIO& f) {
  f("xy", xy);
  f("size", size);
  f("offset", offset);
  f("pointCheck", pointCheck);
  f("UnShow", UnShow);
}

void GameEdior::Awake() {
  if (engine::Gizmos::enabled()) {
    // The drawing outlives this component: it belongs to the stage's scene object.
    std::vector<GizmoLine> lines = GridLines();
    engine::Gizmos::AddDrawer(gameObject(), [lines]() { Draw(lines, {0, 0, 0, 1}); });
  }
  // The marker goes with its whole object, while the next line destroys only this component and
  // leaves the object that owns the drawing.
  if (engine::Transform* p = pointCheck.Get()) engine::GameObject::Destroy(p->gameObject());
  engine::GameObject::Destroy(this);
}

void GameEdior::DoSortLayerAll() {
  for (EditorLayer* layer : engine::FindObjectsOfType<EditorLayer>()) layer->DoSortLayer();
}

std::vector<GizmoLine> GameEdior::GridLines() const {
  std::vector<GizmoLine> out;
  // Written as a negated test so that a NaN column count is turned away too. A row count of zero
  // or less gives no lines either, since the inner loop never runs.
  if (!(xy.x > 0)) return out;
  for (int c = 0; c < xy.x; ++c)
    for (int r = 0; r < xy.y; ++r) {
      // Cell centres, spread evenly about offset, with rows running downwards. With 4 columns and
      // 3 rows of size 1 at offset 0, x goes from 0.5 - 2 = -1.5 to 1.5, and y from 1.5 - 0.5 = 1
      // down to -1.
      float x = offset.x + size.x / 2 - size.x * xy.x / 2 + static_cast<float>(c) * size.x;
      float y = offset.y + size.y * xy.y / 2 - size.y / 2 - static_cast<float>(r) * size.y;
      float hx = size.x / 2, hy = size.y / 2;
      engine::Vec3 p0{x - hx, y - hy, 0}, p1{x + hx, y - hy, 0}, p2{x + hx, y + hy, 0}, p3{x - hx, y + hy, 0};
      out.push_back({p0, p1});
      out.push_back({p1, p2});
      out.push_back({p2, p3});
      out.push_back({p3, p0});
      if (UnShow) {
        // Both diagonals' ends lie size.x / 2 from the centre along both axes.
        out.push_back({{x - hx, y - hx, 0}, {x + hx, y + hx, 0}});
        out.push_back({{x - hx, y + hx, 0}, {x + hx, y - hx, 0}});
      }
    }
  return out;
}

void GridDraw::Fields(engine::FieldIO& f) {
  f("minX", minX);
  f("maxX", maxX);
  f("minY", minY);
  f("maxY", maxY);
}

void GridDraw::Awake() {
  if (!engine::Gizmos::enabled()) return;
  // The drawer is tied to the game object, which can outlive this component, so it holds a Ref and
  // draws nothing once the component is gone.
  engine::Ref<GridDraw> self = this;
  engine::Gizmos::AddDrawer(gameObject(), [self]() {
    if (self) Draw(self->GridLines(), {0.9f, 0.1f, 0.1f, 1});
  });
}

std::vector<GizmoLine> GridDraw::GridLines() const {
  std::vector<GizmoLine> out;
  // minX and minY are distances to the negative side, so they are negated here. With minX 2 and
  // maxX 3 the lines stand at x = -2, -1, 0, 1 and 2. With all bounds at 0 the list is empty.
  for (int i = -minX; i < maxX; ++i)
    out.push_back(
        {{static_cast<float>(i), static_cast<float>(-minY), 0}, {static_cast<float>(i), static_cast<float>(maxY), 0}});
  for (int j = -minY; j < maxY; ++j)
    out.push_back(
        {{static_cast<float>(-minX), static_cast<float>(j), 0}, {static_cast<float>(maxX), static_cast<float>(j), 0}});
  return out;
}

}  // namespace game
