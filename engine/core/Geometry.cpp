// Triangulation of an outline minus its holes, over GEOS (C API, re-entrant handle).
//
// The solid area is computed with a polygon difference (a hole may cut through the outline's
// edge), then triangulated by GEOS's constrained Delaunay triangulation. Two GEOS weaknesses
// are handled here:
//   - it occasionally fails (or loses area) on outlines with several holes: the shape is then
//     cut into vertical slabs through every hole's centre, so no slab holds a whole hole, and
//     each slab is triangulated on its own;
//   - exactly symmetric layouts can be slow to clean up: results are cached by exact input, so
//     the many plates of one shape pay once.
#include "engine/core/Geometry.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {

float SignedArea(const std::vector<Vec2>& poly) {
  double a = 0;
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2& p = poly[i];
    const Vec2& q = poly[(i + 1) % n];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return static_cast<float>(a * 0.5);
}

namespace {

void GeosMessage(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // GEOS reports topology problems it recovers from; they are diagnostics, not failures.
  Log::Warning(std::string("Geometry: GEOS: ") + buf);
}

void GeosNotice(const char*, ...) {}

GEOSContextHandle_t Geos() {
  static GEOSContextHandle_t h = [] {
    GEOSContextHandle_t c = GEOS_init_r();
    GEOSContext_setNoticeHandler_r(c, GeosNotice);
    GEOSContext_setErrorHandler_r(c, GeosMessage);
    return c;
  }();
  return h;
}

struct GeomDel {
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(Geos(), g);
  }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDel>;

bool Finite(const std::vector<Vec2>& pts) {
  for (auto& p : pts)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

// A valid polygon (or multipolygon) from a ring of points, or null for a degenerate ring.
Geom MakePolygon(const std::vector<Vec2>& pts) {
  GEOSContextHandle_t h = Geos();
  if (pts.size() < 3 || !Finite(pts)) return nullptr;
  std::vector<double> xy;
  xy.reserve((pts.size() + 1) * 2);
  for (auto& p : pts) {
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  xy.push_back(pts[0].x);
  xy.push_back(pts[0].y);
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), pts.size() + 1, 0, 0);
  if (!seq) return nullptr;
  GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, seq);
  if (!ring) return nullptr;
  Geom poly(GEOSGeom_createPolygon_r(h, ring, nullptr, 0));
  if (!poly) return nullptr;
  if (GEOSisValid_r(h, poly.get()) != 1) {
    Geom fixed(GEOSMakeValid_r(h, poly.get()));
    if (!fixed) return nullptr;
    // Keep only the areal part of what MakeValid returns.
    Geom areal(GEOSBuffer_r(h, fixed.get(), 0.0, 8));
    if (!areal) return nullptr;
    poly = std::move(areal);
  }
  double area = 0;
  if (GEOSArea_r(h, poly.get(), &area) != 1 || area <= 1e-9) return nullptr;
  return poly;
}

double Area(const GEOSGeometry* g) {
  double a = 0;
  if (!g || GEOSArea_r(Geos(), g, &a) != 1) return 0;
  return a;
}

// Appends the triangles of a GEOS triangulation result.
bool CollectTriangles(const GEOSGeometry* tris, std::vector<Triangle>& out) {
  GEOSContextHandle_t h = Geos();
  int n = GEOSGetNumGeometries_r(h, tris);
  if (n < 0) return false;
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* t = GEOSGetGeometryN_r(h, tris, i);
    const GEOSGeometry* ring = t ? GEOSGetExteriorRing_r(h, t) : nullptr;
    const GEOSCoordSequence* seq = ring ? GEOSGeom_getCoordSeq_r(h, ring) : nullptr;
    unsigned int size = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &size) || size < 4) return false;
    Vec2 v[3];
    for (unsigned int k = 0; k < 3; ++k) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(h, seq, k, &x, &y);
      v[k] = {static_cast<float>(x), static_cast<float>(y)};
    }
    Triangle tri{v[0], v[1], v[2]};
    // Counter-clockwise, for every consumer.
    if (Vec2::Cross(tri.b - tri.a, tri.c - tri.a) < 0) std::swap(tri.b, tri.c);
    out.push_back(tri);
  }
  return true;
}

double TrianglesArea(const std::vector<Triangle>& tris, size_t from) {
  double a = 0;
  for (size_t i = from; i < tris.size(); ++i) {
    const Triangle& t = tris[i];
    a += 0.5 * std::fabs(static_cast<double>(Vec2::Cross(t.b - t.a, t.c - t.a)));
  }
  return a;
}

