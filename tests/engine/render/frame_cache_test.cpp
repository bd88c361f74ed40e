// The frame cache: frames drawn over the cached picture of their unchanged part are the same,
// pixel for pixel, as frames drawn in full, while things move, blink, change picture or have
// their textures freed and made again.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/render/PixelFixture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

class FrameCacheTest : public PixelTest {
 protected:
  fs::path content;
  void SetUp() override {
    PixelTest::SetUp();
    content = fs::temp_directory_path() / ("pinwood_frame_cache_" + std::to_string(::getpid()));
    fs::create_directories(content / "resources");
    Resources::SetContentDir(content);
    Sprite::ClearCache();
    // A see-through picture (a soft disc) and an opaque one.
    std::ofstream(content / "resources/disc.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
           "<circle cx='50' cy='50' r='45' fill='#30a050' fill-opacity='0.6'/></svg>";
    std::ofstream(content / "resources/board.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
           "<rect width='100' height='100' fill='#c08040'/><rect x='20' y='20' width='60' height='60' "
           "fill='#704020'/></svg>";
  }
  void TearDown() override {
    Renderer2D::SetFrameCache(true);
    Sprite::ClearCache();
    PixelTest::TearDown();
    fs::remove_all(content);
  }
  SpriteRenderer* Make(const std::string& name, std::shared_ptr<Sprite> s, Vec2 pos, float scale, int order) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({pos.x, pos.y, 0});
    go->transform()->SetLocalScale({scale, scale, 1});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(s);
    r->sortingOrder = order;
    return r;
  }
  std::vector<Uint8> Pixels() const {
    const auto* p = static_cast<const Uint8*>(surface->pixels);
    return {p, p + static_cast<size_t>(surface->pitch) * static_cast<size_t>(H)};
  }
  // Draws `frames` frames (`apply(f)` sets frame f up) in full, then again with the cache on,
  // each of those the same as its full frame pixel for pixel; `after(f)` runs after cached frame f.
  void ExpectCachedFramesMatchFullOnes(int frames, const std::function<void(int)>& apply,
                                       const std::function<void(int)>& after = nullptr) {
    std::vector<std::vector<Uint8>> full;
    Renderer2D::SetFrameCache(false);
    for (int f = 0; f < frames; ++f) {
      apply(f);
      Draw();
      full.push_back(Pixels());
    }
    Renderer2D::SetFrameCache(true);
    Renderer2D::PurgeTextures();
    for (int f = 0; f < frames; ++f) {
      apply(f);
      Draw();
      if (after) after(f);
      ASSERT_TRUE(Pixels() == full[static_cast<size_t>(f)]) << "frame " << f << " differs from the full frame";
    }
  }
};

TEST_F(FrameCacheTest, CachedFramesMatchFullFramesWhileThingsChange) {
  MakeCamera(1, {0.1f, 0.1f, 0.3f, 1});
  auto board = Sprite::LoadAsset("board"), disc = Sprite::LoadAsset("disc");
  Make("board", board, {0, 0}, 1.9f, 0);                      // most of the screen, opaque
  auto* under = Make("under", disc, {-0.3f, 0.2f}, 1.2f, 1);  // blended, still
  auto* mover = Make("mover", disc, {0, 0}, 0.6f, 2);         // moves now and then
  auto* blink = Make("blink", disc, {0.4f, -0.4f}, 0.5f, 3);  // changes colour every other frame
  auto* top = Make("top", disc, {0.5f, 0.5f}, 0.4f, 4);       // changes picture once

  // Frame by frame: what moves when. Frames 30 on are still (the cache stops being rebuilt).
  auto apply = [&](int f) {
    mover->transform()->SetPosition({f < 30 ? -0.5f + 0.05f * static_cast<float>(f / 3) : 0.3f, 0.1f, 0});
    blink->color = f < 24 && f % 2 ? Color{1, 0.5f, 0.5f, 1} : Color::White();
    top->sprite = f < 12 ? disc : board;
    under->color = f < 18 ? Color::White() : Color{0.8f, 0.8f, 1, 0.9f};
    if (f == 20) Renderer2D::PurgeTextures();  // textures made again, maybe at the same addresses
  };
  const int buildsBefore = Renderer2D::frameCacheBuilds();
  int buildsAtRest = 0;
  ExpectCachedFramesMatchFullOnes(45, apply, [&](int f) {
    if (f == 34) buildsAtRest = Renderer2D::frameCacheBuilds();
  });
  EXPECT_GT(Renderer2D::frameCacheBuilds(), buildsBefore) << "the cache was used";
  EXPECT_EQ(Renderer2D::frameCacheBuilds(), buildsAtRest) << "a still frame draws from the cache";
}

// A cached command that changes (a screw lifted, a button pressed), one that moves away, one that
// comes and goes amid the cached ones, one added at the end (a pop-up) and one added amid them
// that stays: the cached picture is drawn again only where they were and are, not from scratch,
// every frame still matches the full one (a region left out shows the old picture there), and
// what stays still ends up cached.
TEST_F(FrameCacheTest, ACachedCommandThatChangesIsRedrawnInItsBoxAlone) {
  MakeCamera(1, {0.1f, 0.1f, 0.3f, 1});
  auto board = Sprite::LoadAsset("board"), disc = Sprite::LoadAsset("disc");
  Make("back", board, {0, 0}, 2.0f, 0);  // the whole screen, twice
  Make("back2", board, {0, 0}, 2.0f, 1);
  auto* screw = Make("screw", disc, {-0.4f, 0.3f}, 0.4f, 2);   // changes colour, then stays so
  auto* lone = Make("lone", disc, {0.6f, 0.4f}, 0.25f, 3);     // shown in frames 12-29 only
  auto* plate = Make("plate", disc, {0.3f, -0.2f}, 0.5f, 4);   // moves once and stays there
  Make("over", disc, {0.4f, -0.3f}, 0.3f, 5);                  // over the plate's first place
  auto* popup = Make("popup", disc, {0.1f, 0.5f}, 0.4f, 6);    // shown from frame 33 on
  auto* badge = Make("badge", disc, {-0.6f, -0.6f}, 0.2f, 3);  // amid the cached ones from frame 34 on
  auto apply = [&](int f) {
    screw->color = f < 10 ? Color::White() : Color{1, 0.4f, 0.4f, 0.8f};
    plate->transform()->SetPosition(f < 20 ? Vec3{0.3f, -0.2f, 0} : Vec3{-0.2f, -0.5f, 0});
    lone->gameObject()->SetActive(f >= 12 && f < 30);
    popup->gameObject()->SetActive(f >= 33);
    badge->gameObject()->SetActive(f >= 34);
  };
  int builds = 0, repairs = 0;
  ExpectCachedFramesMatchFullOnes(100, apply, [&](int f) {
    if (f == 8) builds = Renderer2D::frameCacheBuilds(), repairs = Renderer2D::frameCacheRepairs();
  });
  EXPECT_EQ(Renderer2D::frameCacheBuilds(), builds) << "the changes did not draw the whole picture again";
  EXPECT_GE(Renderer2D::frameCacheRepairs(), repairs + 2) << "each change redrew its boxes in the picture";
  EXPECT_EQ(Renderer2D::frameCachedCommands(), 8) << "every command cached once still, the badge amid them too";
}

// A pulsing item drawn early amid still ones (a play button on a menu): the still commands after
// it are cached too, except one over it, which has to be drawn after it again every frame.
TEST_F(FrameCacheTest, StillCommandsAfterAPulsingOneAreCachedInTheirOrder) {
  MakeCamera(1, {0.1f, 0.1f, 0.3f, 1});
  auto board = Sprite::LoadAsset("board"), disc = Sprite::LoadAsset("disc");
  Make("back", board, {0, 0}, 2.0f, -1);  // the whole screen, twice
  Make("back2", board, {0, 0}, 2.0f, 0);
  auto* pulse = Make("pulse", disc, {0.5f, 0.5f}, 0.5f, 1);  // upper right, fades every frame
  Make("label", disc, {0.55f, 0.5f}, 0.3f, 2);               // over the pulsing one
  Make("panel", board, {-0.5f, -0.5f}, 0.9f, 3);             // lower left, apart from both
  Make("badge", disc, {-0.5f, -0.5f}, 0.5f, 4);              // on the panel
  auto apply = [&](int f) { pulse->color = Color{1, 1, 1, 0.5f + 0.4f * static_cast<float>(f % 7) / 7}; };
  ExpectCachedFramesMatchFullOnes(20, apply);
  const int whilePulsing = Renderer2D::frameCachedCommands();
  Renderer2D::SetFrameCache(false);  // a cache made afresh over still frames holds every command
  Renderer2D::SetFrameCache(true);
  for (int f = 0; f < 6; ++f) Draw();
  EXPECT_EQ(whilePulsing, Renderer2D::frameCachedCommands() - 2) << "all but the pulse and its label are cached";
}

// A layer dragged over the screen (a tiled opaque sheet with pictures on it, still ones over
// them): drawn from its wrapping picture while it moves, the same as the full frame whenever it
// stands at whole pixels, and exactly the full frame once it stands still, wherever it stopped.
TEST_F(FrameCacheTest, AScrollingLayerMatchesTheFullFrameAtWholePixelsAndOnceItSettles) {
  MakeCamera(1.5625f, {0.1f, 0.1f, 0.3f, 1});  // 64 pixels a unit: whole-pixel moves are exact
  auto board = Sprite::LoadAsset("board"), disc = Sprite::LoadAsset("disc");
  GameObject* layer = GameObject::Create("layer");
  auto* sheet = Make("sheet", board, {0, 0}, 1.25f, 0);  // 80-pixel tiles, scaled
  sheet->drawMode = SpriteDrawMode::Tiled;
  sheet->size = {10, 10};
  sheet->transform()->SetParent(layer->transform());
  for (int i = 0; i < 12; ++i) {
    auto* d =
        Make("dot", disc, {-2.5f + 0.5f * static_cast<float>(i), 2.0f - 0.375f * static_cast<float>(i)}, 0.75f, 1);
    d->transform()->SetParent(layer->transform());
  }
  Make("still", disc, {0.5f, -0.5f}, 0.5f, 2);  // over the layer, not moving
  // An opaque bar across the screen over the layer (a tab bar), with a badge on it that changes
  // colour while the layer moves: the rows under the bar are left as drawn only while nothing
  // over them changes.
  Make("bar", board, {0, -1.25f}, 1, 3)->transform()->SetLocalScale({4, 0.5f, 1});
  auto* badge = Make("badge", disc, {-0.5f, -1.25f}, 0.375f, 4);
  // Still (long enough to be cached), then whole-pixel steps down and left (the picture wraps
  // round), then steps of a fraction of a pixel, then still where they left it.
  constexpr int k = 8;  // still frames before the moves
  std::vector<Vec2> at;
  Vec2 p{0, 0};
  for (int f = 0; f < 48 + k; ++f) {
    if (f >= 4 + k && f < 28 + k) p = p + Vec2{-0.125f, f < 16 + k ? -0.25f : 0.1875f};  // 8, then 16 / 12 pixels
    if (f >= 28 + k && f < 36 + k) p = p + Vec2{0.0371f, 0.113f};
    at.push_back(p);
  }
  std::vector<std::vector<Uint8>> full;
  Renderer2D::SetFrameCache(false);
  for (int f = 0; f < 3; ++f) Draw();  // every picture rasterised at its size
  auto badgeAt = [&](size_t f) { badge->color = f >= 10 + k && f < 14 + k ? Color{1, 0.4f, 0.4f, 1} : Color::White(); };
  for (size_t f = 0; f < at.size(); ++f) {
    layer->transform()->SetPosition({at[f].x, at[f].y, 0});
    badgeAt(f);
    Draw();
    full.push_back(Pixels());
  }
  Renderer2D::SetFrameCache(true);
  int before = 0;
  for (size_t f = 0; f < at.size(); ++f) {
    layer->transform()->SetPosition({at[f].x, at[f].y, 0});
    badgeAt(f);
    Draw();
    if (f == 0) before = Renderer2D::scrollingFrames();  // moved from where the full frames left it
    if (f < 28 + k || f >= 36 + k) {
      EXPECT_TRUE(Pixels() == full[f]) << "frame " << f << " differs from the full frame";
    }
    // The cached picture is not kept beside the layer's while it moves.
    if (f == 3 + k) {
      EXPECT_GT(Renderer2D::frameCachedCommands(), 0) << "the still layer is cached";
    }
    if (f >= 4 + k && f < 36 + k) {
      EXPECT_EQ(Renderer2D::frameCachedCommands(), 0) << "frame " << f;
    }
  }
  EXPECT_EQ(Renderer2D::scrollingFrames() - before, 32) << "every moving frame drawn from the layer's picture";
  EXPECT_GT(Renderer2D::frameCachedCommands(), 0) << "the settled layer is cached again";
}

// A pop-up that opens (its panel grows for ten frames, its glow two frames longer) under a bar
// that was still from the start, with a pointer moving over it: once the pop-up is still, the
// cache is drawn again once with both its parts, leaving out only the pointer (a window would
// otherwise draw the pop-up again every frame). One of over half the screen is taken in a few
// frames, a smaller one after a longer wait.
TEST_F(FrameCacheTest, APopUpThatBecameStillBehindCachedCommandsIsCached) {
  struct Case {
    float openScale;  // the panel's side when open, in half screens
    int frames;       // frames drawn before the check
  };
  for (const Case& c : {Case{1.2f, 60}, Case{1.6f, 22}}) {
    SCOPED_TRACE(c.openScale);
    SceneManager::Reset();
    Renderer2D::PurgeTextures();  // the pop-up's rasters are made as it grows, in both runs alike
    MakeCamera(1, {0.1f, 0.1f, 0.3f, 1});
    auto board = Sprite::LoadAsset("board"), disc = Sprite::LoadAsset("disc");
    Make("back", board, {0, 0}, 2.0f, -1);  // the whole screen, twice
    Make("back2", board, {0, 0}, 2.0f, 0);
    auto* panel = Make("panel", disc, {-0.15f, -0.15f}, 0.2f, 1);
    auto* glow = Make("glow", disc, {-0.15f, -0.15f}, 0.2f, 2);
    auto* pointer = Make("pointer", disc, {-0.15f, -0.15f}, 0.2f, 3);
    Make("bar", disc, {0.85f, 0.85f}, 0.2f, 4);  // upper right, apart from the pop-up
    auto apply = [&](int f) {
      const float open = f < 10 ? 0.2f + (c.openScale - 0.2f) * static_cast<float>(f) / 10 : c.openScale;
      panel->transform()->SetLocalScale({open, open, 1});
      const float glowing =
          f < 12 ? 0.2f + (0.8f * c.openScale - 0.2f) * static_cast<float>(f) / 12 : 0.8f * c.openScale;
      glow->transform()->SetLocalScale({glowing, glowing, 1});
      pointer->transform()->SetPosition({-0.15f + 0.01f * static_cast<float>(f % 9), -0.15f, 0});
    };
    int drawnOpen = 0;
    ExpectCachedFramesMatchFullOnes(c.frames, apply, [&](int f) {
      if (f == 10) drawnOpen = Renderer2D::frameCacheBuilds() + Renderer2D::frameCacheRepairs();
    });
    // Whole or where the pop-up lies.
    EXPECT_EQ(Renderer2D::frameCacheBuilds() + Renderer2D::frameCacheRepairs() - drawnOpen, 1)
        << "drawn again once for the still pop-up";
    // The camera's clear, the backs, the pop-up's panel and glow, and the bar.
    EXPECT_EQ(Renderer2D::frameCachedCommands(), 6) << "all but the pointer are cached";
  }
}

}  // namespace
}  // namespace engine::testing
