// The book of triangulations shipped with the stages (content/triangles.book): setting up every
// stage with it asks for the same shapes, in the same order, and gets the same triangles bit for
// bit as computing them, so bodies and fixtures are exactly those the recorded solutions were
// played with; and the book holds every shape the stages ask for (else set-up computes them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/core/Geometry.h"
#include "engine/core/Json.h"
#include "engine/core/TriangleBook.h"
#include "engine/input/Input.h"
#include "engine/physics/Decompose.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "support/GameTest.h"

namespace {

namespace fs = std::filesystem;

class triangle_book : public testsupport::GameTest {
 protected:
  // Sets up every stage scene and runs a few frames, noting every triangulation asked for.
  std::string SetUpEveryStage() {
    const fs::path content = testsupport::RealContent();
    std::vector<std::pair<std::pair<int, int>, std::string>> stages;
    for (const auto& e : fs::directory_iterator(content / "scenes")) {
      int level = 0, index = 0;
      char tail = 0;
      std::string stem = e.path().stem().string();
      if (e.path().extension() == ".json" && std::sscanf(stem.c_str(), "%d.%d%c", &level, &index, &tail) == 2)
        stages.push_back({{level, index}, stem});
    }
    std::sort(stages.begin(), stages.end());
    EXPECT_FALSE(stages.empty());
    engine::ClearTriangulationCache();
    engine::physics::ClearDecompositionCache();
    engine::NoteTriangulations(true);
    for (auto& [li, name] : stages) {
      engine::Runtime::ResetAll();
      game::GameAction::ClearAll();
      game::GameData::Clear();
      engine::Physics2D::Reset();
      UsePhoneScreen();
      nlohmann::json j;
      const fs::path file = content / "scenes" / (name + ".json");
      if (!engine::ReadJsonFile(file, j)) {
        ADD_FAILURE() << name;
        continue;
      }
      engine::SceneManager::Activate(engine::SceneBuilder::BuildScene(name, j, file.string()));
      auto* gc = engine::FindObjectOfType<game::GameController>();
      if (!gc) {
        ADD_FAILURE() << "stage " << name << " has no board controller";
        continue;
      }
      gc->Intialize(li.first, li.second, 360);
      for (int i = 0; i < 3; ++i) {
        engine::Input::BeginFrame();
        engine::Runtime::Frame(1 / 60.f);
      }
    }
    engine::Runtime::ResetAll();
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
  EXPECT_GT(computed.size(), 12u);  // more than a book's header: shapes were asked for
  EXPECT_TRUE(booked == computed) << "the book gives other triangles than the triangulator (" << booked.size()
                                  << " bytes of notes against " << computed.size() << ")";
  EXPECT_EQ(st.misses, 0u) << "shapes of the stages are missing from " << engine::kTriangleBookFile
                           << ": run build/triangle_book after changing a stage";
}

}  // namespace
