// The tutorial as a fresh player meets it, on the shipped stages through the start scene and
// LoadLevel: the first-move walk-through of 1.1, the booster and tilt introductions with their
// one-second tap guard and icon flight, the tilt hint of 6.2, and the stages without a lesson.
#include <functional>
#include <string>

#include "StageReplay.h"
#include "engine/ui/Events.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/data/DataPlayer.h"
#include "game/data/ResourceAnim.h"
#include "game/screens/ScreenGamePlay.h"
#include "game/ui/GameText.h"

using namespace levelstest;

namespace {

constexpr float kDt = 1.0f / 60.0f;

game::DataTutorial& Tut() { return game::GameData::GetData<game::DataTutorial>(); }
game::TutorialCtrl* Ctrl() { return game::TutorialCtrl::Instance(); }

class tutorial : public StageReplay {
 protected:
  // Starts `level`.`index` through LoadLevel in this test's fresh run of the game (its own data
  // folder); returns in the frame the stage's controller has started, so lesson timings are exact.
  game::GameController* Open(int level, int index, std::function<void()> profile = {}) {
    if (profile) profile();
    if (!engine::SceneManager::LoadScene("Start")) {
      ADD_FAILURE() << "the start scene does not load";
      return nullptr;
    }
    game::GameController* gc = WaitForStage(1, 1, kDt);
    if (gc && !(level == 1 && index == 1)) {
      game::GameMananger::Instance()->LoadLevel(level, index);
      gc = nullptr;
      for (int i = 0; i < 1200 && !gc; ++i) {
        Frame(kDt);
        gc = StartedController(level, index);
      }
    }
    EXPECT_NE(gc, nullptr) << "stage " << level << "." << index << " did not start";
    return gc;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame(kDt);
  }
  void Tap(engine::Vec2 world) {
    script.TapWorld(frame, world);
    Frame(kDt);
  }
  // Where the hand's fingertip is, in world units of the board camera.
  static engine::Vec2 HandWorld() {
    engine::Transform* hand = Ctrl()->transHand.Get();
    auto* canvas = hand->gameObject()->GetComponentInParent<engine::Canvas>();
    engine::Vec2 screen = canvas->WorldToScreenPoint(hand->position().xy());
    return engine::Camera::main()->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
  }
  static game::PopupUnlockItem* ItemPopup() {
    auto* menu = game::PopupUI::Instance();
    auto* p = menu ? menu->GetPanelByName<game::PopupUnlockItem>() : nullptr;
    return p && menu->Activing(p) ? p : nullptr;
  }
  static bool FeaturePopupOpen() {
    auto* menu = game::PopupUI::Instance();
    return menu && menu->GetActivingPanelByName<game::PopupUnlockFeaureScreen>();
  }
};

// Hand on the first screw, board paused (countdown still, HUD's first child hidden); taps away
// from the pointed spot do nothing; the screw tap lifts the screw and turns UI input off for
// 0.3 s; then the hand points at the third hole and its tap makes the move and resumes play.
TEST_F(tutorial, FirstMoveWalkThroughOnStageOneOne) {
  game::GameController* gc = Open(1, 1);
  ASSERT_NE(gc, nullptr);
  Frames(2);
  ASSERT_TRUE(Ctrl()->IsHandShown());
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  EXPECT_FALSE(gc->canScewDown);
  EXPECT_FALSE(gc->screenGamePlay->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_EQ(Ctrl()->txtHand->text(), game::GameText::GetText(game::TypeText::TUT_GAMEPLAY_1));
  game::ElementScrew* screw = gc->AllElementScew[0];
  const engine::Vec2 sp = screw->transform()->position().xy();
  EXPECT_LT(engine::Vec2::Distance(HandWorld(), sp), 0.05f);
  const float t0 = gc->timeUpdate;

  Tap(sp + engine::Vec2{0, -0.9f});  // 0.9 away: not the pointed screw
  Frames(10);
  EXPECT_EQ(gc->holdScrew, nullptr);
  EXPECT_TRUE(Ctrl()->IsHandShown());

  Tap(sp);
  EXPECT_EQ(gc->holdScrew, screw);
  EXPECT_FALSE(Ctrl()->IsHandShown());
  EXPECT_FALSE(engine::EventSystem::IsEnabled());
  Frames(10);  // inside the 0.3 s
  EXPECT_FALSE(Ctrl()->IsHandShown());
  Frames(12);
  ASSERT_TRUE(Ctrl()->IsHandShown());
  EXPECT_TRUE(engine::EventSystem::IsEnabled());
  EXPECT_EQ(Ctrl()->txtHand->text(), game::GameText::GetText(game::TypeText::TUT_GAMEPLAY_2));
  const engine::Vec2 hp = gc->AllElementHoleMasks[2]->transform()->position().xy();
  EXPECT_LT(engine::Vec2::Distance(HandWorld(), hp), 0.05f);

  Tap(hp + engine::Vec2{0.9f, 0});
  Frames(5);
  EXPECT_EQ(gc->holdScrew, screw);
  EXPECT_EQ(engine::Vec2::Distance(screw->transform()->position().xy(), sp), 0.0f);
  EXPECT_FLOAT_EQ(gc->timeUpdate, t0);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);

  Tap(hp);
  EXPECT_LT(engine::Vec2::Distance(screw->transform()->position().xy(), hp), 1e-3f);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  EXPECT_TRUE(gc->canScewDown);
  EXPECT_FALSE(Ctrl()->IsHandShown());
  Frames(30);
  EXPECT_LT(gc->timeUpdate, t0);
  EXPECT_FALSE(gc->screenGamePlay->transform()->GetChild(0)->gameObject()->activeSelf());
}

struct Intro {
  int level, index;
  game::TypeItem item;  // Gold: the tilt introduction
  bool flagAtOnce;      // the flag is set when the introduction starts (undo, tilt)
};

bool Flag(game::TypeItem item) {
  switch (item) {
    case game::TypeItem::ItemUnScew:
      return Tut().IsUnlockItemUnScew;
    case game::TypeItem::ItemReplay:
      return Tut().IsUnlockItemReplay;
    case game::TypeItem::ItemUndo:
      return Tut().IsUnlockItemUndo;
    case game::TypeItem::ItemDrillMachine:
      return Tut().IsUnlockItemDrilling;
    default:
      return Tut().IsIntroFeaureScreen;
  }
}

std::string StageName(int level, int index) { return "Stage" + std::to_string(level) + "_" + std::to_string(index); }

class tutorialIntro : public tutorial, public testing::WithParamInterface<Intro> {};

// Each introduction pauses its stage with its popup; a tap in its first second in view (the
// loading overlay's fade not counted) does nothing; the first tap after it resumes. A booster's
// flag, the HUD lock and the icon flight: the button still looks locked while the icon flies
// and shows the booster once it lands.
TEST_P(tutorialIntro, PausesUntilATapAfterItsFirstSecond) {
  const Intro& c = GetParam();
  game::GameController* gc = Open(c.level, c.index);
  ASSERT_NE(gc, nullptr);
  Frames(2);
  const bool tilt = c.item == game::TypeItem::Gold;
  game::PopupUnlockItem* popup = ItemPopup();
  ASSERT_TRUE(tilt ? FeaturePopupOpen() : popup != nullptr);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  EXPECT_EQ(Flag(c.item), c.flagAtOnce);
  if (!tilt) {
    EXPECT_EQ(popup->item, c.item);
    ASSERT_TRUE(popup->imgIcon->sprite);
    EXPECT_NE(popup->imgIcon->sprite->file().find(game::ToString(c.item)), std::string::npos);
    EXPECT_EQ(popup->txtTittle->text(), game::GameText::GetText(game::TypeText::TUT_TITLE));
  }
  const float t0 = gc->timeUpdate;
  // The popup opened under the loading overlay's fade; its second counts from the fade's end.
  int covered = 0;
  for (; covered < 120 && game::BoardShell::Installed().LoadingOverlayShown(); ++covered) Frames(1);
  EXPECT_GE(covered, 30) << "the stage's lesson starts while the overlay fades out";
  EXPECT_LT(covered, 120);
  Frames(30);
  Tap({0, 8});  // over a second after the showing, half a second after it came into view
  Frames(5);
  EXPECT_TRUE(tilt ? FeaturePopupOpen() : ItemPopup() != nullptr);
  Frames(30);
  EXPECT_FLOAT_EQ(gc->timeUpdate, t0);
  const int lockIndex = static_cast<int>(c.item) - 2;
  Tap({0, 8});
  EXPECT_FALSE(tilt ? FeaturePopupOpen() : ItemPopup() != nullptr);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  EXPECT_TRUE(Flag(c.item));
  EXPECT_EQ(gc->holdScrew, nullptr) << "the closing tap reached the board";
  if (!tilt) {
    auto& lock = gc->screenGamePlay->transLock[lockIndex];
    ASSERT_EQ(game::ResourceAnim::Instance()->running(), 1);
    EXPECT_TRUE(lock->gameObject()->activeSelf()) << "the HUD refreshed before the icon arrived";
    Frames(60);
    EXPECT_EQ(game::ResourceAnim::Instance()->running(), 0);
    EXPECT_FALSE(lock->gameObject()->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, tutorialIntro,
    testing::Values(Intro{1, 2, game::TypeItem::ItemUndo, true}, Intro{2, 1, game::TypeItem::ItemReplay, false},
                    Intro{3, 1, game::TypeItem::ItemUnScew, false},
                    Intro{3, 2, game::TypeItem::ItemDrillMachine, false}, Intro{4, 1, game::TypeItem::Gold, true}),
    [](const testing::TestParamInfo<Intro>& i) { return StageName(i.param.level, i.param.index); });

struct Stage {
  int level, index;
};

class tutorialNone : public tutorial, public testing::WithParamInterface<Stage> {};

// Seen introductions do not show again; stages without a lesson start in play.
TEST_P(tutorialNone, StageStartsInPlayWithoutALesson) {
  const Stage& c = GetParam();
  engine::LogCapture log;
  game::GameController* gc = Open(c.level, c.index, []() { Tut().DoneTutorial(game::Tutorial::Undo); });
  ASSERT_NE(gc, nullptr);
  Frames(3);
  EXPECT_EQ(ItemPopup(), nullptr);
  EXPECT_FALSE(FeaturePopupOpen());
  EXPECT_FALSE(Ctrl()->IsHandShown());
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  for (auto& l : log.Lines()) EXPECT_EQ(l.text.find("no tutorial registered"), std::string::npos) << l.text;
}

INSTANTIATE_TEST_SUITE_P(Stages, tutorialNone, testing::Values(Stage{1, 2}, Stage{5, 1}, Stage{5, 2}),
                         [](const testing::TestParamInfo<Stage>& i) {
                           return StageName(i.param.level, i.param.index);
                         });

// The rotate hint of 6.2 waits for the countdown to reach 55 s, then shows once.
TEST_F(tutorial, RotateHintAtFiftyFiveSeconds) {
  game::GameController* gc = Open(6, 2);
  ASSERT_NE(gc, nullptr);
  auto hints = [&]() {
    int n = 0;
    engine::Transform* root = game::PopupUI::Instance()->transform();
    for (int i = 0; i < root->childCount(); ++i) {
      engine::GameObject* go = root->GetChild(i)->gameObject();
      if (!go->activeSelf() || go->name().rfind("EffWaringOutHole", 0) != 0) continue;
      auto* label = go->transform()->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Text>();
      if (label && label->text() == game::GameText::GetText(game::TypeText::GAMEPLAY_WARNING_ROTATE)) ++n;
    }
    return n;
  };
  Frames(3);
  ASSERT_GT(gc->timeUpdate, 55.0f);
  EXPECT_EQ(hints(), 0);
  gc->timeUpdate = 50;
  Frame(kDt);
  EXPECT_EQ(hints(), 1);
  Frames(30);
  EXPECT_EQ(hints(), 1);
}

}  // namespace
