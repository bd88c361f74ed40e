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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/TriangleBook.h"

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

// ---------------------------------------------------------------- the book of triangulations

namespace {

constexpr char kBookMagic[4] = {'P', 'W', 'T', 'B'};
constexpr uint32_t kBookVersion = 2;  // 1: no convex pieces (still read)

uint64_t Hash(const std::string& key) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The input points in book order: the outline, then every hole.
std::vector<Vec2> InputPoints(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes) {
  std::vector<Vec2> pts(outline);
  for (auto& h : holes) pts.insert(pts.end(), h.begin(), h.end());
  return pts;
}

uint64_t Bits(Vec2 p) {
  uint32_t x = 0, y = 0;
  std::memcpy(&x, &p.x, 4);
  std::memcpy(&y, &p.y, 4);
  return (static_cast<uint64_t>(x) << 32) | y;
}

struct BookEntry {
  uint32_t points = 0;
  std::vector<Vec2> extra;
  std::vector<uint16_t> index;   // three per triangle
  std::vector<uint16_t> pieces;  // per convex piece: its point count, then its point indices
};

// Adds `pieces` to the entry (indices into its points), or leaves it without pieces when a point
// is neither an input point nor an extra one.
void EncodePieces(const std::vector<Vec2>& pts, const std::vector<std::vector<Vec2>>& pieces, BookEntry& e) {
  std::unordered_map<uint64_t, uint32_t> at;
  for (size_t i = 0; i < pts.size(); ++i) at.emplace(Bits(pts[i]), static_cast<uint32_t>(i));
  for (size_t i = 0; i < e.extra.size(); ++i) at.emplace(Bits(e.extra[i]), static_cast<uint32_t>(pts.size() + i));
  std::vector<uint16_t> out;
  for (auto& piece : pieces) {
    if (piece.empty() || piece.size() > 0xFFFF) return;
    out.push_back(static_cast<uint16_t>(piece.size()));
    for (Vec2 v : piece) {
      auto it = at.find(Bits(v));
      if (it == at.end() || it->second > 0xFFFF) return;
      out.push_back(static_cast<uint16_t>(it->second));
    }
  }
  e.pieces = std::move(out);
}

// The entry for `tris` over `pts`, or false when it cannot be written (too many points).
bool Encode(const std::vector<Vec2>& pts, const std::vector<Triangle>& tris, BookEntry& e) {
  std::unordered_map<uint64_t, uint32_t> at;
  for (size_t i = 0; i < pts.size(); ++i) at.emplace(Bits(pts[i]), static_cast<uint32_t>(i));
  e.points = static_cast<uint32_t>(pts.size());
  for (const Triangle& t : tris)
    for (Vec2 v : {t.a, t.b, t.c}) {
      auto it = at.find(Bits(v));
      uint32_t idx = 0;
      if (it != at.end()) {
        idx = it->second;
      } else {
        idx = e.points + static_cast<uint32_t>(e.extra.size());
        at.emplace(Bits(v), idx);
        e.extra.push_back(v);
      }
      if (idx > 0xFFFF) return false;
      e.index.push_back(static_cast<uint16_t>(idx));
    }
  return true;
}

// Point-in-polygon tests (even-odd crossing rule) against a set of polygons, for many points. A
// point crosses only the edges whose y-span holds its y, so the edges are filed in horizontal
// bands and a test walks the edges of one band: the same crossings as a walk over every edge,
// in about linear time per shape instead of one pass over every edge for every point.
class EdgeBands {
 public:
  explicit EdgeBands(const std::vector<const std::vector<Vec2>*>& polys) {
    size_t n = 0;
    bool first = true;
    for (auto* poly : polys) {
      n += poly->size();
      for (Vec2 v : *poly) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) plain_ = true;
        lo_ = first ? v.y : std::min(lo_, v.y);
        hi_ = first ? v.y : std::max(hi_, v.y);
        first = false;
      }
    }
    const float span = hi_ - lo_;
    bands_ = static_cast<uint32_t>(std::clamp<size_t>(n, 1, 1024));
    scale_ = span > 0 ? static_cast<float>(bands_) / span : 0.0f;
    if (!(span > 0) || !std::isfinite(span) || !std::isfinite(scale_)) plain_ = true;
    if (plain_) bands_ = 1;
    // Band b holds every edge whose y-range meets it; Band() only grows with y, so an edge with
    // lo <= y < hi is filed in y's band. Edges are filed polygon by polygon.
    start_.assign(bands_ + 1, 0);
    auto each = [&](auto&& f) {
      for (uint32_t k = 0; k < polys.size(); ++k) {
        const std::vector<Vec2>& poly = *polys[k];
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
          const Edge e{poly[i], poly[j], k};
          f(e, plain_ ? 0u : Band(std::min(e.a.y, e.b.y)), plain_ ? 0u : Band(std::max(e.a.y, e.b.y)));
        }
      }
    };
    each([&](const Edge&, uint32_t b0, uint32_t b1) {
      for (uint32_t b = b0; b <= b1; ++b) ++start_[b + 1];
    });
    for (uint32_t b = 0; b < bands_; ++b) start_[b + 1] += start_[b];
    edges_.resize(start_[bands_]);
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    each([&](const Edge& e, uint32_t b0, uint32_t b1) {
      for (uint32_t b = b0; b <= b1; ++b) edges_[fill[b]++] = e;
    });
  }

  // Whether `p` is inside polygon 0 (of a set of one).
  bool Inside(Vec2 p) const {
    bool in = false;
    ForBand(p, [&](const Edge& e) {
      if (Crosses(e, p)) in = !in;
    });
    return in;
  }

  // Whether `p` is inside any of the polygons.
  bool InsideAny(Vec2 p) const {
    // A band's edges are in polygon order: count each polygon's crossings in turn.
    uint32_t poly = 0;
    bool in = false, any = false;
    ForBand(p, [&](const Edge& e) {
      if (e.poly != poly) {
        any = any || in;
        poly = e.poly;
        in = false;
      }
      if (Crosses(e, p)) in = !in;
    });
    return any || in;
  }

 private:
  struct Edge {
    Vec2 a, b;  // a point and the one before it
    uint32_t poly;
  };

  uint32_t Band(float y) const {
    float f = (y - lo_) * scale_;
    return f < 1.0f ? 0u : std::min(bands_ - 1, static_cast<uint32_t>(f));
  }

  static bool Crosses(const Edge& e, Vec2 p) {
    const Vec2 &a = e.a, &b = e.b;
    return (a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
  }

  template <class F>
  void ForBand(Vec2 p, F&& f) const {
    uint32_t b = 0;
    if (!plain_) {
      // Outside the y-range (or not a number) no edge is crossed.
      if (!(p.y >= lo_ && p.y < hi_)) return;
      b = Band(p.y);
    }
    for (uint32_t k = start_[b]; k < start_[b + 1]; ++k) f(edges_[k]);
  }

  float lo_ = 0, hi_ = 0, scale_ = 0;
  uint32_t bands_ = 1;
  bool plain_ = false;           // a point that is not finite, or no height: one band of every edge
  std::vector<uint32_t> start_;  // bands + 1 offsets into edges_
  std::vector<Edge> edges_;      // band by band
};

