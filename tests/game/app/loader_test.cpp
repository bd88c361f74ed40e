// The three scene loaders, by frame count at 60 frames per second: overlay, delays, the
// fill bar's timeline, held activation, the done callback, the end delay, hooks emptied at
// the start, failures.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/app/GameMananger.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/DataPlayer.h"
#include "game/fixtures/shell/ShellTestEnv.h"

using namespace game;

namespace {

// Steps the scene loaders of a hand-built GameMananger one fixed frame at a time and checks when
// each stage of a load happens. The fixture builds the manager with its overlays and bar, a test
// calls one loader, and Follow then advances frames and notes when the load operation appears,
// when it is done, when the callback has run and when loadStep is empty again. Frame numbers times
// kDt give the seconds the tests compare. Follow learns of the callback only through doneCalls, so
// a test that checks its timing has to pass CountDone() to the loader.
constexpr float kDt = 1.0f / 60.0f;

class Loader : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A manager with its two overlays. Without consent and without a popup menu its start-up
    // waits and loads nothing, so the loaders below are the only ones running.
    auto* go = engine::GameObject::Create("GameMananger");
    auto* canvas = engine::GameObject::Create("Canvas", go->transform(), true);
    canvas->AddComponent<engine::Canvas>();
    auto* loading = engine::GameObject::Create("UILoading", canvas->transform(), true);
    auto* fill = engine::GameObject::Create("Fill", loading->transform(), true)->AddComponent<engine::Image>();
    loading->SetActive(false);  // the states are set before the animator wakes
    anim = loading->AddComponent<engine::Animator>();
    for (const char* name : {"AnimLoadingOpen", "AnimLoadingClose"}) {
      // Both states get the same short clip, because the tests look only at which state is
      // playing.
      engine::AnimatorState st;
      st.name = name;
      st.clip = nlohmann::json::parse(R"({"length": 0.3, "tracks": [{"path": "", "property": "scale",
                                            "keys": [[0, 0.9], [0.3, 1]]}]})");
      anim->states.push_back(st);
    }
    loading->SetActive(true);
    auto* blank = engine::GameObject::Create("UILoadingBlank", canvas->transform(), true);
    blank->SetActive(false);
    gm = go->AddComponent<GameMananger>();
    // The references are filled in before the first frame is stepped, because the start-up that
    // runs in that frame hides the overlay through them.
    gm->UILoading = loading->transform();
    gm->UILoadingBlank = blank->transform();
    gm->UIFill = fill;
    Frames(1);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use gm
    // without checking it.
    ASSERT_EQ(GameMananger::Instance(), gm);
    ASSERT_TRUE(gm->loadStep.empty());
    ASSERT_FALSE(loading->activeSelf()) << "start-up hides the overlay";
  }
  bool LoadingShown() const { return gm->UILoading->gameObject()->activeSelf(); }
  bool BlankShown() const { return gm->UILoadingBlank->gameObject()->activeSelf(); }
  std::string Active() const { return engine::SceneManager::ActiveScene()->name(); }

  // Frames until the manager is idle again; records the frame of the done callback.
  struct Timeline {
    // Frames count from 1, so -1 stands for an event that was not seen.
    int loadStart = -1, activated = -1, done = -1, idle = -1;
    bool overlayUntilIdle = true;
    // One entry per frame while the bar exists: fills[i] belongs to frame i + 1, so
    // fills[loadStart - 2] is the last frame before the load starts.
    std::vector<float> fills;
  };
  // Steps until loadStep is empty, for at most 400 frames, about 6.7 s; a loader that never
  // finishes leaves idle at -1. The arguments say which overlay must stay visible. doneCalls is
  // not reset here, so following a second counted load in one test would report its callback at
  // frame 1.
  Timeline Follow(bool overlay, bool blank) {
    Timeline tl;
    for (int f = 1; f <= 400 && tl.idle < 0; ++f) {
      Frames(1, kDt);
      if (tl.loadStart < 0 && gm->async) tl.loadStart = f;
      if (tl.activated < 0 && gm->async && gm->async->isDone) tl.activated = f;
      if (tl.done < 0 && doneCalls > 0) tl.done = f;
      if (gm->UIFill) tl.fills.push_back(gm->UIFill->fillAmount());
      // The overlay is hidden by the time the loader is idle, so visibility is checked only on the
      // frames before that.
      if (gm->loadStep.empty()) {
        tl.idle = f;
      } else if ((overlay && !LoadingShown()) || (blank && !BlankShown())) {
        tl.overlayUntilIdle = false;
      }
    }
    return tl;
  }
  std::function<void()> CountDone() {
    // Captures the fixture itself, so the count and the active scene's name are recorded at the
    // moment of the call.
    return [this] {
      ++doneCalls;
      sceneAtDone = Active();
    };
  }
  GameMananger* gm = nullptr;
  engine::Animator* anim = nullptr;
  int doneCalls = 0;
  std::string sceneAtDone;
};

