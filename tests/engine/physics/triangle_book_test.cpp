// The book of triangulations: what it was made from (triangles and convex pieces) comes back bit
// for bit without running the triangulator or the merge; a damaged entry or a malformed book is
// not used and the shape is computed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Shapes.h"
#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/TriangleBook.h"
#include "engine/physics/Decompose.h"

using namespace engine;
using namespace phys_test;

namespace {

struct Shape {
  const char* name;
  std::vector<Vec2> outline;
  std::vector<std::vector<Vec2>> holes;
};

std::vector<Shape> Shapes() {
  return {
      {"plate with two holes inside", RectPath(4, 1.2f), {Circle16(0.45f, {-1.2f, 0}), Circle16(0.45f, {1.2f, 0})}},
      // The hole cuts the edge: the triangles use points that are not in the input.
      {"hole cutting the edge", RectPath(3, 0.8f), {Circle16(0.45f, {0.6f, 0.3f})}},
      {"rounded bar, three holes", RoundedBar(5, 0.6f, 19), {Circle16(0.45f, {-2.2f, 0}), Circle16(0.45f, {0, 0})}},
  };
}

bool Same(const std::vector<Triangle>& a, const std::vector<Triangle>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Triangle)) == 0;
}

class TriangleBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEchoToStderr(false);
    ClearTriangulationCache();
    SetTriangulationBook({});
  }
  void TearDown() override {
    NoteTriangulations(false);
    SetTriangulationBook({});
    ClearTriangulationCache();
  }
  // The computed triangles of every shape, and a book noted while computing them.
  std::string MakeBook(std::vector<std::vector<Triangle>>& computed) {
    NoteTriangulations(true);
    for (auto& s : Shapes()) computed.push_back(TriangulateWithHoles(s.outline, s.holes));
    NoteTriangulations(false);
    ClearTriangulationCache();
    return NotedTriangulationBook();
  }
};

TEST_F(TriangleBookTest, GivesBackTheComputedTrianglesBitForBit) {
  std::vector<std::vector<Triangle>> computed;
  std::string bytes = MakeBook(computed);
  std::string error;
  ASSERT_TRUE(UseTriangulationBook(bytes, &error)) << error;
  auto shapes = Shapes();
  for (size_t i = 0; i < shapes.size(); ++i) {
    ASSERT_FALSE(computed[i].empty()) << shapes[i].name;
    EXPECT_TRUE(Same(TriangulateWithHoles(shapes[i].outline, shapes[i].holes), computed[i])) << shapes[i].name;
  }
  TriangulationBookStats st = GetTriangulationBookStats();
  EXPECT_EQ(st.entries, shapes.size());
  EXPECT_EQ(st.hits, shapes.size());
  EXPECT_EQ(st.misses + st.rejected, 0u);
  // A shape the book does not hold is computed.
  EXPECT_FALSE(TriangulateWithHoles(RectPath(2, 2), {Circle16(0.3f, {})}).empty());
  EXPECT_EQ(GetTriangulationBookStats().misses, 1u);
}

// Byte offsets in a book of one entry: the header, then hash, points, extras, triangles.
constexpr size_t kTriCountAt = 4 + 4 + 4 + 8 + 4 + 4;

TEST_F(TriangleBookTest, AnEntryThatDoesNotFitItsShapeIsNotUsed) {
  const Shape shape = Shapes()[0];
  NoteTriangulations(true);
  const std::vector<Triangle> want = TriangulateWithHoles(shape.outline, shape.holes);
  NoteTriangulations(false);
  const std::string good = NotedTriangulationBook();
  uint32_t tris = 0;
  std::memcpy(&tris, good.data() + kTriCountAt, 4);
  ASSERT_EQ(good.size(), kTriCountAt + 4 + tris * 6u + 4);  // no extra points, no pieces noted
  const size_t firstIndex = kTriCountAt + 4;
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
  } cases[] = {
      {"a triangle turned clockwise",
       [&](std::string& b) {
         std::swap(b[firstIndex + 2], b[firstIndex + 4]);
         std::swap(b[firstIndex + 3], b[firstIndex + 5]);
       }},
      {"an index past the points", [&](std::string& b) { b[firstIndex] = b[firstIndex + 1] = '\xff'; }},
      {"a triangle left out",
       [&](std::string& b) {
         uint32_t fewer = tris - 1;
         std::memcpy(b.data() + kTriCountAt, &fewer, 4);
         b.erase(b.size() - 4 - 6, 6);  // the last triangle, before the (empty) pieces
       }},
      {"a triangle over a hole",
       [&](std::string& b) {
         // Points 0, 90 and 180 degrees round the first hole (input points 4, 8, 12).
         uint16_t idx[3] = {4, 8, 12};
         std::memcpy(b.data() + firstIndex, idx, 6);
       }},
  };
  for (auto& c : cases) {
    std::string bytes = good;
    c.apply(bytes);
    ClearTriangulationCache();
    std::string error;
    ASSERT_TRUE(UseTriangulationBook(bytes, &error)) << c.what << ": " << error;
    EXPECT_TRUE(Same(TriangulateWithHoles(shape.outline, shape.holes), want)) << c.what;
    EXPECT_EQ(GetTriangulationBookStats().rejected, 1u) << c.what;
  }
}

