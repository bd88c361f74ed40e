#include "engine/render/SpriteRenderer.h"

#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"

namespace engine {

PW_REGISTER_COMPONENT(SpriteRenderer)
PW_REGISTER_COMPONENT(SortingGroup)
PW_REGISTER_COMPONENT(SpriteMask)

template <>
struct EnumNames<SpriteDrawMode> {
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
}

Vec2 SpriteRenderer::DrawnSize() const {
  if (drawMode != SpriteDrawMode::Simple) return size;
  return sprite ? sprite->size() : Vec2{0, 0};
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