TEST_F(Loader, NowHasNoOverlayAndFinishesOneFrameAfterDone) {
  engine::LogCapture log;
  gm->LoadScenceNow("Plain", CountDone());
  EXPECT_FALSE(LoadingShown());
  Timeline tl = Follow(false, false);
  EXPECT_EQ(tl.loadStart, 1) << "the zero delay expires at once";
  EXPECT_TRUE(log.Contains("Load Sence : Plain"));
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(sceneAtDone, "Plain") << "the done callback sees the new scene";
  // Activation, callback and idle fall on three successive frames, for example 3, 4 and 5.
  EXPECT_EQ(tl.done, tl.activated + 1) << "first frame with the scene active";
  EXPECT_EQ(tl.idle, tl.done + 1);
  EXPECT_FALSE(LoadingShown());
  EXPECT_TRUE(gm->lastOverlayClip.empty()) << "no overlay clips";
}

TEST_F(Loader, OverlayLoaderHoldsAtLeastTheBarSweepThenOneSecond) {
  gm->LoadScence("Plain", CountDone());
  EXPECT_TRUE(LoadingShown());
  EXPECT_EQ(gm->UIFill->fillAmount(), 0);
  EXPECT_EQ(gm->lastOverlayClip, "AnimLoadingOpen");
  EXPECT_EQ(anim->currentState(), "AnimLoadingOpen");
  Timeline tl = Follow(true, false);
  EXPECT_EQ(anim->currentState(), "AnimLoadingClose");
  // Load starts after 0.7 s; the bar is full only after 0.7 s + 1 / 0.7 s (~2.13 s).
  EXPECT_NEAR(tl.loadStart * kDt, 0.7f, 1.5f * kDt);
  // The scene itself loads sooner, so this lower bound shows that activation is held until the bar
  // is full.
  EXPECT_GE(tl.activated * kDt, 2.13f);
  EXPECT_LE(tl.activated * kDt, 2.13f + 4 * kDt);
  EXPECT_EQ(tl.done, tl.activated + 1);
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(gm->lastOverlayClip, "AnimLoadingClose");
  EXPECT_NEAR((tl.idle - tl.done) * kDt, 1.0f, 1.5f * kDt) << "1 s end delay";
  EXPECT_TRUE(tl.overlayUntilIdle);
  EXPECT_FALSE(LoadingShown());
  // The bar: empty during the start delay, then rising steadily to full.
  EXPECT_EQ(tl.fills[static_cast<size_t>(tl.loadStart) - 2], 0.0f);
  for (size_t i = 1; i < tl.fills.size(); ++i) EXPECT_GE(tl.fills[i], tl.fills[i - 1]);
  // The expected value is 0.1 + 0.9 * 0.7 * 43 / 60, about 0.55. One frame adds 0.0105, so the
  // tolerance of 0.03 allows a shift of nearly three frames.
  float mid = tl.fills[static_cast<size_t>(tl.loadStart + 43)];  // ~0.6 s into the sweep
  EXPECT_NEAR(mid, 0.1f + 0.9f * 0.7f * 43 * kDt, 0.03f);
  EXPECT_EQ(tl.fills.back(), 1.0f);
}

