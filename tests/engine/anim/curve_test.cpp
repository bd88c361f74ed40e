/*
 * Checks AnimationCurve as a plain value, with no scene or runtime: how it interpolates between
 * keys, what it returns outside them, and how it is read from and written to JSON. Curves are
 * built from full keys, from points plus a tangent mode, or from JSON text, and then sampled with
 * Evaluate at times whose values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"

using namespace engine;

TEST(AnimationCurve, EvaluatesHermiteBetweenKeysAndClampsOutside) {
  // v(t) = t^2 on [0, 2] is exactly a cubic Hermite segment with tangents 0 and 4.
  AnimationCurve c({{0, 0, 0, 0}, {2, 4, 4, 4}});
  // Midway, at t = 1, the Hermite sum is half of 4 minus an eighth of the end tangent times the
  // segment length: 2 - 0.125 * 4 * 2 = 1. The times -1 and 3 lie outside the keys and take the
  // end values.
  struct Case {
    float t, v;
  } cases[] = {{-1, 0}, {0, 0}, {0.5f, 0.25f}, {1, 1}, {1.5f, 2.25f}, {2, 4}, {3, 4}};
  for (auto& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-5f) << "t=" << k.t;
}

TEST(AnimationCurve, TangentModesShapeTheSegments) {
  auto lin = AnimationCurve::FromPoints({{0, 0}, {1, 10}, {3, 0}}, TangentMode::Linear);
  EXPECT_NEAR(lin.Evaluate(0.25f), 2.5f, 1e-4f);
  EXPECT_NEAR(lin.Evaluate(2.0f), 5.0f, 1e-4f);

  auto flat = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // A straight line would pass this check too. The samples at 0.1 and 0.9 tell the two apart.
  EXPECT_NEAR(flat.Evaluate(0.5f), 0.5f, 1e-5f);
  EXPECT_LT(flat.Evaluate(0.1f), 0.1f);  // eases in
  EXPECT_GT(flat.Evaluate(0.9f), 0.9f);  // eases out

  auto step = AnimationCurve::FromPoints({{0, 1}, {1, 5}}, TangentMode::Step);
  // A step holds its value right up to the next key and changes exactly on it.
  EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);

  // Smooth: the middle key gets the slope of its neighbours, the curve passes through every key.
  auto smooth = AnimationCurve::FromPoints({{0, 0}, {1, 1}, {2, 0}}, TangentMode::Smooth);
  // The slope from (0, 0) to (2, 0) is 0, so the curve is level at its peak.
  EXPECT_NEAR(smooth.keys()[1].outTangent, 0.0f, 1e-6f);
  EXPECT_NEAR(smooth.Evaluate(1), 1.0f, 1e-6f);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves) {
  AnimationCurve none;
  // A curve without keys is valid and gives 0.
  EXPECT_EQ(none.Evaluate(0.3f), 0.0f);
  AnimationCurve one({{0.5f, 7, 0, 0}});
  EXPECT_EQ(one.Evaluate(-5), 7.0f);
  EXPECT_EQ(one.Evaluate(5), 7.0f);
  // Keys given out of order are sorted.
  AnimationCurve unsorted({{1, 1, 1, 1}, {0, 0, 1, 1}});
  EXPECT_NEAR(unsorted.Evaluate(0.5f), 0.5f, 1e-5f);
}

TEST(AnimationCurve, ReadsEveryJsonShapeAndRejectsBadOnes) {
  using nlohmann::json;
  auto read = [](const char* text) { return json::parse(text).get<AnimationCurve>(); };
  EXPECT_NEAR(read(R"("linear")").Evaluate(0.3f), 0.3f, 1e-5f);
  EXPECT_NEAR(read(R"("easeInOut")").Evaluate(0.5f), 0.5f, 1e-5f);
  EXPECT_NEAR(read(R"([[0, 0], [2, 4]])").Evaluate(1), 2.0f, 1e-5f);
  // Two numbers per key gave a straight line above, but four carry tangents, so the same end
  // points now give t squared: 1 at t = 1, not 2.
  EXPECT_NEAR(read(R"([[0, 0, 0, 0], [2, 4, 4, 4]])").Evaluate(1), 1.0f, 1e-5f);
  EXPECT_EQ(read(R"({"mode": "step", "keys": [[0, 1], [1, 2]]})").Evaluate(0.5f), 1.0f);
  EXPECT_NEAR(read(R"({"keys": [{"time": 0, "value": 2}, {"time": 1, "value": 4}]})").Evaluate(0.5f), 3.0f, 1e-5f);
  // JSON has no infinity, so it is written as the text "inf". An infinite tangent makes the
  // segment hold its first value, where a line would give 0.5.
  EXPECT_EQ(read(R"([[0, 0, 0, "inf"], [1, 1]])").Evaluate(0.5f), 0.0f);

  // In turn: an unknown preset, a key without a value, a time that is text, an unknown mode, and a
  // number in place of a curve.
  for (const char* bad : {R"("wobbly")", R"([[0]])", R"([["a", 1]])", R"({"mode": "zig", "keys": []})", "42"})
    EXPECT_THROW(read(bad), std::exception) << bad;

  // Writing and reading back gives the same curve.
  auto c = AnimationCurve::FromPoints({{0, 1}, {0.5f, 3}, {1, 2}}, TangentMode::Smooth);
  json j = c;
  auto back = j.get<AnimationCurve>();
  // The samples lie between keys, where a lost tangent would show. At the keys themselves it would
  // not.
  for (float t : {0.1f, 0.4f, 0.7f}) EXPECT_FLOAT_EQ(back.Evaluate(t), c.Evaluate(t));
}
