/*
 * Supplies polygon drawing with triangles from the shared triangulator and with paths copied from
 * an object's collider.
 */
#include "engine/render/Mesh.h"

#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"

namespace engine {

std::vector<Triangle> MeshTriangles(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes) {
  return TriangulateWithHoles(outline, holes);
}

bool ColliderPaths(const GameObject* go, std::vector<std::vector<Vec2>>& out) {
  const PolygonCollider2D* c = go ? go->GetComponent<PolygonCollider2D>() : nullptr;
  // Cleared before the collider check, so a false return leaves no old paths behind.
  out.clear();
  if (!c) return false;
  for (int i = 0; i < c->pathCount(); ++i) out.push_back(c->GetPath(i));
  return !out.empty();
}

}  // namespace engine
