#include "BoardHarness.h"

using namespace boardtest;
using engine::Vec2;

namespace {
// Holds every plate still so only the rules move things.
void Freeze(game::GameController* gc) {
  for (auto* p : gc->AllElementPlate)
    if (auto* rb = p->gameObject()->GetComponent<engine::Rigidbody2D>()) rb->bodyType = engine::RigidbodyType2D::Static;
}
}  // namespace

// The win line is y = -13 for every plate but the board; the countdown is checked first.
struct WinLineAndLossFirstCase {
  float plateY;
  float timeLeft;
  game::TypeStatusGame result;
};
const WinLineAndLossFirstCase kWinLineAndLossFirstCases[] = {
    {-13.0f, 10, game::TypeStatusGame::Win},
    {-12.99f, 10, game::TypeStatusGame::Play},
    {-13.0f, 0.01f, game::TypeStatusGame::Over},  // a frame of 0.02 s: lost, not won
};

class WinLineAndLossFirst : public BoardTest, public ::testing::WithParamInterface<WinLineAndLossFirstCase> {};

TEST_P(WinLineAndLossFirst, EachCase) {
  const WinLineAndLossFirstCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << "y " << c.plateY << " time " << c.timeLeft);
  Start("two_screws");
  Plate("Plate1")->transform()->SetPosition({0, c.plateY, 0});
  gc->timeUpdate = c.timeLeft;
  engine::Time::deltaTime = 0.02f;
  gc->UpdateWinLose();
  EXPECT_EQ(gc->typeStatusGame, c.result);
}
INSTANTIATE_TEST_SUITE_P(BoardTest, WinLineAndLossFirst, ::testing::ValuesIn(kWinLineAndLossFirstCases));

// Every placement nudges gravity sideways for 0.3 s; a second placement restarts the nudge.
TEST_F(BoardTest, PlacementNudgesGravityFor03Seconds) {
  Start("two_screws");
  Freeze(gc);
  float gy = engine::Physics2D::gravity().y;
  Move({-1, 2}, {-3.5, -4});  // placement in the 3rd frame, then the settle frame
  EXPECT_FLOAT_EQ(engine::Physics2D::gravity().x, -1.5f);
  Frames(14);  // 16 frames after the placement: 0.267 s of the nudge
  EXPECT_FLOAT_EQ(engine::Physics2D::gravity().x, -1.5f);
  Tap({1, 2});
  Frame();
  Tap({3.5, -4});  // second placement, 0.3 s after the first
  Frames(17);
  EXPECT_FLOAT_EQ(engine::Physics2D::gravity().x, -1.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(engine::Physics2D::gravity().x, 0.0f);
  EXPECT_FLOAT_EQ(engine::Physics2D::gravity().y, gy);
}

// On a phone after the tilt introduction gravity follows the device and there is no nudge.
TEST_F(BoardTest, TiltGravityOnAPhone) {
  engine::Device::SetMobile(true);
  game::GameData::GetData<game::DataTutorial>().DoneTutorial(game::Tutorial::FeatureScreen);
  Start("two_screws");
  Freeze(gc);
  engine::Input::FeedAcceleration({0.5f, 0, -1});
  Move({-1, 2}, {-3.5, -4});
  EXPECT_NEAR(engine::Physics2D::gravity().x, 4.9f, 1e-4);
  EXPECT_NEAR(engine::Physics2D::gravity().y, -9.8f, 1e-4);
  EXPECT_FALSE(gc->actionUpdateSmt);
}

// Three seconds after a placement with no free board hole, the warning shows; it goes when a
// hole is free again.
TEST_F(BoardTest, NoMovesWatch) {
  Start("two_screws");
  Freeze(gc);
  auto* warn = game::PopupUI::Instance() ? gc->screenGamePlay->transWarring.Get() : nullptr;
  ASSERT_NE(warn, nullptr);
  Move({-1, 2}, {-3.5, -4});
  for (auto* h : gc->GetAllMainHole()) h->Unlock(true);
  Frames(170);  // 2.9 s after the placement
  EXPECT_FALSE(warn->gameObject()->activeSelf());
  Frames(12);
  EXPECT_TRUE(warn->gameObject()->activeSelf());
  auto* eff = engine::GameObject::Find("EffWaringOutHole");
  ASSERT_NE(eff, nullptr);
  auto* label = eff->transform()->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Text>();
  EXPECT_EQ(label->text(), game::GameText::GetText(game::TypeText::GAMEPLAY_WARNING_MOVES));
  gc->GetAllMainHole()[1]->Unlock(false);  // HoleB: free (HoleA holds the screw)
  Frame();
  EXPECT_FALSE(warn->gameObject()->activeSelf());
  EXPECT_FALSE(gc->actionUpdateWaring);
}

// Pause kind 1 hides the HUD without a popup, kind 0 opens the pause popup, resume closes all.
TEST_F(BoardTest, PauseAndResume) {
  Start("two_screws");
  auto* popups = game::PopupUI::Instance();
  gc->PauseGame(1);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  EXPECT_EQ(popups->ActivingCount(), 0);
  float t = gc->timeUpdate;
  Frames(30);
  EXPECT_FLOAT_EQ(gc->timeUpdate, t);
  gc->PauseGame(0);
  EXPECT_TRUE(popups->GetActivingPanelByName("PopUpPause"));
  gc->ResumeGame();
  EXPECT_EQ(popups->ActivingCount(), 0);
  Frame();
  EXPECT_LT(gc->timeUpdate, t);
}

// Winning stage 2 advances the player's level (not stage 1), and leads on after 2 s.
struct StageTwoWinAdvancesThePlayerCase {
  int level, index, playerBefore, playerAfter;
  bool winPopup;
};

class StageTwoWinAdvancesThePlayer : public BoardTest,
                                     public ::testing::WithParamInterface<StageTwoWinAdvancesThePlayerCase> {};

TEST_P(StageTwoWinAdvancesThePlayer, EachCase) {
  const StageTwoWinAdvancesThePlayerCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << "level " << c.level << "." << c.index);
  game::GameData::GetData<game::DataPlayer>().SetLevel(c.playerBefore);
  Start("two_screws", c.level, c.index);
  gc->WinGame();
  auto& p = game::GameData::GetData<game::DataPlayer>();
  EXPECT_EQ(p.level, c.playerAfter);
  if (c.index == 2) {
    EXPECT_EQ(p.levelUI, c.playerBefore);
  }
  Frames(125);
  EXPECT_EQ(game::PopupUI::Instance()->GetActivingPanelByName("PopUpWinGame"), c.winPopup);
}
INSTANTIATE_TEST_SUITE_P(BoardTest, StageTwoWinAdvancesThePlayer,
                         ::testing::Values(StageTwoWinAdvancesThePlayerCase{7, 1, 7, 7, false},
                                           StageTwoWinAdvancesThePlayerCase{2, 2, 2, 3, true},
                                           StageTwoWinAdvancesThePlayerCase{4, 2, 4, 5, false}));

