// The book of triangulations shipped with the stages (content/triangles.book): setting up every
// stage with it asks for the same shapes, in the same order, and gets the same triangles and convex
// pieces bit for bit as computing them, so bodies and fixtures are exactly those the recorded solutions were
// played with; and the book holds every shape the stages ask for (else set-up computes them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/TriangleBook.h"
#include "engine/physics/Decompose.h"
#include "game/board/Stages.h"
#include "support/GameTest.h"

namespace {

class triangle_book : public testsupport::GameTest {
 protected:
  // Sets up every stage scene and runs a few frames, noting every triangulation asked for.
  std::string SetUpEveryStage() {
    engine::ClearTriangulationCache();
    engine::physics::ClearDecompositionCache();
    engine::NoteTriangulations(true);
    game::StageSetUp how;
    how.frames = 3;
    int stages = 0;
    int failed = game::SetUpEveryStage(testsupport::RealContent() / "scenes", how,
                                       [&](const game::StageFile& s, game::GameController* gc) {
                                         ++stages;
                                         if (!gc) ADD_FAILURE() << "stage " << s.name << " does not set up";
                                       });
    EXPECT_GT(stages, 0);
    EXPECT_EQ(failed, 0);
    engine::NoteTriangulations(false);
    return engine::NotedTriangulationBook();
  }
  void TearDown() override {
    engine::SetTriangulationBook(testsupport::RealContent() / engine::kTriangleBookFile);
    engine::ClearTriangulationCache();
    engine::physics::ClearDecompositionCache();
    GameTest::TearDown();
  }
};

TEST_F(triangle_book, EveryStageSetsUpWithTheSameTrianglesAsComputingThem) {
  engine::SetTriangulationBook({});
  const std::string computed = SetUpEveryStage();
  engine::SetTriangulationBook(testsupport::RealContent() / engine::kTriangleBookFile);
  const std::string booked = SetUpEveryStage();
  engine::TriangulationBookStats st = engine::GetTriangulationBookStats();
  EXPECT_GT(st.hits, 0u);
  EXPECT_EQ(st.rejected, 0u);
  EXPECT_GT(st.pieceHits, 0u);
  EXPECT_EQ(st.piecesRejected, 0u);
  EXPECT_GT(computed.size(), 12u);  // more than a book's header: shapes were asked for
  EXPECT_TRUE(booked == computed) << "the book gives other triangles or pieces than computing them (" << booked.size()
                                  << " bytes of notes against " << computed.size() << ")";
  EXPECT_EQ(st.misses, 0u) << "shapes of the stages are missing from " << engine::kTriangleBookFile
                           << ": run build/triangle_book after changing a stage";
}

}  // namespace
