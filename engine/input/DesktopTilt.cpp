#include "engine/input/DesktopTilt.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"

namespace engine {

namespace {
Vec3 g_reading{0, 0, -1};
bool g_dragging = false;
Vec2 g_dragStart{};
Vec2 g_half{270, 480};
}  // namespace

Vec3 DesktopTilt::Target(bool left, bool right, bool up, bool down, bool dragging, Vec2 dragFraction) {
  float x = (right ? kKeyTilt : 0.0f) - (left ? kKeyTilt : 0.0f);
  float y = (up ? kKeyTilt : 0.0f) - (down ? kKeyTilt : 0.0f);
  if (dragging) {
    x += std::clamp(dragFraction.x, -1.0f, 1.0f);
    y += std::clamp(dragFraction.y, -1.0f, 1.0f);
  }
  x = std::clamp(x, -1.0f, 1.0f);
  y = std::clamp(y, -1.0f, 1.0f);
  // Lying face up the phone reads z = -1; what tilts into x and y leaves z.
  float z = -std::sqrt(std::max(0.0f, 1.0f - std::min(1.0f, x * x + y * y)));
  return {x, y, z};
}

Vec3 DesktopTilt::Ease(Vec3 current, Vec3 target, float dt) {
  float k = 1.0f - std::exp(-kEaseRate * std::max(dt, 0.0f));
  return {current.x + (target.x - current.x) * k, current.y + (target.y - current.y) * k,
          current.z + (target.z - current.z) * k};
}

void DesktopTilt::Update(float dt) {
  Vec2 frac{};
  if (g_dragging) {
    Vec2 d = Input::mousePosition() - g_dragStart;
    frac = {d.x / std::max(g_half.x, 1.0f), d.y / std::max(g_half.y, 1.0f)};
  }
  Vec3 target = Target(Input::GetKey(Key::Left), Input::GetKey(Key::Right), Input::GetKey(Key::Up),
                       Input::GetKey(Key::Down), g_dragging, frac);
  Vec3 next = Ease(g_reading, target, dt);
  // Close enough is there: the reading settles, and an unchanged reading is not fed again
  // (so a recording gets a line only while the tilt moves).
  if (std::fabs(next.x - target.x) < 1e-3f && std::fabs(next.y - target.y) < 1e-3f &&
      std::fabs(next.z - target.z) < 1e-3f)
    next = target;
  if (next.x == g_reading.x && next.y == g_reading.y && next.z == g_reading.z) return;
  g_reading = next;
  Input::FeedAcceleration(g_reading);
}

void DesktopTilt::FeedRightDown(Vec2 screen) {
  g_dragging = true;
  g_dragStart = screen;
}
void DesktopTilt::FeedRightUp() { g_dragging = false; }
void DesktopTilt::SetHalfSize(Vec2 halfSize) { g_half = halfSize; }
void DesktopTilt::Reset() {
  g_reading = {0, 0, -1};
  g_dragging = false;
}

}  // namespace engine
