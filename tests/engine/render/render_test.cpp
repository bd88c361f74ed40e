// World drawing: camera mapping, sprites on pixels, draw modes, polygons with holes, sorting,
// grey mode, placeholders and the raster cache.
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/PixelFixture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

class RenderTest : public PixelTest {
 protected:
  fs::path content;
  void SetUp() override {
    PixelTest::SetUp();
    content = fs::temp_directory_path() / ("pinwood_render_" + std::to_string(::getpid()));
    fs::create_directories(content / "resources");
    Resources::SetContentDir(content);
    Sprite::ClearCache();
  }
  void TearDown() override {
    Sprite::ClearCache();
    PixelTest::TearDown();
    fs::remove_all(content);
  }
  void WriteFile(const std::string& rel, const std::string& text) {
    fs::create_directories((content / "resources" / rel).parent_path());
    std::ofstream(content / "resources" / rel) << text;
  }
  SpriteRenderer* MakeSprite(const std::string& name, std::shared_ptr<Sprite> sprite, Vec2 pos, Color color) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({pos.x, pos.y, 0});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    return r;
  }
  // A 1 x 1 world-unit white picture made in code.
  static std::shared_ptr<Sprite> Unit() { return Sprite::Create("unit", {100, 100}, 100, {0.5f, 0.5f}); }
};

TEST_F(RenderTest, CameraMapsWorldAndScreenBothWays) {
  StartRenderer(300, 200);  // aspect 1.5
  Camera* cam = MakeCamera(2);
  cam->transform()->SetPosition({1, -1, -10});
  // 200 px for 4 world units: 50 px per unit; the camera's point is the screen centre.
  struct Case {
    Vec2 world, screen;
  } cases[] = {{{1, -1}, {150, 100}}, {{2, -1}, {200, 100}}, {{1, 1}, {150, 200}}, {{-2, -3}, {0, 0}}};
  for (auto& c : cases) {
    Vec3 s = cam->WorldToScreenPoint(Vec3(c.world));
    EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.world.x << "," << c.world.y;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3);
    Vec3 w = cam->ScreenToWorldPoint(Vec3(c.screen));
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
  }
  EXPECT_NEAR(cam->aspect(), 1.5f, 1e-6);
  EXPECT_NEAR(cam->ViewSize().x, 6.0f, 1e-5);
  // Scripts give world points; the drawing layer maps them through the main camera.
  ASSERT_TRUE(Input::worldToScreen);
  Vec2 s = Input::worldToScreen({2, -1});
  EXPECT_NEAR(s.x, 200, 1e-3);
  // Also in runs that draw nothing: a camera waking after a reset installs the mapping.
  Runtime::ResetAll();
  Device::SetScreenSize(300, 200);
  EXPECT_FALSE(Input::worldToScreen);
  MakeCamera(2)->transform()->SetPosition({1, -1, -10});
  ASSERT_TRUE(Input::worldToScreen);
  EXPECT_NEAR(Input::worldToScreen({2, -1}).x, 200, 1e-3);
}

TEST_F(RenderTest, RedSpriteLandsOnTheExpectedPixels) {
  MakeCamera(1);  // 200 px over 2 units: 100 px per unit, world origin at (100, 100)
  auto* r = MakeSprite("red", Unit(), {0.5f, 0.5f}, {1, 0, 0, 1});
  r->transform()->SetLocalScale({0.5f, 0.5f, 1});  // covers world 0.25..0.75: pixels 125..175
  Draw();
  EXPECT_TRUE(Near(At(150, 150), 255, 0, 0)) << At(150, 150);
  EXPECT_TRUE(Near(At(128, 128), 255, 0, 0)) << At(128, 128);
  EXPECT_TRUE(Near(At(172, 172), 255, 0, 0)) << At(172, 172);
  EXPECT_TRUE(Near(At(120, 150), 0, 0, 255)) << At(120, 150);
  EXPECT_TRUE(Near(At(150, 180), 0, 0, 255)) << At(150, 180);
  EXPECT_TRUE(Near(At(50, 50), 0, 0, 255)) << At(50, 50);
}