// The entry's triangles when they fit the input; false otherwise.
bool Decode(const BookEntry& e, const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
            const std::vector<Vec2>& pts, std::vector<Triangle>& out) {
  if (e.points != pts.size() || e.index.empty()) return false;
  const size_t limit = pts.size() + e.extra.size();
  auto point = [&](uint16_t i) { return i < pts.size() ? pts[i] : e.extra[i - pts.size()]; };
  out.clear();
  out.reserve(e.index.size() / 3);
  const EdgeBands inOutline({&outline});
  std::vector<const std::vector<Vec2>*> holeSet;
  for (auto& h : holes) holeSet.push_back(&h);
  const EdgeBands inHoles(holeSet);
  double area = 0;
  for (size_t k = 0; k + 2 < e.index.size(); k += 3) {
    if (e.index[k] >= limit || e.index[k + 1] >= limit || e.index[k + 2] >= limit) return false;
    Triangle t{point(e.index[k]), point(e.index[k + 1]), point(e.index[k + 2])};
    float cross = Vec2::Cross(t.b - t.a, t.c - t.a);
    if (!(cross >= 0)) return false;
    Vec2 c = (t.a + t.b + t.c) * (1.0f / 3.0f);
    if (cross > 0 && (!inOutline.Inside(c) || inHoles.InsideAny(c))) return false;
    area += 0.5 * cross;
    out.push_back(t);
  }
  double whole = std::fabs(static_cast<double>(SignedArea(outline))), cut = 0;
  for (auto& h : holes) cut += std::fabs(static_cast<double>(SignedArea(h)));
  double tol = 1e-3 * std::max(1.0, whole);
  return area <= whole + tol && area >= whole - cut - tol;
}

