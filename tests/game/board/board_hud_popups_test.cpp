#include "BoardHarness.h"

using namespace boardtest;

namespace {
game::DataPlayer& Player() { return game::GameData::GetData<game::DataPlayer>(); }
}  // namespace

// The HUD forwards presses: a locked booster only shows a notice, an unlocked one with no
// stock opens the offer; counts, badges and stage markers follow the profile and the stage.
TEST_F(BoardTest, HudButtonsAndCounts) {
  auto& tut = game::GameData::GetData<game::DataTutorial>();
  tut.IsUnlockItemUnScew = true;
  Player().SetItemUnScew(0);
  Player().SetItemReplay(3);
  Start("two_screws", 5, 2);
  auto* hud = gc->screenGamePlay;
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->transIndex1->gameObject()->activeSelf());
  EXPECT_TRUE(hud->transIndex2->gameObject()->activeSelf());
  // Unscrew: unlocked, none left: add badge, no count badge.
  EXPECT_FALSE(hud->transUnScew[0]->gameObject()->activeSelf());
  EXPECT_TRUE(hud->transUnScew[1]->gameObject()->activeSelf());
  // Replay: locked.
  EXPECT_TRUE(hud->transLock[1]->gameObject()->activeSelf());
  engine::LogCapture log;
  hud->btnItem2->onClick.Invoke();
  EXPECT_TRUE(log.Contains("[Notif] " + game::GameText::GetText(game::TypeText::LOCKED_ITEM)));
  EXPECT_FALSE(gc->actionUpdateItem);
  EXPECT_EQ(Player().remainItemReplay(), 3);
  hud->btnItem1->onClick.Invoke();
  EXPECT_TRUE(game::PopupUI::Instance()->GetActivingPanelByName("PopupBonusItem"));
  // Tickets shown are tickets, not gold.
  Player().SetTicket(4);
  Player().SetCoins(99);
  game::GameAction::ActionUpdateDataPlayer.Invoke(Player());
  EXPECT_EQ(hud->txtCoins->text(), "4");
}

// A lost stage continued for gold: the lose popup's gold button adds its 60 s and play goes on.
TEST_F(BoardTest, LossContinuedForGold) {
  LoadScene("two_screws");
  gc->timeUpdate = 0.1f;
  gc->Intialize(1, 1, 360);
  Frames(8);
  ASSERT_EQ(gc->typeStatusGame, game::TypeStatusGame::Over);
  auto* lose = game::PopupUI::Instance()->GetPanelByName<game::PopUpLoseGame>();
  ASSERT_NE(lose, nullptr);
  Player().SetCoins(34);
  lose->btnBuyTime->onClick.Invoke();
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Over);
  Player().SetCoins(35);
  lose->btnBuyTime->onClick.Invoke();
  EXPECT_EQ(Player().gold, 0);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  EXPECT_GT(gc->timeUpdate, 59.8f);
  EXPECT_EQ(game::PopupUI::Instance()->ActivingCount(), 0);
  Tap({-1, 2});
  EXPECT_EQ(gc->holdScrew, Screw("ScrewL"));
}
