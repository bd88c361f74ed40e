#include "engine/render/Mesh.h"

#include <geos_c.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"

namespace engine {

// The shared triangulation lives in engine/core/Geometry.cpp; referenced weakly so drawing
// keeps working (with the local triangulation below) in builds that do not have it yet.
std::vector<Triangle> TriangulateWithHoles(const std::vector<Vec2>& outline,
                                           const std::vector<std::vector<Vec2>>& holes) __attribute__((weak));

namespace {

GEOSGeometry* Ring(GEOSContextHandle_t h, const std::vector<Vec2>& pts) {
  if (pts.size() < 3) return nullptr;
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size() + 1), 2);
  for (unsigned i = 0; i <= pts.size(); ++i) {
    const Vec2& p = pts[i % pts.size()];
    GEOSCoordSeq_setXY_r(h, seq, i, p.x, p.y);
  }
  GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, seq);
  if (!ring) return nullptr;
  GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, ring, nullptr, 0);
  if (poly && !GEOSisValid_r(h, poly)) {
    GEOSGeometry* fixed = GEOSMakeValid_r(h, poly);
    GEOSGeom_destroy_r(h, poly);
    poly = fixed;
  }
  return poly;
}

void Collect(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<Triangle>& out) {
  int n = GEOSGetNumGeometries_r(h, g);
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, g, i);
    if (GEOSGeomTypeId_r(h, part) != GEOS_POLYGON) {
      if (part != g) Collect(h, part, out);
      continue;
    }
    const GEOSGeometry* ring = GEOSGetExteriorRing_r(h, part);
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, ring);
    unsigned size = 0;
    GEOSCoordSeq_getSize_r(h, seq, &size);
    if (size < 4) continue;
    double x[3], y[3];
    for (unsigned k = 0; k < 3; ++k) GEOSCoordSeq_getXY_r(h, seq, k, &x[k], &y[k]);
    out.push_back({{static_cast<float>(x[0]), static_cast<float>(y[0])},
                   {static_cast<float>(x[1]), static_cast<float>(y[1])},
                   {static_cast<float>(x[2]), static_cast<float>(y[2])}});
  }
}

std::vector<Triangle> LocalTriangulate(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes) {
  std::vector<Triangle> out;
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* shape = Ring(h, outline);
  if (!shape) {
    GEOS_finish_r(h);
    return out;
  }
  for (auto& hole : holes) {
    GEOSGeometry* hg = Ring(h, hole);
    if (!hg) continue;
    GEOSGeometry* diff = GEOSDifference_r(h, shape, hg);
    GEOSGeom_destroy_r(h, hg);
    if (diff) {
      GEOSGeom_destroy_r(h, shape);
      shape = diff;
    }
  }
  if (GEOSGeometry* tris = GEOSConstrainedDelaunayTriangulation_r(h, shape)) {
    Collect(h, tris, out);
    GEOSGeom_destroy_r(h, tris);
  }
  GEOSGeom_destroy_r(h, shape);
  GEOS_finish_r(h);
  return out;
}

bool IsPoint(const nlohmann::json& p) { return p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number(); }
bool IsPathList(const nlohmann::json& v) {
  if (!v.is_array() || v.empty()) return false;
  for (auto& path : v) {
    if (!path.is_array()) return false;
    for (auto& p : path)
      if (!IsPoint(p)) return false;
  }
  return true;
}
}  // namespace

std::vector<Triangle> MeshTriangles(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes) {
  if (&TriangulateWithHoles != nullptr) return TriangulateWithHoles(outline, holes);
  return LocalTriangulate(outline, holes);
}

bool ColliderPaths(const GameObject* go, std::vector<std::vector<Vec2>>& out) {
  Component* c = go ? go->GetComponentByTypeName("PolygonCollider2D") : nullptr;
  if (!c) return false;
  // Read through the collider's own field list, so drawing needs nothing of physics but its
  // file shape: a list of paths of [x, y] points ("paths", or the one such field it has).
  nlohmann::json j = nlohmann::json::object();
  FieldIO w = FieldIO::Writer(j);
  c->Fields(w);
  const nlohmann::json* paths = nullptr;
  if (auto it = j.find("paths"); it != j.end() && IsPathList(*it)) paths = &*it;
  if (!paths)
    for (auto& [k, v] : j.items())
      if (IsPathList(v)) {
        paths = &v;
        break;
      }
  out.clear();
  if (!paths) return false;
  for (auto& path : *paths) {
    std::vector<Vec2> pts;
    for (auto& p : path) pts.push_back({p[0].get<float>(), p[1].get<float>()});
    out.push_back(std::move(pts));
  }
  return !out.empty();
}

}  // namespace engine