// The entry's convex pieces when they fit its triangles (decoded from the same entry): points in
// range, every piece at least a triangle, strictly convex and counter-clockwise, and together the
// area of the triangles; false otherwise.
bool DecodePieces(const BookEntry& e, const std::vector<Vec2>& pts, const std::vector<Triangle>& tris,
                  std::vector<std::vector<Vec2>>& out) {
  if (e.pieces.empty()) return false;
  const size_t limit = pts.size() + e.extra.size();
  out.clear();
  double area = 0;
  for (size_t k = 0; k < e.pieces.size();) {
    const size_t n = e.pieces[k++];
    if (n < 3 || n > e.pieces.size() - k) return false;
    std::vector<Vec2> piece;
    piece.reserve(n);
    for (size_t j = 0; j < n; ++j, ++k) {
      uint16_t i = e.pieces[k];
      if (i >= limit) return false;
      piece.push_back(i < pts.size() ? pts[i] : e.extra[i - pts.size()]);
    }
    for (size_t j = 0; j < n; ++j) {
      Vec2 a = piece[j], b = piece[(j + 1) % n], c = piece[(j + 2) % n];
      if (!(Vec2::Cross(b - a, c - b) > 0)) return false;
    }
    area += static_cast<double>(SignedArea(piece));
    out.push_back(std::move(piece));
  }
  double whole = 0;
  for (const Triangle& t : tris) whole += 0.5 * static_cast<double>(Vec2::Cross(t.b - t.a, t.c - t.a));
  return std::fabs(area - whole) <= 1e-3 * std::max(1.0, whole);
}

template <class T>
void Put(std::string& s, T v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
bool Get(const std::string& s, size_t& at, T& v) {
  if (s.size() - at < sizeof v) return false;
  std::memcpy(&v, s.data() + at, sizeof v);
  at += sizeof v;
  return true;
}

std::mutex mu;
std::unordered_map<std::string, std::vector<Triangle>> cache;

// The book in use (guarded by mu).
struct Book {
  std::filesystem::path file;
  bool read = true;  // nothing to read until a file is named
  std::unordered_map<uint64_t, BookEntry> entries;
  TriangulationBookStats stats;
  bool noting = false;
  std::vector<std::pair<uint64_t, BookEntry>> noted;
  std::unordered_map<uint64_t, size_t> notedAt;
} book;

bool ParseBook(const std::string& bytes, std::unordered_map<uint64_t, BookEntry>& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  size_t at = 0;
  uint32_t version = 0, count = 0;
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kBookMagic, 4) != 0) return fail("not a triangulation book");
  at = 4;
  if (!Get(bytes, at, version) || version < 1 || version > kBookVersion) return fail("unknown version");
  if (!Get(bytes, at, count)) return fail("truncated");
  std::unordered_map<uint64_t, BookEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t hash = 0;
    uint32_t extra = 0, tris = 0;
    BookEntry e;
    if (!Get(bytes, at, hash) || !Get(bytes, at, e.points) || !Get(bytes, at, extra) || !Get(bytes, at, tris))
      return fail("truncated in entry " + std::to_string(i));
    if (static_cast<uint64_t>(extra) * 8 + static_cast<uint64_t>(tris) * 6 > bytes.size() - at)
      return fail("truncated in entry " + std::to_string(i));
    e.extra.resize(extra);
    for (auto& p : e.extra)
      if (!Get(bytes, at, p.x) || !Get(bytes, at, p.y) || !std::isfinite(p.x) || !std::isfinite(p.y))
        return fail("a point that is not finite in entry " + std::to_string(i));
    e.index.resize(static_cast<size_t>(tris) * 3);
    for (auto& v : e.index) Get(bytes, at, v);
    if (version >= 2) {
      uint32_t words = 0;
      if (!Get(bytes, at, words) || static_cast<uint64_t>(words) * 2 > bytes.size() - at)
        return fail("truncated in entry " + std::to_string(i));
      e.pieces.resize(words);
      for (auto& v : e.pieces) Get(bytes, at, v);
    }
    entries[hash] = std::move(e);
  }
  if (at != bytes.size()) return fail("bytes after the last entry");
  out = std::move(entries);
  return true;
}

// Reads the named book once (mu held).
void ReadBook() {
  if (book.read) return;
  book.read = true;
  std::error_code ec;
  if (!std::filesystem::exists(book.file, ec)) return;  // no book: everything is computed
  std::string bytes, why;
  if (!ReadTextFile(book.file, bytes, 64u << 20, &why)) {
    Log::Warning("Geometry: triangulation book " + book.file.string() + ": " + why + "; shapes are computed");
    return;
  }
  if (!ParseBook(bytes, book.entries, &why))
    Log::Warning("Geometry: triangulation book " + book.file.string() + ": " + why + "; shapes are computed");
}

// Notes a triangulation (mu held).
void Note(uint64_t hash, const std::vector<Vec2>& pts, const std::vector<Triangle>& tris) {
  if (!book.noting || tris.empty() || book.notedAt.count(hash)) return;
  BookEntry e;
  if (!Encode(pts, tris, e)) return;
  book.notedAt[hash] = book.noted.size();
  book.noted.push_back({hash, std::move(e)});
}

}  // namespace

