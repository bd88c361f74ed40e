// Convex decomposition of polygon colliders for Box2D: the solid area of a list of closed
// paths (outlines minus the holes inside them) as convex pieces of at most 8 vertices that
// b2PolygonShape::Set accepts. Debian's Box2D keeps its asserts on, so every piece that
// reaches Box2D is checked here first; a piece that would be degenerate is dropped.
#pragma once

#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

namespace engine::physics {

constexpr int kMaxPieceVertices = 8;
// Points closer than this are one point (Box2D welds at half its linear slop, 0.0025).
constexpr float kWeldDistance = 0.0025f;

using Piece = std::vector<Vec2>;

// Greedy merge of triangles (sharing welded vertices) into convex counter-clockwise pieces.
std::vector<Piece> ConvexPieces(const std::vector<Triangle>& tris);

// The solid area of path 0 (the outline) minus every later path (holes: inside it, cutting
// through its edge, or missing it and changing nothing), as convex pieces that PieceIsSafe
// accepts. Cached by input.
std::vector<Piece> DecomposePaths(const std::vector<std::vector<Vec2>>& paths);

// True when Box2D accepts the piece without asserting and it is not a sliver: 3..8 points,
// convex, no two points closer than the weld distance, area and thickness above a minimum.
bool PieceIsSafe(const Piece& piece);

// Removes near-duplicate and collinear points; the result may still be unsafe.
Piece CleanPiece(Piece piece);

float PiecesArea(const std::vector<Piece>& pieces);

// Empties the cache of DecomposePaths (benchmarks measure the uncached cost).
void ClearDecompositionCache();

}  // namespace engine::physics
