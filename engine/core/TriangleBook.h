// A book of triangulations made ahead of time: the triangles TriangulateWithHoles computes for
// the plate shapes of the shipped stages, written by tools/triangle_book when the stages are
// authored and read back at set-up instead of running the triangulator. An entry is found by a
// hash of its exact input and checked against that input before use (vertex indices in range,
// counter-clockwise triangles inside the outline and outside every hole, the area of the outline
// minus the holes); an entry that fails is not used and the triangles are computed. A shape the
// book does not hold is computed as before, so a stale book costs time, never correctness.
//
// Format (little-endian): "PWTB", u32 version 1, u32 entry count; per entry u64 input hash,
// u32 input points, u32 extra points, u32 triangles, the extra points (f32 x, y), then three
// u16 vertex indices per triangle (below the input point count: an input point, in the order
// outline then holes; else an extra point, where a hole cuts the outline's edge).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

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

struct TriangulationBookStats {
  size_t entries = 0;   // in the book in use
  size_t hits = 0;      // triangulations taken from it
  size_t misses = 0;    // computed: not in the book
  size_t rejected = 0;  // computed: the book's entry did not fit its input
};
TriangulationBookStats GetTriangulationBookStats();

}  // namespace engine
