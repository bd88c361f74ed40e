// The skin tab over the shipped home scene: sub-shops and their cards, the pop-in, selecting
// owned skins, buying for gold and unlocking with advertisements (through a fake phone side).
#include <cmath>
#include <memory>
#include <utility>

#include "engine/anim/Skeleton.h"
#include "engine/device/Device.h"
#include "engine/platform/NativeBridge.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/board/EditorPlate.h"
#include "game/board/Elements.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/DataShop.h"
#include "game/data/DataTutorial.h"
#include "game/home/HomeHarness.h"
#include "game/platform/AdsManager.h"
#include "game/platform/FakePhone.h"
#include "game/screens/PopUpBuySkin.h"
#include "game/screens/ScreenGamePlay.h"
#include "game/screens/ScreenShopSkin.h"
#include "game/ui/GameText.h"
#include "game/ui/Notification.h"

using namespace hometest;
using game::TypeShop;
using game::TypeStatusItemGame;

namespace {

// Hands out a reference, so OpenAll() and the adsRemain checks work on the live record, while the
// tests call Load() on it to look at what was saved.
game::DataShop& Shop() { return game::GameData::GetData<game::DataShop>(); }

// Drives the shop by taps and frames, then checks the data through Status and the view through
// Face. OpenSkins has to run before any helper that reads skin.
class SkinShopTest : public HomeTest {
 protected:
  // Home frame up, then the skin tab, waiting out the slide and the cards' pop-in.
  void OpenSkins() {
    StartHome(5, 5);
    Tap(frame->btnShopSkin.Get());
    Settle();
    skin = game::ScreenUI::Instance()->GetPanelByName<game::ScreenShopSkin>();
    // A fatal assertion needs a function returning void, so the panel is handed on through the
    // member and not as a return value.
    ASSERT_NE(skin, nullptr);
    // Card k starts its pop-in 0.1 k s late, so the last of 11 starts at 1.0 s; 90 frames are 1.5
    // s and leave it half a second to finish.
    Frames(90);
  }
  // Runs one frame at a time while the frame slides. The limit of 120 frames, about 2 s, keeps a
  // slide that never ends from hanging the test.
  void Settle() {
    for (int i = 0; i < 120 && frame->sliding(); ++i) Frames(1);
  }
  void OpenTab(TypeShop t) {
    Tap(skin->Tab(t));
    Frames(90);
  }
  // at() throws on a bad index, including a negative one, which the cast turns into a huge value.
  game::ItemShop* Card(TypeShop t, int i) { return skin->Cards(t).at(static_cast<size_t>(i)); }
  // Reads the item's record, not its card, so a card that was not redrawn shows up as a difference
  // between Status and Face.
  TypeStatusItemGame Status(TypeShop t, int id) { return game::SkinItem(t, id)->typeStatusGame; }
  // The face a card shows: 0 locked, 1 owned, 2 in use, -1 not exactly one.
  static int Face(game::ItemShop* c) {
    bool f[3] = {c->transLock->gameObject()->activeSelf(), c->transUnlock->gameObject()->activeSelf(),
                 c->transSelect->gameObject()->activeSelf()};
    // The flags add up as integers. Lock and select on together give 2, and no face at all gives
    // 0; both return -1, which matches no expected face.
    if (f[0] + f[1] + f[2] != 1) return -1;
    return f[0] ? 0 : (f[1] ? 1 : 2);
  }
  // Presses a card (the select handler runs on the pointer going down).
  void Press(game::ItemShop* c) { Tap(c); }
  // Gives null both when there is no such panel and when it is inactive, so a null result serves
  // as "the popup is closed".
  game::PopUpBuySkin* Popup() {
    auto* p = game::PopupUI::Instance()->GetPanelByName<game::PopUpBuySkin>();
    return p && p->gameObject()->activeSelf() ? p : nullptr;
  }
  // Counts the notices present at this moment; a caller takes the count before an action and
  // compares it afterwards.
  int Notices() { return gm()->notification->transNotif->childCount(); }

