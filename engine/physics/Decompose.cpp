/*
 * Turns a polygon outline and its holes into small convex pieces for Box2D. DecomposePaths makes a
 * key from the raw input, looks in the cache, and on a miss uses the result of BookedConvexPieces
 * if every piece passes, or else triangulates and calls ConvexPieces. That function welds triangle
 * corners into shared indices, joins neighbours across shared edges while the result stays convex,
 * then cleans and checks each piece. The cache is shared by all callers and guarded by a mutex,
 * which is not held while pieces are computed.
 */
#include "engine/physics/Decompose.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/TriangleBook.h"

namespace engine::physics {

namespace {

constexpr float kMinArea = 1e-5f;
constexpr float kMinThickness = 1e-3f;
// A vertex whose turn (sine of the angle between its edges) is below this is straight.
constexpr float kStraight = 1e-4f;

// Dividing by both lengths makes the result independent of scale, so one threshold fits long and
// short edges. Left turns are positive: (0,0), (1,0), (1,1) gives 1. A zero-length edge gives 0,
// and so does a corner that doubles straight back.
float Turn(Vec2 a, Vec2 b, Vec2 c) {
  Vec2 e1 = b - a, e2 = c - b;
  float l = e1.Length() * e2.Length();
  if (l <= 0) return 0;
  return Vec2::Cross(e1, e2) / l;
}

// Welds points into indices through a hash grid of weld-sized cells.
class Welder {
 public:
  explicit Welder(size_t expected) {
    grid_.reserve(expected);
    points.reserve(expected);
  }
  int Add(Vec2 p) {
    int64_t cx = static_cast<int64_t>(std::floor(p.x / kWeldDistance));
    int64_t cy = static_cast<int64_t>(std::floor(p.y / kWeldDistance));
    // Two points can be within the weld distance and still lie in different cells: x = 0.0024 is
    // in cell 0 and x = 0.0026 in cell 1. The neighbours must be searched too.
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = grid_.find(Cell(cx + dx, cy + dy));
        if (it == grid_.end()) continue;
        for (int idx : it->second)
          if ((points[static_cast<size_t>(idx)] - p).SqrLength() < kWeldDistance * kWeldDistance) return idx;
      }
    int idx = static_cast<int>(points.size());
    points.push_back(p);
    grid_[Cell(cx, cy)].push_back(idx);
    return idx;
  }
  std::vector<Vec2> points;

 private:
  // Two cells may share a key. Add compares real distances, so that costs extra comparisons and
  // never a wrong weld.
  static uint64_t Cell(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(y);
  }
  std::unordered_map<uint64_t, std::vector<int>> grid_;
};

// The key is directed: (a, b) and (b, a) differ, which lets the merge find the polygon on the
// other side of an edge.
uint64_t EdgeKey(int a, int b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

}  // namespace

float PiecesArea(const std::vector<Piece>& pieces) {
  double a = 0;
  for (auto& p : pieces) a += SignedArea(p);
  return static_cast<float>(a);
}

Piece CleanPiece(Piece p) {
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      size_t n = p.size();
      const Vec2& prev = p[(i + n - 1) % n];
      const Vec2& cur = p[i];
      const Vec2& next = p[(i + 1) % n];
      // The factor 1.44 is 1.2 squared, so points closer than 0.003 count as duplicates, a little
      // more than the weld distance.
      if ((cur - prev).SqrLength() < kWeldDistance * kWeldDistance * 1.44f ||
          std::fabs(Turn(prev, cur, next)) < kStraight) {
        // Erasing invalidates prev, cur and next and gives the neighbours new angles, so the scan
        // starts over.
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        break;
      }
    }
  }
  return p;
}

