// A book of triangulations made ahead of time: the triangles TriangulateWithHoles computes for
// the plate shapes of the shipped stages, written by tools/triangle_book when the stages are
// authored and read back at set-up instead of running the triangulator. An entry is found by a
// hash of its exact input and checked against that input before use (vertex indices in range,
// counter-clockwise triangles inside the outline and outside every hole, the area of the outline
// minus the holes); an entry that fails is not used and the triangles are computed. A shape the
// book does not hold is computed as before, so a stale book costs time, never correctness.
// Beside the triangles an entry holds the convex pieces the physics merges them into
// (engine/physics/Decompose.h), so set-up need not merge them again.
//
// Format (little-endian): "PWTB", u32 version 2, u32 entry count; per entry u64 input hash,
// u32 input points, u32 extra points, u32 triangles, the extra points (f32 x, y), three u16
// vertex indices per triangle (below the input point count: an input point, in the order
// outline then holes; else an extra point, where a hole cuts the outline's edge), then u32
// words of convex pieces and the words: per piece a u16 point count and that many u16 vertex
// indices (0 words: no pieces). A version 1 book (no pieces words) is still read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The book's file name in a content folder (Resources::SetContentDir names it).
inline constexpr const char* kTriangleBookFile = "triangles.book";

// The book to read (on the first triangulation that misses the cache); an empty path: none.
// A missing file is no fault (everything is computed); a malformed one is reported once.
void SetTriangulationBook(const std::filesystem::path& file);

// Uses the book in `bytes` in place of any other; false (and no book) when it is malformed,
// with the reason in `error`.
bool UseTriangulationBook(const std::string& bytes, std::string* error = nullptr);

// While on, every triangulation asked for is noted (once per distinct input);
// NotedTriangulationBook returns them as a book's bytes. Turning it on forgets earlier notes.
void NoteTriangulations(bool on);
std::string NotedTriangulationBook();

// The convex pieces the book holds for this shape, used only when its entry fits the input and
// every piece has its points in range, is strictly convex and counter-clockwise, and the pieces
// together cover the area of the entry's triangles. False: not in the book, an entry without
// pieces, or a rejected one (the caller computes them). Noted like a triangulation.
bool BookedConvexPieces(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
                        std::vector<std::vector<Vec2>>& pieces);

// While noting: the convex pieces computed for a shape whose triangulation was noted, kept
// beside its triangles.
void NoteConvexPieces(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
                      const std::vector<std::vector<Vec2>>& pieces);

struct TriangulationBookStats {
  size_t entries = 0;         // in the book in use
  size_t hits = 0;            // triangulations taken from it
  size_t misses = 0;          // computed: not in the book
  size_t rejected = 0;        // computed: the book's entry did not fit its input
  size_t pieceHits = 0;       // convex pieces taken from the book
  size_t piecesRejected = 0;  // convex pieces computed: the entry's pieces did not fit
};
TriangulationBookStats GetTriangulationBookStats();

}  // namespace engine
