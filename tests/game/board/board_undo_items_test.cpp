#include "BoardHarness.h"

using namespace boardtest;
using engine::Vec2;

namespace {
game::DataPlayer& Player() { return game::GameData::GetData<game::DataPlayer>(); }
void Freeze(game::GameController* gc) {
  for (auto* p : gc->AllElementPlate)
    if (auto* rb = p->gameObject()->GetComponent<engine::Rigidbody2D>()) rb->bodyType = engine::RigidbodyType2D::Static;
}
}  // namespace

// Undo rolls back to the newest record in which a plate really moved: a fallen plate flies
// back to its recorded place and angle in about 1.1 s, in grey, with the game held meanwhile.
TEST_F(BoardTest, UndoFliesAFallenPlateBack) {
  Start("two_screws");
  Player().SetItemUndo(2);
  auto* plate = Plate("Plate1");
  Move({-1, 2}, {-3.5, -4});
  Frames(45);  // swinging on the right screw
  Tap({1, 2});
  Frame();
  Tap({3.5, -4});  // the record is taken in this frame, after its physics step
  Vec2 recorded = Pos(plate);
  float recordedRot = plate->transform()->rotation();
  Frames(40);
  ASSERT_LT(Pos(plate).y, recorded.y - 3);
  gc->DoUseItem(game::TypeItem::ItemUndo);
  EXPECT_EQ(Player().remainItemUndo(), 1);
  EXPECT_EQ(Played("ItemReplay"), 1);
  Frame();  // the booster acts: the replay starts
  EXPECT_TRUE(gc->actionUpdateRecord);
  EXPECT_FALSE(engine::GameObject::Find("Main Camera"));
  EXPECT_TRUE(engine::GameObject::Find("GrayscaleCamera"));
  float t = gc->timeUpdate;
  Tap({-3.5, -4});  // ignored during the replay
  Frames(58);
  EXPECT_EQ(gc->holdScrew, nullptr);
  EXPECT_FLOAT_EQ(gc->timeUpdate, t);
  EXPECT_TRUE(gc->actionUpdateRecord);  // about 1 s of replay: not done yet
  int more = 0;
  while (gc->actionUpdateRecord && more < 20) {
    Frame();
    ++more;
  }
  EXPECT_NEAR(60 + more, 67, 1);  // 1 / 0.9 s at 60 frames a second
  EXPECT_NEAR(Pos(plate).x, recorded.x, 1e-3);
  EXPECT_NEAR(Pos(plate).y, recorded.y, 1e-3);
  EXPECT_NEAR(engine::mathf::DeltaAngle(plate->transform()->rotation(), recordedRot), 0, 0.05);
  EXPECT_NEAR(Pos(Screw("ScrewR")).x, 1.0f, 1e-4);   // the second move is undone
  EXPECT_NEAR(Pos(Screw("ScrewL")).x, -3.5f, 1e-4);  // the first is not
  auto* rb = plate->gameObject()->GetComponent<engine::Rigidbody2D>();
  EXPECT_NEAR(rb->velocity().Length(), 0, 1e-4);
  Frame();
  EXPECT_TRUE(engine::GameObject::Find("Main Camera"));
  EXPECT_EQ(gc->stackRecord.size(), 1u);
}

// A record in which no plate moved does not count; when none counts the last one popped (the
// oldest) is replayed anyway.
TEST_F(BoardTest, UndoReplaysTheOldestWhenNothingCounts) {
  Start("two_screws");
  Player().SetItemUndo(1);
  Freeze(gc);
  Move({-1, 2}, {-3.5, -4});
  Move({-3.5, -4}, {3.5, -4});
  ASSERT_EQ(gc->stackRecord.size(), 2u);
  engine::LogCapture log;
  gc->DoUseItem(game::TypeItem::ItemUndo);
  Frames(80);
  EXPECT_TRUE(log.Contains("Nothing change"));
  EXPECT_TRUE(gc->stackRecord.empty());
  EXPECT_NEAR(Pos(Screw("ScrewL")).x, -1.0f, 1e-4);
  EXPECT_NEAR(Pos(Screw("ScrewL")).y, 2.0f, 1e-4);
}