bool Same(const std::vector<physics::Piece>& a, const std::vector<physics::Piece>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].size() != b[i].size() || std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(Vec2)) != 0)
      return false;
  return true;
}

TEST_F(TriangleBookTest, ConvexPiecesComeBackAsMergedAndDamagedOnesAreMergedAgain) {
  // The hole cutting the edge: pieces use the entry's extra points too.
  for (const Shape& shape : {Shapes()[0], Shapes()[1]}) {
    std::vector<std::vector<Vec2>> paths{shape.outline};
    paths.insert(paths.end(), shape.holes.begin(), shape.holes.end());
    physics::ClearDecompositionCache();
    NoteTriangulations(true);
    const std::vector<physics::Piece> want = physics::DecomposePaths(paths);
    NoteTriangulations(false);
    ASSERT_GT(want.size(), 1u) << shape.name;
    const std::string good = NotedTriangulationBook();

    ClearTriangulationCache();
    physics::ClearDecompositionCache();
    ASSERT_TRUE(UseTriangulationBook(good));
    EXPECT_TRUE(Same(physics::DecomposePaths(paths), want)) << shape.name;
    EXPECT_EQ(GetTriangulationBookStats().pieceHits, 1u) << shape.name;
    EXPECT_EQ(GetTriangulationBookStats().piecesRejected, 0u) << shape.name;

    // The pieces are the last words of a one-entry book: u32 count, then per piece n, n indices.
    uint32_t words = 0;
    size_t total = 0;
    for (auto& p : want) total += 1 + p.size();
    const size_t at = good.size() - 2 * total - 4;
    std::memcpy(&words, good.data() + at, 4);
    ASSERT_EQ(words, total) << shape.name;
    const size_t first = at + 4;  // the first piece's point count
    const size_t n0 = want[0].size();
    struct Damage {
      const char* what;
      std::function<void(std::string&)> apply;
    } cases[] = {
        {"a piece turned clockwise",
         [&](std::string& b) {
           for (size_t i = 0, j = n0 - 1; i < j; ++i, --j)
             for (size_t k = 0; k < 2; ++k) std::swap(b[first + 2 + 2 * i + k], b[first + 2 + 2 * j + k]);
         }},
        {"an index past the points", [&](std::string& b) { b[first + 2] = b[first + 3] = '\xff'; }},
        {"a point count past the end", [&](std::string& b) { b[first] = b[first + 1] = '\x7f'; }},
        {"a piece left out",
         [&](std::string& b) {
           const uint32_t fewer = words - static_cast<uint32_t>(1 + want.back().size());
           std::memcpy(b.data() + at, &fewer, 4);
           b.resize(b.size() - 2 * (1 + want.back().size()));
         }},
    };
    for (auto& c : cases) {
      std::string bytes = good;
      c.apply(bytes);
      ClearTriangulationCache();
      physics::ClearDecompositionCache();
      std::string error;
      ASSERT_TRUE(UseTriangulationBook(bytes, &error)) << c.what << ": " << error;
      EXPECT_TRUE(Same(physics::DecomposePaths(paths), want)) << shape.name << ": " << c.what;
      TriangulationBookStats st = GetTriangulationBookStats();
      EXPECT_EQ(st.piecesRejected, 1u) << shape.name << ": " << c.what;
      EXPECT_EQ(st.pieceHits, 0u) << shape.name << ": " << c.what;
      EXPECT_EQ(st.rejected, 0u) << shape.name << ": " << c.what;  // the triangles still fit
    }

    // A book of the first format has no pieces: its triangles are used and the pieces merged.
    std::string old = good.substr(0, at);
    const uint32_t v1 = 1;
    std::memcpy(old.data() + 4, &v1, 4);
    ClearTriangulationCache();
    physics::ClearDecompositionCache();
    std::string error;
    ASSERT_TRUE(UseTriangulationBook(old, &error)) << error;
    EXPECT_TRUE(Same(physics::DecomposePaths(paths), want)) << shape.name;
    TriangulationBookStats st = GetTriangulationBookStats();
    EXPECT_EQ(st.hits, 1u) << shape.name;
    EXPECT_EQ(st.pieceHits + st.piecesRejected, 0u) << shape.name;
    physics::ClearDecompositionCache();
  }
}

TEST_F(TriangleBookTest, AMalformedBookIsRefusedAndShapesAreComputed) {
  std::vector<std::vector<Triangle>> computed;
  const std::string good = MakeBook(computed);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another file", "GIF89a" + good.substr(6)},
      {"cut short", good.substr(0, good.size() / 2)},
      {"bytes after the end", good + "x"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(UseTriangulationBook(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(GetTriangulationBookStats().entries, 0u) << c.what;
    ClearTriangulationCache();
    EXPECT_TRUE(Same(TriangulateWithHoles(Shapes()[0].outline, Shapes()[0].holes), computed[0])) << c.what;
  }
}

}  // namespace
