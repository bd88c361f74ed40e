// The desktop stand-in for the accelerometer: held keys and the right-button drag give the
// target reading, which the reading eases to and back from.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/DesktopTilt.h"

using engine::DesktopTilt;
using engine::Vec2;
using engine::Vec3;

TEST(DesktopTilt, TargetFromKeysAndDrag) {
  const float k = DesktopTilt::kKeyTilt;
  struct Case {
    bool l, r, u, d, drag;
    Vec2 frac;
    Vec3 want;
  };
  const Case cases[] = {
      {false, false, false, false, false, {}, {0, 0, -1}},
      {true, false, false, false, false, {}, {-k, 0, -std::sqrt(1 - k * k)}},
      {false, true, false, false, false, {}, {k, 0, -std::sqrt(1 - k * k)}},
      {true, true, false, false, false, {}, {0, 0, -1}},  // both sides cancel
      {false, false, true, false, false, {}, {0, k, -std::sqrt(1 - k * k)}},
      {false, false, false, false, true, {0.5f, 0}, {0.5f, 0, -std::sqrt(0.75f)}},
      {false, false, false, false, true, {-3, 0}, {-1, 0, 0}},     // clamped to a full tilt
      {false, false, false, false, false, {0.5f, 0}, {0, 0, -1}},  // no drag: offset ignored
      {false, true, false, false, true, {0.8f, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 got = DesktopTilt::Target(c.l, c.r, c.u, c.d, c.drag, c.frac);
    EXPECT_NEAR(got.x, c.want.x, 1e-5f);
    EXPECT_NEAR(got.y, c.want.y, 1e-5f);
    EXPECT_NEAR(got.z, c.want.z, 1e-5f);
  }
}

TEST(DesktopTilt, EasesTowardsTheTargetWithoutOvershoot) {
  Vec3 cur{0, 0, -1};
  const Vec3 target{0.6f, 0, -0.8f};
  float last = 0;
  for (int i = 0; i < 60; ++i) {
    cur = DesktopTilt::Ease(cur, target, 1.0f / 60);
    EXPECT_GT(cur.x, last);
    EXPECT_LE(cur.x, target.x);
    last = cur.x;
  }
  EXPECT_NEAR(cur.x, target.x, 0.01f);  // within a second
  EXPECT_EQ(DesktopTilt::Ease(cur, target, 0).x, cur.x);
}