TEST_F(RenderTest, RotationAndFlipFollowTheTransform) {
  MakeCamera(1);
  // A picture red on its left half, green on its right half.
  WriteFile("halves.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
            "<rect x='0' y='0' width='50' height='100' fill='#ff0000'/>"
            "<rect x='50' y='0' width='50' height='100' fill='#00ff00'/></svg>");
  auto* r = MakeSprite("halves", Sprite::LoadAsset("halves"), {0, 0}, Color::White());
  Draw();
  EXPECT_TRUE(Near(At(75, 100), 255, 0, 0)) << At(75, 100);
  EXPECT_TRUE(Near(At(125, 100), 0, 255, 0)) << At(125, 100);
  r->flipX = true;
  Draw();
  EXPECT_TRUE(Near(At(75, 100), 0, 255, 0)) << At(75, 100);
  r->flipX = false;
  r->transform()->SetLocalRotation(90);  // the left half turns to the bottom
  Draw();
  EXPECT_TRUE(Near(At(100, 75), 255, 0, 0)) << At(100, 75);
  EXPECT_TRUE(Near(At(100, 125), 0, 255, 0)) << At(100, 125);
}

TEST_F(RenderTest, SlicedKeepsItsBorderAndTiledRepeats) {
  StartRenderer(400, 200);
  MakeCamera(1);
  // 30 x 30 picture: a 10 px red frame around a green centre, border 10 on every side.
  WriteFile("frame.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
            "<rect width='30' height='30' fill='#ff0000'/><rect x='10' y='10' width='10' height='10' fill='#00ff00'/>"
            "</svg>");
  WriteFile("frame.json", R"({"border": [10, 10, 10, 10]})");
  auto* r = MakeSprite("panel", Sprite::LoadAsset("frame"), {0, 0}, Color::White());
  r->drawMode = SpriteDrawMode::Sliced;
  r->size = {3, 1};  // 300 x 100 px around the centre (200, 100): x 50..350, y 50..150
  Draw();
  EXPECT_TRUE(Near(At(55, 100), 255, 0, 0)) << At(55, 100);  // left border, 10 px wide
  EXPECT_TRUE(Near(At(66, 100), 0, 255, 0)) << At(66, 100);  // centre stretches
  EXPECT_TRUE(Near(At(200, 100), 0, 255, 0)) << At(200, 100);
  EXPECT_TRUE(Near(At(345, 100), 255, 0, 0)) << At(345, 100);  // right border
  EXPECT_TRUE(Near(At(200, 145), 255, 0, 0)) << At(200, 145);  // top border

  // Tiled: the 0.3-unit picture repeats; its frame shows again every 30 px.
  r->drawMode = SpriteDrawMode::Tiled;
  Draw();
  EXPECT_TRUE(Near(At(65, 65), 0, 255, 0)) << At(65, 65);      // centre of tile (0, 0)
  EXPECT_TRUE(Near(At(95, 65), 0, 255, 0)) << At(95, 65);      // centre of tile (1, 0)
  EXPECT_TRUE(Near(At(82, 65), 255, 0, 0)) << At(82, 65);      // frame between them
  EXPECT_TRUE(Near(At(352, 100), 0, 0, 255)) << At(352, 100);  // nothing outside the size
}

// A full-screen board at 1080 x 1920 is drawn from large triangles; each pixel must still show
// the part of the picture under it. The pictures' red rises from 0 to 255 along x, then along y.
TEST_F(RenderTest, LargePicturesMapOntoEveryPixelAtPhoneResolution) {
  StartRenderer(1080, 1920);
  MakeCamera(9.6f);  // 100 px per unit
  for (const char* axis : {"x", "y"}) {
    bool alongX = axis[0] == 'x';
    std::string name = std::string("ramp_") + axis;
    WriteFile(name + ".svg", std::string("<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1400'><defs>") +
                                 "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='" +
                                 (alongX ? "0" : "1400") + "' x2='" + (alongX ? "1000" : "0") +
                                 "' y2='0'><stop offset='0' stop-color='#000000'/>" +
                                 "<stop offset='1' stop-color='#ff0000'/></linearGradient></defs>" +
                                 "<rect width='1000' height='1400' fill='url(#g)'/></svg>");
    WriteFile(name + ".json", R"({"border": [80, 80, 80, 80]})");
    GameObject* old = GameObject::Find("board");
    if (old) GameObject::DestroyImmediate(old);
    auto* r = MakeSprite("board", Sprite::LoadAsset(name), {0, 0}, Color::White());
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = {10, 14};  // 1000 x 1400 px: x 40..1040, y 260..1660, the picture at its own size
    // Drawn as quads (sliced), then as a polygon of the same rectangle (triangles of a mesh).
    for (bool polygon : {false, true}) {
      r->outline.clear();
      if (polygon) r->outline = {{{-5, -7}, {5, -7}, {5, 7}, {-5, 7}}};
      Draw();
      int worst = 0;
      std::string where;
      for (int y = 300; y <= 1620; y += 20)
        for (int x = 60; x <= 1020; x += 20) {
          double t = alongX ? (x + 0.5 - 40) / 1000.0 : (y + 0.5 - 260) / 1400.0;
          int d = std::abs(At(x, y).r - static_cast<int>(std::lround(255.0 * t)));
          if (d > worst) worst = d, where = std::to_string(x) + "," + std::to_string(y);
        }
      EXPECT_LE(worst, 12) << "ramp along " << axis << (polygon ? ", polygon" : ", sliced") << ": worst pixel at "
                           << where;
    }
  }
}

