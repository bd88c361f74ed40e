// Multicast callbacks: order, removal while running, RAII subscriptions; transforms.
#include "engine/core/Action.h"

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "support/TestSupport.h"

using namespace engine;

TEST(Action, RunsInOrderAndMembersMayRemoveThemselvesOrOthers) {
  Action<int> a;
  std::vector<std::string> log;
  // The remover captures this by reference, because the member it removes is added after it and
  // the id is known only then.
  Action<int>::Id second = 0;
  a.Add([&](int v) { log.push_back("first " + std::to_string(v)); });
  Action<int>::Id self = 0;
  self = a.Add([&](int) {
    log.push_back("once");
    a.Remove(self);
  });
  a.Add([&](int) {
    log.push_back("remover");
    a.Remove(second);
  });
  second = a.Add([&](int) { log.push_back("never"); });
  a.Add([&](int) { a.Add([&](int) { log.push_back("late"); }); });
  // The remover runs before its victim, so the victim is skipped even in the call already under
  // way.
  a(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "once", "remover"})) << "added during a call waits for the next";
  log.clear();
  // The remover now passes an id that is already gone, which must do no harm. The fifth member
  // adds another "late" here, but only the one added during the first call runs, so the word
  // appears once.
  a(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first 2", "remover", "late"}));
}

TEST(Action, AddWhileRemovesItselfWhenDone) {
  Action<> a;
  int runs = 0;
  // The callback stays as long as it returns true: the third run returns false, and the last two
  // calls find nothing to run.
  a.AddWhile([&] { return ++runs < 3; });
  for (int i = 0; i < 5; ++i) a();
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(a.Empty());
}

TEST(Action, SubscriptionEndsWithItsOwner) {
  Action<> hook;
  int calls = 0;
  {
    Subscription s = hook.Subscribe([&] { ++calls; });
    hook();
    // Moving must hand the registration over without ending it, so the next call still counts;
    // leaving the block then ends it.
    Subscription moved = std::move(s);
    hook();
  }
  hook();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(hook.Empty());
  // A subscription that outlives its action is harmless.
  Subscription dangling;
  {
    Action<> shortLived;
    dangling = shortLived.Subscribe([] {});
  }
  dangling.Reset();
}

class TransformTest : public testsupport::EngineTest {};

TEST_F(TransformTest, WorldPoseFollowsParentsAndReparenting) {
  GameObject* p = GameObject::Create("P");
  GameObject* c = GameObject::Create("C", p->transform());
  p->transform()->SetPosition({2, 0, 0});
  p->transform()->SetRotation(90);
  c->transform()->SetLocalPosition({1, 0, 0});
  // The parent's quarter turn carries the local offset (1, 0) to (0, 1), and adding its position
  // (2, 0) gives (2, 1).
  Vec3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 2, 1e-5);
  EXPECT_NEAR(w.y, 1, 1e-5);
  EXPECT_FLOAT_EQ(c->transform()->rotation(), 90);
  uint64_t v = c->transform()->WorldVersion();
  p->transform()->SetPosition({3, 0, 0});
  EXPECT_NE(c->transform()->WorldVersion(), v) << "a parent's move changes the child's world version";
  EXPECT_NEAR(c->transform()->position().x, 3, 1e-5);
  // The second argument keeps the world pose, so the child stays at (3, 1) turned by 90 although
  // its parent is gone.
  c->transform()->SetParent(nullptr, true);
  EXPECT_NEAR(c->transform()->position().x, 3, 1e-5);
  EXPECT_NEAR(c->transform()->position().y, 1, 1e-5);
  EXPECT_FLOAT_EQ(c->transform()->rotation(), 90);
  EXPECT_EQ(p->transform()->childCount(), 0);
}