// Records whose plates lay below y = -14 at both ends are skipped and discarded.
TEST_F(BoardTest, UndoSkipsRecordsOfPlatesLongGone) {
  Start("key_lock");
  Player().SetItemUndo(1);
  auto* dropper = Plate("Dropper");
  Tap({0.5f, 3});
  Frame();
  Tap({-3.5, -4});
  Vec2 recorded = Pos(dropper);
  Frame();
  for (int i = 0; i < 200 && Pos(dropper).y > -16; ++i) Frame();
  ASSERT_LT(Pos(dropper).y, -16);
  Move({-3.5, -4}, {3.5, -4});
  Move({3.5, -4}, {-3.5, 4.5});
  ASSERT_EQ(gc->stackRecord.size(), 3u);
  gc->DoUseItem(game::TypeItem::ItemUndo);
  Frames(2);
  for (int i = 0; i < 100 && gc->actionUpdateRecord; ++i) Frame();
  EXPECT_TRUE(gc->stackRecord.empty());
  EXPECT_NEAR(Pos(dropper).x, recorded.x, 1e-3);
  EXPECT_NEAR(Pos(dropper).y, recorded.y, 1e-3);
  EXPECT_NEAR(Pos(Screw("ScrewDrop")).x, 0.5f, 1e-4);
}

// Undo with an empty history: the notice, nothing taken. A count of 0 opens the offer popup.
TEST_F(BoardTest, BoosterRefusals) {
  Start("two_screws");
  Player().SetItemUndo(2);
  engine::LogCapture log;
  gc->DoUseItem(game::TypeItem::ItemUndo);
  EXPECT_EQ(Player().remainItemUndo(), 2);
  EXPECT_FALSE(gc->actionUpdateItem);
  EXPECT_TRUE(log.Contains("[Notif] " + game::GameText::GetText(game::TypeText::GAMEPLAY_WARNING_UNDO)));

  Player().SetItemDrilling(0);
  gc->DoUseItem(game::TypeItem::ItemDrillMachine);
  EXPECT_TRUE(game::PopupUI::Instance()->GetActivingPanelByName("PopupBonusItem"));
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Pause);
  EXPECT_FALSE(gc->actionUpdateItem);
  gc->ResumeGame();

  // A second booster while one waits for its tap is refused.
  Player().SetItemUnScew(1);
  Player().SetItemDrilling(1);
  gc->DoUseItem(game::TypeItem::ItemDrillMachine);
  log.Clear();
  gc->DoUseItem(game::TypeItem::ItemUnScew);
  EXPECT_TRUE(log.Contains("Using"));
  EXPECT_EQ(Player().remainItemUnScew(), 1);
  EXPECT_EQ(Player().remainItemDrilling(), 0);
}

// Unscrew takes the first screw the held pointer comes near, locked or not; a pointer that is
// not held takes nothing.
TEST_F(BoardTest, UnscrewTakesAScrewUnderTheHeldPointer) {
  Start("two_screws");
  Player().SetItemUnScew(1);
  auto* right = Screw("ScrewR");
  right->isLock = true;
  int hookCalls = 0;
  auto sub = game::GameAction::ActionUpdateDataPlayer.Subscribe([&](game::DataPlayer&) { ++hookCalls; });
  gc->DoUseItem(game::TypeItem::ItemUnScew);
  EXPECT_EQ(Player().remainItemUnScew(), 0);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_TRUE(engine::GameObject::Find("EffBlank"));
  auto at = [](Vec2 w) { return engine::Input::worldToScreen(w); };
  engine::Input::FeedPointerMove(at({1, 2}));  // over the screw, not pressed
  Frame();
  EXPECT_TRUE(right->gameObject()->activeSelf());
  script.Add({frame, "down", true, {3.5f, 0, 0}, ""});
  Frame();
  script.Add({frame, "move", true, {1.2f, 2, 0}, ""});
  Frame();
  EXPECT_FALSE(right->gameObject()->activeSelf());
  EXPECT_EQ(gc->AllElementScew.size(), 1u);
  EXPECT_FALSE(gc->actionUpdateItem);
  EXPECT_EQ(Played("ItemUnScew"), 1);
  Frame();
  EXPECT_FALSE(engine::GameObject::Find("EffBlank"));
  EXPECT_TRUE(Screw("ScrewL")->gameObject()->activeSelf());
}

