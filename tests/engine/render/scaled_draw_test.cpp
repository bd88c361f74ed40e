// Scaled and turned pictures on the software back end are drawn through a scratch picture:
// each must give the pixels of the picture drawn straight as triangles (turned ones the same
// texels, upright ones stretched as rectangles the same texels within a pixel), up to the
// rounding of the final blend, however it is scaled, turned, tinted or cut by the edge of the
// screen, tiled or too large to be stretched with others, and clipped it must give the same
// pixels inside the clip.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/render/PixelFixture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

class ScaledDrawTest : public PixelTest {
 protected:
  fs::path content;
  void SetUp() override {
    W = 700;  // wider than the scratch tiles: a picture across them is drawn in several
    H = 600;
    PixelTest::SetUp();
    content = fs::temp_directory_path() / ("pinwood_scaled_draw_" + std::to_string(::getpid()));
    fs::create_directories(content / "resources");
    Resources::SetContentDir(content);
    Sprite::ClearCache();
    // Sharp bands, one half transparent, and thin lines (six texels, so that scaled down they
    // keep a texel of their full colour whichever texels the drawing picks): a texel or a pixel
    // out of place shows as a wrong colour at an edge.
    std::ofstream(content / "resources/bands.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200'>"
           "<rect width='100' height='200' fill='#d03020'/>"
           "<rect x='100' width='100' height='200' fill='#20c040' fill-opacity='0.5'/>"
           "<rect x='200' width='100' height='200' fill='#2040d0'/>"
           "<rect x='300' width='100' height='120' fill='#e0c030'/>"
           "<rect x='57' width='6' height='200' fill='#ffffff'/>"
           "<rect y='141' width='400' height='6' fill='#000000'/></svg>";
  }
  void TearDown() override {
    Renderer2D::SetScratchDrawing(true);
    Renderer2D::SetFrameCache(true);
    Sprite::ClearCache();
    PixelTest::TearDown();
    fs::remove_all(content);
  }
  std::vector<Uint8> Pixels() const {
    const auto* p = static_cast<const Uint8*>(surface->pixels);
    return {p, p + static_cast<size_t>(surface->pitch) * static_cast<size_t>(H)};
  }
};

// Every channel of pixel i of `a` within `tol` of pixel i of `b`.
bool Close(const std::vector<Uint8>& a, const std::vector<Uint8>& b, size_t i, int tol) {
  for (size_t k = 0; k < 3; ++k)
    if (std::abs(a[i + k] - b[i + k]) > tol) return false;
  return true;
}

TEST_F(ScaledDrawTest, ThroughTheScratchPictureTheSameAsStraightTrianglesHoweverClipped) {
  struct Case {
    const char* what;
    Vec2 pos;  // world units; the screen is 7 x 6 units of 100 pixels, centred on 0
    float scale, degrees;
    Color tint;
    // Turned pictures keep SDL's triangles (the same texels); upright ones are stretched as
    // rectangles, whose texels may sit one pixel off the triangles'.
    bool sameTexels;
    Vec2 tiled{};  // a tiled picture of this size in world units (the picture is 4 x 2)
  };
  const Case cases[] = {
      {"upright, scaled down, in two tiles' width", {0.13f, 0.21f}, 1.37f, 0, {1, 1, 1, 1}, false},
      {"upright, scaled down more, tinted and faded", {-1.07f, 0.5f}, 0.61f, 0, {0.9f, 0.5f, 0.3f, 0.7f}, false},
      {"upright, one texel per pixel a fraction of a pixel off", {0.1234f, -0.0567f}, 1, 0, {0.8f, 1, 1, 0.9f}, false},
      {"upright, wider than rectangles stretched together: on its own", {0.2f, 0.1f}, 2.2f, 0, {1, 1, 1, 0.8f}, false},
      {"upright, wider than a stretched rectangle may be", {0.2f, 0.1f}, 2.9f, 0, {1, 1, 1, 0.8f}, true},
      // Tiles of the same texels whose pixel sizes differ by one (a stretch reused only at its
      // own size), and the cut tiles at the ends.
      {"tiled, scaled, tile by tile", {-0.37f, 0.11f}, 0.8137f, 0, {1, 1, 1, 1}, false, {6.1f, 5.3f}},
      {"tiled, tinted and faded, cut by the left edge",
       {-2.9f, -0.4f},
       0.7113f,
       0,
       {0.6f, 1, 0.8f, 0.75f},
       false,
       {7.3f, 4.1f}},
      {"turned", {0.3f, -0.2f}, 1.1f, 17, {1, 1, 1, 1}, true},
      {"turned, cut by the left and bottom edges, across tiles", {-2.1f, -2.4f}, 1.63f, 9, {1, 1, 1, 1}, true},
      {"upright, cut by the left and bottom edges", {-3.1f, -2.7f}, 1.23f, 0, {0.5f, 1, 1, 0.9f}, false},
  };
  const float clip[4] = {0.13f, 0.21f, 0.5f, 0.55f};  // normalised, y up
  const int cx0 = static_cast<int>(std::lround(clip[0] * static_cast<float>(W)));
  const int cx1 = static_cast<int>(std::lround((clip[0] + clip[2]) * static_cast<float>(W)));
  const int cy0 = H - static_cast<int>(std::lround((clip[1] + clip[3]) * static_cast<float>(H)));  // rows from the top
  const int cy1 = H - static_cast<int>(std::lround(clip[1] * static_cast<float>(H)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime::ResetAll();
    Device::SetScreenSize(W, H);
    Camera* cam = MakeCamera(3, {0.2f, 0.25f, 0.3f, 1});
    GameObject* go = GameObject::Create("Picture");
    go->transform()->SetPosition({c.pos.x, c.pos.y, 0});
    go->transform()->SetLocalScale({c.scale, c.scale, 1});
    go->transform()->SetLocalRotation(c.degrees);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::LoadAsset("bands");
    r->color = c.tint;
    if (c.tiled.x > 0) {
      r->drawMode = SpriteDrawMode::Tiled;
      r->size = c.tiled;
    }
    Renderer2D::SetFrameCache(false);
    Renderer2D::SetScratchDrawing(false);
    Draw();
    const std::vector<Uint8> straight = Pixels();
    Renderer2D::SetScratchDrawing(true);
    Draw();
    const std::vector<Uint8> scratch = Pixels();
    cam->clipRect = {clip[0], clip[1], clip[2], clip[3]};
    Draw();
    const std::vector<Uint8> clipped = Pixels();
    int drawn = 0, off = 0, clipOff = 0;
    SDL_Rect box[2] = {};  // what the straight and the scratch drawing cover
    const size_t pitch = static_cast<size_t>(surface->pitch);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const size_t i = static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4;
        // A pixel away from the background colour (51, 64, 77) was drawn by the picture.
        auto covered = [i](const std::vector<Uint8>& p) {
          return std::abs(p[i] - 51) + std::abs(p[i + 1] - 64) + std::abs(p[i + 2] - 77) > 12;
        };
        if (covered(straight)) ++drawn;
        // The picture's outer edges are opaque: both drawings cover the same box.
        for (int k = 0; k < 2; ++k)
          if (covered(k == 0 ? straight : scratch)) {
            SDL_Rect& b = box[k];
            if (b.w == 0) b = {x, y, 1, 1};
            const int bx1 = std::max(b.x + b.w, x + 1), by1 = std::max(b.y + b.h, y + 1);
            b.x = std::min(b.x, x), b.y = std::min(b.y, y);
            b.w = bx1 - b.x, b.h = by1 - b.y;
          }
        // Only the final blend rounds differently (a few levels where the picture is half
        // transparent). A stretched rectangle may pick a texel the triangles skipped, or the
        // one beside theirs: its colour lies within the colours of the triangles' pixels
        // around it.
        bool near = Close(straight, scratch, i, 3);
        if (!near && !c.sameTexels) {
          near = true;
          for (size_t k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (int ny = std::max(0, y - 1); ny <= std::min(H - 1, y + 1); ++ny)
              for (int nx = std::max(0, x - 1); nx <= std::min(W - 1, x + 1); ++nx) {
                const int v = straight[static_cast<size_t>(ny) * pitch + static_cast<size_t>(nx) * 4 + k];
                lo = std::min(lo, v), hi = std::max(hi, v);
              }
            near = near && scratch[i + k] >= lo - 3 && scratch[i + k] <= hi + 3;
          }
        }
        if (!near) ++off;
        // Clipped, the pixels inside the clip are those of the whole picture and the others
        // untouched (black, the colour of what nothing covers): no texel moves because the
        // picture was cut.
        // (A pixel's width along the clip's edges is left out: where they fall is the camera's
        // rounding.)
        const bool inside = x >= cx0 && x < cx1 && y >= cy0 && y < cy1;
        const bool edge =
            x >= cx0 - 1 && x <= cx1 && y >= cy0 - 1 && y <= cy1 && !(x > cx0 && x < cx1 - 1 && y > cy0 && y < cy1 - 1);
        const bool same = inside ? Close(clipped, scratch, i, 0) : clipped[i] + clipped[i + 1] + clipped[i + 2] == 0;
        if (!same && !edge) ++clipOff;
      }
    EXPECT_GT(drawn, 5000);
    EXPECT_TRUE(SDL_RectEquals(&box[0], &box[1]))
        << "covered " << box[1].x << "," << box[1].y << " " << box[1].w << "x" << box[1].h << " instead of " << box[0].x
        << "," << box[0].y << " " << box[0].w << "x" << box[0].h;
    EXPECT_EQ(off, 0) << "pixels unlike the triangles' nearby";
    EXPECT_EQ(clipOff, 0) << "pixels of the clipped picture unlike the whole one's";
  }
}

}  // namespace
}  // namespace engine::testing