  // Null until OpenSkins fills it in.
  game::ScreenShopSkin* skin = nullptr;
};

TEST_F(SkinShopTest, CharactersShowFirstAndEachSubShopBuildsItsCardsOnce) {
  OpenSkins();
  EXPECT_TRUE(skin->Scroll(TypeShop::Shop1)->gameObject()->activeSelf());
  for (TypeShop t : {TypeShop::Shop2, TypeShop::Shop3, TypeShop::Shop4})
    EXPECT_FALSE(skin->Scroll(t)->gameObject()->activeSelf());
  // Child 0 of a tab button is active for the open sub-shop: on under tab1, off under tab2.
  EXPECT_TRUE(skin->tab1->GetChild(0)->gameObject()->activeSelf());
  EXPECT_FALSE(skin->tab1->GetChild(1)->gameObject()->activeSelf());
  EXPECT_FALSE(skin->tab2->GetChild(0)->gameObject()->activeSelf());

  ASSERT_EQ(skin->Cards(TypeShop::Shop1).size(), 11u);
  // The cast checks that the character list was built from character cards and also gives access
  // to their icon, which a locked character keeps hidden.
  auto* hero0 = dynamic_cast<game::ItemShopScewCharacter*>(Card(TypeShop::Shop1, 0));
  auto* hero1 = dynamic_cast<game::ItemShopScewCharacter*>(Card(TypeShop::Shop1, 1));
  ASSERT_TRUE(hero0 && hero1);
  EXPECT_EQ(Face(hero0), 2);
  EXPECT_TRUE(hero0->imgIcon->gameObject()->activeSelf());
  EXPECT_EQ(Face(hero1), 0);
  EXPECT_FALSE(hero1->imgIcon->gameObject()->activeSelf());
  EXPECT_EQ(hero1->id, 1);

  // A locked card does nothing on a press.
  Press(hero1);
  EXPECT_EQ(Status(TypeShop::Shop1, 1), TypeStatusItemGame::Lock);
  EXPECT_EQ(Popup(), nullptr);

  // Leaving the characters here is what makes the later tap on their tab a second opening.
  OpenTab(TypeShop::Shop3);
  EXPECT_FALSE(skin->Scroll(TypeShop::Shop1)->gameObject()->activeSelf());
  ASSERT_EQ(skin->Cards(TypeShop::Shop3).size(), 4u);
  auto* board1 = dynamic_cast<game::ItemShopBoard*>(Card(TypeShop::Shop3, 1));
  ASSERT_NE(board1, nullptr);
  EXPECT_TRUE(board1->shadow->gameObject()->activeSelf()) << "a locked board is shaded";
  EXPECT_FALSE(dynamic_cast<game::ItemShopBoard*>(Card(TypeShop::Shop3, 0))->shadow->gameObject()->activeSelf());

  // A second opening adds no cards and replays the pop-in: card k starts 0.1 k s later.
  Tap(skin->Tab(TypeShop::Shop1));
  // A rebuild that added to the list instead of reusing it would give 22.
  ASSERT_EQ(skin->Cards(TypeShop::Shop1).size(), 11u);
  Frames(16);  // about 0.27 s after the opening
  auto alpha = [](game::ItemShop* c) { return c->gameObject()->GetComponent<engine::CanvasGroup>()->alpha; };
  // At 0.27 s card 0 has finished, while card 5, due at 0.5 s, is still fully transparent and at
  // scale 0.
  EXPECT_FLOAT_EQ(alpha(Card(TypeShop::Shop1, 0)), 1);
  EXPECT_FLOAT_EQ(alpha(Card(TypeShop::Shop1, 5)), 0);
  EXPECT_FLOAT_EQ(Card(TypeShop::Shop1, 5)->transform()->localScale().x, 0);
  // Together with the 16 frames above this makes 86, about 1.43 s, which is past the last card's
  // start at 1.0 s.
  Frames(70);
  for (game::ItemShop* c : skin->Cards(TypeShop::Shop1)) {
    EXPECT_FLOAT_EQ(alpha(c), 1);
    EXPECT_NEAR(c->transform()->localScale().x, 1, 1e-3);
  }

  // Every visit to the tab starts on the characters again.
  OpenTab(TypeShop::Shop4);
  // The tab is left with the screws open, so finding the characters on return proves a reset and
  // not just an unchanged state.
  Tap(frame->btnHome.Get());
  Settle();
  Tap(frame->btnShopSkin.Get());
  Settle();
  EXPECT_TRUE(skin->Scroll(TypeShop::Shop1)->gameObject()->activeSelf());
  EXPECT_FALSE(skin->Scroll(TypeShop::Shop4)->gameObject()->activeSelf());
  EXPECT_EQ(skin->typeShopCurr, TypeShop::Shop1);
}

// The cases share one profile, so each starts from what the one before left: the screw in use
// beforehand is 0, then 0 again, then 4.
TEST_F(SkinShopTest, GoldPurchaseNeedsThePriceThenSelectsAtOnce) {
  OpenSkins();
  OpenTab(TypeShop::Shop4);
  int skinHook = 0;
  game::GameAction::ActionUpdateSkin.Add([&] { ++skinHook; });
  // The price is 150: 200 leaves 50, exactly 150 is enough and leaves 0, and 149 is refused with
  // the gold untouched.
  struct Case {
    int gold, screw;
    bool bought;
    int goldAfter;
  } cases[] = {{200, 3, true, 50}, {150, 4, true, 0}, {149, 5, false, 149}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    Player().SetCoins(c.gold);
    // Raised by hand after the coins are set, so that listeners get the new amount before the
    // popup opens.
    game::GameAction::ActionUpdateDataPlayer.Invoke(Player());
    // Finds the screw in use by scanning all the ids; -1 would mean that none is selected.
    int before = -1;
    for (int id = 0; id < 11; ++id)
      if (Status(TypeShop::Shop4, id) == TypeStatusItemGame::Select) before = id;

    Tap(Card(TypeShop::Shop4, c.screw)->btnUnlock.Get());
    game::PopUpBuySkin* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->txtCostGold->text(), "150");
    EXPECT_EQ(popup->txtUnlock->text(), game::GameText::GetText(game::TypeText::SKIN_POPUP_SCREW));
    // No advertisement has been watched in this test, so the shared count starts at zero.
    EXPECT_EQ(popup->txtRemainAds->text(), "0/5");
    EXPECT_EQ(popup->txtGold->text(), std::to_string(c.gold));
    // For a screw the popup shows img1 and keeps imgSkin off.
    EXPECT_TRUE(popup->img1->gameObject()->activeSelf());
    EXPECT_FALSE(popup->imgSkin->gameObject()->activeSelf());

    // Taken just before the purchase, so only a notice raised by the tap can make the difference.
    int notices = Notices();
    Tap(popup->btnBuy.Get());
    EXPECT_EQ(Player().gold, c.goldAfter);
    if (!c.bought) {
      EXPECT_EQ(Notices(), notices + 1);
      EXPECT_EQ(gm()->notification->txtNotif->text(),
                game::GameText::GetText(game::TypeText::NOTI_NOT_ENOUGH_RESOURCES));
      EXPECT_EQ(Status(TypeShop::Shop4, c.screw), TypeStatusItemGame::Lock);
      EXPECT_EQ(Status(TypeShop::Shop4, before), TypeStatusItemGame::Select);
      EXPECT_EQ(Popup(), popup) << "the popup stays open";
      continue;
    }
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(Status(TypeShop::Shop4, c.screw), TypeStatusItemGame::Select);
    // Only one screw is in use at a time: the former one drops back to owned and is not locked
    // again.
    EXPECT_EQ(Status(TypeShop::Shop4, before), TypeStatusItemGame::Unlock);
    EXPECT_EQ(Face(Card(TypeShop::Shop4, c.screw)), 2);
    EXPECT_EQ(Face(Card(TypeShop::Shop4, before)), 1);
    // The test raises no update after the purchase, so the buying itself has to refresh the top
    // bar.
    EXPECT_EQ(frame->txtGold->text(), std::to_string(c.goldAfter));
    // Done after the first case only. It shows that a bought screw stays owned when it is put
    // aside, and it puts screw 0 back in use for the next case.
    if (c.screw == 3) {
      // Pressing the old screw takes it back.
      Press(Card(TypeShop::Shop4, 0));
      EXPECT_EQ(Status(TypeShop::Shop4, 0), TypeStatusItemGame::Select);
      EXPECT_EQ(Status(TypeShop::Shop4, 3), TypeStatusItemGame::Unlock);
      EXPECT_EQ(Face(Card(TypeShop::Shop4, 3)), 1);
    }
  }
  EXPECT_EQ(skinHook, 0) << "screws do not raise the skin hook";
  // Screw 3 was bought and then put aside, screw 4 was bought last, and the refused screw 5
  // changed nothing, so the saved record must show 3 owned and 4 in use.
  auto saved = Shop().Load();
  EXPECT_EQ(saved->GetItemScew(3)->typeStatusGame, TypeStatusItemGame::Unlock);
  EXPECT_EQ(saved->GetItemScew(4)->typeStatusGame, TypeStatusItemGame::Select);
}

