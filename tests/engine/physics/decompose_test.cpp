// Plate outlines minus their holes, as triangles (drawing) and convex pieces (physics).
#include "engine/physics/Decompose.h"

#include <gtest/gtest.h>

#include <random>

#include "PhysicsTestUtil.h"
#include "engine/core/Geometry.h"

using namespace engine;
using namespace phys_test;
using physics::Piece;

namespace {

bool InPath(Vec2 p, const std::vector<Vec2>& path) {
  bool in = false;
  for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++) {
    const Vec2& a = path[i];
    const Vec2& b = path[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

float SegDist(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 e = b - a;
  float t = mathf::Clamp01(Vec2::Dot(p - a, e) / e.SqrLength());
  return Vec2::Distance(p, a + e * t);
}

float EdgeDist(Vec2 p, const std::vector<std::vector<Vec2>>& paths) {
  float d = 1e9f;
  for (auto& path : paths)
    for (size_t i = 0; i < path.size(); ++i) d = std::min(d, SegDist(p, path[i], path[(i + 1) % path.size()]));
  return d;
}

// Inside a convex CCW piece; `strict` leaves out its edges (shared by neighbouring pieces).
bool InPiece(Vec2 p, const Piece& piece, bool strict = false) {
  for (size_t i = 0; i < piece.size(); ++i) {
    float c = Vec2::Cross(piece[(i + 1) % piece.size()] - piece[i], p - piece[i]);
    if (strict ? c <= 1e-6f : c < -1e-6f) return false;
  }
  return true;
}

struct Shape {
  const char* name;
  std::vector<Vec2> outline;
  std::vector<std::vector<Vec2>> holes;
};

// Samples a grid over the shape: a point well inside the solid lies in exactly one piece and
// one triangle, a point well inside a hole or outside lies in none. Returns the solid area
// estimated by the grid.
void CheckCoverage(const Shape& s, const std::vector<Piece>& pieces, const std::vector<Triangle>& tris) {
  std::vector<std::vector<Vec2>> all{s.outline};
  all.insert(all.end(), s.holes.begin(), s.holes.end());
  float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
  for (auto& p : s.outline) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  const int N = 120;
  int bad = 0;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      Vec2 p{minx + (maxx - minx) * (i + 0.5f) / N, miny + (maxy - miny) * (j + 0.5f) / N};
      if (EdgeDist(p, all) < 0.01f) continue;
      bool solid = InPath(p, s.outline);
      for (auto& h : s.holes) solid = solid && !InPath(p, h);
      // Covered when solid, and by one piece only (no overlaps); nothing over a hole.
      int inPieces = 0, inTris = 0, strictPieces = 0, strictTris = 0;
      for (auto& pc : pieces) {
        inPieces += InPiece(p, pc);
        strictPieces += InPiece(p, pc, true);
      }
      for (auto& t : tris) {
        inTris += InPiece(p, {t.a, t.b, t.c});
        strictTris += InPiece(p, {t.a, t.b, t.c}, true);
      }
      bool ok = solid ? (inPieces >= 1 && strictPieces <= 1 && inTris >= 1 && strictTris <= 1)
                      : (inPieces == 0 && inTris == 0);
      if (!ok) ++bad;
    }
  EXPECT_EQ(bad, 0) << s.name;
}

}  // namespace

TEST(Decompose, PlateShapesKeepTheirAreaWithValidPieces) {
  Log::SetEchoToStderr(false);
  const std::vector<Shape> shapes = {
      // A thin plate whose hole cuts through its lower edge.
      {"thin plate, hole cuts edge", RectPath(4, 0.6f), {Circle16(0.45f, {1.2f, -0.25f}), Circle16(0.45f, {-1.2f, 0})}},
      // Exactly symmetric: a 3x3 square with four mirrored holes.
      {"symmetric square",
       RectPath(3, 3),
       {Circle16(0.45f, {-0.8f, -0.8f}), Circle16(0.45f, {0.8f, -0.8f}), Circle16(0.45f, {0.8f, 0.8f}),
        Circle16(0.45f, {-0.8f, 0.8f})}},
      {"L with holes",
       {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}},
       {Circle16(0.45f, {0.5f, 2.4f}), Circle16(0.45f, {2.4f, 0.5f}), Circle16(0.45f, {0.5f, 0.5f})}},
      {"rounded bar, 40 points",
       RoundedBar(5, 0.6f, 19),
       {Circle16(0.45f, {-2.2f, 0}), Circle16(0.45f, {2.2f, 0}), Circle16(0.45f, {0, 0})}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    std::vector<std::vector<Vec2>> paths{s.outline};
    paths.insert(paths.end(), s.holes.begin(), s.holes.end());
    auto pieces = physics::DecomposePaths(paths);
    auto tris = TriangulateWithHoles(s.outline, s.holes);
    ASSERT_FALSE(pieces.empty());
    for (auto& p : pieces) {
      EXPECT_LE(p.size(), 8u);
      EXPECT_TRUE(physics::PieceIsSafe(p));
    }
    double triArea = 0;
    for (auto& t : tris) triArea += SignedArea({t.a, t.b, t.c});
    EXPECT_NEAR(physics::PiecesArea(pieces), triArea, 1e-3);
    CheckCoverage(s, pieces, tris);
  }
}

TEST(Decompose, RandomLShapesWithHolesAllDecompose) {
  // Random L outlines with two or three holes, some cutting an edge: every one must come out
  // with the area of outline minus holes (the slab fallback covers what GEOS misses).
  Log::SetEchoToStderr(false);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0, 1);
  int failures = 0;
  for (int k = 0; k < 300; ++k) {
    float w = 2 + 3 * u(rng), h = 2 + 3 * u(rng), cw = 0.8f + (w - 1.6f) * u(rng), ch = 0.8f + (h - 1.6f) * u(rng);
    std::vector<Vec2> outline{{0, 0}, {w, 0}, {w, ch}, {cw, ch}, {cw, h}, {0, h}};
    std::vector<std::vector<Vec2>> holes;
    int nh = 2 + static_cast<int>(u(rng) * 2);
    for (int i = 0; i < nh; ++i) {
      Vec2 c = u(rng) < 0.5f ? Vec2{cw * u(rng), h * u(rng)} : Vec2{w * u(rng), ch * u(rng)};
      holes.push_back(Circle16(0.45f, c));
    }
    std::vector<std::vector<Vec2>> paths{outline};
    paths.insert(paths.end(), holes.begin(), holes.end());
    auto tris = TriangulateWithHoles(outline, holes);
    auto pieces = physics::ConvexPieces(tris);
    double triArea = 0;
    for (auto& t : tris) triArea += SignedArea({t.a, t.b, t.c});
    // Pieces may leave out slivers thinner than a millimetre, nothing more.
    bool ok = !tris.empty() && std::fabs(physics::PiecesArea(pieces) - triArea) < 1e-3 * triArea;
    for (auto& p : pieces) ok = ok && physics::PieceIsSafe(p);
    if (ok) {
      // The triangles keep the solid area: outline area minus the part of each hole inside it,
      // estimated on a fine grid independently of GEOS.
      int in = 0, tot = 0;
      const int N = 160;
      for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
          Vec2 p{w * (i + 0.5f) / N, h * (j + 0.5f) / N};
          ++tot;
          bool solid = InPath(p, outline);
          for (auto& hole : holes) solid = solid && !InPath(p, hole);
          in += solid;
        }
      double est = w * h * in / tot;
      ok = std::fabs(est - triArea) < 0.02 * std::max(1.0, est);
    }
    if (!ok)
      ADD_FAILURE() << "case " << k << ": tris " << tris.size() << " area " << triArea << " pieces "
                    << physics::PiecesArea(pieces);
    failures += !ok;
  }
  EXPECT_EQ(failures, 0);
}

