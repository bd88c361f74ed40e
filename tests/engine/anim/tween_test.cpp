/*
 * Exercises the tween engine by creating objects, starting tweens on them and advancing a
 * simulated clock frame by frame, then comparing the animated values with hand-computed ones. The
 * engine state is global, so the fixture resets it before and after each test that steps frames,
 * and tests can count active tweens from zero. A tween moves only when a frame runs, which makes
 * the number of frames multiplied by the step the elapsed time in each expectation. Handles
 * returned at creation are used later to query or kill a tween.
 */
#include "engine/anim/Tween.h"

#include <gtest/gtest.h>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEchoToStderr(false);
    Runtime::ResetAll();
  }
  void TearDown() override {
    Runtime::ResetAll();
    Log::SetEchoToStderr(true);
  }
  // Steps the engine n times by dt. With the default of 0.1 s, five frames are half a second,
  // which is how the expected values below are worked out.
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) Runtime::Frame(dt);
  }
};
}  // namespace

// The loop casts the integers 0 to InOutBounce, so a new ease is covered only if it is declared
// before InOutBounce.
TEST(Ease, EveryEaseRunsFromZeroToOneAndKnownShapesHold) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    Ease e = static_cast<Ease>(i);
    EXPECT_NEAR(EaseValue(e, 0), 0.0f, 1e-5f) << i;
    EXPECT_NEAR(EaseValue(e, 1), 1.0f, 1e-5f) << i;
  }
  // InQuad at one half is 0.5 * 0.5 = 0.25, and OutQuad mirrors it as 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // overshoots
  EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
  Ease e;
  ASSERT_TRUE(ParseEase("OutBounce", e));
  EXPECT_EQ(e, Ease::OutBounce);
  // Names are matched with their case.
  EXPECT_FALSE(ParseEase("outbounce", e));
}