TEST_F(RenderTest, HoleInAPolygonShowsTheBackground) {
  MakeCamera(1);
  auto* r = MakeSprite("plate", Unit(), {0, 0}, {1, 0, 0, 1});
  r->transform()->SetLocalScale({1.6f, 1.6f, 1});
  // Outline 0.5 around the centre (local), a square hole of 0.2 in its middle; one hole
  // given clockwise and cutting nothing else.
  r->outline = {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}},
                {{-0.1f, -0.1f}, {-0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, -0.1f}}};
  Draw();
  EXPECT_TRUE(Near(At(100, 100), 0, 0, 255)) << At(100, 100);  // the hole
  EXPECT_TRUE(Near(At(100, 130), 255, 0, 0)) << At(100, 130);  // plate around it
  EXPECT_TRUE(Near(At(40, 40), 255, 0, 0)) << At(40, 40);
  EXPECT_TRUE(Near(At(15, 15), 0, 0, 255)) << At(15, 15);  // outside the outline

  // A hole moved by the game (a screw driven elsewhere) is seen at once.
  r->outline[1] = {{0.2f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.4f}, {0.2f, 0.4f}};
  Draw();
  EXPECT_TRUE(Near(At(100, 100), 255, 0, 0)) << At(100, 100);
  EXPECT_TRUE(Near(At(148, 148), 0, 0, 255)) << At(148, 148);

  // A hole across the outline's edge is a notch; a hole over everything leaves nothing.
  r->outline[1] = {{0.3f, -0.1f}, {0.7f, -0.1f}, {0.7f, 0.1f}, {0.3f, 0.1f}};
  Draw();
  EXPECT_TRUE(Near(At(170, 100), 0, 0, 255)) << At(170, 100);
  EXPECT_TRUE(Near(At(130, 100), 255, 0, 0)) << At(130, 100);
  r->outline[1] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  Draw();
  EXPECT_TRUE(Near(At(100, 130), 0, 0, 255)) << At(100, 130);

  // An outline without area is reported once and the whole picture stands in.
  LogCapture log;
  r->outline = {{{0, 0}, {0.5f, 0}}};
  Draw();
  Draw();
  EXPECT_TRUE(Near(At(100, 100), 255, 0, 0)) << At(100, 100);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(RenderTest, MaskByColliderDrawsTheCollidersHoles) {
  MakeCamera(1);
  auto* r = MakeSprite("plate", Unit(), {0, 0}, {1, 0, 0, 1});
  r->maskByCollider = true;
  auto* c = r->gameObject()->AddComponent<PolygonCollider2D>();
  c->SetPath(0, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
  c->SetPath(1, {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}});
  Draw();
  EXPECT_TRUE(Near(At(100, 100), 0, 0, 255)) << At(100, 100);
  EXPECT_TRUE(Near(At(100, 130), 255, 0, 0)) << At(100, 130);
  // A hole added later shows at the next frame.
  c->SetPath(2, {{0.2f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.4f}, {0.2f, 0.4f}});
  Draw();
  EXPECT_TRUE(Near(At(130, 130), 0, 0, 255)) << At(130, 130);
}

