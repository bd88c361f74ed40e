// The gameplay HUD and the level-end popups on a real stage: booster badges and locks from the
// profile, stage markers, a locked booster tapped through the UI, the win popup's grants and
// rows, and the lose popup's offers (and play going on after a paid continue).
#include "../board/BoardHarness.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/render/Sprite.h"
#include "game/data/DataShop.h"

using namespace boardtest;

namespace {

game::DataPlayer& Player() { return game::GameData::GetData<game::DataPlayer>(); }
game::DataTutorial& Tutorial() { return game::GameData::GetData<game::DataTutorial>(); }

bool Shown(const engine::Ref<engine::Transform>& t) { return t && t->gameObject()->activeSelf(); }

// The screen point at the middle of a UI element.
engine::Vec2 ScreenOf(engine::Component* c) {
  engine::Vec2 k[4];
  c->gameObject()->rectTransform()->GetWorldCorners(k);
  engine::Canvas* canvas = c->gameObject()->GetComponentInParent<engine::Canvas>();
  return canvas->WorldToScreenPoint((k[0] + k[2]) * 0.5f);
}

class ScreensTest : public BoardTest {
 protected:
  game::ScreenGamePlay* Hud() { return gc->screenGamePlay.Get(); }
};

// Each booster in each of its three looks: unlocked with stock (count badge with the count),
// unlocked without (add badge, count text kept), locked (lock only). Tickets, not gold.
TEST_F(ScreensTest, HudRefreshShowsCountsBadgesAndLocks) {
  Start("two_screws", 3, 1);
  auto* hud = Hud();
  ASSERT_NE(hud, nullptr);
  struct Look {
    bool unlocked;
    int count;
  } looks[] = {{true, 3}, {true, 0}, {false, 2}};
  bool* flags[4] = {&Tutorial().IsUnlockItemUnScew, &Tutorial().IsUnlockItemReplay, &Tutorial().IsUnlockItemUndo,
                    &Tutorial().IsUnlockItemDrilling};
  std::array<engine::Ref<engine::Transform>, 2>* badges[4] = {&hud->transUnScew, &hud->transReplay, &hud->transUndo,
                                                              &hud->transDrilling};
  engine::Ref<engine::Text>* texts[4] = {&hud->txtUnScew, &hud->txtReplay, &hud->txtUndo, &hud->txtDrilling};
  for (int shift = 0; shift < 3; ++shift) {
    int counts[4];
    for (int i = 0; i < 4; ++i) {
      const Look& l = looks[(i + shift) % 3];
      *flags[i] = l.unlocked;
      counts[i] = l.count;
      (*texts[i])->SetText("old");
    }
    Player().SetItemUnScew(counts[0]);
    Player().SetItemReplay(counts[1]);
    Player().SetItemUndo(counts[2]);
    Player().SetItemDrilling(counts[3]);
    Player().SetTicket(4 + shift);
    Player().SetCoins(99);
    game::GameAction::ActionUpdateDataPlayer.Invoke(Player());
    for (int i = 0; i < 4; ++i) {
      const Look& l = looks[(i + shift) % 3];
      SCOPED_TRACE(testing::Message() << "booster " << i << " unlocked " << l.unlocked << " count " << l.count);
      bool stocked = l.unlocked && l.count > 0;
      EXPECT_EQ(Shown((*badges[i])[0]), stocked);
      EXPECT_EQ(Shown((*badges[i])[1]), l.unlocked && !stocked);
      EXPECT_EQ(Shown(hud->transLock[i]), !l.unlocked);
      EXPECT_EQ((*texts[i])->text(), stocked ? std::to_string(l.count) : "old");
    }
    EXPECT_EQ(hud->txtCoins->text(), std::to_string(4 + shift));
  }
}

struct StageMarkersAndLevelLabelCase {
  int index;
  bool second;
};
const StageMarkersAndLevelLabelCase kStageMarkersAndLevelLabelCases[] = {{1, false}, {2, true}};

class StageMarkersAndLevelLabel : public ScreensTest,
                                  public ::testing::WithParamInterface<StageMarkersAndLevelLabelCase> {};

TEST_P(StageMarkersAndLevelLabel, EachCase) {
  const StageMarkersAndLevelLabelCase& c = GetParam();
  Start("two_screws", 7, c.index);
  EXPECT_TRUE(Shown(Hud()->transIndex1)) << c.index;
  EXPECT_EQ(Shown(Hud()->transIndex2), c.second) << c.index;
  EXPECT_EQ(Hud()->txtLevel->text(), game::GameText::GetText(game::TypeText::HOME_LEVEL) + " 7");
}
INSTANTIATE_TEST_SUITE_P(ScreensTest, StageMarkersAndLevelLabel, ::testing::ValuesIn(kStageMarkersAndLevelLabelCases));

// "Anim_2" slides both bars off and fades the panel out; "Anim_1" brings them back. The panel
// object itself stays active, and its first child is the tutorial's container.
TEST_F(ScreensTest, HudAnimationStatesHideAndShowTheBars) {
  Start("two_screws", 1, 1);
  auto* hud = Hud();
  auto* group = hud->gameObject()->GetComponent<engine::CanvasGroup>();
  engine::Transform* container = hud->transform()->GetChild(0);
  EXPECT_EQ(container->gameObject()->name(), "Container");
  auto* top = container->Find("Top/Slide")->gameObject()->rectTransform();
  auto* bottom = container->Find("Bottom/Slide")->gameObject()->rectTransform();
  hud->SetAnim(false);
  Frames(25);
  EXPECT_NEAR(group->alpha, 0, 1e-3f);
  EXPECT_GT(top->anchoredPosition().y, 300);
  EXPECT_LT(bottom->anchoredPosition().y, -300);
  EXPECT_TRUE(hud->gameObject()->activeSelf());
  hud->SetAnim(true);
  Frames(25);
  EXPECT_NEAR(group->alpha, 1, 1e-3f);
  EXPECT_NEAR(top->anchoredPosition().y, 0, 1e-3f);
  EXPECT_NEAR(bottom->anchoredPosition().y, 0, 1e-3f);
}

// Real taps on the template: a locked booster answers with the notice and starts nothing; an
// unlocked one without stock opens the offer from its add badge; both play the click.
TEST_F(ScreensTest, TappedLockedBoosterShowsTheNoticeOnly) {
  Tutorial().IsUnlockItemUndo = true;
  Player().SetItemUndo(0);
  Player().SetItemReplay(2);
  Start("two_screws", 2, 1);
  Frames(2);
  engine::LogCapture log;
  script.Tap(frame, ScreenOf(Hud()->btnItem2.Get()));
  Frames(3);
  EXPECT_EQ(log.Count("[Notif] " + game::GameText::GetText(game::TypeText::LOCKED_ITEM)), 1);
  EXPECT_FALSE(gc->actionUpdateItem);
  EXPECT_EQ(Player().remainItemReplay(), 2);
  EXPECT_FALSE(game::PopupUI::Instance()->GetActivingPanelByName("PopupBonusItem"));
  EXPECT_GE(Played("ButtonClick"), 1);

  ASSERT_TRUE(Hud()->btnAddItem3->gameObject()->activeInHierarchy());
  script.Tap(frame, ScreenOf(Hud()->btnAddItem3.Get()));
  Frames(3);
  EXPECT_TRUE(game::PopupUI::Instance()->GetActivingPanelByName("PopupBonusItem"));
}

// The main button of an unlocked booster with no stock opens the offer too.
TEST_F(ScreensTest, EmptyBoosterButtonOpensTheOffer) {
  Tutorial().IsUnlockItemUnScew = true;
  Player().SetItemUnScew(0);
  Start("two_screws", 5, 2);
  Hud()->btnItem1->onClick.Invoke();
  EXPECT_TRUE(game::PopupUI::Instance()->GetActivingPanelByName("PopupBonusItem"));
}

// The pause button pauses and opens the pause popup; its resume button, found by name in the
// template, resumes and closes it.
TEST_F(ScreensTest, PauseAndResumeThroughTheTemplates) {
  Start("two_screws", 1, 1);
  Frames(2);
  script.Tap(frame, ScreenOf(Hud()->btnPause.Get()));
  Frames(3);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  auto* pause = game::PopupUI::Instance()->GetPanelByName<game::PopUpPause>();
  ASSERT_NE(pause, nullptr);
  ASSERT_TRUE(pause->btnResume && pause->btnReplay && pause->btnHome);
  Frames(20);  // the popup's pop-in
  script.Tap(frame, ScreenOf(pause->btnResume.Get()));
  Frames(3);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  EXPECT_EQ(game::PopupUI::Instance()->ActivingCount(), 0);
  EXPECT_EQ(Hud()->gameObject()->GetComponent<engine::Animator>()->currentState(), "Anim_1");
}

// Rows follow the non-zero amounts in TypeItem order, each granted; a second showing keeps
// only its own rows; the character wears the selected skin.
TEST_F(ScreensTest, WinPopupGrantsAndShowsEachReward) {
  Start("two_screws", 1, 2);
  game::PopUpWinGame* win = nullptr;
  game::PopupUI::Instance()->Show(win, {}, game::ShowType::NotHide);
  ASSERT_NE(win, nullptr);
  auto rows = [&] {
    std::vector<std::string> out;
    for (auto& r : win->uIRewards) {
      EXPECT_TRUE(r && r->gameObject()->activeSelf());
      out.push_back(r->imgItem->sprite->assetPath() + " " + r->txt->text());
    }
    return out;
  };

  Player().SetCoins(5);
  win->Init(1);
  EXPECT_EQ(Player().gold, 15);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Item/Gold 10"}));
  EXPECT_FALSE(win->ui->gameObject()->activeSelf()) << "the template row stays hidden";
  EXPECT_EQ(Played("CharacterWin"), 1);
  ASSERT_TRUE(win->anim);
  EXPECT_EQ(win->anim->skin(), std::to_string(game::GameData::GetData<game::DataShop>().GetSkin()));

  struct Case {
    std::vector<int> list;
    std::vector<std::string> rows;
    int gold, tickets, unscrew, replay, undo, drill;  // gains
  } cases[] = {
      {{20, 2, 0, 1, 0, 1},
       {"Item/Gold 20", "Item/Ticket 2", "Item/ItemReplay 1", "Item/ItemDrillMachine 1"},
       20,
       2,
       0,
       1,
       0,
       1},
      {{0, 5, 0, 0, 0, 0}, {"Item/Ticket 5"}, 0, 5, 0, 0, 0, 0},
      {{0, 0, 3, 0, 2, 0}, {"Item/ItemUnScew 3", "Item/ItemUndo 2"}, 0, 0, 3, 0, 2, 0},
  };
  for (auto& c : cases) {
    for (auto& r : win->uIRewards) engine::GameObject::Destroy(r->gameObject());
    win->uIRewards.clear();
    int g = Player().gold, t = Player().tickets, u = Player().remainItemUnScew(), rp = Player().remainItemReplay(),
        ud = Player().remainItemUndo(), d = Player().remainItemDrilling();
    win->Load(c.list);
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(Player().gold - g, c.gold);
    EXPECT_EQ(Player().tickets - t, c.tickets);
    EXPECT_EQ(Player().remainItemUnScew() - u, c.unscrew);
    EXPECT_EQ(Player().remainItemReplay() - rp, c.replay);
    EXPECT_EQ(Player().remainItemUndo() - ud, c.undo);
    EXPECT_EQ(Player().remainItemDrilling() - d, c.drill);
  }

  win->Init(2);
  Frame();
  int live = 0;
  for (int i = 0; i < win->transRewardUI->childCount(); ++i) {
    auto* row = win->transRewardUI->GetChild(i)->gameObject();
    live += row->activeSelf();
  }
  EXPECT_EQ(live, 1) << "only the second showing's row is left";
  EXPECT_EQ(rows(), (std::vector<std::string>{"Item/Gold 10"}));
}

// The advertisement offer only on the first showing of the popup object; the gold price 35.
TEST_F(ScreensTest, LosePopupOffersByShowingAndGold) {
  LoadScene("two_screws");
  gc->timeUpdate = 0.05f;
  gc->Intialize(2, 1, 360);
  Frames(6);
  ASSERT_EQ(gc->typeStatusGame, game::TypeStatusGame::Over);
  auto* lose = game::PopupUI::Instance()->GetPanelByName<game::PopUpLoseGame>();
  ASSERT_NE(lose, nullptr);
  EXPECT_EQ(lose->cPlay, 1);
  EXPECT_TRUE(lose->btnBuyTimeAds->gameObject()->activeSelf());
  EXPECT_EQ(lose->txtTime->text(), "+60s");

  struct Case {
    int gold;
    bool paid;
  } cases[] = {{34, false}, {35, true}};
  for (auto& c : cases) {
    Player().SetCoins(c.gold);
    game::GameAction::ActionUpdateDataPlayer.Invoke(Player());
    EXPECT_EQ(lose->txtConis->text(), std::to_string(c.gold));
    float before = gc->timeUpdate;
    engine::LogCapture log;
    lose->btnBuyTime->onClick.Invoke();
    SCOPED_TRACE(c.gold);
    EXPECT_EQ(Player().gold, c.paid ? c.gold - 35 : c.gold);
    EXPECT_EQ(log.Count("[Notif] " + game::GameText::GetText(game::TypeText::NOTI_NOT_ENOUGH_RESOURCES)),
              c.paid ? 0 : 1);
    EXPECT_NEAR(gc->timeUpdate, before + (c.paid ? 60 : 0), 1e-3f);
    EXPECT_EQ(gc->typeStatusGame, c.paid ? game::TypeStatusGame::Play : game::TypeStatusGame::Over);
    if (c.paid) {
      // The popup closes and play goes on: a tap lifts a screw.
      EXPECT_EQ(game::PopupUI::Instance()->ActivingCount(), 0);
      Tap({-1, 2});
      EXPECT_EQ(gc->holdScrew, Screw("ScrewL"));
    }
  }

  // Lost again on the same popup object: no advertisement offer, gold and retry stay.
  gc->timeUpdate = 0.01f;
  Frames(3);
  ASSERT_EQ(gc->typeStatusGame, game::TypeStatusGame::Over);
  EXPECT_EQ(lose->cPlay, 2);
  EXPECT_FALSE(lose->btnBuyTimeAds->gameObject()->activeSelf());
  EXPECT_TRUE(lose->btnBuyTime->gameObject()->activeSelf());
  EXPECT_TRUE(lose->btnReplay->gameObject()->activeSelf());
}

}  // namespace