TEST_F(Loader, BlankLoaderWaitsOneSecondAndUsesTheBlankOverlay) {
  gm->LoadScenceBlank("Plain", CountDone());
  EXPECT_TRUE(BlankShown());
  EXPECT_FALSE(LoadingShown());
  Timeline tl = Follow(false, true);
  EXPECT_NEAR(tl.loadStart * kDt, 1.0f, 1.5f * kDt);
  // There is no bar to wait for here, unlike in the overlay loader, so only a few frames may pass
  // between the start of the load and activation.
  EXPECT_LE(tl.activated - tl.loadStart, 4) << "activation as soon as the load is ready";
  EXPECT_EQ(doneCalls, 1);
  EXPECT_NEAR((tl.idle - tl.done) * kDt, 1.0f, 1.5f * kDt);
  EXPECT_TRUE(tl.overlayUntilIdle);
  EXPECT_FALSE(BlankShown());
}

TEST_F(Loader, StartEmptiesTheSceneHooksOnly) {
  int kept = 0;
  GameAction::ActionWinGame.Add([] {});
  GameAction::ActionGameOver.Add([] {});
  GameAction::ActionStartGame.Add([] {});
  GameAction::ActionResumeGame.Add([] {});
  GameAction::ActionPause.Add([](int) {});
  GameAction::ActionUpdateDataPlayer.Add([](DataPlayer&) {});
  GameAction::actionUpdateUIIAP.Add([] {});
  // Compared by count, because this hook is not empty to begin with and has to keep its listener.
  size_t startToPlay = GameAction::ActionStartToPlay.Count();  // the manager's music listener
  GameAction::ActionBackToHome.Add([&] { ++kept; });
  GameAction::ActionStartScenePlay.Add([&] { ++kept; });
  GameAction::ActionUpdateSkin.Add([&] { ++kept; });
  GameAction::ActionUpdateText.Add([&] { ++kept; });

  // No frame is stepped before the checks below, so the hooks must be emptied inside this call and
  // not later during the load. A null callback is accepted.
  gm->LoadScenceNow("Plain", nullptr);
  EXPECT_TRUE(GameAction::ActionWinGame.Empty());
  EXPECT_TRUE(GameAction::ActionGameOver.Empty());
  EXPECT_TRUE(GameAction::ActionStartGame.Empty());
  EXPECT_TRUE(GameAction::ActionResumeGame.Empty());
  EXPECT_TRUE(GameAction::ActionPause.Empty());
  EXPECT_TRUE(GameAction::ActionUpdateDataPlayer.Empty());
  EXPECT_TRUE(GameAction::actionUpdateUIIAP.Empty());
  EXPECT_EQ(GameAction::ActionStartToPlay.Count(), startToPlay);
  GameAction::ActionBackToHome.Invoke();
  GameAction::ActionStartScenePlay.Invoke();
  GameAction::ActionUpdateSkin.Invoke();
  GameAction::ActionUpdateText.Invoke();
  // The four surviving hooks share one counter, and each was raised once.
  EXPECT_EQ(kept, 4);
  Follow(false, false);
  EXPECT_TRUE(GameAction::ActionWinGame.Empty()) << "stays empty until the new scene subscribes";
  GameAction::ActionPause.Invoke(0);  // raising an empty hook does nothing
}

