// The booster offer and the unlock-hole popup through real taps on their templates, and taps
// that a HUD control takes never reaching the board under it.
#include "../board/BoardHarness.h"
#include "engine/render/Sprite.h"
#include "game/screens/BoardPopups.h"

using namespace boardtest;

namespace {

game::DataPlayer& Player() { return game::GameData::GetData<game::DataPlayer>(); }
game::DataTutorial& Tutorial() { return game::GameData::GetData<game::DataTutorial>(); }

engine::Vec2 ScreenOf(engine::Component* c) {
  engine::Vec2 k[4];
  c->gameObject()->rectTransform()->GetWorldCorners(k);
  engine::Canvas* canvas = c->gameObject()->GetComponentInParent<engine::Canvas>();
  return canvas->WorldToScreenPoint((k[0] + k[2]) * 0.5f);
}

class PopupsTest : public BoardTest {
 protected:
  void Press(engine::Component* c) {
    script.Tap(frame, ScreenOf(c));
    Frames(2);
  }
  std::string NoticeLine() const {
    return "[Notif] " + game::GameText::GetText(game::TypeText::NOTI_NOT_ENOUGH_RESOURCES);
  }
};

// Three tickets buy three boosters one press at a time with the popup still open over the
// paused stage; the fourth press only shows the notice. The picture is the booster's.
TEST_F(PopupsTest, BonusPopupSellsForOneTicketUntilThereAreNone) {
  Tutorial().IsUnlockItemUndo = true;
  Player().SetItemUndo(0);
  Player().SetTicket(3);
  Start("two_screws", 2, 1);
  Frames(2);
  gc->DoUseItem(game::TypeItem::ItemUndo);
  Frames(2);
  auto* popup = game::PopupUI::Instance()->GetPanelByName<game::PopupBonusItem>();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->imgIcon && popup->imgIcon->sprite);
  EXPECT_NE(popup->imgIcon->sprite->file().find("ItemUndo"), std::string::npos);
  EXPECT_EQ(popup->txtTickets->text(), "3");
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) Press(popup->btnBuyItem.Get());
  EXPECT_EQ(Player().tickets, 0);
  EXPECT_EQ(Player().remainItemUndo(), 3);
  EXPECT_EQ(popup->txtTickets->text(), "0");
  EXPECT_TRUE(game::PopupUI::Instance()->Activing(popup));
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  EXPECT_EQ(log.Count(NoticeLine()), 0);
  Press(popup->btnBuyItem.Get());
  EXPECT_EQ(log.Count(NoticeLine()), 1);
  EXPECT_EQ(Player().remainItemUndo(), 3);
  Press(popup->btnX.Get());
  EXPECT_FALSE(game::PopupUI::Instance()->Activing(popup));
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
}

// The hole popup shown a second time in the same scene: one ticket press costs one ticket and
// runs the second caller's unlock once (not the first one's). Its close button leaves the hole
// locked and the tickets as they were.
TEST_F(PopupsTest, HolePopupRunsTheLatestUnlockOnceAndCloseKeepsTheLock) {
  Player().SetTicket(2);
  Start("locked_hole");
  Frames(2);
  auto* hole = engine::GameObject::Find("HoleAds")->GetComponent<game::ElementHoleMask>();
  Tap({-1, 2});
  Frame();
  Tap({0.3f, -3.6f});  // the locked hole
  auto* popup = game::PopupUI::Instance()->GetPanelByName<game::PopupUnlockScew>();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(game::PopupUI::Instance()->Activing(popup));
  Frames(2);
  Press(popup->btnX.Get());
  EXPECT_FALSE(game::PopupUI::Instance()->Activing(popup));
  EXPECT_TRUE(hole->isLock);
  EXPECT_EQ(Player().tickets, 2);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);

  int first = 0, second = 0;
  gc->PauseGame(1);
  game::PopupUI::Instance()->Show(popup, {}, game::ShowType::DissmissCurrent);
  popup->Init([&first]() { ++first; });
  Frames(2);
  popup->Init([&second]() { ++second; });
  Frames(2);
  Press(popup->btnBuy.Get());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(Player().tickets, 1);
  EXPECT_FALSE(game::PopupUI::Instance()->Activing(popup));
}

// A screw lying under the pause button: tapping the button pauses and lifts nothing. The same
// point with the HUD's controls gone is a board tap again.
TEST_F(PopupsTest, TapOnAHudControlIsNotABoardTap) {
  Start("two_screws", 2, 1);
  Frames(2);
  game::ElementScrew* s = Screw("ScrewL");
  engine::Vec2 screen = ScreenOf(gc->screenGamePlay->btnPause.Get());
  engine::Vec2 world = engine::Camera::main()->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
  s->transform()->SetPosition({world.x, world.y, 0});
  engine::Physics2D::SyncTransforms();
  script.Tap(frame, screen);
  Frames(2);
  EXPECT_EQ(gc->holdScrew, nullptr);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  game::PopupUI::Instance()->HideAll();
  gc->ResumeGame();
  gc->screenGamePlay->btnPause->gameObject()->SetActive(false);
  Frames(2);
  script.Tap(frame, screen);
  Frames(2);
  EXPECT_EQ(gc->holdScrew, s);
}

}  // namespace
