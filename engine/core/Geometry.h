// Polygon geometry shared by physics (convex pieces of plate outlines) and drawing (the
// see-through holes of plates): both come from the same triangulation of an outline minus
// its holes, so what a player sees is what the physics holds.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Triangle {
  Vec2 a, b, c;
};

// Triangles covering `outline` minus `holes` (a hole may overlap or cut the outline's edge).
// Point order of the inputs does not matter. Empty (with a diagnostic) when it cannot be done.
std::vector<Triangle> TriangulateWithHoles(const std::vector<Vec2>& outline,
                                           const std::vector<std::vector<Vec2>>& holes);

// Results are cached by exact input (many plates share a shape); this empties the cache
// (benchmarks measure the uncached cost with it).
void ClearTriangulationCache();

// Signed area (counter-clockwise positive).
float SignedArea(const std::vector<Vec2>& poly);

}  // namespace engine