TEST_F(RenderTest, SortingLayerThenOrderThenHierarchyWithGroupsAsUnits) {
  MakeCamera(1);
  auto* back = MakeSprite("back", Unit(), {0, 0}, {1, 0, 0, 1});
  back->sortingLayerName = "Front";
  auto* front = MakeSprite("front", Unit(), {0, 0}, {0, 1, 0, 1});
  front->sortingLayerName = "Front";
  front->sortingOrder = 1;
  auto* low = MakeSprite("low", Unit(), {0, 0}, {1, 1, 1, 1});
  low->sortingLayerName = "Background";
  low->sortingOrder = 100;
  auto* later = MakeSprite("later", Unit(), {0, 0}, {0, 0, 0, 1});
  later->sortingLayerName = "Front";
  later->sortingOrder = 1;  // same layer and order as `front`, later in the hierarchy

  std::vector<SpriteRenderer*> expect = {low, back, front, later};
  EXPECT_EQ(SpriteRenderer::SortedForDrawing(), expect);
  Draw();
  EXPECT_TRUE(Near(At(100, 100), 0, 0, 0)) << At(100, 100);

  // A group on a Background object: its children sort with it, whatever their own layer.
  GameObject* g = GameObject::Create("group");
  auto* sg = g->AddComponent<SortingGroup>();
  sg->sortingLayerName = "Background";
  sg->sortingOrder = 200;
  later->transform()->SetParent(g->transform());
  auto* child2 = MakeSprite("child2", Unit(), {0, 0}, {1, 1, 0, 1});
  child2->sortingLayerName = "Background";
  child2->transform()->SetParent(g->transform());
  expect = {low, child2, later, back, front};
  EXPECT_EQ(SpriteRenderer::SortedForDrawing(), expect);
  Draw();
  EXPECT_TRUE(Near(At(100, 100), 0, 255, 0)) << At(100, 100);
}

TEST_F(RenderTest, GreyCameraDesaturatesItsPartOfTheScreen) {
  Camera* colour = MakeCamera(1, {0, 0, 1, 1});
  colour->clipRect = {0, 0, 0.5f, 1};
  Camera* grey = MakeCamera(1, {0, 0, 1, 1});
  grey->clipRect = {0.5f, 0, 0.5f, 1};
  grey->grayscale = true;
  grey->depth = 1;
  WriteFile("red.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
            "<rect width='100' height='100' fill='#ff0000'/></svg>");
  auto* r = MakeSprite("red", Sprite::LoadAsset("red"), {0, 0}, Color::White());
  r->transform()->SetLocalScale({1.5f, 1.5f, 1});
  auto* tinted = MakeSprite("tinted", Unit(), {0, -0.9f}, {0, 1, 0, 1});  // colour tint, no texture
  tinted->transform()->SetLocalScale({1.5f, 0.1f, 1});
  Draw();
  EXPECT_TRUE(Near(At(60, 100), 255, 0, 0)) << At(60, 100);
  Rgba g = At(140, 100);
  EXPECT_TRUE(Near(g, 76, 76, 76, 6)) << g;                        // luminance of pure red
  EXPECT_TRUE(Near(At(140, 190), 29, 29, 29, 6)) << At(140, 190);  // blue background greyed
  EXPECT_TRUE(Near(At(60, 10), 0, 255, 0)) << At(60, 10);
  EXPECT_TRUE(Near(At(140, 10), 150, 150, 150, 6)) << At(140, 10);
  // The grey copy is made once, not every frame.
  int rasters = Renderer2D::rasterCount();
  Draw();
  EXPECT_EQ(Renderer2D::rasterCount(), rasters);
}

TEST_F(RenderTest, SvgIsRasterisedAtTheSizeTheScreenNeeds) {
  Camera* cam = MakeCamera(1);
  WriteFile("red.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
            "<rect width='100' height='100' fill='#ff0000'/></svg>");
  auto sprite = Sprite::LoadAsset("red");
  auto* r = MakeSprite("red", sprite, {0, 0}, Color::White());
  Texture2D t = Renderer2D::TextureFor(sprite.get(), 1, false);
  EXPECT_EQ(t.width, 100);
  Draw();
  int base = Renderer2D::rasterCount();
  Draw();
  r->transform()->SetLocalScale({0.95f, 0.95f, 1});  // same size bucket
  Draw();
  EXPECT_EQ(Renderer2D::rasterCount(), base);
  cam->orthographicSize = 0.25f;  // 4x closer: a sharper raster
  Draw();
  EXPECT_EQ(Renderer2D::rasterCount(), base + 1);
  EXPECT_GE(Renderer2D::TextureFor(sprite.get(), 4.04f, false).width, 400);
  EXPECT_TRUE(Near(At(100, 100), 255, 0, 0));
}