TEST_F(SkinShopTest, SelectingRaisesTheSkinHookForCharactersAndBackgroundsOnly) {
  OpenSkins();
  // Makes every item owned, so that the presses below select and are not ignored as on a locked
  // card.
  Shop().OpenAll();
  int skinHook = 0;
  bool homeActiveOnHook = false;
  game::GameAction::ActionUpdateSkin.Add([&] {
    ++skinHook;
    homeActiveOnHook = home->gameObject()->activeSelf();
  });
  struct Case {
    TypeShop shop;
    int hooks;
  } cases[] = {{TypeShop::Shop1, 1}, {TypeShop::Shop2, 1}, {TypeShop::Shop3, 0}, {TypeShop::Shop4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shop));
    OpenTab(c.shop);
    // Cleared after the tab has opened, so only calls caused by the presses are counted.
    skinHook = 0;
    Press(Card(c.shop, 2));
    EXPECT_EQ(Status(c.shop, 2), TypeStatusItemGame::Select);
    // Item 0 was in use in each sub-shop, and selecting item 2 releases it.
    EXPECT_EQ(Status(c.shop, 0), TypeStatusItemGame::Unlock);
    EXPECT_EQ(Face(Card(c.shop, 2)), 2);
    EXPECT_EQ(skinHook, c.hooks);
    // A second press on the card in use does nothing.
    Press(Card(c.shop, 2));
    EXPECT_EQ(skinHook, c.hooks);
  }
  // The character's skin is named after the item id. The later choices in the other three
  // sub-shops must not change it.
  EXPECT_EQ(map->anim->skin(), "2") << "the map character took the new skin";
  EXPECT_FALSE(home->gameObject()->activeSelf()) << "the home screen is hidden again";
}

