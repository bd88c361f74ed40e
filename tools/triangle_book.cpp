// Writes the book of triangulations (engine/core/TriangleBook.h): sets up every stage of the
// content folder ("LEVEL.STAGE.json" scenes) through the real board controller, with no book in
// use, notes every triangulation asked for (the plate outlines as holes are cut under the
// screws one by one, and the first frames' drawing) and writes them to content/triangles.book.
// Run it after changing a stage or a plate shape:
//   build/triangle_book [CONTENT_DIR]
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/TriangleBook.h"
#include "engine/scene/Resources.h"
#include "engine/storage/Storage.h"
#include "game/board/Stages.h"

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

  engine::Project::Load(content / "project.json");
  game::StageSetUp how;
  how.frames = 3;
  size_t stages = 0;
  const int failed =
      game::SetUpEveryStage(content / "scenes", how, [&](const game::StageFile& s, game::GameController* gc) {
        ++stages;
        if (!gc) std::fprintf(stderr, "triangle_book: stage %s does not start\n", s.name.c_str());
      });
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
  std::printf("%s: %zu stages, %zu bytes\n", out.string().c_str(), stages, bytes.size());
  return failed == 0 ? 0 : 1;
}