// The level-up and the reward of a won level reach the disk together: whenever the game is
// killed after the win, the next start has the new level and exactly one reward.
struct WonLevelAndItsRewardSurviveAKillTogetherCase {
  const char* killed;
  int frames;
};
const WonLevelAndItsRewardSurviveAKillTogetherCase kWonLevelAndItsRewardSurviveAKillTogetherCases[] = {
    {"right after the win", 0}, {"before the popup", 100}, {"after the popup", 125}};

class WonLevelAndItsRewardSurviveAKillTogether
    : public BoardTest,
      public ::testing::WithParamInterface<WonLevelAndItsRewardSurviveAKillTogetherCase> {};

TEST_P(WonLevelAndItsRewardSurviveAKillTogether, EachCase) {
  const WonLevelAndItsRewardSurviveAKillTogetherCase& c = GetParam();
  SCOPED_TRACE(c.killed);
  auto& before = game::GameData::GetData<game::DataPlayer>();
  before.SetLevel(2);
  before.SetCoins(7);
  Start("two_screws", 2, 2);
  gc->WinGame();
  Frames(c.frames);
  EXPECT_EQ(game::PopupUI::Instance()->GetActivingPanelByName("PopUpWinGame"), c.frames >= 125);

  game::GameData::Clear();  // the kill: only the files remain
  auto& after = game::GameData::GetData<game::DataPlayer>();
  after.GrantPendingReward();  // what start-up does
  EXPECT_EQ(after.level, 3);
  EXPECT_EQ(after.levelUI, 2);
  EXPECT_EQ(after.gold, 17);
  game::GameData::Clear();  // and another start grants nothing more
  auto& again = game::GameData::GetData<game::DataPlayer>();
  EXPECT_EQ(again.GrantPendingReward(), 0);
  EXPECT_EQ(again.gold, 17);
}
INSTANTIATE_TEST_SUITE_P(BoardTest, WonLevelAndItsRewardSurviveAKillTogether,
                         ::testing::ValuesIn(kWonLevelAndItsRewardSurviveAKillTogetherCases));
