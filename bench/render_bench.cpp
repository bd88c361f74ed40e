// Cost of drawing a frame with the software renderer: a board of plates with holes and
// screws, a HUD of static labels (whose text must not be rendered again every frame), the
// frame cache's own checks, the home map dragged at 1080x1920 and a tap on a board at rest
// (the game's own pictures).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/device/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextDraw.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

struct Screen {
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  Screen(int w, int h) {
    Log::SetEchoToStderr(false);
    Runtime::ResetAll();
    ProjectSettings ps;
    ps.sortingLayers = {"Background", "Default", "Plates", "Screw", "UI"};
    Project::Set(ps);
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
    Renderer2D::Attach(renderer);
    Device::SetScreenSize(w, h);
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 9.6f;
  }
  ~Screen() {
    Runtime::ResetAll();
    Renderer2D::Detach();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

std::vector<Vec2> Circle(Vec2 c, float r, int n) {
  std::vector<Vec2> out;
  for (int i = 0; i < n; ++i) out.push_back({c.x + r * std::cos(2 * kPi * i / n), c.y + r * std::sin(2 * kPi * i / n)});
  return out;
}

void BuildBoard(int plates) {
  auto sprite = Sprite::Create("plate", {200, 100}, 50, {0.5f, 0.5f});
  auto screw = Sprite::Create("screw", {50, 50}, 100, {0.5f, 0.5f});
  for (int i = 0; i < plates; ++i) {
    GameObject* go = GameObject::Create("plate");
    go->transform()->SetPosition({static_cast<float>(i % 5) * 1.5f - 3, static_cast<float>(i / 5 % 10) - 5, 0});
    go->transform()->SetLocalRotation(static_cast<float>(i * 7 % 40));
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    r->sortingLayerName = "Plates";
    r->sortingOrder = i;
    r->outline = {{{-2, -1}, {2, -1}, {2, 1}, {-2, 1}},
                  Circle({-1.4f, 0.4f}, 0.3f, 16),
                  Circle({1.4f, 0.4f}, 0.3f, 16),
                  Circle({0, -0.4f}, 0.3f, 16)};
    GameObject* s = GameObject::Create("screw", go->transform());
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->sprite = screw;
    sr->sortingLayerName = "Screw";
  }
}

void BuildHud(int labels) {
  GameObject* canvas = GameObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < labels; ++i) {
    GameObject* go = GameObject::Create("label", canvas->transform(), true);
    go->rectTransform()->SetAnchoredPosition({0, static_cast<float>(i * 30 - 800)});
    go->rectTransform()->SetSizeDelta({600, 60});
    auto* t = go->AddComponent<Text>();
    t->SetText("Màn " + std::to_string(i + 1) + " · Level " + std::to_string(i + 1));
    t->fontSize = 40;
  }
}

void BM_DrawBoard(benchmark::State& state) {
  Screen screen(540, 960);
  BuildBoard(static_cast<int>(state.range(0)));
  Runtime::Frame(1.0f / 60);
  for (auto _ : state) Renderer2D::DrawFrame(540, 960);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawBoard)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DrawStaticHud(benchmark::State& state) {
  Screen screen(540, 960);
  BuildHud(static_cast<int>(state.range(0)));
  Runtime::Frame(1.0f / 60);
  Renderer2D::DrawFrame(540, 960);
  int made = TextDraw::renderCount();
  for (auto _ : state) Renderer2D::DrawFrame(540, 960);
  state.counters["lines_rendered_per_frame"] =
      static_cast<double>(TextDraw::renderCount() - made) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawStaticHud)->Arg(50)->Unit(benchmark::kMillisecond);

// The frame cache's own work on a frame of many small pictures over a still background, every
// other one moving (a full board of falling pieces, at 1080x1920): each picture costs little
// to draw, so past a few hundred the frame's time is mostly the checks over its commands
// (which may be cached, which changed, where).
void BM_FrameCacheChecks(benchmark::State& state) {
  Screen screen(1080, 1920);
  auto dot = Sprite::Create("dot", {4, 4}, 100, {0.5f, 0.5f});
  // Two still layers over the whole screen under them: the cache is worth making.
  auto sheet = Sprite::Create("sheet", {1080, 1920}, 100, {0.5f, 0.5f});
  for (int i = 0; i < 2; ++i) {
    auto* r = GameObject::Create("sheet")->AddComponent<SpriteRenderer>();
    r->sprite = sheet;
    r->sortingOrder = -2 + i;
    r->color = {0.2f + 0.3f * static_cast<float>(i), 0.3f, 0.4f, 1};
  }
  const int n = static_cast<int>(state.range(0));
  std::vector<Transform*> moving;
  for (int i = 0; i < n; ++i) {
    GameObject* go = GameObject::Create("dot");
    go->transform()->SetPosition({static_cast<float>(i % 50) * 0.2f - 5, static_cast<float>(i / 50) * 0.2f - 9, 0});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = dot;
    r->sortingOrder = i;
    if (i % 2 == 1) moving.push_back(go->transform());
  }
  Runtime::Frame(1.0f / 60);
  float shift = 0.03f;
  for (int f = 0; f < 8; ++f) Renderer2D::DrawFrame(1080, 1920);  // the still ones settle into the cache
  for (auto _ : state) {
    for (Transform* t : moving) t->SetPosition(t->position() + Vec3{shift, 0, 0});
    shift = -shift;
    Renderer2D::DrawFrame(1080, 1920);
  }
  state.counters["cached_commands"] = Renderer2D::frameCachedCommands();
}
BENCHMARK(BM_FrameCacheChecks)->Arg(200)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// A map as the home screen draws it: the sea tiled over the screen and five islands of
// 1000x440 pixels over it, every picture scaled (not one texel per pixel).
std::vector<Transform*> BuildMap() {
  Resources::SetContentDir(PINWOOD_DEFAULT_CONTENT_DIR);
  std::vector<Transform*> moving;
  GameObject* sea = GameObject::Create("Sea");
  auto* tiles = sea->AddComponent<SpriteRenderer>();
  tiles->sprite = Sprite::LoadAsset("UI/Home/map_sea");
  tiles->drawMode = SpriteDrawMode::Tiled;
  tiles->size = {11.2f, 24};
  moving.push_back(sea->transform());
  for (int i = 0; i < 5; ++i) {
    GameObject* land = GameObject::Create("Island");
    land->transform()->SetPosition({i % 2 == 0 ? -0.4f : 0.6f, -8 + 4.5f * static_cast<float>(i), 0});
    land->transform()->SetLocalScale({0.98f, 0.98f, 1});
    auto* r = land->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::LoadAsset("UI/Home/island_" + std::to_string(i));
    r->sortingOrder = 1;
    moving.push_back(land->transform());
  }
  return moving;
}
}  // namespace