// A card selects on the release of a tap over it, as buttons do: a press alone selects
// nothing, a drag past the threshold scrolls the list instead, and a short drag still taps.
TEST_F(SkinShopTest, CardsSelectOnReleaseAndADragOnlyScrolls) {
  OpenSkins();
  Shop().OpenAll();
  // The cards were drawn while their items were still locked, so they have to be redrawn after
  // OpenAll.
  skin->RefreshUI();
  game::ItemShop* card = Card(TypeShop::Shop1, 1);
  const engine::Vec2 at = ScreenOf(card);
  // Runs a single frame with one input event fed between BeginFrame and Frame, so that press,
  // moves and release each fall in a frame of their own.
  auto step = [](auto feed) {
    engine::Input::BeginFrame();
    feed();
    engine::Runtime::Frame(1.0f / 60.0f);
  };
  // The scroll's first child is the viewport, and the viewport's first child is the content that
  // moves.
  auto* content = dynamic_cast<engine::RectTransform*>(skin->Scroll(TypeShop::Shop1)->GetChild(0)->GetChild(0));
  const float contentY = content->anchoredPosition().y;

  step([&] { engine::Input::FeedPointerDown(at); });
  EXPECT_EQ(Status(TypeShop::Shop1, 1), TypeStatusItemGame::Unlock) << "a press alone selects nothing";
  // Six moves of 20 carry the pointer 120 up from the press, well past a tap.
  for (int i = 1; i <= 6; ++i) step([&] { engine::Input::FeedPointerMove(at + engine::Vec2{0, 20.0f * i}); });
  step([&] { engine::Input::FeedPointerUp(at + engine::Vec2{0, 120}); });
  EXPECT_EQ(Status(TypeShop::Shop1, 1), TypeStatusItemGame::Unlock) << "a drag that began on the card";
  EXPECT_EQ(Status(TypeShop::Shop1, 0), TypeStatusItemGame::Select);
  // Asking for 50 out of a drag of 120 leaves room for the part used up before scrolling begins.
  EXPECT_GT(content->anchoredPosition().y, contentY + 50) << "the drag scrolled the list";
  auto* scroll = skin->Scroll(TypeShop::Shop1)->gameObject()->GetComponent<engine::ScrollRect>();
  // Movement left over from the drag has to end first, or it could carry the list away from the
  // position set next.
  scroll->StopMovement();
  scroll->SetVerticalNormalizedPosition(1);  // back to the top row
  Frames(2);

  // Measured again now that the list has been put back, so the press does not depend on the point
  // used before the drag.
  const engine::Vec2 back = ScreenOf(card);
  step([&] { engine::Input::FeedPointerDown(back); });
  // An offset of (4, 3) is 5 long, against 120 for the drag above.
  step([&] { engine::Input::FeedPointerMove(back + engine::Vec2{4, 3}); });
  EXPECT_EQ(Status(TypeShop::Shop1, 1), TypeStatusItemGame::Unlock);
  step([&] { engine::Input::FeedPointerUp(back + engine::Vec2{4, 3}); });
  EXPECT_EQ(Status(TypeShop::Shop1, 1), TypeStatusItemGame::Select) << "a short drag released over the card";
  EXPECT_EQ(Face(card), 2);
}

