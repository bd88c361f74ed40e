/*
 * Gives each fuzz process its own scratch folder, named by its process id. Init and WriteScratch
 * both build on Scratch, so the data folder and the input files end up below one root.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/scene/Resources.h"
#include "engine/storage/Storage.h"

namespace fuzzsupport {

const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("pinwood-fuzz-" + std::to_string(::getpid()));
    // A process id can be reused, so files of an earlier run under the same name are cleared
    // first.
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    // The handler builds the path again because dir, whose construction ends after this
    // registration, is destroyed before the handler runs.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() / ("pinwood-fuzz-" + std::to_string(::getpid())), ec);
    });
    return d;
  }();
  return dir;
}

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::SetEchoToStderr(false);
  engine::DataDir::Set(Scratch() / "data");
  engine::Project::Load(engine::Resources::ContentDir() / "project.json");
}

std::filesystem::path WriteScratch(const std::string& rel, const uint8_t* data, size_t size) {
  auto f = Scratch() / rel;
  std::filesystem::create_directories(f.parent_path());
  std::ofstream(f, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return f;
}

}  // namespace fuzzsupport