// A frame of the home map while it is dragged: every picture moves by a fraction of a pixel
// each frame, so nothing is cached and the whole map is drawn.
void BM_DragTheMap(benchmark::State& state) {
  Screen screen(1080, 1920);
  std::vector<Transform*> moving = BuildMap();
  Runtime::Frame(1.0f / 60);
  Renderer2D::DrawFrame(1080, 1920);  // the rasters made
  float step = 0.137f;
  double ms = 0;
  for (auto _ : state) {
    for (Transform* t : moving) t->SetPosition(t->position() + Vec3{0, step, 0});
    step = -step;
    const auto t0 = std::chrono::steady_clock::now();
    Renderer2D::DrawFrame(1080, 1920);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["frame_ms"] = ms / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["goal_frame_ms"] = 16.7;
}
BENCHMARK(BM_DragTheMap)->Unit(benchmark::kMillisecond);

// A tap on a board at rest at 1080x1920 (the game's board, bars turned upright over it, as on a
// stage of vertical plates): one cached bar changes its tint and the frame that shows it is
// timed. The cached picture is drawn again only in that bar's box, not from scratch (which
// draws the board and every turned bar again). Between taps the board settles untimed.
void BM_TapOnABoardAtRest(benchmark::State& state) {
  Screen screen(1080, 1920);
  Resources::SetContentDir(PINWOOD_DEFAULT_CONTENT_DIR);
  auto* board = GameObject::Create("Board")->AddComponent<SpriteRenderer>();
  board->sprite = Sprite::LoadAsset("Skin/Board/broad_0");
  board->transform()->SetLocalScale({1.1f, 1.1f, 1});
  auto bar = Sprite::LoadAsset("Plates/bar_3");
  std::vector<SpriteRenderer*> bars;
  for (int i = 0; i < 40; ++i) {
    GameObject* go = GameObject::Create("Bar");
    go->transform()->SetPosition(
        {static_cast<float>(i % 8) * 1.1f - 3.85f, static_cast<float>(i / 8) * 3.2f - 6.4f, 0});
    go->transform()->SetLocalRotation(90);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = bar;
    r->sortingOrder = 1 + i;
    bars.push_back(r);
  }
  Runtime::Frame(1.0f / 60);
  for (int f = 0; f < 8; ++f) Renderer2D::DrawFrame(1080, 1920);  // rasters made, the board cached
  const int builds = Renderer2D::frameCacheBuilds(), repairs = Renderer2D::frameCacheRepairs();
  double ms = 0;
  size_t k = 0;
  for (auto _ : state) {
    bars[k % bars.size()]->color = (k / bars.size()) % 2 ? Color::White() : Color{1, 0.8f, 0.8f, 1};
    ++k;
    const auto t0 = std::chrono::steady_clock::now();
    Renderer2D::DrawFrame(1080, 1920);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    for (int f = 0; f < 6; ++f) Renderer2D::DrawFrame(1080, 1920);  // the bar back in the cache
    state.ResumeTiming();
  }
  const auto taps = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["frame_ms"] = ms / taps;
  state.counters["goal_frame_ms"] = 16.7;
  state.counters["rebuilds_per_tap"] = (Renderer2D::frameCacheBuilds() - builds) / taps;
  state.counters["repairs_per_tap"] = (Renderer2D::frameCacheRepairs() - repairs) / taps;
}
BENCHMARK(BM_TapOnABoardAtRest)->Iterations(40)->Unit(benchmark::kMillisecond);