TEST_F(Loader, UnknownOrBrokenSceneIsReportedAndLeavesThingsAsTheyAre) {
  GameAction::ActionWinGame.Add([] {});
  engine::LogCapture log;
  // The name is rejected within the call: the checks that follow run without stepping a frame, and
  // neither the overlay nor the hooks have been touched.
  gm->LoadScence("NoSuchScene", CountDone());
  EXPECT_TRUE(log.Contains("[GameMananger] scene \"NoSuchScene\" does not exist; nothing is loaded"));
  EXPECT_FALSE(LoadingShown());
  EXPECT_TRUE(gm->loadStep.empty());
  EXPECT_FALSE(GameAction::ActionWinGame.Empty()) << "the current scene keeps its hooks";

  // This scene passes the existence check and fails only while loading, after the overlay is up,
  // so the loader has to take the overlay down again by itself.
  gm->LoadScence("Broken", CountDone());
  Timeline tl = Follow(true, false);
  EXPECT_GT(tl.idle, 0) << "the loader gives up instead of holding the overlay forever";
  EXPECT_TRUE(log.ContainsPrefix("[GameMananger] loading scene \"Broken\" failed"));
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(doneCalls, 0);
  EXPECT_NE(Active(), "Broken");
}

TEST_F(Loader, ANewLoadReplacesTheRunningOne) {
  int first = 0;
  gm->LoadScence("Plain", [&] { ++first; });
  Frames(60);  // the first load has started and is held behind the bar
  gm->LoadScenceNow("Home", CountDone());
  Follow(false, false);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(Active(), "Home");
  // Well over the time the first load had left, so a leftover of it would have switched the scene
  // by now.
  Frames(200);
  EXPECT_EQ(Active(), "Home") << "the replaced load is never activated";
}

TEST_F(Loader, LevelLoadsInitialiseTheBoardAndRaiseTheirHooks) {
  std::vector<std::string> order;
  // Adds listeners that write down the hook and the scene active when it was raised, which shows
  // on which side of the scene change each hook falls.
  auto track = [&] {
    GameAction::ActionStartScenePlay.Add([&] { order.push_back("scenePlay:" + Active()); });
    GameAction::ActionStartToPlay.Add([&] { order.push_back("startToPlay:" + Active()); });
  };
  // The two loaders with an overlay raise ActionStartScenePlay while the old scene is still
  // active; the immediate one raises it in the new scene. ActionStartToPlay comes second, in the
  // new scene, for all three.
  struct Case {
    std::function<void()> load;
    std::vector<std::string> expect;
  } cases[] = {
      {[this] { gm->LoadLevel(1, 1); }, {"scenePlay:Plain", "startToPlay:1.1"}},
      {[this] { gm->LoadLevelBlank(1, 1); }, {"scenePlay:Plain", "startToPlay:1.1"}},
      {[this] { gm->LoadLevelNow(1, 1); }, {"scenePlay:1.1", "startToPlay:1.1"}},
  };
  for (auto& c : cases) {
    // Every case starts from Plain, which gives the expected old scene name and takes away the
    // board of the previous round.
    gm->LoadScenceNow("Plain", nullptr);
    Follow(false, false);
    order.clear();
    // Loading does not empty this hook, so the listener from the previous round would record each
    // event twice.
    GameAction::ActionStartScenePlay.Clear();
    track();
    c.load();
    Follow(false, false);
    EXPECT_EQ(order, c.expect);
    auto* gc = engine::FindObjectOfType<GameController>();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->level, 1);
    EXPECT_EQ(gc->index, 1);
    // Also survives a load and has to be emptied by hand; this drops the manager's own listener
    // too.
    GameAction::ActionStartToPlay.Clear();
  }
}

TEST_F(Loader, LevelSceneWithoutBoardIsReported) {
  engine::LogCapture log;
  // The scene name is built from level and index, so this asks for "3.1". The scene still becomes
  // active, and the absent board is only logged.
  gm->LoadLevelNow(3, 1);
  Follow(false, false);
  EXPECT_EQ(Active(), "3.1");
  EXPECT_TRUE(log.Contains("[GameMananger] scene 3.1 holds no GameController"));
}

}  // namespace
