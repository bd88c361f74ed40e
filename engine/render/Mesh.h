// Triangles of a polygon with holes for drawing, and the outline of an object's polygon
// collider. Plates draw their picture through these triangles so their holes are see-through.
#pragma once

#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class GameObject;

// Triangles of `outline` minus `holes`: the same triangulation physics uses, so what is drawn
// is what holds.
std::vector<Triangle> MeshTriangles(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes);

// The paths of the object's PolygonCollider2D in its local coordinates (path 0 the outline,
// the others holes); false when it has none.
bool ColliderPaths(const GameObject* go, std::vector<std::vector<Vec2>>& out);

}  // namespace engine
