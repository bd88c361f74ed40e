/*
 * Collects line drawings from registered callbacks and submits them as one batch of untextured
 * triangles in screen pixels. While enabled, Pass runs the drawers, whose DrawLine calls append to
 * g_verts, then hands that buffer to Renderer2D. Pass clears the buffer first, so lines added
 * outside it are lost.
 */
#include "engine/render/Gizmos.h"

#include <cmath>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer2D.h"
#include "engine/scene/GameObject.h"

namespace engine {

Color Gizmos::color{1, 1, 1, 1};

namespace {
struct Drawer {
  // Separates a drawer added without an owner from one whose owner is gone; `owner` tests false
  // for both.
  bool forRun = false;
  Ref<GameObject> owner;
  std::function<void()> draw;
};
bool g_enabled = false;
bool g_installed = false;
std::vector<Drawer> g_drawers;
std::vector<Vertex2D> g_verts;
int g_lines = 0, g_linesLast = 0;
constexpr float kHalfWidth = 1.5f;  // screen pixels each side of a line

void Pass() {
  if (!g_enabled) return;
  g_lines = 0;
  g_verts.clear();
  std::vector<Drawer> live;
  for (auto& d : g_drawers)
    if (d.forRun || d.owner) live.push_back(d);
  g_drawers = live;
  // Runs from the copy, so a drawer that calls AddDrawer cannot reallocate the list being walked.
  for (auto& d : live)
    if (d.draw) d.draw();
  if (!g_verts.empty()) Renderer2D::Triangles({}, g_verts);
  g_linesLast = g_lines;
}
}  // namespace

void Gizmos::SetEnabled(bool on) {
  g_enabled = on;
  if (on && !g_installed) {
    // Reset leaves this set: the pass stays registered, and a second one would draw every line
    // twice.
    g_installed = true;
    Renderer2D::AddOverlayPass(Pass);
    Runtime::onReset.Add([] { Reset(); });
  }
}

bool Gizmos::enabled() { return g_enabled; }

void Gizmos::AddDrawer(GameObject* owner, std::function<void()> draw) {
  Drawer d;
  d.forRun = owner == nullptr;
  d.owner = owner;
  d.draw = std::move(draw);
  g_drawers.push_back(std::move(d));
}

int Gizmos::drawerCount() {
  int n = 0;
  for (auto& d : g_drawers)
    if (d.forRun || d.owner) ++n;
  return n;
}

void Gizmos::DrawLine(Vec3 from, Vec3 to) {
  Camera* cam = Camera::main();
  if (!cam) return;
  Vec2 a = cam->WorldToScreenPoint({from.x, from.y, 0}).xy();
  Vec2 b = cam->WorldToScreenPoint({to.x, to.y, 0}).xy();
  Vec2 d = b - a;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Perpendicular to the line: d = (100, 0) gives n = (0, 1.5), a strip 3 pixels thick. The length
  // test avoids dividing by zero.
  Vec2 n = len > 1e-6f ? Vec2{-d.y / len * kHalfWidth, d.x / len * kHalfWidth} : Vec2{kHalfWidth, 0};
  Vertex2D v[4] = {{a + n, {}, color}, {a - n, {}, color}, {b - n, {}, color}, {b + n, {}, color}};
  for (int i : {0, 1, 2, 0, 2, 3}) g_verts.push_back(v[i]);
  ++g_lines;
}

void Gizmos::DrawWireRect(Vec2 c, Vec2 s) {
  Vec3 p0{c.x - s.x / 2, c.y - s.y / 2, 0}, p1{c.x + s.x / 2, c.y - s.y / 2, 0};
  Vec3 p2{c.x + s.x / 2, c.y + s.y / 2, 0}, p3{c.x - s.x / 2, c.y + s.y / 2, 0};
  DrawLine(p0, p1);
  DrawLine(p1, p2);
  DrawLine(p2, p3);
  DrawLine(p3, p0);
}

int Gizmos::linesDrawn() { return g_linesLast; }

void Gizmos::Reset() {
  g_enabled = false;
  g_drawers.clear();
  g_verts.clear();
  g_lines = g_linesLast = 0;
  color = {1, 1, 1, 1};
}

}  // namespace engine