// Triangulates `solid`; true when the triangles keep its area.
bool TriangulateDirect(const GEOSGeometry* solid, std::vector<Triangle>& out) {
  size_t start = out.size();
  Geom tris(GEOSConstrainedDelaunayTriangulation_r(Geos(), solid));
  if (!tris || !CollectTriangles(tris.get(), out)) {
    out.resize(start);
    return false;
  }
  double want = Area(solid);
  double got = TrianglesArea(out, start);
  if (std::fabs(got - want) > 1e-4 * std::max(1.0, want)) {
    out.resize(start);
    return false;
  }
  return true;
}

// Fallback: vertical slabs cut through every hole's centre, triangulated one by one.
bool TriangulateSlabs(const GEOSGeometry* solid, const std::vector<std::vector<Vec2>>& holes,
                      std::vector<Triangle>& out) {
  GEOSContextHandle_t h = Geos();
  double minx = 0, miny = 0, maxx = 0, maxy = 0;
  if (!GEOSGeom_getXMin_r(h, solid, &minx) || !GEOSGeom_getXMax_r(h, solid, &maxx) ||
      !GEOSGeom_getYMin_r(h, solid, &miny) || !GEOSGeom_getYMax_r(h, solid, &maxy))
    return false;
  std::vector<double> cuts{minx - 1};
  for (auto& hole : holes) {
    if (hole.empty()) continue;
    float lo = hole[0].x, hi = hole[0].x;
    for (auto& p : hole) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    cuts.push_back(0.5 * (lo + hi));
  }
  cuts.push_back(maxx + 1);
  std::sort(cuts.begin(), cuts.end());
  size_t start = out.size();
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i + 1] - cuts[i] < 1e-6) continue;
    Geom box(GEOSGeom_createRectangle_r(h, cuts[i], miny - 1, cuts[i + 1], maxy + 1));
    if (!box) return false;
    Geom part(GEOSIntersection_r(h, solid, box.get()));
    if (!part) return false;
    if (Area(part.get()) <= 1e-9) continue;
    if (!TriangulateDirect(part.get(), out)) {
      out.resize(start);
      return false;
    }
  }
  return true;
}

std::vector<Triangle> Compute(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes) {
  GEOSContextHandle_t h = Geos();
  std::vector<Triangle> out;
  Geom solid = MakePolygon(outline);
  if (!solid) {
    Log::Error("Geometry: outline of " + std::to_string(outline.size()) +
               " points is degenerate (fewer than 3 points, no area or not finite); no triangles");
    return out;
  }
  for (size_t i = 0; i < holes.size(); ++i) {
    Geom hole = MakePolygon(holes[i]);
    if (!hole) {
      Log::Warning("Geometry: hole " + std::to_string(i) + " is degenerate and was ignored");
      continue;
    }
    Geom diff(GEOSDifference_r(h, solid.get(), hole.get()));
    if (!diff) {
      Log::Warning("Geometry: could not cut hole " + std::to_string(i) + "; it was ignored");
      continue;
    }
    solid = std::move(diff);
  }
  if (Area(solid.get()) <= 1e-9) return out;  // the holes cover everything
  if (TriangulateDirect(solid.get(), out)) return out;
  if (TriangulateSlabs(solid.get(), holes, out)) return out;
  Log::Error("Geometry: triangulation failed for an outline of " + std::to_string(outline.size()) + " points with " +
             std::to_string(holes.size()) + " holes; no triangles");
  return {};
}

std::string Key(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes) {
  std::string k;
  auto add = [&](const std::vector<Vec2>& pts) {
    uint32_t n = static_cast<uint32_t>(pts.size());
    k.append(reinterpret_cast<const char*>(&n), sizeof n);
    k.append(reinterpret_cast<const char*>(pts.data()), pts.size() * sizeof(Vec2));
  };
  add(outline);
  for (auto& hole : holes) add(hole);
  return k;
}

}  // namespace

namespace {
std::mutex mu;
std::unordered_map<std::string, std::vector<Triangle>> cache;
}  // namespace

void ClearTriangulationCache() {
  std::lock_guard<std::mutex> lock(mu);
  cache.clear();
}

std::vector<Triangle> TriangulateWithHoles(const std::vector<Vec2>& outline,
                                           const std::vector<std::vector<Vec2>>& holes) {
  std::string key = Key(outline, holes);
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  std::vector<Triangle> tris;
  {
    // The GEOS handle is shared: one triangulation at a time.
    static std::mutex geosMu;
    std::lock_guard<std::mutex> lock(geosMu);
    tris = Compute(outline, holes);
  }
  std::lock_guard<std::mutex> lock(mu);
  if (cache.size() > 4096) cache.clear();  // bounded: a level holds a few dozen shapes
  cache.emplace(std::move(key), tris);
  return tris;
}

}  // namespace engine
