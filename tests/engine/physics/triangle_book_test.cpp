// The book of triangulations: what it was made from comes back bit for bit without running the
// triangulator; a damaged entry or a malformed book is not used and the shape is computed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Shapes.h"
#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/TriangleBook.h"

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
  ASSERT_EQ(good.size(), kTriCountAt + 4 + tris * 6u);  // no extra points for this shape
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
         b.resize(b.size() - 6);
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
