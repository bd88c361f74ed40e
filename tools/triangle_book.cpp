// Writes the book of triangulations (engine/core/TriangleBook.h): sets up every stage of the
// content folder ("LEVEL.STAGE.json" scenes) through the real board controller, with no book in
// use, notes every triangulation asked for (the plate outlines as holes are cut under the
// screws one by one, and the first frames' drawing) and writes them to content/triangles.book.
// Run it after changing a stage or a plate shape:
//   build/triangle_book [CONTENT_DIR]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/TriangleBook.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path content = argc > 1 ? fs::path(argv[1]) : fs::path(PINWOOD_DEFAULT_CONTENT_DIR);
  engine::Log::SetEchoToStderr(false);
  std::error_code ec;
  const fs::path data = fs::temp_directory_path() / ("pinwood-triangle-book-" + std::to_string(::getpid()));
  fs::create_directories(data, ec);
  engine::DataDir::Set(data);
  engine::Resources::SetContentDir(content);
  engine::SetTriangulationBook({});  // compute everything
  engine::NoteTriangulations(true);

  std::vector<std::pair<std::pair<int, int>, std::string>> stages;
  for (const auto& e : fs::directory_iterator(content / "scenes", ec)) {
    int level = 0, index = 0;
    char tail = 0;
    std::string stem = e.path().stem().string();
    if (e.path().extension() == ".json" && std::sscanf(stem.c_str(), "%d.%d%c", &level, &index, &tail) == 2)
      stages.push_back({{level, index}, stem});
  }
  std::sort(stages.begin(), stages.end());
  int failed = 0;
  for (auto& [li, name] : stages) {
    engine::Runtime::ResetAll();
    game::GameAction::ClearAll();
    game::GameData::Clear();
    engine::Project::Load(content / "project.json");
    engine::Physics2D::Reset();
    engine::Device::SetScreenSize(1080, 1920);
    nlohmann::json j;
    const fs::path file = content / "scenes" / (name + ".json");
    game::GameController* gc = nullptr;
    if (engine::ReadJsonFile(file, j)) {
      engine::SceneManager::Activate(engine::SceneBuilder::BuildScene(name, j, file.string()));
      gc = engine::FindObjectOfType<game::GameController>();
    }
    if (!gc) {
      std::fprintf(stderr, "triangle_book: stage %s does not start\n", name.c_str());
      ++failed;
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
  const std::string bytes = engine::NotedTriangulationBook();
  fs::remove_all(data, ec);
  const fs::path out = content / engine::kTriangleBookFile;
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f.good()) {
    std::fprintf(stderr, "triangle_book: cannot write %s\n", out.string().c_str());
    return 1;
  }
  std::printf("%s: %zu stages, %zu bytes\n", out.string().c_str(), stages.size(), bytes.size());
  return failed == 0 ? 0 : 1;
}