TEST(Decompose, DegenerateInputGivesNothingAndADiagnostic) {
  Log::SetEchoToStderr(false);
  struct Case {
    const char* name;
    std::vector<Vec2> outline;
  } cases[] = {
      {"two points", {{0, 0}, {1, 0}}},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"not finite", {{0, 0}, {1, NAN}, {1, 1}}},
  };
  for (auto& c : cases) {
    LogCapture cap;
    EXPECT_TRUE(TriangulateWithHoles(c.outline, {}).empty()) << c.name;
    EXPECT_TRUE(cap.ContainsPrefix("Geometry:")) << c.name;
  }
  // Holes covering the whole outline leave nothing, quietly.
  EXPECT_TRUE(TriangulateWithHoles(RectPath(0.5f, 0.5f), {Circle16(0.45f, {0, 0})}).empty());
  // A self-intersecting outline (a bow tie) is repaired, not rejected.
  EXPECT_FALSE(TriangulateWithHoles({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {}).empty());
  // Slivers never reach Box2D.
  EXPECT_FALSE(physics::PieceIsSafe({{0, 0}, {1, 0}, {2, 0.0001f}}));
  EXPECT_FALSE(physics::PieceIsSafe({{0, 0}, {1, 0}, {1, 1}, {0.0001f, 1.0001f}, {0, 1}}));
  EXPECT_FALSE(physics::PieceIsSafe({{0, 0}, {1, 1}, {1, 0}}));  // clockwise
}

