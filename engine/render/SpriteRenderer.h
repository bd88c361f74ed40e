// World-space drawing components: SpriteRenderer, SortingGroup and SpriteMask.
// Draw order: sorting layer (order of content/project.json), then order in layer, then
// hierarchy order. A SortingGroup makes its subtree sort as one unit at the group's layer
// and order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;

enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer : public Component {
  PW_COMPONENT(SpriteRenderer)
 public:
  void Fields(FieldIO& f) override;

  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false, flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  Vec2 size{1, 1};  // drawn size in world units for Sliced and Tiled
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  // When the object has a PolygonCollider2D, draw the picture only inside its outline minus
  // its holes (plates: their holes are see-through).
  bool maskByCollider = false;
  // A polygon drawn in place of the picture's rectangle when not masked by a collider (or the
  // object has none): path 0 the outline, the others holes, in local units. The picture maps
  // onto it as it would onto its rectangle.
  std::vector<std::vector<Vec2>> outline;

  // The drawn size in local units: the sprite's own size (Simple) or `size`.
  Vec2 DrawnSize() const;
  // The drawn rectangle in local units (around the sprite's pivot).
  Rect LocalRect() const;

  // Draws every active renderer in sorting order as `camera` sees it.
  static void DrawAll(const Camera& camera);
  // The renderers in the order they are drawn (sorting layer, order, hierarchy; groups as units).
  static std::vector<SpriteRenderer*> SortedForDrawing();

 private:
  // Triangles of the masked shape, remade when the paths change.
  std::vector<std::vector<Vec2>> meshPaths_;
  std::vector<Triangle> meshTris_;
  bool meshValid_ = false;
  void Draw(const Camera& camera, std::vector<Vertex2D>& scratch);
};

class SortingGroup : public Component {
  PW_COMPONENT(SortingGroup)
 public:
  void Fields(FieldIO& f) override;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
};

// Marks where a see-through hole is. Plates draw their holes from their collision outline,
// so the mask itself only records its range for tools and tests.
class SpriteMask : public Component {
  PW_COMPONENT(SpriteMask)
 public:
  void Fields(FieldIO& f) override;
  std::shared_ptr<Sprite> sprite;
  std::string frontSortingLayerName = "Default", backSortingLayerName = "Default";
  int frontSortingOrder = 0, backSortingOrder = 0;
  bool isCustomRangeActive = false;
};

}  // namespace engine
