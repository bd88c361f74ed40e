/*
 * Draws the scene's sprites in a fixed order. DrawAll asks SortedForDrawing for the enabled
 * renderers that have a sprite, sorted by a six-part key, and calls Draw on each with one shared
 * vertex buffer. Draw picks a texture for the on-screen scale, then emits either triangles of a
 * polygon (the collider's outline or the renderer's own) or quads for the simple, sliced or tiled
 * picture. The triangles are kept between frames and remade when the polygon changes.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace engine {

PW_REGISTER_COMPONENT(SpriteRenderer)
PW_REGISTER_COMPONENT(SortingGroup)
PW_REGISTER_COMPONENT(SpriteMask)

template <>
struct EnumNames<SpriteDrawMode> {
  // The numbers repeat the values of SpriteDrawMode in the header, so a new mode needs an entry
  // here too.
  static constexpr bool defined = true;
  static constexpr std::pair<int, const char*> items[] = {{0, "Simple"}, {1, "Sliced"}, {2, "Tiled"}};
};

void SpriteRenderer::Fields(FieldIO& f) {
  f("sprite", sprite);
  f("color", color);
  f("flipX", flipX);
  f("flipY", flipY);
  f("drawMode", drawMode);
  f("size", size);
  f("sortingLayerName", sortingLayerName);
  f("sortingOrder", sortingOrder);
  f("maskByCollider", maskByCollider);
  f("outline", outline);
}

Vec2 SpriteRenderer::DrawnSize() const {
  if (drawMode != SpriteDrawMode::Simple) return size;
  return sprite ? sprite->size() : Vec2{0, 0};
}

// The pivot lands on the local origin: a size of 2 x 1 with pivot (0.5, 0) gives x = -1, y = 0,
// width 2, height 1.
Rect SpriteRenderer::LocalRect() const {
  Vec2 s = DrawnSize();
  Vec2 pv = sprite ? sprite->pivot() : Vec2{0.5f, 0.5f};
  return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

std::vector<SpriteRenderer*> SpriteRenderer::SortedForDrawing() {
  struct Item {
    SpriteRenderer* r;
    // Ungrouped: layer, order, hierarchy index, zeros. Grouped: the group's layer, order and
    // index, then the renderer's own three. With layer and order 0, a group at index 3 gives its
    // child at index 5 the key (0, 0, 3, 0, 0, 5), which sorts before an ungrouped object at index
    // 4 with (0, 0, 4, 0, 0, 0).
    std::tuple<int, int, int, int, int, int> key;
  };
  std::vector<Item> items;
  std::vector<std::pair<const GameObject*, int>> groupIdx;  // hierarchy index of group objects
  int index = 0;
  SceneManager::ForEachActiveObject([&](GameObject* go) {
    int idx = index++;
    // The group is recorded before this object's own renderers are handled, because the lookup
    // below needs its index.
    if (auto* g = go->GetComponent<SortingGroup>(); g && g->enabled()) groupIdx.push_back({go, idx});
    for (auto* r : go->GetComponents<SpriteRenderer>()) {
      if (!r->enabled() || !r->sprite) continue;
      int layer = Project::SortingLayerOrder(r->sortingLayerName);
      const SortingGroup* group = nullptr;
      const GameObject* gobj = nullptr;
      // Walks up from the object itself and stops at the nearest enabled group; groups further out
      // do not enter the key.
      for (const GameObject* a = go; a && !group; a = a->parentObject())
        if (auto* g = a->GetComponent<SortingGroup>(); g && g->enabled()) group = g, gobj = a;
      if (!group) {
        items.push_back({r, {layer, r->sortingOrder, idx, 0, 0, 0}});
      } else {
        int gi = 0;
        for (auto& [o, i] : groupIdx)
          if (o == gobj) gi = i;
        items.push_back({r,
                         {Project::SortingLayerOrder(group->sortingLayerName), group->sortingOrder, gi, layer,
                          r->sortingOrder, idx}});
      }
    }
    return true;
  });
  // Renderers on the same object with equal layer and order have equal keys; the stable sort keeps
  // them in component order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
  std::vector<SpriteRenderer*> out;
  out.reserve(items.size());
  for (auto& it : items) out.push_back(it.r);
  return out;
}

void SpriteRenderer::DrawAll(const Camera& camera) {
  std::vector<Vertex2D> scratch;
  for (SpriteRenderer* r : SortedForDrawing()) r->Draw(camera, scratch);
}

// Needs a sprite, which is dereferenced without a test; SortedForDrawing leaves out renderers that
// have none.
void SpriteRenderer::Draw(const Camera& camera, std::vector<Vertex2D>& v) {
  v.clear();
  Mat2x3 toScreen = camera.WorldToScreenMatrix() * transform()->localToWorld();
  Vec3 ls = transform()->lossyScale();
  // The larger axis sets the texture's scale, so a stretched sprite stays sharp along it. At 50
  // screen pixels per unit, scale 2 and 100 picture pixels per unit, the factor is 50 * 2 / 100 =
  // 1.
  float scale = std::max(std::fabs(ls.x), std::fabs(ls.y));
  Texture2D tex = Renderer2D::TextureFor(sprite.get(), camera.PixelsPerUnit() * scale / sprite->pixelsPerUnit(),
                                         Renderer2D::greyMode());
  Rect r = LocalRect();
  // Also guards the divisions by width and height in `vert`.
  if (r.width <= 0 || r.height <= 0) return;

  // A polygon: the collider's outline minus its holes, or the renderer's own outline.
  std::vector<std::vector<Vec2>> paths;
  bool masked = maskByCollider && ColliderPaths(gameObject(), paths);
  const std::vector<std::vector<Vec2>>& poly = masked ? paths : outline;
  // An outline without area (fewer than three points, or all on a line) is a data mistake:
  // reported once, and the whole picture is drawn so the object does not vanish.
  auto degenerate = [](const std::vector<Vec2>& p) {
    // Sums to twice the signed area, 2 for a unit square walked anticlockwise; fabs makes the
    // direction irrelevant.
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += Vec2::Cross(p[i], p[(i + 1) % p.size()]);
    return p.size() < 3 || std::fabs(a) < 1e-8f;
  };
  if (!poly.empty()) {
    // Comparing whole paths costs less than triangulating each frame, and it also keeps the error
    // below to one report per shape.
    if (!meshValid_ || poly != meshPaths_) {
      meshPaths_ = poly;
      meshValid_ = true;
      meshTris_.clear();
      if (degenerate(poly[0])) {
        Log::Error("SpriteRenderer on '" + gameObject()->name() + "': its " + (masked ? "collider's " : "") +
                   "outline has no area (" + std::to_string(poly[0].size()) +
                   " points); the whole picture is drawn instead");
      } else {
        std::vector<std::vector<Vec2>> holes(poly.begin() + 1, poly.end());
        meshTris_ = MeshTriangles(poly[0], holes);
      }
    }
    // Tested again because a degenerate shape stays cached with no triangles; it falls through to
    // the quads.
    if (!degenerate(meshPaths_[0])) {
      auto vert = [&](Vec2 p) {
        // The position within the rectangle becomes the texture coordinate: with r.x = -1 and
        // width 2, p.x = 0 gives 0.5. Flipping mirrors the picture inside the polygon and leaves
        // the polygon's shape alone.
        Vec2 uv{(p.x - r.x) / r.width, (p.y - r.y) / r.height};
        if (flipX) uv.x = 1 - uv.x;
        if (flipY) uv.y = 1 - uv.y;
        return Vertex2D{toScreen.Apply(p), uv, color};
      };
      for (const Triangle& t : meshTris_) v.insert(v.end(), {vert(t.a), vert(t.b), vert(t.c)});
      Renderer2D::Triangles(tex, v);  // nothing when holes cut the whole shape away
      return;
    }
  }

  std::vector<LocalQuad> quads;
  if (drawMode == SpriteDrawMode::Sliced) {
    const auto& b = sprite->border();
    float ppu = sprite->pixelsPerUnit();
    Vec2 px = sprite->pixelSize();
    // The same borders are needed in two measures. A left border of 20 pixels, at 100 pixels per
    // unit in a picture 200 wide, is 0.2 local units and 0.1 of the texture.
    float border[4] = {b[0] / ppu, b[1] / ppu, b[2] / ppu, b[3] / ppu};
    float uvb[4] = {px.x > 0 ? b[0] / px.x : 0, px.y > 0 ? b[1] / px.y : 0, px.x > 0 ? b[2] / px.x : 0,
                    px.y > 0 ? b[3] / px.y : 0};
    SlicedQuads(r, border, uvb, quads);
  } else if (drawMode == SpriteDrawMode::Tiled) {
    TiledQuads(r, sprite->size(), quads);
  } else {
    quads.push_back({r.min(), r.max(), {0, 0}, {1, 1}});
  }
  EmitQuads(quads, toScreen, color, flipX, flipY, v);
  Renderer2D::Triangles(tex, v);
}

void SortingGroup::Fields(FieldIO& f) {
  f("sortingLayerName", sortingLayerName);
  f("sortingOrder", sortingOrder);
}

void SpriteMask::Fields(FieldIO& f) {
  f("sprite", sprite);
  f("frontSortingLayerName", frontSortingLayerName);
  f("backSortingLayerName", backSortingLayerName);
  f("frontSortingOrder", frontSortingOrder);
  f("backSortingOrder", backSortingOrder);
  f("isCustomRangeActive", isCustomRangeActive);
}

}  // namespace engine