// The count belongs to the shop and not to an item: three advertisements watched for a board and
// two for a screw add up to five and unlock the screw.
TEST_F(SkinShopTest, AdvertisementsCountTowardOneUnlockAcrossSubShops) {
  OpenSkins();
  auto phone = std::make_shared<platformtest::FakePhone>();
  // Has to be in place before the first advertisement, because the calls it records are counted at
  // the end.
  engine::NativeBridge::Install(phone);
  game::AdsManager* ads = game::AdsManager::Instance();
  ASSERT_NE(ads, nullptr);
  // One press of the advertisement button, the advertisement ending with `state`.
  auto watch = [&](int state) {
    // Looked up on every call, since the advertisement that completes the count closes the popup.
    game::PopUpBuySkin* popup = Popup();
    ASSERT_NE(popup, nullptr);
    Tap(popup->btnAds.Get());
    // The tap leaves a callback pending in the ads manager. Calling it by hand stands for the end
    // of the advertisement, and its state decides whether it counts.
    game::DelegateShowAdsCb cb = ads->PendingGift();
    ASSERT_TRUE(cb);
    cb(state, game::ADS_IRON_C, 1);
  };

  OpenTab(TypeShop::Shop3);
  Tap(Card(TypeShop::Shop3, 1)->btnUnlock.Get());
  watch(game::ADS_S_NOT_COM_C);
  EXPECT_EQ(Shop().adsRemain, 0) << "an advertisement closed early grants nothing";
  for (int i = 0; i < 3; ++i) watch(game::ADS_S_COM_C);
  EXPECT_EQ(Shop().adsRemain, 3);
  // The third press writes the count of 2 before its callback raises it to 3.
  EXPECT_EQ(Popup()->txtRemainAds->text(), "2/5") << "the count shown catches up on the next press";
  EXPECT_EQ(Status(TypeShop::Shop3, 1), TypeStatusItemGame::Lock);
  // Closing the popup must not drop the three already counted; the next popup opens at "3/5".
  Tap(Popup()->btnX.Get());
  EXPECT_EQ(Popup(), nullptr);

  OpenTab(TypeShop::Shop4);
  Tap(Card(TypeShop::Shop4, 5)->btnUnlock.Get());
  EXPECT_EQ(Popup()->txtRemainAds->text(), "3/5");
  watch(game::ADS_S_COM_C);
  EXPECT_EQ(Shop().adsRemain, 4);
  EXPECT_EQ(Shop().Load()->adsRemain, 4) << "each advertisement is saved";
  EXPECT_NE(Popup(), nullptr);
  EXPECT_EQ(Status(TypeShop::Shop4, 5), TypeStatusItemGame::Lock);

  // The fifth one unlocks and selects the item whose popup is open, then sets the count back to 0.
  watch(game::ADS_S_COM_C);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(Status(TypeShop::Shop4, 5), TypeStatusItemGame::Select);
  EXPECT_EQ(Status(TypeShop::Shop4, 0), TypeStatusItemGame::Unlock);
  // The board stays locked although three of the five were watched from its popup.
  EXPECT_EQ(Status(TypeShop::Shop3, 1), TypeStatusItemGame::Lock);
  EXPECT_EQ(Shop().adsRemain, 0);
  EXPECT_EQ(Shop().Load()->adsRemain, 0);
  EXPECT_EQ(Face(Card(TypeShop::Shop4, 5)), 2);

  // Four advertisements were started for the board, but the one closed early is not expected here,
  // so the totals are 3 and 2.
  int boards = 0, screws = 0;
  for (const std::string& call : phone->calls) {
    if (call.find("vermo_adsType=Reward#vermo_location=Shop#vermo_postion=UnlockBoard") != std::string::npos) ++boards;
    if (call.find("vermo_postion=SUnlockScrew") != std::string::npos) ++screws;
  }
  EXPECT_EQ(boards, 3);
  EXPECT_EQ(screws, 2);
}

