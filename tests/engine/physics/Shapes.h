// Plate outlines and holes shared by the physics tests and the physics benchmark (no test
// framework here, so the benchmark can include it too).
#pragma once

#include <cmath>
#include <vector>

#include "engine/core/Math.h"

namespace phys_test {

// 16 points counter-clockwise from angle 0, as the game cuts plate holes.
inline std::vector<engine::Vec2> Circle16(float r, engine::Vec2 c) {
  std::vector<engine::Vec2> pts;
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) * 0.3926991f;
    pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
  }
  return pts;
}

inline std::vector<engine::Vec2> RectPath(float w, float h, engine::Vec2 c = {}) {
  return {
      {c.x - w / 2, c.y + h / 2}, {c.x + w / 2, c.y + h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x - w / 2, c.y - h / 2}};
}

// A bar of length `len` (between the centres of its round ends) and radius r, perEnd + 1
// points per half circle.
inline std::vector<engine::Vec2> RoundedBar(float len, float r, int perEnd) {
  using engine::kPi;
  std::vector<engine::Vec2> pts;
  for (int i = 0; i <= perEnd; ++i) {
    float a = -kPi / 2 + kPi * i / perEnd;
    pts.push_back({len / 2 + r * std::cos(a), r * std::sin(a)});
  }
  for (int i = 0; i <= perEnd; ++i) {
    float a = kPi / 2 + kPi * i / perEnd;
    pts.push_back({-len / 2 + r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

}  // namespace phys_test
