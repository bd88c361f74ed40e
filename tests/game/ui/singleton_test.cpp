// Singleton bases: lookup, creation, the missing-instance reports, duplicates destroying
// themselves, surviving scene loads and clearing the instance on destruction.
#include "game/core/Singleton.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "game/fixtures/shell/ShellTestEnv.h"

using namespace game;

namespace {

// One type per singleton base, so each base's behaviour shows up under its own class name in the
// log lines and created objects.
class SvcPlain : public Singleton<SvcPlain> {
  PW_COMPONENT(SvcPlain)
};
class SvcBind : public SingletonBind<SvcBind> {
  PW_COMPONENT(SvcBind)
 public:
  // Counts OnAwake runs: an accepted instance reaches 1, a duplicate stays at 0.
  int awakes = 0;

 protected:
  void OnAwake() override { ++awakes; }
};
class SvcBindAlive : public SingletonBindAlive<SvcBindAlive> {
  PW_COMPONENT(SvcBindAlive)
};
class SvcFree : public SingletonFree<SvcFree> {
  PW_COMPONENT(SvcFree)
};
class SvcFreeAlive : public SingletonFreeAlive<SvcFreeAlive> {
  PW_COMPONENT(SvcFreeAlive)
};
class SvcX : public SingletonX<SvcX> {
  PW_COMPONENT(SvcX)
};

// The component registers itself inside AddComponent, so callers can check Instance() or the log
// right after this returns, without running a frame.
template <class T>
T* Place(const char* name) {
  return engine::GameObject::Create(name)->AddComponent<T>();
}

using Singletons = shelltest::ShellTest;

TEST_F(Singletons, PlainFindsOrCreates) {
  SvcPlain* made = SvcPlain::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name(), "SvcPlain");
  EXPECT_EQ(SvcPlain::Instance(), made);
  EXPECT_TRUE(SvcPlain::Exists());
  // Reset forgets only the stored instance. The object stays in the scene, so the next lookup has
  // to return the same component instead of creating a second one.
  SvcPlain::Reset();
  EXPECT_FALSE(SvcPlain::Exists());
  EXPECT_EQ(SvcPlain::Instance(), made) << "found again in the scene";
  engine::GameObject::DestroyImmediate(made->gameObject());
  EXPECT_FALSE(SvcPlain::Exists());
}

TEST_F(Singletons, MissingInstanceReports) {
  engine::LogCapture log;
  // This base never creates an object on lookup: the caller gets null and a log line, unlike
  // SvcFree below, which reports and then creates.
  EXPECT_EQ(SvcBind::Instance(), nullptr);
  EXPECT_TRUE(log.Contains("[Singleton] Class SvcBind must be added to scene before run!"));
  EXPECT_EQ(SvcX::Instance(), nullptr);
  SvcFree* f = SvcFree::Instance();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(log.Contains("[Singleton] Class SvcFree not found! Create empty instance"));
  EXPECT_EQ(f->gameObject()->name(), "SvcFree");
  EXPECT_EQ(SvcFree::Instance(), f);
  EXPECT_EQ(log.Count("[Singleton] Class SvcFree not found! Create empty instance"), 1);
  // Taken after the reports above, so the comparison covers only placing and looking up SvcX.
  size_t lines = log.Lines().size();
  SvcX* x = Place<SvcX>("x");
  EXPECT_EQ(SvcX::Instance(), x);
  EXPECT_EQ(log.Lines().size(), lines) << "SingletonX never reports";
}

TEST_F(Singletons, SecondInstanceDestroysItself) {
  SvcBind* first = Place<SvcBind>("first");
  engine::LogCapture log;
  SvcBind* second = Place<SvcBind>("second");
  // A Ref turns false once its object is destroyed, which makes it possible to test the duplicate
  // after the frame, when the raw pointer would dangle.
  engine::Ref<engine::GameObject> secondObj(second->gameObject());
  EXPECT_TRUE(log.Contains("[MonoSingleton] Class SvcBind is initialized multiple times"));
  // Read before the frame runs, while the duplicate still exists; its destruction is deferred.
  EXPECT_EQ(second->awakes, 0) << "no OnAwake for a duplicate";
  Frames(1);
  EXPECT_FALSE(secondObj);
  EXPECT_EQ(SvcBind::Instance(), first);
  EXPECT_EQ(first->awakes, 1);
  EXPECT_TRUE(SvcBind::Exists()) << "the duplicate's end does not clear the instance";
  engine::GameObject::DestroyImmediate(first->gameObject());
  EXPECT_FALSE(SvcBind::Exists());
}

TEST_F(Singletons, AliveVariantsSurviveSceneLoads) {
  // One instance is placed by hand and the other is created by its first lookup, so both ways of
  // coming into being must end in the persistent scene.
  SvcBindAlive* a = Place<SvcBindAlive>("a");
  SvcFreeAlive* b = SvcFreeAlive::Instance();
  SvcBind* c = Place<SvcBind>("c");
  EXPECT_EQ(a->gameObject()->scene(), engine::SceneManager::PersistentScene());
  EXPECT_EQ(b->gameObject()->scene(), engine::SceneManager::PersistentScene());
  EXPECT_NE(c->gameObject()->scene(), engine::SceneManager::PersistentScene());
  engine::Ref<SvcBindAlive> aRef(a);
  engine::Ref<SvcFreeAlive> bRef(b);
  engine::Ref<SvcBind> cRef(c);
  ASSERT_TRUE(engine::SceneManager::LoadScene("Plain"));
  Frames(1);
  EXPECT_EQ(aRef.Get(), a) << "kept across the load";
  EXPECT_EQ(bRef.Get(), b) << "kept across the load";
  EXPECT_FALSE(cRef) << "a scene-bound singleton goes with its scene";
  // SingletonFreeAlive creates what it can't find, so getting the same pointer back shows that the
  // lookup made no replacement after the load.
  EXPECT_EQ(SvcBindAlive::Instance(), a);
  EXPECT_EQ(SvcFreeAlive::Instance(), b);
  EXPECT_FALSE(SvcBind::Exists());
}

}  // namespace

PW_REGISTER_COMPONENT(SvcPlain)
PW_REGISTER_COMPONENT(SvcBind)
PW_REGISTER_COMPONENT(SvcBindAlive)
PW_REGISTER_COMPONENT(SvcFree)
PW_REGISTER_COMPONENT(SvcFreeAlive)
PW_REGISTER_COMPONENT(SvcX)