// A picture that grows (a pop-up opening) is drawn from its smaller raster at the new size while
// the larger one is made a band of rows a frame; the banded raster looks as the one made whole. A
// second element drawing the picture at another size in the same frame gets its raster at once.
TEST_F(RenderTest, AGrowingPictureIsRasterisedInBandsOverFramesAsIfWhole) {
  StartRenderer(400, 400);
  MakeCamera(2, {0, 0, 0, 1});  // 100 px per unit
  // Soft and sharp edges, a gradient and a stroke, in a viewBox twice the declared size.
  WriteFile(
      "grow.svg",
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="150" height="150" viewBox="0 0 300 300">)svg"
      R"svg(<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%">)svg"
      R"svg(<stop offset="0" stop-color="#FBE3B0"/><stop offset="1" stop-color="#58B03A"/></linearGradient></defs>)svg"
      R"svg(<rect x="0" y="0" width="300" height="300" fill="#c03020"/>)svg"
      R"svg(<circle cx="150" cy="140" r="117" fill="url(#g)"/>)svg"
      R"svg(<path d="M20 280 L150 13 L283 271 Z" fill="none" stroke="#204080" stroke-width="9"/>)svg"
      R"svg(<rect x="37" y="101" width="229" height="3.3" fill="#ffffff"/></svg>)svg");
  auto sprite = Sprite::LoadAsset("grow");
  auto* r = MakeSprite("grow", sprite, {0, 0}, Color::White());
  Draw();
  const int base = Renderer2D::rasterCount();
  Renderer2D::SetRasterBudget(0);  // one band a frame
  r->transform()->SetLocalScale({2, 2, 1});
  int frames = 0;
  for (; frames < 200; ++frames) {
    Draw();
    // Always the whole picture at its new size (300 px, one texel per pixel): red corners.
    for (Vec2 p : {Vec2{52, 52}, Vec2{347, 347}, Vec2{52, 347}})
      ASSERT_TRUE(Near(At(static_cast<int>(p.x), static_cast<int>(p.y)), 192, 48, 32, 8))
          << "frame " << frames << " at " << p.x << "," << p.y << ": "
          << At(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_TRUE(Near(At(48, 200), 0, 0, 0, 0)) << "frame " << frames;
    if (Renderer2D::rastersUnderWay() == 0) break;
    EXPECT_EQ(Renderer2D::rasterCount(), base) << "frame " << frames;
  }
  Renderer2D::SetRasterBudget(4);
  EXPECT_GE(frames, 30);  // 300 rows, 8 a frame
  EXPECT_EQ(Renderer2D::rasterCount(), base + 1);
  EXPECT_EQ(Renderer2D::TextureFor(sprite.get(), 2, false).width, 300);
  Draw();
  std::vector<Uint8> banded(static_cast<const Uint8*>(surface->pixels),
                            static_cast<const Uint8*>(surface->pixels) + surface->pitch * H);
  Renderer2D::PurgeTextures();  // nothing left to stand in: made whole
  Draw();
  EXPECT_EQ(Renderer2D::rastersUnderWay(), 0);
  // The rasteriser steps along a slanted edge row by row, so a band that starts mid-edge puts it
  // a fraction of a pixel off: a few edge pixels differ, by up to half their coverage. A band one
  // row off moves every edge (2 700 pixels past a quarter of the range here; 315 as made).
  int far = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const auto* a = banded.data() + y * surface->pitch + x * 4;
      const auto* b = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a[k] - b[k]));
      far += d > 64;
    }
  EXPECT_LE(far, 300 * 300 / 200) << "pixels far apart in the banded and the whole raster";

  // Two sizes in one frame: a second element, not a growing one.
  auto* big = MakeSprite("big", sprite, {0, 0}, Color::White());
  big->transform()->SetLocalScale({2.6f, 2.6f, 1});
  const int before = Renderer2D::rasterCount();
  Draw();
  EXPECT_EQ(Renderer2D::rastersUnderWay(), 0);
  EXPECT_EQ(Renderer2D::rasterCount(), before + 1);
}