// A run started in a named scene (--scene) goes through the start-up first: a stage plays as
// its level and stage with the profile's screw, board and background and the HUD.
TEST_F(SkinShopTest, StartingInAStageAppliesTheProfilesLooks) {
  Shop().OpenAll();
  game::SelectSkin(TypeShop::Shop4, 3);
  game::SelectSkin(TypeShop::Shop3, 2);
  game::SelectSkin(TypeShop::Shop2, 1);
  // Marked as done beforehand, so that no tutorial is still due when the stage is expected to be
  // in play.
  for (auto t : {game::Tutorial::UnScew, game::Tutorial::Replay, game::Tutorial::Undo, game::Tutorial::Drilling})
    game::GameData::GetData<game::DataTutorial>().DoneTutorial(t);
  // Differs from the stage's level on purpose of the check: the controller must report level 1
  // from the name "1.2", not the profile's 12.
  Player().SetLevel(12);
  Player().Save();

  // The target has to be named before the start-up scene loads, which then goes on to "1.2"
  // instead of staying.
  game::GameMananger::StartIn("1.2");
  ASSERT_TRUE(engine::SceneManager::LoadScene("Start"));
  Frames(30);
  ASSERT_EQ(engine::SceneManager::ActiveScene()->name(), "1.2");
  auto* gc = engine::FindObjectOfType<game::GameController>();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->level, 1);
  EXPECT_EQ(gc->index, 2);
  EXPECT_EQ(gc->typeStatusGame, game::TypeStatusGame::Play);
  ASSERT_TRUE(gc->screenGamePlay);
  EXPECT_TRUE(gc->screenGamePlay->gameObject()->activeInHierarchy()) << "the HUD";
  // The asset's number is the selected id: screw 3, and below it board 2 and background 1.
  auto head = engine::Sprite::LoadAsset("Skin/Screw/Scew/screw_3");
  auto screws = engine::FindObjectsOfType<game::ElementScrew>();
  // Without this the loop below would pass on a stage that has no screws.
  ASSERT_FALSE(screws.empty());
  for (game::ElementScrew* screw : screws) EXPECT_EQ(screw->img2->sprite, head);
  EXPECT_EQ(engine::GameObject::Find("Board")->GetComponent<engine::SpriteRenderer>()->sprite,
            engine::Sprite::LoadAsset("Skin/Board/broad_2"));
  EXPECT_EQ(gm()->bg->GetComponent<engine::SpriteRenderer>()->sprite, engine::Sprite::LoadAsset("Skin/BG/bgr_1"));
}

// The skin tab's content fills the room between the frame's top bar and its tab bar, which
// lie on a canvas that scales with the width while the screens keep their height.
class SkinShopScreens : public SkinShopTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // Lower and upper screen edge of a rectangle.
  static std::pair<float, float> Edges(engine::Transform* t) {
    // Corner 0 is the lower left and corner 1 the upper left. Each rectangle goes through its own
    // canvas, because the frame and the screens scale differently and can only be compared in
    // screen pixels.
    engine::Vec2 k[4];
    dynamic_cast<engine::RectTransform*>(t)->GetWorldCorners(k);
    engine::Canvas* canvas = t->gameObject()->GetComponentInParent<engine::Canvas>();
    return {canvas->WorldToScreenPoint(k[0]).y, canvas->WorldToScreenPoint(k[1]).y};
  }
};

