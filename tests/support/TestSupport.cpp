/*
 * Gives tests a disposable engine environment and a way to compare component fields across object
 * trees. The fixture keeps two temporary folders, one for saved data and one for content. Set-up
 * points the engine's global paths at them, the scene and resource writers fill the content
 * folder, and stepping drives input and the runtime frame by frame. Because those paths are
 * global, tear-down must reset them before the folders are deleted with the fixture.
 */
#include "support/TestSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/app/Runtime.h"
#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/storage/Storage.h"
#include "engine/storage/WriteQueue.h"

namespace testsupport {

nlohmann::json FieldsInTree(engine::Component* c, const engine::GameObject* root) {
  nlohmann::json j;
  engine::FieldIO w = engine::FieldIO::Writer(j);
  w.idOf = [root](const engine::Object* o) -> std::string {
    const auto* comp = dynamic_cast<const engine::Component*>(o);
    const engine::GameObject* go = comp ? comp->gameObject() : dynamic_cast<const engine::GameObject*>(o);
    std::string comps, path;
    if (comp) {
      const auto& list = go->components();
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == comp) comps = "#" + std::to_string(i);
    }
    // Climbs from the target towards `root`, prepending each child index. For component 1 on child
    // 2 of child 0, `path` grows from "/2" to "/0/2" and the result is "/0/2#1". Reaching the top
    // without meeting `root` means the target is outside.
    for (const engine::GameObject* g = go; g; g = g->parentObject()) {
      if (g == root) return (path.empty() ? "/" : path) + comps;
      const engine::GameObject* parent = g->parentObject();
      if (!parent) break;
      const auto& kids = parent->children();
      for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i].get() == g) path = "/" + std::to_string(i) + path;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "outside:%p", static_cast<const void*>(o));
    return buf;
  };
  c->Fields(w);
  return j;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pinwood-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's writable buffer.
  char* p = mkdtemp(tmpl.data());
  path_ = p ? std::filesystem::path(p) : std::filesystem::temp_directory_path();
}

TempDir::~TempDir() {
  // Taking the error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& rel, const std::string& content) const {
  auto f = path_ / rel;
  std::filesystem::create_directories(f.parent_path());
  // The temporary stream closes at the end of this statement, so the content is flushed before the
  // path is returned.
  std::ofstream(f, std::ios::binary) << content;
  return f;
}

std::string TempDir::Read(const std::string& rel) const {
  // A missing file is not reported: it reads as an empty string, just like an empty file.
  std::ifstream in(path_ / rel, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void EngineTest::SetUp() {
  engine::Runtime::ResetAll();
  engine::WriteQueue::SetOutcomeHook(nullptr);
  engine::DataDir::Set(data_.path());
  std::filesystem::create_directories(content_.path() / "scenes");
  std::filesystem::create_directories(content_.path() / "resources");
  std::filesystem::copy_file(std::filesystem::path(PINWOOD_SOURCE_DIR) / "content" / "project.json",
                             content_.path() / "project.json", std::filesystem::copy_options::overwrite_existing);
  engine::Resources::SetContentDir(content_.path());
  engine::Project::Load(content_.path() / "project.json");
}

void EngineTest::TearDown() {
  engine::Runtime::ResetAll();
  engine::WriteQueue::SetOutcomeHook(nullptr);
  engine::DataDir::Reset();
  // The temporary content folder goes away with the fixture, so the global path must not keep
  // pointing there.
  engine::Resources::SetContentDir(std::filesystem::path(PINWOOD_SOURCE_DIR) / "content");
}

void EngineTest::Step(int frames, const engine::ScriptedInput* script) {
  for (int i = 0; i < frames; ++i) {
    engine::Input::BeginFrame();
    // Events are applied before the frame runs, hence the number one past the current count.
    if (script) script->Apply(engine::Time::frameCount + 1);
    engine::Runtime::Frame(1.0f / 60.0f);
  }
}

void EngineTest::WriteScene(const std::string& name, const std::string& json) {
  content_.Write("scenes/" + name + ".json", json);
}

void EngineTest::WriteResource(const std::string& rel, const std::string& content) {
  content_.Write("resources/" + rel, content);
}

}  // namespace testsupport