// A raster made slowly (one band a frame, far more frames than a raster may stay idle) keeps its
// stand-in for as long as it takes: the new size is never made whole in one frame.
TEST_F(RenderTest, AStandInStaysWhileAGrowingPictureTakesManyFrames) {
  StartRenderer(400, 400);
  MakeCamera(2, {0, 0, 0, 1});
  WriteFile("tall.svg",
            R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="150" height="150" viewBox="0 0 150 150">)svg"
            R"svg(<circle cx="75" cy="75" r="70" fill="#c03020"/></svg>)svg");
  auto sprite = Sprite::LoadAsset("tall");
  auto* r = MakeSprite("tall", sprite, {0, 0}, Color::White());
  Draw();
  const int base = Renderer2D::rasterCount();
  Renderer2D::SetRasterBudget(0);            // one band of 8 rows a frame
  r->transform()->SetLocalScale({4, 4, 1});  // 600 rows: 75 frames
  int frames = 0;
  for (; frames < 300; ++frames) {
    Draw();
    if (Renderer2D::rastersUnderWay() == 0) break;
    ASSERT_EQ(Renderer2D::rasterCount(), base) << "made whole at frame " << frames;
  }
  Renderer2D::SetRasterBudget(4);
  EXPECT_GE(frames, 70);
  Draw();
  EXPECT_EQ(Renderer2D::rasterCount(), base + 1);
}

// A small picture of one opaque colour looks the same from its own small raster at any scale;
// one with two colours, or with transparent parts, is rasterised at the drawn size.
TEST_F(RenderTest, AOneColourPictureKeepsItsSmallRasterWhenStretched) {
  MakeCamera(1);
  const struct {
    const char* name;
    const char* body;
    int width;  // of the raster at 16x
  } cases[] = {
      {"white", "<rect width='8' height='8' fill='#FFFFFF'/>", 8},
      {"halves", "<rect width='8' height='8' fill='#FFFFFF'/><rect width='4' height='8' fill='#000000'/>", 128},
      {"inset", "<rect x='1' y='1' width='6' height='6' fill='#FFFFFF'/>", 128},
  };
  for (const auto& c : cases) {
    WriteFile(std::string(c.name) + ".svg",
              std::string("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8' viewBox='0 0 8 8'>") + c.body +
                  "</svg>");
    auto sprite = Sprite::LoadAsset(c.name);
    EXPECT_EQ(Renderer2D::TextureFor(sprite.get(), 16, false).width, c.width) << c.name;
  }
  auto* shade = MakeSprite("shade", Sprite::LoadAsset("white"), {0, 0}, {1, 0.5f, 0, 1});
  shade->transform()->SetLocalScale({30, 30, 1});  // 8 px declared, stretched over the screen
  Draw();
  EXPECT_TRUE(Near(At(3, 3), 255, 128, 0)) << At(3, 3);
  EXPECT_TRUE(Near(At(197, 197), 255, 128, 0)) << At(197, 197);
}