void SetTriangulationBook(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(mu);
  if (file == book.file && !file.empty()) return;  // already in use (or known to be missing)
  book.file = file;
  book.read = file.empty();
  book.entries.clear();
  book.stats = {};
}

bool UseTriangulationBook(const std::string& bytes, std::string* error) {
  std::unordered_map<uint64_t, BookEntry> entries;
  bool ok = ParseBook(bytes, entries, error);
  std::lock_guard<std::mutex> lock(mu);
  book.file.clear();
  book.read = true;
  book.entries = std::move(entries);
  book.stats = {};
  return ok;
}

void NoteTriangulations(bool on) {
  std::lock_guard<std::mutex> lock(mu);
  if (on && !book.noting) {
    book.noted.clear();
    book.notedAt.clear();
  }
  book.noting = on;
}

std::string NotedTriangulationBook() {
  std::lock_guard<std::mutex> lock(mu);
  std::string s(kBookMagic, 4);
  Put(s, kBookVersion);
  Put(s, static_cast<uint32_t>(book.noted.size()));
  for (auto& [hash, e] : book.noted) {
    Put(s, hash);
    Put(s, e.points);
    Put(s, static_cast<uint32_t>(e.extra.size()));
    Put(s, static_cast<uint32_t>(e.index.size() / 3));
    for (Vec2 p : e.extra) {
      Put(s, p.x);
      Put(s, p.y);
    }
    for (uint16_t v : e.index) Put(s, v);
    Put(s, static_cast<uint32_t>(e.pieces.size()));
    for (uint16_t v : e.pieces) Put(s, v);
  }
  return s;
}

TriangulationBookStats GetTriangulationBookStats() {
  std::lock_guard<std::mutex> lock(mu);
  TriangulationBookStats s = book.stats;
  s.entries = book.entries.size();
  return s;
}

bool BookedConvexPieces(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
                        std::vector<std::vector<Vec2>>& pieces) {
  const uint64_t hash = Hash(Key(outline, holes));
  std::lock_guard<std::mutex> lock(mu);
  ReadBook();
  auto entry = book.entries.find(hash);
  if (entry == book.entries.end() || entry->second.pieces.empty()) return false;
  const std::vector<Vec2> pts = InputPoints(outline, holes);
  std::vector<Triangle> tris;
  if (!Decode(entry->second, outline, holes, pts, tris) || !DecodePieces(entry->second, pts, tris, pieces)) {
    ++book.stats.piecesRejected;
    return false;
  }
  ++book.stats.hits;
  ++book.stats.pieceHits;
  if (book.noting) {
    Note(hash, pts, tris);
    auto at = book.notedAt.find(hash);
    if (at != book.notedAt.end()) EncodePieces(pts, pieces, book.noted[at->second].second);
  }
  return true;
}

void NoteConvexPieces(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
                      const std::vector<std::vector<Vec2>>& pieces) {
  std::lock_guard<std::mutex> lock(mu);
  if (!book.noting) return;
  auto at = book.notedAt.find(Hash(Key(outline, holes)));
  if (at != book.notedAt.end()) EncodePieces(InputPoints(outline, holes), pieces, book.noted[at->second].second);
}

void ClearTriangulationCache() {
  std::lock_guard<std::mutex> lock(mu);
  cache.clear();
}

std::vector<Triangle> TriangulateWithHoles(const std::vector<Vec2>& outline,
                                           const std::vector<std::vector<Vec2>>& holes) {
  std::string key = Key(outline, holes);
  const uint64_t hash = Hash(key);
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(key);
    if (it != cache.end()) {
      if (book.noting) Note(hash, InputPoints(outline, holes), it->second);
      return it->second;
    }
    ReadBook();
    auto entry = book.entries.find(hash);
    if (entry != book.entries.end()) {
      std::vector<Triangle> tris;
      if (Decode(entry->second, outline, holes, InputPoints(outline, holes), tris)) {
        ++book.stats.hits;
        if (book.noting) Note(hash, InputPoints(outline, holes), tris);
        if (cache.size() > 4096) cache.clear();
        cache.emplace(std::move(key), tris);
        return tris;
      }
      ++book.stats.rejected;
    } else {
      ++book.stats.misses;
    }
  }
  std::vector<Triangle> tris;
  {
    // The GEOS handle is shared: one triangulation at a time.
    static std::mutex geosMu;
    std::lock_guard<std::mutex> lock(geosMu);
    tris = Compute(outline, holes);
  }
  std::lock_guard<std::mutex> lock(mu);
  if (book.noting) Note(hash, InputPoints(outline, holes), tris);
  if (cache.size() > 4096) cache.clear();  // bounded: a level holds a few dozen shapes
  cache.emplace(std::move(key), tris);
  return tris;
}

}  // namespace engine
