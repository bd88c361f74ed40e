// The post-level action queue and the per-frame list.
#include <gtest/gtest.h>

#include "game/core/GameThread.h"
#include "game/core/QueueAction.h"
#include "game/fixtures/shell/ShellTestEnv.h"

using namespace game;

namespace {

// Drives the action queue by hand and records which actions start on which update, then checks the
// per-frame list through real frames. Update starts the most recently added action when none is
// running, and PlayNext marks the running one as finished so that a later Update can start
// another.
TEST(QueueActionOrder, LastInFirstOutOneStartPerUpdate) {
  QueueAction q;
  std::vector<std::string> started;
  auto add = [&](const std::string& name, bool finishAtOnce) {
    // The name and flag are copied because the action runs after this helper has returned; the
    // list and the queue outlive it and are used by reference.
    q.AddAction(std::make_shared<ActionAnimMoveTo>([&, name, finishAtOnce] {
      started.push_back(name);
      if (finishAtOnce) q.PlayNext();
    }));
  };
  q.PlayNext();  // idle: nothing changes
  q.Update();
  EXPECT_TRUE(started.empty());

  add("A", false);
  add("B", false);
  q.Update();
  EXPECT_EQ(started, (std::vector<std::string>{"B"}));
  q.Update();
  q.Update();
  EXPECT_EQ(started.size(), 1u) << "A waits until B reports completion";
  q.PlayNext();
  q.Update();
  EXPECT_EQ(started, (std::vector<std::string>{"B", "A"}));
  q.PlayNext();

  // An action that completes inside RunAction lets the next start on the following update.
  add("C", false);
  add("D", true);
  q.Update();
  EXPECT_EQ(started.back(), "D");
  EXPECT_EQ(q.queueCurr, nullptr);
  EXPECT_EQ(q.allAction.size(), 1u);
  q.Update();
  EXPECT_EQ(started.back(), "C");
  EXPECT_TRUE(q.allAction.empty());
}

TEST(QueueActionOrder, ActionAddedWhileRunningStaysQueued) {
  QueueAction q;
  std::vector<std::string> started;
  q.AddAction(std::make_shared<ActionAnimMoveTo>([&] {
    started.push_back("first");
    // Added on top while the first is still running, so removing whatever is last would drop the
    // wrong action.
    q.AddAction(std::make_shared<ActionAnimMoveTo>([&] { started.push_back("second"); }));
    q.PlayNext();
  }));
  q.Update();
  ASSERT_EQ(q.allAction.size(), 1u) << "the running action is removed, not the one it added";
  q.Update();
  EXPECT_EQ(started, (std::vector<std::string>{"first", "second"}));
  ActionAnimMoveTo empty;
  empty.RunAction();  // no action set: nothing
}

using Thread = shelltest::ShellTest;

TEST_F(Thread, PerFrameListRunsOncePerFrameAndSurvives) {
  GameThread* t = GameThread::Instance();
  EXPECT_EQ(t->gameObject()->name(), "GameThread");
  EXPECT_EQ(GameThread::Instance(), t);
  int ticks = 0;
  t->thread1.Add([&] { ++ticks; });
  Frames(3);
  EXPECT_EQ(ticks, 3);
  // Living in the persistent scene lets the object outlast scene changes.
  EXPECT_EQ(t->gameObject()->scene(), engine::SceneManager::PersistentScene());
}

}  // namespace