// A picture with a backdrop is one opaque raster: the backdrop (rasterised small, stretched)
// under the picture's own pixels, half-covered ones blended. A bad backdrop entry is reported
// and the picture drawn without it, or with it at full size.
TEST_F(RenderTest, APictureIsDrawnOverItsBackdropAsOneOpaqueRaster) {
  MakeCamera(1);  // blue where nothing is drawn
  WriteFile(
      "halves.svg",
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
      "<rect width='100' height='200' fill='#ff0000'/><rect x='100' width='100' height='200' fill='#00ff00'/></svg>");
  const std::string lines =
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
      "<rect x='80' width='40' height='200' fill='#ffffff' fill-opacity='0.5'/>"
      "<rect width='20' height='20' fill='#000000'/></svg>";
  const struct {
    const char* json;
    const char* error;  // a diagnostic that starts with this, or none
    bool backdrop;      // drawn with it
  } cases[] = {
      {R"({"backdrop": "halves", "backdropScale": 0.25})", nullptr, true},
      {R"({"backdrop": "halves"})", nullptr, true},
      {R"({"backdrop": "nothing", "backdropScale": 0.25})", "/backdrop: expected the name of a picture", false},
      {R"({"backdrop": 3})", "/backdrop: expected the name of a picture", false},
      {R"({"backdrop": "halves", "backdropScale": 2})", "/backdropScale: expected a number above 0", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string name = "lines" + std::to_string(n++);
    WriteFile(name + ".svg", lines);
    WriteFile(name + ".json", c.json);
    LogCapture log;
    auto sprite = Sprite::LoadAsset(name);
    bool reported = false;
    for (const auto& l : log.Lines()) reported = reported || (c.error && l.text.find(c.error) != std::string::npos);
    EXPECT_EQ(reported, c.error != nullptr);
    auto* r = MakeSprite(name, sprite, {0, 0}, Color::White());
    Draw();
    EXPECT_EQ(Renderer2D::TextureFor(sprite.get(), 1, false).opaque, c.backdrop);
    EXPECT_TRUE(Near(At(10, 190), 0, 0, 0, 2)) << At(10, 190);  // the picture's own opaque pixels
    if (c.backdrop) {
      EXPECT_TRUE(Near(At(40, 100), 255, 0, 0, 2)) << At(40, 100);
      EXPECT_TRUE(Near(At(160, 100), 0, 255, 0, 2)) << At(160, 100);
      EXPECT_TRUE(Near(At(90, 100), 255, 128, 128, 2)) << At(90, 100);  // half white over red
      EXPECT_TRUE(Near(At(110, 100), 128, 255, 128, 2)) << At(110, 100);
    } else {
      EXPECT_TRUE(Near(At(40, 100), 0, 0, 255, 2)) << At(40, 100);
      EXPECT_TRUE(Near(At(90, 100), 128, 128, 255, 2)) << At(90, 100);
    }
    r->gameObject()->SetActive(false);
  }
}

TEST_F(RenderTest, ARasterUnusedForSeveralSecondsIsLetGoAndMadeAgainWhenItReturns) {
  MakeCamera(1);
  WriteFile("red.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
            "<rect width='100' height='100' fill='#ff0000'/></svg>");
  auto* r = MakeSprite("red", Sprite::LoadAsset("red"), {0, 0}, Color::White());
  Draw();
  int base = Renderer2D::rasterCount();
  for (int i = 0; i < 300; ++i) Draw();
  EXPECT_EQ(Renderer2D::rasterCount(), base) << "a picture drawn every frame keeps its raster";
  r->gameObject()->SetActive(false);
  for (int i = 0; i < 300; ++i) Draw();
  r->gameObject()->SetActive(true);
  Draw();
  EXPECT_EQ(Renderer2D::rasterCount(), base + 1) << "made again after five idle seconds";
  EXPECT_TRUE(Near(At(100, 100), 255, 0, 0));
}

// A scene left behind holds its full-screen pictures: idle rasters above one screen's worth go
// within a second, longest idle first; a short pause or a small idle picture keeps its raster.
TEST_F(RenderTest, IdleRastersAboveOneScreenAreLetGoLongestIdleFirst) {
  MakeCamera(1);
  WriteFile("screen.svg",  // 200 x 200 px: the whole output
            "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
            "<rect width='200' height='200' fill='#ff0000'/></svg>");
  WriteFile("dot.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
            "<rect width='20' height='20' fill='#00ff00'/></svg>");
  auto* screen = MakeSprite("screen", Sprite::LoadAsset("screen"), {0, 0}, Color::White());
  auto* dot = MakeSprite("dot", Sprite::LoadAsset("dot"), {0, 0}, Color::White());
  dot->sortingOrder = 1;
  auto show = [&](bool s, bool d, int frames) {
    screen->gameObject()->SetActive(s);
    dot->gameObject()->SetActive(d);
    for (int i = 0; i < frames; ++i) Draw();
  };
  show(true, true, 2);
  const int base = Renderer2D::rasterCount();
  show(false, true, 20);  // a short pause
  show(true, true, 1);
  EXPECT_EQ(Renderer2D::rasterCount(), base) << "a picture hidden for a moment keeps its raster";
  show(false, true, 5);  // the screen-sized picture idles first, then both
  show(false, false, 60);
  show(true, true, 1);
  EXPECT_EQ(Renderer2D::rasterCount(), base + 1) << "only the screen-sized raster is made again";
  EXPECT_TRUE(Near(At(10, 10), 255, 0, 0)) << At(10, 10);
  EXPECT_TRUE(Near(At(100, 100), 0, 255, 0)) << At(100, 100);
}

// A camera that settles on its view after the first frame leaves that frame's rasters behind
// (a board of 5 MB at 1080x1920): a raster idle while its picture is drawn at another size goes
// within a second; one whose picture is not drawn at all keeps the longer grace.
TEST_F(RenderTest, ARasterLeftForAnotherSizeOfItsPictureIsLetGoSoon) {
  MakeCamera(1);
  WriteFile("red.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
            "<rect width='100' height='100' fill='#ff0000'/></svg>");
  struct Case {
    const char* what;
    bool otherSize;  // drawn meanwhile at another size (else hidden)
    int madeAgain;
  } cases[] = {{"drawn at another size for a second", true, 1}, {"hidden for a second", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Renderer2D::PurgeTextures();
    auto* r = MakeSprite("red", Sprite::LoadAsset("red"), {0, 0}, Color::White());
    Draw();
    const int base = Renderer2D::rasterCount();
    if (c.otherSize) {
      r->transform()->SetLocalScale({1.6f, 1.6f, 1});
      Draw();
    }
    r->gameObject()->SetActive(c.otherSize);
    for (int i = 0; i < 60; ++i) Draw();
    r->transform()->SetLocalScale({1, 1, 1});
    r->gameObject()->SetActive(true);
    Draw();
    EXPECT_EQ(Renderer2D::rasterCount() - base, (c.otherSize ? 1 : 0) + c.madeAgain);
    EXPECT_TRUE(Near(At(100, 100), 255, 0, 0)) << At(100, 100);
    r->gameObject()->SetActive(false);
  }
}

TEST_F(RenderTest, PngWithMetaIsDrawnAtItsPixelsPerUnit) {
  MakeCamera(1);
  // 20 x 10 px, red left half, green right half; 10 px per unit: 2 x 1 units, pivot lower-left.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect left{0, 0, 10, 10}, right{10, 0, 10, 10};
  SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  ASSERT_EQ(IMG_SavePNG(s, (content / "resources" / "halves.png").c_str()), 0);
  SDL_FreeSurface(s);
  WriteFile("halves.json", R"({"pixelsPerUnit": 10, "pivot": [0, 0]})");
  auto sprite = Sprite::LoadAsset("halves");
  EXPECT_EQ(sprite->size(), Vec2(2, 1));
  MakeSprite("png", sprite, {-1, -0.5f}, Color::White());  // covers world -1..1 x -0.5..0.5
  Draw();
  EXPECT_TRUE(Near(At(50, 100), 255, 0, 0)) << At(50, 100);
  EXPECT_TRUE(Near(At(150, 100), 0, 255, 0)) << At(150, 100);
  EXPECT_TRUE(Near(At(100, 160), 0, 0, 255)) << At(100, 160);
}

TEST_F(RenderTest, MissingOrBrokenPictureShowsMagentaWithOneDiagnostic) {
  MakeCamera(1);
  WriteFile("broken.png", "this is not a picture");
  WriteFile("broken.json", "{\"pixelsPerUnit\": -3}");
  LogCapture log;
  auto missing = Sprite::LoadAsset("nowhere/none");
  auto broken = Sprite::LoadAsset("broken");
  EXPECT_TRUE(missing->placeholder());
  EXPECT_TRUE(broken->placeholder());
  EXPECT_EQ(broken->pixelsPerUnit(), 100);
  auto* r = MakeSprite("missing", missing, {0, 0}, Color::White());
  Draw();
  Draw();
  Rgba c = At(100, 100);
  EXPECT_TRUE(c.r > 100 && c.g < 30 && c.b > 100) << c;
  EXPECT_GT(r->DrawnSize().x, 0);
  int lines = 0;
  for (auto& l : log.Lines())
    if (l.text.find("nowhere/none") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.ContainsPrefix(content.string() + "/resources/broken.png: cannot be read"));
}

}  // namespace
}  // namespace engine::testing
