// A player's whole road through the shipped game: from the home map, play a level's two stages
// with their recorded solutions, come back home and watch the character walk to the next node.
// Level 5 ends on the win popup, which grants level 5's reward, and the walk 5 -> 6 opens no
// chest; level 9 goes home at once and the walk 9 -> 10 opens the chest with level 9's reward.
// Also the back key over a stage in play.
#include <functional>
#include <string>

#include "engine/input/InputScript.h"
#include "game/board/GameController.h"
#include "game/home/HomeHarness.h"
#include "game/levels/StageReplay.h"
#include "game/screens/BoardPopups.h"
#include "game/screens/HomePopups.h"

using namespace hometest;
using game::TypeNode;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Road {
  int level;
  bool winPopup;              // the second stage's win ends on the win popup, else goes home
  bool chest;                 // the walk home opens the reward popup
  int gold, tickets, replay;  // granted on the whole road
};

class RoadTest : public HomeTest {
 protected:
  void Step() {
    engine::Input::BeginFrame();
    script.Apply(tick);
    engine::Runtime::Frame(kDt);
    ++tick;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Runs frames until `done` holds, at most `limit`; whether it did.
  bool Until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  static bool SceneIs(const std::string& name) {
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    return scene && scene->name() == name;
  }
  // The board controller of `level`.`index` once its load has finished.
  game::GameController* Stage(int level, int index) {
    if (!SceneIs(game::GameMananger::LevelSceneName(level, index)) || !gm()->loadStep.empty()) return nullptr;
    auto* gc = engine::FindObjectOfType<game::GameController>();
    return gc && gc->level == level && gc->index == index ? gc : nullptr;
  }
  // Plays the stage's recorded solution; the stage's state right after its last step.
  game::TypeStatusGame PlaySolution(game::GameController* gc, const std::string& stage) {
    std::string error;
    auto sol = levelstest::ReadSolution(levelstest::SolutionFile(stage), error);
    EXPECT_TRUE(sol) << error;
    if (!sol) return game::TypeStatusGame::Over;
    EXPECT_NEAR(sol->frameTime, kDt, 1e-6f) << stage << " was recorded at another frame time";
    for (const levelstest::Step& st : sol->steps) {
      if (st.tap) {
        script.TapWorld(tick, st.p);
        Step();
      } else {
        Steps(st.wait);
      }
    }
    return gc->typeStatusGame;
  }

  engine::ScriptedInput script;
  long tick = 1;
};

TEST_F(RoadTest, PlayingALevelFromHomeWalksTheCharacterToTheNextNode) {
  const Road roads[] = {{5, true, false, 10, 0, 0}, {9, false, true, 20, 1, 1}};
  for (const Road& r : roads) {
    SCOPED_TRACE(testing::Message() << "level " << r.level);
    TearDown();
    SetUp();
    script = engine::ScriptedInput();
    Player().SetCoins(0);
    Player().SetTicket(0);
    Player().SetItemReplay(0);
    StartHome(r.level, r.level);
    ASSERT_FALSE(map->actionUpdate) << "nothing to walk before the level is played";
    Tap(home->btnPlay.Get());

    for (int index = 1; index <= 2; ++index) {
      const std::string stage = game::GameMananger::LevelSceneName(r.level, index);
      game::GameController* gc = nullptr;
      ASSERT_TRUE(Until([&] { return (gc = Stage(r.level, index)) != nullptr; }, 900)) << stage << " did not start";
      EXPECT_EQ(PlaySolution(gc, stage), game::TypeStatusGame::Win) << stage;
    }
    EXPECT_EQ(Player().level, r.level + 1);
    EXPECT_EQ(Player().levelUI, r.level) << "the map has not walked yet";

    if (r.winPopup) {
      game::PopUpWinGame* win = nullptr;
      ASSERT_TRUE(Until(
          [&] {
            game::PopupUI* menu = game::PopupUI::Instance();
            win = menu ? menu->GetPanelByName<game::PopUpWinGame>() : nullptr;
            return win && menu->Activing(win);
          },
          600))
          << "the win popup did not open";
      EXPECT_EQ(win->levelWon, r.level);
      EXPECT_EQ(Player().gold, r.gold) << "the win popup grants the won level's reward";
      Steps(30);
      Tap(win->btnNextLevel.Get());
    }

    // Home: the character stands on the won level's node and walks to the next one.
    ASSERT_TRUE(Until(
        [&] {
          if (!SceneIs("Home")) return false;
          home = game::ScreenUI::Instance() ? game::ScreenUI::Instance()->GetPanelByName<game::ScreenHome>() : nullptr;
          map = home ? home->treeLevel.Get() : nullptr;
          return map != nullptr;
        },
        900))
        << "the road did not come home";
    game::NodeLevel* from = map->NodeOf(r.level);
    game::NodeLevel* to = map->NodeOf(r.level + 1);
    ASSERT_TRUE(from && to);
    EXPECT_EQ(from->state, TypeNode::Curr);
    EXPECT_EQ(to->state, TypeNode::Lock);
    bool walked = false;
    ASSERT_TRUE(Until(
        [&] {
          walked = walked || map->actionUpdate;
          return walked && !map->actionUpdate && gm()->loadStep.empty();
        },
        600))
        << "the character did not walk";
    EXPECT_EQ(from->state, TypeNode::Done);
    EXPECT_EQ(to->state, TypeNode::Curr);
    EXPECT_NEAR(engine::Vec2::Distance(map->character->position().xy(), to->transform()->position().xy()), 0, 0.5f);
    EXPECT_EQ(Player().levelUI, r.level + 1);

    auto* reward = game::PopupUI::Instance()->GetPanelByName<game::PopupReward>();
    EXPECT_EQ(reward && reward->gameObject()->activeInHierarchy(), r.chest);
    Steps(70);
    EXPECT_EQ(Player().gold, r.gold);
    EXPECT_EQ(Player().tickets, r.tickets);
    EXPECT_EQ(Player().remainItemReplay(), r.replay);
  }
}

// The back key over a stage in play pauses it, as the HUD's pause button does; on the pause
// popup it resumes the stage.
TEST_F(RoadTest, BackKeyPausesAStageInPlayAndResumesItFromThePause) {
  StartHome(5, 5);
  Tap(home->btnPlay.Get());
  game::GameController* gc = nullptr;
  ASSERT_TRUE(Until([&] { return (gc = Stage(5, 1)) != nullptr; }, 900));
  ASSERT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  Key(engine::Key::Escape);
  game::PopupUI* menu = game::PopupUI::Instance();
  auto* pause = menu->GetPanelByName<game::PopUpPause>();
  ASSERT_TRUE(pause && menu->Activing(pause));
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  const float left = gc->timeUpdate;
  Steps(30);
  EXPECT_FLOAT_EQ(gc->timeUpdate, left);
  Key(engine::Key::Escape);
  EXPECT_FALSE(menu->Activing(pause));
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  Steps(30);
  EXPECT_LT(gc->timeUpdate, left);
}

}  // namespace