TEST_P(SkinShopScreens, ContentSitsBetweenTheFrameBars) {
  // Set before the home scene opens, so that the layout is made for this size.
  engine::Device::SetScreenSize(GetParam().first, GetParam().second);
  OpenSkins();
  auto top = Edges(game::TransformExtension::FindObjWithName(frame->transform(), "Top"));
  auto bar = Edges(game::TransformExtension::FindObjWithName(frame->transform(), "TabBar"));
  auto body = Edges(skin->body.Get());
  EXPECT_NEAR(body.second, top.first, 1);
  EXPECT_NEAR(body.first, bar.second, 1);
  auto tabs = Edges(skin->tab1.Get());
  auto list = Edges(skin->Scroll(TypeShop::Shop1));
  // From the bottom up the order must be tab bar, list, sub-shop tabs, top bar, with no overlap.
  EXPECT_LT(tabs.second, top.first);
  EXPECT_LT(list.second, tabs.first);
  EXPECT_GT(list.first, bar.second);
  EXPECT_GT(list.second - list.first, 300) << "room for at least one row of cards";
  // Drawn at the frame's scale, or smaller where two rows of cards would not fit.
  auto* topRt =
      dynamic_cast<engine::RectTransform*>(game::TransformExtension::FindObjWithName(frame->transform(), "Top"));
  auto* tabRt = dynamic_cast<engine::RectTransform*>(skin->tab1.Get());
  // Screen pixels per canvas unit: a tab 150 units high drawn 120 pixels high would give 0.8.
  const float ppu = (tabs.second - tabs.first) / tabRt->rect().height;
  const float framePpu = (top.second - top.first) / topRt->rect().height;
  // Pixels divided by the scale give units, and units divided by the cell height give rows: 600
  // pixels at 0.8 are 750 units, or two rows of 375.
  const float rows = (list.second - list.first) / ppu / skin->cellSize.y;
  EXPECT_LE(ppu, framePpu + 0.01f);
  // A smaller scale is accepted only when it leaves almost exactly two rows, so the content may
  // not shrink further than it has to.
  EXPECT_TRUE(std::abs(ppu - framePpu) < 0.01f || std::abs(rows - 2) < 0.1f) << ppu << " " << framePpu << " " << rows;
  EXPECT_GE(rows, 1.9f);
}

// A row that only partly fits is cut by the list's clip inside the cards' panel, whose cream
// face starts 34 units below its top edge and ends 42 above its bottom edge; the panel ends
// above the tab bar. Scrolled to either end, no card is drawn over the panel's frame or the bar.
TEST_P(SkinShopScreens, CardsAreCutInsideTheirPanelClearOfTheTabBar) {
  engine::Device::SetScreenSize(GetParam().first, GetParam().second);
  OpenSkins();
  auto* panel =
      dynamic_cast<engine::RectTransform*>(game::TransformExtension::FindObjWithName(skin->body.Get(), "Panel"));
  ASSERT_NE(panel, nullptr);
  auto bar = Edges(game::TransformExtension::FindObjWithName(frame->transform(), "TabBar"));
  auto face = Edges(panel);
  const float ppu = (face.second - face.first) / panel->rect().height;
  // The insets are in canvas units and need scaling: at 0.5 pixels per unit the lower edge rises
  // by 21 pixels and the upper one drops by 17.
  face = {face.first + 42 * ppu, face.second - 34 * ppu};
  // Measured afresh, because face now holds the narrower cream area and no longer the whole panel.
  EXPECT_GT(Edges(panel).first, bar.second) << "the panel ends above the tab bar";
  for (TypeShop t : {TypeShop::Shop1, TypeShop::Shop4}) {
    SCOPED_TRACE(static_cast<int>(t));
    OpenTab(t);
    engine::Transform* viewport = skin->Scroll(t)->GetChild(0);
    auto clip = Edges(viewport);
    // The clip may pass the cream face by half a pixel at most, which allows for rounding.
    EXPECT_GE(clip.first, face.first - 0.5f);
    EXPECT_LE(clip.second, face.second + 0.5f);
    // The last row can scroll fully into the clip.
    auto* scroll = skin->Scroll(t)->gameObject()->GetComponent<engine::ScrollRect>();
    // Vertical position 0 is the bottom end of the list, as 1 is the top.
    scroll->SetNormalizedPosition({0, 0});
    Frames(2);
    auto last = Edges(skin->Cards(t).back()->transform());
    EXPECT_GE(last.first, clip.first - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SkinShopScreens,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{1600, 1920}, std::pair{1080, 2400}));

}  // namespace