TEST_F(TweenTest, MovesOverItsDurationAndCompletesOnce) {
  GameObject* go = GameObject::Create("Coin");
  go->transform()->SetLocalPosition({1, 0, 0});
  int done = 0;
  Tween t = Tween::MoveLocal(go->transform(), {11, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  EXPECT_TRUE(t.IsActive());
  Frames(5);
  // Half of the 1 s duration covers half of the 10 units from 1 to 11, giving 6.
  EXPECT_NEAR(go->transform()->localPosition().x, 6.0f, 1e-4f);
  Frames(5);
  EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 11.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.IsActive());
  // Extra frames after the end show that the callback does not fire a second time.
  Frames(3);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, WorldAnchoredScaleRotateFadeAndColourTargets) {
  GameObject* parent = GameObject::Create("P");
  parent->transform()->SetLocalPosition({10, 0, 0});
  GameObject* child = GameObject::Create("C", parent->transform());
  Tween::Move(child->transform(), {0, 5, 0}, 0.2f).SetEase(Ease::Linear);  // world space
  Tween::Scale(child->transform(), 2.0f, 0.2f);
  Tween::Rotate(child->transform(), 270, 0.2f).SetEase(Ease::Linear);
  auto* sr = child->AddComponent<SpriteRenderer>();
  Tween::ColorTo(sr, Color(0, 0, 0, 1), 0.2f);

  GameObject* ui = GameObject::Create("Panel", nullptr, true);
  auto* group = ui->AddComponent<CanvasGroup>();
  auto* img = ui->AddComponent<Image>();
  Tween::MoveAnchored(ui->rectTransform(), {0, -300}, 0.2f);
  Tween::Fade(group, 0, 0.2f);
  Tween::Fade(img, 0.5f, 0.2f);
  Frames(1);
  EXPECT_NEAR(child->transform()->localRotation(), 135.0f, 1e-3f);  // no wrapping to -90
  Frames(1);
  EXPECT_NEAR(child->transform()->position().x, 0.0f, 1e-4f);
  // The parent sits at x = 10, so reaching world x = 0 needs a local x of -10.
  EXPECT_NEAR(child->transform()->localPosition().x, -10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(child->transform()->localScale().y, 2.0f);
  // The single-number Scale leaves z at 1 while y reaches 2.
  EXPECT_EQ(child->transform()->localScale().z, 1.0f);
  EXPECT_EQ(sr->color, Color(0, 0, 0, 1));
  EXPECT_EQ(ui->rectTransform()->anchoredPosition(), Vec2(0, -300));
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_EQ(img->color.a, 0.5f);
}

TEST_F(TweenTest, DestroyedTargetOrOwnerEndsTheTweenSilently) {
  GameObject* go = GameObject::Create("Icon");
  GameObject* owner = GameObject::Create("Popup");
  int calls = 0;
  Tween move = Tween::MoveLocal(go->transform(), {5, 5, 0}, 1.0f).OnComplete([&] { ++calls; });
  Tween call = Tween::DelayedCall(
      0.5f, [&] { ++calls; }, owner);
  Tween linked = Tween::Value(0, 1, 1.0f, [&](float) {}).SetLink(owner).OnComplete([&] { ++calls; });
  // Only 0.2 s pass here, so all three tweens, including the 0.5 s call, are still pending when
  // their objects are destroyed.
  Frames(2);
  GameObject::Destroy(go);
  GameObject::Destroy(owner);
  // Two seconds exceed every duration above, so a callback that survived the destruction would
  // have been counted.
  Frames(20);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(call.IsActive());
  EXPECT_FALSE(linked.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);
  move.Kill(true);  // harmless on an ended tween
}

TEST_F(TweenTest, KillStopsOrCompletesAndKillByTargetCounts) {
  GameObject* go = GameObject::Create("Btn");
  int done = 0;
  Tween a = Tween::Scale(go->transform(), {3, 3, 1}, 1.0f).OnComplete([&] { ++done; });
  Frames(2);
  float mid = go->transform()->localScale().x;
  a.Kill();
  Frames(5);
  EXPECT_EQ(go->transform()->localScale().x, mid);
  EXPECT_EQ(done, 0);

  Tween b = Tween::Scale(go->transform(), {3, 3, 1}, 1.0f).OnComplete([&] { ++done; });
  // Kill(true) jumps to the end value and runs OnComplete at once, with no frame in between; the
  // plain Kill above froze the scale midway and skipped the callback.
  b.Kill(true);
  EXPECT_EQ(go->transform()->localScale().x, 3.0f);
  EXPECT_EQ(done, 1);

  Tween::MoveLocal(go->transform(), {1, 0, 0}, 1.0f);
  Tween::Rotate(go->transform(), 10, 1.0f);
  Tween other = Tween::Value(0, 1, 1.0f, [](float) {});
  // Just the move and the rotation count: the two scale tweens on this transform have already
  // ended, and the value tween has no target.
  EXPECT_EQ(Tween::Kill(go->transform()), 2);
  EXPECT_TRUE(other.IsActive());
}

TEST_F(TweenTest, DelayTakesTheStartValueWhenMovingBeginsAndCallbacksMayChain) {
  GameObject* go = GameObject::Create("Hand");
  Tween::MoveLocal(go->transform(), {10, 0, 0}, 0.5f).SetDelay(0.3f).SetEase(Ease::Linear);
  Frames(2);
  EXPECT_EQ(go->transform()->localPosition().x, 0.0f);  // still waiting
  go->transform()->SetLocalPosition({4, 0, 0});         // moved by other code during the delay
  Frames(1);                                            // delay over, moving starts from 4
  EXPECT_NEAR(go->transform()->localPosition().x, 4.0f, 1e-4f);
  Frames(1);
  // One 0.1 s step of the 0.5 s duration covers a fifth of the way from 4 to 10: 4 + 6 * 0.2 =
  // 5.2.
  EXPECT_NEAR(go->transform()->localPosition().x, 5.2f, 1e-4f);

  // A callback that starts the next tween (a chain) and a delayed call at zero delay.
  std::vector<int> order;
  Tween::DelayedCall(0.2f, [&] {
    order.push_back(1);
    Tween::DelayedCall(0, [&] { order.push_back(2); });
  });
  Frames(2);
  // The zero-delay call started inside the callback waits for the next frame instead of running in
  // the same one.
  EXPECT_EQ(order, std::vector<int>{1});
  Frames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  float v = -1;
  Tween yoyo = Tween::Value(0, 10, 0.5f, [&](float x) { v = x; }).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  Frames(7);  // 0.7 s: on the way back
  // The first loop ends at 0.5 s, leaving 0.2 s of the way back: 10 * (1 - 0.2 / 0.5) = 6.
  EXPECT_NEAR(v, 6.0f, 1e-3f);
  Frames(3);
  EXPECT_NEAR(v, 0.0f, 1e-5f);  // two yoyo loops end where they began
  EXPECT_FALSE(yoyo.IsActive());

  float w = -1;
  Tween forever = Tween::Value(0, 1, 0.4f, [&](float x) { w = x; }).SetEase(Ease::Linear).SetLoops(-1);
  Frames(25);
  EXPECT_TRUE(forever.IsActive());
  EXPECT_NEAR(w, 0.25f, 1e-3f);  // 2.5 s / 0.4 s = 6 loops and a quarter
  // A loop count of -1 repeats until killed, and the callback writes to the local w, which is gone
  // before TearDown runs.
  forever.Kill();
}

TEST_F(TweenTest, CurveEaseAndNullTargets) {
  float v = 0;
  AnimationCurve bump = AnimationCurve::FromPoints({{0, 0}, {0.5f, 1}, {1, 0}}, TangentMode::Linear);
  Tween::Value(0, 8, 1.0f, [&](float x) { v = x; }).SetEase(bump);
  Frames(5);
  EXPECT_NEAR(v, 8.0f, 1e-3f);
  Frames(5);
  // The curve ends at 0, so the finished tween rests at 0 and not at its target of 8.
  EXPECT_NEAR(v, 0.0f, 1e-3f);

  LogCapture log;
  Tween none = Tween::MoveLocal(nullptr, {1, 1, 0}, 1);
  EXPECT_FALSE(none.IsActive());
  none.SetEase(Ease::InQuad).OnComplete([] {}).Kill(true);
  // The null target logs one line, and the calls chained on the inactive handle add none.
  EXPECT_EQ(log.Lines().size(), 1u);
}