bool PieceIsSafe(const Piece& p) {
  const size_t n = p.size();
  if (n < 3 || n > static_cast<size_t>(kMaxPieceVertices)) return false;
  for (auto& v : p)
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  // Box2D welds points closer than 0.0025 and asserts when fewer than 3 remain: keep a margin.
  const float minD2 = kWeldDistance * kWeldDistance * 1.44f;
  float maxEdge = 0;
  // All pairs are compared, not just neighbours, because opposite sides of a thin piece can come
  // close.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if ((p[i] - p[j]).SqrLength() < minD2) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Turn(p[(i + n - 1) % n], p[i], p[(i + 1) % n]) < kStraight) return false;  // not strictly convex CCW
    maxEdge = std::max(maxEdge, (p[(i + 1) % n] - p[i]).Length());
  }
  float area = SignedArea(p);
  if (area < kMinArea) return false;
  // For a triangle this is the height over its longest edge. Base 1 and height 0.0005 has area
  // 0.00025, which passes the area test, but thickness 0.0005, which fails here.
  return 2 * area / maxEdge >= kMinThickness;
}

std::vector<Piece> ConvexPieces(const std::vector<Triangle>& tris) {
  Welder w(tris.size() + 8);  // a triangulation has about as many points as triangles
  std::vector<std::vector<int>> polys;
  polys.reserve(tris.size());
  for (auto& t : tris) {
    int a = w.Add(t.a), b = w.Add(t.b), c = w.Add(t.c);
    if (a == b || b == c || a == c) continue;
    Vec2 pa = w.points[static_cast<size_t>(a)], pb = w.points[static_cast<size_t>(b)],
         pc = w.points[static_cast<size_t>(c)];
    float cr = Vec2::Cross(pb - pa, pc - pa);
    // This limit is an area of 1e-7, far below kMinArea: a thin triangle may still become part of
    // a larger piece, and PieceIsSafe judges only the end result.
    if (std::fabs(cr) < 2 * kMinArea * 1e-2f) continue;
    // With all triangles counter-clockwise, two neighbours run along their shared edge in opposite
    // directions, as the merge lookup expects.
    if (cr < 0) std::swap(b, c);
    polys.push_back({a, b, c});
  }
  const auto& P = w.points;
  std::vector<bool> alive(polys.size(), true);
  std::unordered_map<uint64_t, int> edgeOwner;
  edgeOwner.reserve(polys.size() * 3);
  auto index = [&](int pi) {
    auto& loop = polys[static_cast<size_t>(pi)];
    for (size_t i = 0; i < loop.size(); ++i) edgeOwner[EdgeKey(loop[i], loop[(i + 1) % loop.size()])] = pi;
  };
  for (int i = 0; i < static_cast<int>(polys.size()); ++i) index(i);

  auto convexCount = [&](const std::vector<int>& loop, int& corners) {
    corners = 0;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
      float t = Turn(P[static_cast<size_t>(loop[(i + n - 1) % n])], P[static_cast<size_t>(loop[i])],
                     P[static_cast<size_t>(loop[(i + 1) % n])]);
      if (t < -kStraight) return false;
      // Straight vertices stay in the loop so neighbours can still match their edges, but do not
      // count towards the limit. Two unit squares side by side give 6 points and 4 corners;
      // CleanPiece removes the other two later.
      if (t > kStraight) ++corners;
    }
    return true;
  };

  bool merged = true;
  // Each merge retires one polygon, so the passes must end; the last one merges nothing.
  while (merged) {
    merged = false;
    for (int pi = 0; pi < static_cast<int>(polys.size()); ++pi) {
      if (!alive[static_cast<size_t>(pi)]) continue;
      bool again = true;
      while (again) {
        again = false;
        auto& loop = polys[static_cast<size_t>(pi)];
        for (size_t e = 0; e < loop.size(); ++e) {
          int a = loop[e], b = loop[(e + 1) % loop.size()];
          auto it = edgeOwner.find(EdgeKey(b, a));
          if (it == edgeOwner.end()) continue;
          int qi = it->second;
          if (qi == pi || !alive[static_cast<size_t>(qi)]) continue;
          const auto& q = polys[static_cast<size_t>(qi)];
          // Q runs ... b, a, x1 .. xk ...: splice x1 .. xk between a and b of P.
          size_t qa = 0;
          while (qa < q.size() && q[qa] != a) ++qa;
          if (qa == q.size() || q[(qa + q.size() - 1) % q.size()] != b) continue;
          std::vector<int> m;
          m.reserve(loop.size() + q.size() - 2);
          // For example, loop {0, 1, 2} with a = 1, b = 2 and q = {2, 1, 3} gives {0, 1, 3, 2}.
          for (size_t k = 0; k <= e; ++k) m.push_back(loop[k]);
          for (size_t k = 1; k + 1 < q.size(); ++k) m.push_back(q[(qa + k) % q.size()]);
          for (size_t k = e + 1; k < loop.size(); ++k) m.push_back(loop[k]);
          int corners = 0;
          if (!convexCount(m, corners) || corners > kMaxPieceVertices) continue;
          // Q's edges must go before index(pi) runs, since most of them come back under the new
          // owner; erasing afterwards would lose them.
          for (size_t k = 0; k < q.size(); ++k) edgeOwner.erase(EdgeKey(q[k], q[(k + 1) % q.size()]));
          edgeOwner.erase(EdgeKey(a, b));
          alive[static_cast<size_t>(qi)] = false;
          loop = std::move(m);
          index(pi);
          again = merged = true;
          break;
        }
      }
    }
  }

  std::vector<Piece> out;
  int dropped = 0;
  for (size_t i = 0; i < polys.size(); ++i) {
    if (!alive[i]) continue;
    Piece p;
    for (int idx : polys[i]) p.push_back(P[static_cast<size_t>(idx)]);
    p = CleanPiece(std::move(p));
    if (PieceIsSafe(p))
      out.push_back(std::move(p));
    else
      ++dropped;
  }
  (void)dropped;  // slivers of a triangulation: area below the minimum, nothing to report
  return out;
}