// Drilling needs bare board: refused 0.4 from a plate edge (with the notice, the booster keeps
// waiting) and off the board; accepted 0.5 away from the plate.
TEST_F(BoardTest, DrillingNeedsBareBoard) {
  Start("two_screws");
  Freeze(gc);
  Player().SetItemDrilling(1);
  gc->DoUseItem(game::TypeItem::ItemDrillMachine);
  size_t holes = gc->AllElementHoleMasks.size();
  engine::LogCapture log;
  Tap({0, 1.05f});  // the plate's lower edge is at y = 1.45
  EXPECT_TRUE(log.Contains("Block By : Plate"));
  EXPECT_TRUE(log.ContainsPrefix("[Notif] "));
  EXPECT_EQ(gc->AllElementHoleMasks.size(), holes);
  log.Clear();
  Tap({5.2f, 0});  // off the board
  EXPECT_FALSE(log.ContainsPrefix("Block By"));
  EXPECT_TRUE(gc->actionUpdateItem);
  Tap({0, 0.95f});
  ASSERT_EQ(gc->AllElementHoleMasks.size(), holes + 1);
  auto* hole = gc->AllElementHoleMasks.back();
  EXPECT_TRUE(hole->IsMainHole);
  EXPECT_NEAR(Pos(hole).y, 0.95f, 1e-4);
  EXPECT_FLOAT_EQ(hole->transform()->localScale().x, 1.15f);
  EXPECT_FALSE(gc->actionUpdateItem);
  EXPECT_EQ(Played("ItemDrilling"), 1);
  // The new hole takes a screw.
  Frame();
  Tap({-1, 2});
  Frame();
  Tap({0, 0.95f});
  EXPECT_NEAR(Pos(Screw("ScrewL")).y, 0.95f, 1e-4);
}

// Replay takes one from the count and asks for the same stage again.
TEST_F(BoardTest, ReplayReloadsTheStage) {
  Start("two_screws", 3, 2);
  Player().SetItemReplay(2);
  engine::LogCapture log;
  gc->DoUseItem(game::TypeItem::ItemReplay);
  Frame();
  EXPECT_EQ(Player().remainItemReplay(), 1);
  EXPECT_TRUE(log.Contains("Replay"));
  EXPECT_FALSE(gc->actionUpdateItem);
  auto& ev = game::GameHelper::Events();
  EXPECT_NE(
      std::find_if(ev.begin(), ev.end(), [](const std::string& e) { return e.find("Replay") != std::string::npos; }),
      ev.end());
}

// Unscrewing the lifted screw ends the hold; play goes on with the other screws.
TEST_F(BoardTest, UnscrewOfTheLiftedScrewEndsTheHold) {
  Start("two_screws");
  Player().SetItemUnScew(1);
  auto* left = Screw("ScrewL");
  Tap({-1, 2});
  ASSERT_EQ(gc->holdScrew, left);
  gc->DoUseItem(game::TypeItem::ItemUnScew);
  script.Add({frame, "down", true, {-1, 2, 0}, ""});
  Frame();
  EXPECT_FALSE(left->gameObject()->activeSelf());
  EXPECT_EQ(gc->holdScrew, nullptr);
  script.Add({frame, "up", true, {-1, 2, 0}, ""});
  Frame();
  Tap({1, 2});
  EXPECT_EQ(gc->holdScrew, Screw("ScrewR"));
}
