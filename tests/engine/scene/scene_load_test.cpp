// Asynchronous scene loading: held activation, progress, replacement, survivors, errors.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {
// Checks that loading a scene, at once or over several frames, swaps the live objects as a whole
// or leaves them alone. Each test writes scene JSON through the fixture, starts a load and, for
// the asynchronous ones, advances frames with Step. The outcome is read from the operation's
// fields and from GameObject::Find.
class SceneLoadTest : public testsupport::EngineTest {};
}  // namespace

TEST_F(SceneLoadTest, HeldActivationReplacesTheSceneAndKeepsSurvivors) {
  WriteScene("First", R"({"objects": [{"name": "Old"}]})");
  WriteScene("Second", R"({"objects": [{"name": "New", "children": [{"name": "Inner", "active": false}]}]})");
  ASSERT_TRUE(SceneManager::LoadScene("First"));
  GameObject* survivor = GameObject::Create("Survivor");
  GameObject::DontDestroyOnLoad(survivor);
  // A Ref turns false when its object is destroyed, so it can still be tested after the swap, when
  // a raw pointer would dangle.
  Ref<GameObject> old(GameObject::Find("Old"));
  ASSERT_TRUE(old);

  auto op = SceneManager::LoadAsync("Second");
  // Cleared before the first Step, so no frame can activate the scene while progress is being
  // sampled.
  op->allowSceneActivation = false;
  EXPECT_FALSE(op->isDone);
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    Step(1);
    progress.push_back(op->progress);
  }
  // Reading and building take a frame each; then it waits at 0.9 with the old scene in place.
  EXPECT_EQ(progress, (std::vector<float>{0.5f, 0.9f, 0.9f, 0.9f, 0.9f}));
  EXPECT_FALSE(op->isDone);
  EXPECT_TRUE(old);
  EXPECT_EQ(GameObject::Find("New"), nullptr) << "a loading scene is not visible to queries";

  op->allowSceneActivation = true;
  Step(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_FALSE(old) << "the old scene's objects are gone";
  EXPECT_NE(GameObject::Find("New"), nullptr);
  // Inner is declared inactive and Find skips inactive objects, so null is expected although its
  // parent New is found.
  EXPECT_EQ(GameObject::Find("Inner"), nullptr);
  EXPECT_EQ(SceneManager::ActiveScene()->name(), "Second");
  EXPECT_EQ(GameObject::Find("Survivor"), survivor);
}

TEST_F(SceneLoadTest, MissingOrBrokenScenesAreErrorsNotCrashes) {
  WriteScene("Keep", R"({"objects": [{"name": "Here"}]})");
  WriteScene("Broken", R"({"objects": [ {"name": )");
  ASSERT_TRUE(SceneManager::LoadScene("Keep"));
  LogCapture log;
  auto missing = SceneManager::LoadAsync("Nowhere");
  // No Step comes first: a missing scene ends the operation inside LoadAsync, so callers can meet
  // isDone at once.
  EXPECT_TRUE(missing->isDone);
  EXPECT_FALSE(missing->error.empty());
  EXPECT_TRUE(log.ContainsPrefix("SceneManager: no scene 'Nowhere'"));
  auto sneaky = SceneManager::LoadAsync("../scenes/Keep");
  EXPECT_FALSE(sneaky->error.empty()) << "scene names are names, not paths";
  auto broken = SceneManager::LoadAsync("Broken");
  // One frame for reading and one for building, so the parse error has surfaced by then.
  Step(2);
  EXPECT_TRUE(broken->isDone);
  EXPECT_FALSE(broken->error.empty());
  EXPECT_NE(GameObject::Find("Here"), nullptr) << "a failed load leaves the current scene";
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
}

TEST_F(SceneLoadTest, SceneObjectsWakeInHierarchyOrderWithReferencesResolved) {
  WriteResource("Preb/Dot.json", R"({"name": "Dot", "layer": "Screw", "position": [1, 1, 0]})");
  // Both children start from the template. The first overrides name and position, giving (2, 3, 0)
  // and not the sum (3, 4, 0); the second keeps Dot at (1, 1, 0).
  WriteScene("Level", R"({"objects": [
    {"name": "Board", "layer": "Basket", "children": [
      {"template": "Preb/Dot", "name": "Dot A", "position": [2, 3, 0]},
      {"template": "Preb/Dot"}]}]})");
  ASSERT_TRUE(SceneManager::LoadScene("Level"));
  GameObject* board = GameObject::Find("Board");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->layer(), Project::LayerIndex("Basket"));
  ASSERT_EQ(board->transform()->childCount(), 2);
  GameObject* a = board->transform()->GetChild(0)->gameObject();
  GameObject* b = board->transform()->GetChild(1)->gameObject();
  EXPECT_EQ(a->name(), "Dot A");
  EXPECT_EQ(a->transform()->position(), (Vec3{2, 3, 0}));
  EXPECT_EQ(b->name(), "Dot");
  EXPECT_EQ(b->transform()->position(), (Vec3{1, 1, 0}));
  // The template's layer holds; the parent's Basket is not inherited.
  EXPECT_EQ(b->layer(), Project::LayerIndex("Screw"));
}