namespace {
std::mutex mu;

// An empty list passes, so an empty booked result is accepted as it is.
bool AllSafe(const std::vector<Piece>& pieces) {
  for (auto& p : pieces)
    if (!PieceIsSafe(p)) return false;
  return true;
}
std::unordered_map<std::string, std::vector<Piece>> cache;
}  // namespace

void ClearDecompositionCache() {
  std::lock_guard<std::mutex> lock(mu);
  cache.clear();
}

std::vector<Piece> DecomposePaths(const std::vector<std::vector<Vec2>>& paths) {
  std::string key;
  for (auto& p : paths) {
    // The length prefix keeps paths apart: one path of six points and two paths of three with the
    // same coordinates get different keys.
    uint32_t n = static_cast<uint32_t>(p.size());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key.append(reinterpret_cast<const char*>(p.data()), p.size() * sizeof(Vec2));
  }
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  // Path 0 is the outline and every later path a hole cut out of it (a hole may cut through
  // its edge, or miss the outline altogether and change nothing). A later path never adds
  // solid area: a stray hole path must not become a solid disc around a screw.
  std::vector<Piece> out;
  if (paths.empty()) return out;
  if (paths[0].size() < 3) {
    // The empty result is cached as well, so the same short outline does not warn again while its
    // entry lasts.
    if (!paths[0].empty()) Log::Warning("PolygonCollider2D: outline has fewer than 3 points; no shape");
  } else {
    std::vector<std::vector<Vec2>> holes;
    for (size_t i = 1; i < paths.size(); ++i) {
      if (paths[i].size() >= 3)
        holes.push_back(paths[i]);
      else if (!paths[i].empty())
        Log::Warning("PolygonCollider2D: path " + std::to_string(i) + " has fewer than 3 points; ignored");
    }
    if (!BookedConvexPieces(paths[0], holes, out) || !AllSafe(out)) {
      out = ConvexPieces(TriangulateWithHoles(paths[0], holes));
      NoteConvexPieces(paths[0], holes, out);
    }
  }
  std::lock_guard<std::mutex> lock(mu);
  // The whole cache is dropped once it exceeds 4096 entries, with no tracking of which were used
  // last.
  if (cache.size() > 4096) cache.clear();
  // Another thread may have stored the same key meanwhile; emplace then keeps the existing entry.
  cache.emplace(std::move(key), out);
  return out;
}

}  // namespace engine::physics
