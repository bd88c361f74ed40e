// Plays board fixture stages headless: loads a stage scene, starts its controller and drives
// real frames with scripted taps through the real controller and physics.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/Runtime.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UI.h"
#include "game/board/EditorPlate.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/board/Items.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataTutorial.h"
#include "game/platform/GameHelper.h"
#include "game/screens/BoardPopups.h"
#include "game/screens/ScreenGamePlay.h"
#include "game/ui/GameText.h"
#include "game/ui/Menu.h"
#include "game/ui/SoundManager.h"
#include "support/GameTest.h"

namespace boardtest {

inline std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(PINWOOD_SOURCE_DIR) / "tests/game/board/fixtures" / (name + ".json");
}

class BoardTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UsePhoneScreen();
    sound = nullptr;
  }

  // Builds the stage scene (not started).
  void LoadScene(const std::string& name) {
    nlohmann::json j;
    ASSERT_TRUE(engine::ReadJsonFile(Fixture(name), j)) << name;
    auto scene = engine::SceneBuilder::BuildScene(name, j, Fixture(name).string());
    ASSERT_TRUE(scene);
    engine::SceneManager::Activate(std::move(scene));
    auto* go = engine::GameObject::Create("SoundManager");
    sound = go->AddComponent<game::SoundManager>();
    gc = engine::FindObjectOfType<game::GameController>();
    ASSERT_NE(gc, nullptr);
  }
  // Builds and starts a stage as the game manager does.
  void Start(const std::string& name, int level = 1, int index = 1) {
    LoadScene(name);
    gc->Intialize(level, index, 360);
  }

  // One frame with the script's events of this frame.
  void Frame(float dt = 1 / 60.f) {
    engine::Input::BeginFrame();
    script.Apply(frame);
    engine::Runtime::Frame(dt);
    ++frame;
  }
  void Frames(int n, float dt = 1 / 60.f) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // A tap (pressed this frame) at a world point, then the frame runs.
  void Tap(engine::Vec2 world) {
    script.TapWorld(frame, world);
    Frame();
  }
  // Lift a screw, let the move settle, drive it into a hole.
  void Move(engine::Vec2 from, engine::Vec2 to) {
    Tap(from);
    Frame();
    Tap(to);
    Frame();
  }

  game::ElementScrew* Screw(const std::string& name) const {
    auto* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<game::ElementScrew>() : nullptr;
  }
  game::ElementPlate* Plate(const std::string& name) const {
    auto* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<game::ElementPlate>() : nullptr;
  }
  static engine::Vec2 Pos(const engine::Component* c) { return c->transform()->position().xy(); }
  int Played(const std::string& clip) const {
    int n = 0;
    if (sound)
      for (auto& c : sound->playedClips) n += c == clip;
    return n;
  }

  const std::filesystem::path& dataDir = data_.path();
  engine::ScriptedInput script;
  long frame = 1;
  game::GameController* gc = nullptr;
  game::SoundManager* sound = nullptr;
};

}  // namespace boardtest
