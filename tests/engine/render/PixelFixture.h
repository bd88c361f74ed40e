// A software renderer on a surface, a fresh engine and pixel reads, for drawing tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/device/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer2D.h"
#include "engine/scene/GameObject.h"

namespace engine::testing {

struct Rgba {
  int r, g, b, a;
};

class PixelTest : public ::testing::Test {
 protected:
  int W = 200, H = 200;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;

  void SetUp() override {
    Log::SetEchoToStderr(false);
    Runtime::ResetAll();
    ProjectSettings ps;
    ps.sortingLayers = {"Background", "Default", "Front", "UI"};
    Project::Set(ps);
    StartRenderer(W, H);
  }
  void TearDown() override {
    Runtime::ResetAll();
    Renderer2D::Detach();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    Log::SetEchoToStderr(true);
  }
  void StartRenderer(int w, int h) {
    Renderer2D::Detach();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    W = w;
    H = h;
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    Renderer2D::Attach(renderer);
    Renderer2D::SetOutputFormat(surface->format->format);  // as the app does
    Device::SetScreenSize(w, h);
  }
  // A camera at the origin showing `halfHeight` world units above and below the centre.
  Camera* MakeCamera(float halfHeight, Color background = {0, 0, 1, 1}) {
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition({0, 0, -10});
    Camera* c = go->AddComponent<Camera>();
    c->orthographicSize = halfHeight;
    c->backgroundColor = background;
    return c;
  }
  void Draw() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);  // the colour of what no command covers
    Renderer2D::DrawFrame(W, H);
    SDL_RenderFlush(renderer);
  }
  // Pixel at screen point (x, y) with y up, like the engine's screen points.
  Rgba At(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(surface->pixels) + (H - 1 - y) * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static bool Near(Rgba c, int r, int g, int b, int tol = 24) {
    return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
  }
};

inline std::ostream& operator<<(std::ostream& o, const Rgba& c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

}  // namespace engine::testing
