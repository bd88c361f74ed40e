// A picture: an SVG or PNG under content/resources, with an optional JSON beside it:
//   {"pixelsPerUnit": 100, "pivot": [0.5, 0.5], "border": [left, bottom, right, top],
//    "physicsShapes": [[[x, y], ...], ...], "backdrop": "OTHER/PICTURE", "backdropScale": 0.25}
// pixelsPerUnit and border are in the picture's own pixels; physics shapes are in world units
// relative to the pivot (what the plate body builder uses as outlines). A backdrop is a soft
// picture (gradients, glows) drawn under this one as part of it, rasterised at backdropScale
// of the size and stretched. A missing picture gives a magenta placeholder and one diagnostic.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The size a picture file declares in its header (PNG) or root element (SVG), in pixels,
// without decoding it; nothing (and `error` says why) when it declares none, is not the
// format its name says, or is larger than limits::kMaxPictureSide / kMaxPicturePixels.
std::optional<Vec2> DeclaredPictureSize(const std::string& file, std::string* error);

class Sprite {
 public:
  static std::shared_ptr<Sprite> LoadAsset(const std::string& path);
  const std::string& assetPath() const { return path_; }

  float pixelsPerUnit() const { return ppu_; }
  Vec2 pivot() const { return pivot_; }                           // 0..1 of the picture, from lower-left
  Vec2 pixelSize() const { return pixelSize_; }                   // the picture's own size in pixels
  Vec2 size() const { return pixelSize_ / ppu_; }                 // world units at scale 1
  const std::array<float, 4>& border() const { return border_; }  // left, bottom, right, top (pixels)
  const std::vector<std::vector<Vec2>>& physicsShapes() const { return shapes_; }
  bool placeholder() const { return placeholder_; }
  const std::string& file() const { return file_; }              // the picture file, empty for a placeholder
  const std::string& backdropFile() const { return backdrop_; }  // empty: none
  float backdropScale() const { return backdropScale_; }         // 0..1 of the raster's size

  // For the drawing layer: texture handles per rasterisation size, owned by the renderer.
  void* textureCache = nullptr;

  static std::shared_ptr<Sprite> Create(const std::string& path, Vec2 pixelSize, float ppu, Vec2 pivot);
  static void ClearCache();

 private:
  std::string path_, file_, backdrop_;
  float ppu_ = 100;
  float backdropScale_ = 1;
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 pixelSize_{100, 100};
  std::array<float, 4> border_{};
  std::vector<std::vector<Vec2>> shapes_;
  bool placeholder_ = false;
  friend class SpriteLoader;
};

// The pixel size an SVG declares on its root element (width="W" height="H", whole numbers, no
// unit or "px"): the size the image loader rasterises it at, read without rasterising it.
// False for anything else (a sprite then asks the image loader).
bool SvgDeclaredSize(const std::string& file, Vec2& out);

}  // namespace engine
