// Upright pictures that map one texel to one whole pixel are drawn by the software back end as
// copies of pixels (faded ones from an alpha-less copy of the picture), and plain white pictures
// as filled rectangles: each must give the picture's own pixels at its place, with no seam,
// shift or gap, faded or not, and a released picture must not leave its faded copy behind.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/render/PixelFixture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// Four bands of 150 pixels across a 600x300 picture, the lower half darker: any cut between
// the copied pieces, half-texel shift or stray row shows as a wrong colour at a band edge.
constexpr int kPicW = 600, kPicH = 300;
const Rgba kBands[4] = {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}, {220, 200, 60, 255}};

std::string BandsSvg(int shift) {
  std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='300'>";
  for (int i = 0; i < 4; ++i) {
    const Rgba& c = kBands[(i + shift) % 4];
    char rect[256];
    std::snprintf(rect, sizeof rect,
                  "<rect x='%d' width='150' height='300' fill='rgb(%d,%d,%d)'/>"
                  "<rect x='%d' y='150' width='150' height='150' fill='rgb(%d,%d,%d)'/>",
                  i * 150, c.r, c.g, c.b, i * 150, c.r / 2, c.g / 2, c.b / 2);
    s += rect;
  }
  return s + "</svg>";
}

class RectCopyTest : public PixelTest {
 protected:
  fs::path content;
  const Rgba kClear{10, 20, 30, 255};
  void SetUp() override {
    W = 640;
    H = 360;
    PixelTest::SetUp();
    content = fs::temp_directory_path() / ("pinwood_rect_copy_" + std::to_string(::getpid()));
    fs::create_directories(content / "resources");
    Resources::SetContentDir(content);
    Sprite::ClearCache();
    std::ofstream(content / "resources/bands.svg") << BandsSvg(0);
    std::ofstream(content / "resources/shifted.svg") << BandsSvg(1);
    std::ofstream(content / "resources/white.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='300'>"
           "<rect width='600' height='300' fill='#ffffff'/></svg>";
  }
  void TearDown() override {
    Sprite::ClearCache();
    PixelTest::TearDown();
    fs::remove_all(content);
  }
  // Draws `t` on the cleared screen at (x, y) (lower-left, screen pixels) at its raster size.
  void DrawAt(const Texture2D& t, int x, int y, Color tint) {
    Draw();  // an empty frame: the output size for Triangles
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(kClear.r), static_cast<Uint8>(kClear.g),
                           static_cast<Uint8>(kClear.b), 255);
    SDL_RenderClear(renderer);
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = x0 + static_cast<float>(kPicW), y1 = y0 + static_cast<float>(kPicH);
    Vertex2D a{{x0, y0}, {0, 0}, tint}, b{{x1, y0}, {1, 0}, tint}, c{{x1, y1}, {1, 1}, tint}, d{{x0, y1}, {0, 1}, tint};
    Renderer2D::Triangles(t, {a, b, c, a, c, d});
    SDL_RenderFlush(renderer);
  }
  // The pixel of the picture at picture pixel (px, py), y up, blended over the clear colour.
  Rgba Expected(int px, int py, int shift, Color tint, bool white) const {
    Rgba c{255, 255, 255, 255};
    if (!white) {
      c = kBands[(px / 150 + shift) % 4];
      if (py < 150) c = {c.r / 2, c.g / 2, c.b / 2, 255};
    }
    auto mix = [&](int src, float mod, int dst) {
      return static_cast<int>(std::lround(src * mod * tint.a + dst * (1 - tint.a)));
    };
    return {mix(c.r, tint.r, kClear.r), mix(c.g, tint.g, kClear.g), mix(c.b, tint.b, kClear.b), 255};
  }
  // Every pixel of the picture's place and a frame of 2 pixels around it; returns the first wrong one.
  std::string Check(int x, int y, int shift, Color tint, bool white, int tol) const {
    for (int sy = y - 2; sy < y + kPicH + 2; ++sy)
      for (int sx = x - 2; sx < x + kPicW + 2; ++sx) {
        bool inside = sx >= x && sx < x + kPicW && sy >= y && sy < y + kPicH;
        Rgba want = inside ? Expected(sx - x, sy - y, shift, tint, white) : kClear;
        Rgba got = At(sx, sy);
        if (std::abs(got.r - want.r) > tol || std::abs(got.g - want.g) > tol || std::abs(got.b - want.b) > tol ||
            got.a != 255) {
          std::ostringstream o;
          o << "at (" << sx << "," << sy << ") got " << got << " want " << want;
          return o.str();
        }
      }
    return "";
  }
};

TEST_F(RectCopyTest, OneToOnePicturesShowTheirOwnPixelsFadedOrNot) {
  struct Case {
    const char* name;
    const char* picture;
    Color tint;
    int tol;  // per channel: a faded copy may round up to 2 of 255 differently
  };
  const Case cases[] = {
      {"opaque", "bands", Color::White(), 0},
      {"faded", "bands", {1, 1, 1, 0.7f}, 3},
      {"nearly gone", "bands", {1, 1, 1, 0.1f}, 3},
      {"tinted and faded (drawn by the general path)", "bands", {0.5f, 1, 1, 0.6f}, 3},
      {"white picture, tinted", "white", {0.2f, 0.4f, 0.6f, 1}, 1},
      {"white picture, tinted and faded", "white", {0.2f, 0.4f, 0.6f, 0.5f}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sprite = Sprite::LoadAsset(c.picture);
    Texture2D t = Renderer2D::TextureFor(sprite.get(), 1.0f, false);
    ASSERT_EQ(t.width, kPicW);
    ASSERT_EQ(t.height, kPicH);
    const bool white = std::string(c.picture) == "white";
    EXPECT_EQ(t.tex == nullptr, white) << "a plain white picture keeps no raster";
    // Two places, so the pieces' cuts fall on different pixels.
    for (auto [x, y] : {std::pair{20, 30}, std::pair{33, 41}}) {
      DrawAt(t, x, y, c.tint);
      EXPECT_EQ(Check(x, y, 0, c.tint, white, c.tol), "") << "drawn at " << x << "," << y;
    }
  }
}

TEST_F(RectCopyTest, AReleasedPictureTakesItsFadedCopyAlong) {
  const Color faded{1, 1, 1, 0.7f};
  auto bands = Sprite::LoadAsset("bands");
  DrawAt(Renderer2D::TextureFor(bands.get(), 1.0f, false), 20, 30, faded);
  ASSERT_EQ(Check(20, 30, 0, faded, false, 3), "");
  // Freed and a different picture made, likely at the freed texture's address.
  Renderer2D::PurgeTextures();
  auto shifted = Sprite::LoadAsset("shifted");
  DrawAt(Renderer2D::TextureFor(shifted.get(), 1.0f, false), 20, 30, faded);
  EXPECT_EQ(Check(20, 30, 1, faded, false, 3), "");
}

}  // namespace
}  // namespace engine::testing