TEST_F(PhysicsTest, DegeneratePolygonColliderDoesNotAbortAndIsReported) {
  LogCapture cap;
  GameObject* go = GameObject::Create("Bad");
  go->AddComponent<Rigidbody2D>();
  auto* poly = go->AddComponent<PolygonCollider2D>();
  poly->AddPath({{0, 0}, {1, 0}, {2, 0}});
  poly->AddPath({{0, 0}, {0.001f, 0}, {0.001f, 0.001f}});
  auto* circle = GameObject::Create("BadCircle")->AddComponent<CircleCollider2D>();
  circle->radius = 0;
  Steps(3);
  EXPECT_TRUE(cap.ContainsPrefix("PolygonCollider2D on Bad:"));
  EXPECT_TRUE(cap.ContainsPrefix("CircleCollider2D on BadCircle:"));
  EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 5).empty());
  // A collider can be repaired later.
  poly->SetPath(0, RectPath(1, 1));
  poly->SetPathCount(1);
  Steps(1);
  EXPECT_EQ(Physics2D::OverlapCircleAll(go->transform()->position().xy(), 0.1f).size(), 1u);
}

TEST(Decompose, LaterPathsOnlyEverCutAway) {
  // Every path after the outline is a hole: one cutting the edge with its centre outside
  // removes the overlap only, and one missing the plate changes nothing (it must never
  // become a solid disc around a screw next to the plate).
  auto plate = RectPath(3, 1);
  float full = physics::PiecesArea(physics::DecomposePaths({plate}));
  EXPECT_NEAR(full, 3.0f, 1e-4f);
  float missed = physics::PiecesArea(physics::DecomposePaths({plate, Circle16(0.45f, {2.2f, 1.0f})}));
  EXPECT_NEAR(missed, full, 1e-4f);
  float cut = physics::PiecesArea(physics::DecomposePaths({plate, Circle16(0.45f, {1.5f, 0.7f})}));
  EXPECT_LT(cut, full - 0.05f);
  EXPECT_GT(cut, full - 0.3f);
  // Nothing of the cut disc is solid outside the plate.
  for (auto& piece : physics::DecomposePaths({plate, Circle16(0.45f, {1.5f, 0.7f})}))
    for (Vec2 v : piece) {
      EXPECT_LE(std::fabs(v.x), 1.5f + 1e-4f);
      EXPECT_LE(std::fabs(v.y), 0.5f + 1e-4f);
    }
}
