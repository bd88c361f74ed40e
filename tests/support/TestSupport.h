// Helpers shared by the test programs: temporary folders, content written on the fly, a
// fixture that resets the engine, and frame stepping.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/input/InputScript.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace testsupport {

// The fields `c` writes, with each object reference written as where its target sits in the
// tree under `root` ("@/0/2#1": child 0, its child 2, component 1; "@/" the root object) or as
// "@outside:ADDRESS" for an object outside it: a component and its copy in a cloned tree write
// the same JSON exactly when every field was copied and every reference redirected.
nlohmann::json FieldsInTree(engine::Component* c, const engine::GameObject* root);

// A fresh folder under the system temp dir, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file (creating folders) relative to the folder; returns its full path.
  std::filesystem::path Write(const std::string& rel, const std::string& content) const;
  std::string Read(const std::string& rel) const;

 private:
  std::filesystem::path path_;
};

// Resets the engine before and after each test; gives a temp data folder and a temp content
// folder (with a copy of the project's project.json) that tests can fill.
class EngineTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  // Runs frames of 1/60 s, applying `script` events for each frame if given.
  void Step(int frames, const engine::ScriptedInput* script = nullptr);
  void WriteScene(const std::string& name, const std::string& json);
  void WriteResource(const std::string& rel, const std::string& content);

  TempDir data_;
  TempDir content_;
};

}  // namespace testsupport
