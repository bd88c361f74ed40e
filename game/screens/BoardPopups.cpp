/*
 * Runs the popups shown over the board: pause, lose, win, buying a booster and unlocking a screw.
 * Each Init wires its buttons once, behind the `init` flag, and refreshes what can change on every
 * opening. Purchases and rewards alter the shared DataPlayer, and RaisePlayer then tells the
 * subscribed popups to redraw their gold or tickets. Actions paid for with an advertisement are
 * handed to BoardShell::ShowAds as a function, while the lose popup's exits may first show an
 * interstitial through AdsManager. Click handlers test their references because the controller or
 * popup may be gone by then.
 */
#include "game/screens/BoardPopups.h"

#include <cstdio>

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/board/EditorPlate.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataRewad.h"
#include "game/data/DataShop.h"
#include "game/platform/AdsManager.h"
#include "game/platform/GameHelper.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace game {

PW_REGISTER_COMPONENT(UIReward)
PW_REGISTER_COMPONENT(PopUpPause)
PW_REGISTER_COMPONENT(PopUpLoseGame)
PW_REGISTER_COMPONENT(PopUpWinGame)
PW_REGISTER_COMPONENT(PopupBonusItem)
PW_REGISTER_COMPONENT(PopupUnlockScew)

namespace {

// Gives a reference to the shared player data, so changes made through it are seen everywhere.
DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }

// Needed after a change to gold or tickets made here; it is what makes the open popups redraw.
void RaisePlayer() { GameAction::ActionUpdateDataPlayer.Invoke(Player()); }

void NotifText(TypeText key) {
  std::string text = GameText::GetText(key);
  BoardShell::Installed().Notif(text);
}

engine::Button* ButtonNamed(engine::Transform* root, const char* name) {
  engine::Transform* t = TransformExtension::FindObjWithName(root, name);
  return t ? t->gameObject()->GetComponent<engine::Button>() : nullptr;
}

// An amount as a plain number: 10 shows as 10, 2.5 as 2.5.
std::string FormatAmount(float v) {
  // %g drops trailing zeros but keeps six significant digits, so 1234567 would show as
  // 1.23457e+06.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Changes the count only; callers follow it with RaisePlayer so that listeners hear of it.
void AddBooster(TypeItem t, int amount) {
  DataPlayer& p = Player();
  p.SetItemCount(t, DataPlayer::SaturatingAdd(p.ItemCount(t), amount));
}

}  // namespace

// ---------------------------------------------------------------- UIReward

void UIReward::Fields(engine::FieldIO& f) {
  f("imgItem", imgItem);
  f("txt", txt);
}

void UIReward::Load(TypeItem item, float amount) {
  if (engine::Image* img = imgItem.Get()) {
    img->sprite = engine::Sprite::LoadAsset("Item/" + ToString(item));
    // Resized only when a sprite was found, as there is no native size to take otherwise.
    if (img->sprite) img->SetNativeSize();
  }
  if (engine::Text* t = txt.Get()) t->SetText(FormatAmount(amount));
}

// ---------------------------------------------------------------- PopUpPause

void PopUpPause::Init() {
  // A second run would add the listeners again, and one click would then act twice.
  if (init) return;
  init = true;
  gameController_ = engine::FindObjectOfType<GameController>();
  // Handlers capture this local Ref by value, so they need nothing from the popup itself.
  engine::Ref<GameController> gc = gameController_;
  btnResume = ButtonNamed(transform(), "btnResume");
  btnReplay = ButtonNamed(transform(), "btnReplay");
  btnHome = ButtonNamed(transform(), "btnHome");
  if (btnResume)
    btnResume->onClick.Add([gc]() {
      if (gc) gc->ResumeGame();
    });
  if (btnReplay)
    btnReplay->onClick.Add([gc]() {
      if (gc) gc->ResetLevel(1);
    });
  if (btnHome) btnHome->onClick.Add([]() { BoardShell::Installed().LoadHome(); });
}

namespace {
// The analytics position of a booster watched for free.
const char* AdPositionOf(TypeItem t) {
  switch (t) {
    case TypeItem::ItemUnScew:
      return "AddUnscrew";
    case TypeItem::ItemReplay:
      return "AddReplay";
    case TypeItem::ItemUndo:
      return "AddUndo";
    case TypeItem::ItemDrillMachine:
      return "AddDrillMachine";
    default:
      return "AddItem";
  }
}
}  // namespace

// ---------------------------------------------------------------- PopUpLoseGame

void PopUpLoseGame::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("btnBuyTimeAds", btnBuyTimeAds);
  f("btnBuyTime", btnBuyTime);
  f("btnReplay", btnReplay);
  f("btnX", btnX);
  f("txtConis", txtConis);
  f("txtTime", txtTime);
}

// The bonus time is captured when the buttons are wired, so the first call's value is the one
// shown and granted on later openings too. 60 shows as "+60s".
void PopUpLoseGame::Init(float bonusTime) {
  // Counted on each opening, outside the one-time block, to limit the advertisement offer at the
  // end.
  ++cPlay;
  if (!init) {
    init = true;
    if (txtTime) {
      // Built by appending: "+" + std::string inserts at the front, which GCC 12 at -O3
      // reports as a false -Wrestrict overlap.
      std::string text = "+";
      text += std::to_string(static_cast<int>(bonusTime));
      text += 's';
      txtTime->SetText(text);
    }
    GameCtrl = engine::FindObjectOfType<GameController>();
    engine::Ref<GameController> gc = GameCtrl;
    const int price = kTimePrice;
    const float b = bonusTime;
    if (btnBuyTimeAds)
      btnBuyTimeAds->onClick.Add([gc, b]() {
        BoardShell::Installed().ShowAds(
            [gc, b]() {
              if (!gc) return;
              // The time is added before the game resumes, so play does not restart with the old
              // clock.
              gc->timeUpdate += b;
              gc->ResumeGame();
              GameHelper::LogViewAds("Reward", "PopupLose", "Add60s");
            },
            2);
      });
    if (btnBuyTime)
      btnBuyTime->onClick.Add([gc, b, price]() {
        // Having exactly the price is enough. The handler returns before any gold is taken or time
        // added.
        if (Player().gold < price) {
          NotifText(TypeText::NOTI_NOT_ENOUGH_RESOURCES);
          return;
        }
        Player().MinusCoins(price);
        if (!gc) return;
        gc->timeUpdate += b;
        gc->ResumeGame();
      });
    // Builds the click handler for both exits: `home` picks the home screen or a replay of the
    // level. `position` is kept as a bare pointer, so it must be a string literal or something
    // else that lives as long as the button.
    auto leave = [gc](const char* position, bool home) {
      return [gc, position, home]() {
        // Shared by two paths of which one runs per click: after the interstitial closes, or at
        // once when the level is 4 or lower or no ad could be shown.
        auto go = [gc, home]() {
          if (home) {
            BoardShell::Installed().LoadHome();
          } else if (gc) {
            gc->ResetLevel(1);
          }
        };
        AdsManager* ads = AdsManager::Instance();
        if (Player().level > 4 && ads &&
            ads->ShowFull(
                [go](int state, int, int) {
                  // The callback also hears states before the close; leaving on one of those would
                  // change the scene under the ad.
                  if (state == ADS_S_DID_DIS_C) go();
                },
                nullptr, false, 0)) {
          GameHelper::LogViewAds("Inter", "PopupLose", position);
          return;
        }
        go();
      };
    };
    if (btnReplay) btnReplay->onClick.Add(leave("RetryButton", false));
    if (btnX) btnX->onClick.Add(leave("Xbutton", true));
    sub_ = GameAction::ActionUpdateDataPlayer.Subscribe([this](DataPlayer& p) { UpdateItem(p); });
  }
  // Comes after the subscription, so the gold text is filled on the first opening as well.
  RaisePlayer();
  // The free offer disappears once cPlay reaches 2.
  if (btnBuyTimeAds) btnBuyTimeAds->gameObject()->SetActive(cPlay < 2);
}

void PopUpLoseGame::UpdateItem(DataPlayer&) {
  if (txtConis) txtConis->SetText(std::to_string(Player().gold));
}

// ---------------------------------------------------------------- PopUpWinGame

void PopUpWinGame::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("anim", anim);
  f("ui", ui);
  f("transRewardUI", transRewardUI);
}

void PopUpWinGame::Init(int lv) {
  // Set before Load, which passes it to AddReward as the level being settled.
  levelWon = lv;
  if (!init) {
    init = true;
    // This row is only a template; Load copies it and makes the copies visible.
    if (UIReward* row = ui.Get()) row->gameObject()->SetActive(false);
    btnNextLevel = ButtonNamed(transform(), "btnNextLevel");
    if (btnNextLevel)
      btnNextLevel->onClick.Add([]() {
        BoardShell& shell = BoardShell::Installed();
        // Reads the level at the time of the click, not the level won. Up to level 4 the player
        // goes straight on to the next board; from level 5 the way leads home.
        if (Player().level > 4)
          shell.LoadHome();
        else
          shell.LoadLevel(Player().level, 1);
      });
  }
  // Removes the rows of the previous win. The list must be emptied too, or the old entries would
  // count when the new rows are centred.
  for (auto& r : uIRewards)
    if (UIReward* row = r.Get()) engine::GameObject::Destroy(row->gameObject());
  uIRewards.clear();
  Load(DataRewad::GetReward(lv));

  int skin = GameData::GetData<DataShop>().GetSkin();
  engine::Log::Info("Skin : " + std::to_string(skin));
  if (engine::SkeletonAnimation* a = anim.Get()) {
    // Skins are named by their number in the skeleton, so skin 3 is looked up as "3".
    a->SetSkin(std::to_string(skin));
    a->SetSlotsToSetupPose();
    if (a->HasAnimation("win")) a->SetAnimation(0, "win", true);
  }
  if (SoundManager* s = SoundManager::Instance()) s->PlayAudioClip("CharacterWin");
}

// Grants the reward first and draws it second, so a missing template costs only the rows, not the
// items.
void PopUpWinGame::Load(const std::vector<int>& rewards) {
  UIReward* tmpl = ui.Get();
  engine::Transform* parent = transRewardUI ? transRewardUI.Get() : transform();
  // The whole reward is one save, which also settles the reward the win left owed.
  Player().AddReward(rewards, levelWon);
  // The index doubles as the item type, and only the first six are drawn. {0, 2, 0} gives a single
  // row: type 1, amount 2.
  for (size_t p = 0; p < rewards.size() && p < 6; ++p) {
    int a = rewards[p];
    if (a == 0) continue;
    TypeItem type = static_cast<TypeItem>(p);
    if (!tmpl) continue;
    engine::GameObject* copy = engine::GameObject::Instantiate(tmpl->gameObject(), parent);
    UIReward* row = copy->GetComponent<UIReward>();
    if (row) row->Load(type, static_cast<float>(a));
    // The copy comes from the hidden template and has to be switched on.
    copy->SetActive(true);
    uIRewards.push_back(row);
  }
  // Rows side by side, centred in the container.
  const float step = 210;
  // Offsets are taken from the middle of the row: two rows land at -105 and 105, three at -210, 0
  // and 210. Skipped items take no room because only created rows are counted.
  const float n = static_cast<float>(uIRewards.size());
  for (size_t i = 0; i < uIRewards.size(); ++i)
    if (UIReward* row = uIRewards[i].Get())
      if (auto* rt = row->gameObject()->rectTransform())
        rt->SetAnchoredPosition({(static_cast<float>(i) - (n - 1) / 2) * step, 0});
}

// ---------------------------------------------------------------- PopupBonusItem

void PopupBonusItem::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("txtTittle", txtTittle);
  f("txtAmount", txtAmount);
  f("txtTickets", txtTickets);
  f("btnClaimAds", btnClaimAds);
  f("btnBuyItem", btnBuyItem);
  f("btnX", btnX);
  f("imgIcon", imgIcon);
}

void PopupBonusItem::Init(TypeItem type) {
  // Updated on each opening, whereas the handlers are wired once; they read the type through
  // `self` at the click to get the current one.
  typeItem = type;
  if (!init) {
    init = true;
    gameController = engine::FindObjectOfType<GameController>();
    engine::Ref<GameController> gc = gameController;
    engine::Ref<PopupBonusItem> self = this;
    if (btnBuyItem)
      btnBuyItem->onClick.Add([self]() {
        if (!self) return;
        // The price is one ticket for one booster, and the check comes before either count is
        // touched.
        if (Player().tickets < 1) {
          NotifText(TypeText::NOTI_NOT_ENOUGH_RESOURCES);
          return;
        }
        Player().MinusTicks(1);
        AddBooster(self->typeItem, 1);
        RaisePlayer();
      });
    if (btnClaimAds)
      btnClaimAds->onClick.Add([self, gc]() {
        if (!self) return;
        // Copied at the click, so the advertisement pays out the item it was offered for even if
        // the popup is opened for another type meanwhile.
        TypeItem t = self->typeItem;
        BoardShell::Installed().ShowAds(
            [gc, t]() {
              engine::Log::Info("Add Item : " + ToString(t));
              AddBooster(t, 1);
              GameHelper::LogViewAds("Reward", "Gameplay", AdPositionOf(t));
              // The booster is granted whether or not the controller still exists; only the resume
              // depends on it.
              if (gc) gc->ResumeGame();
              RaisePlayer();
            },
            2);
      });
    if (btnX)
      btnX->onClick.Add([gc]() {
        if (gc) gc->ResumeGame();
      });
    sub_ = GameAction::ActionUpdateDataPlayer.Subscribe([this](DataPlayer& p) { UpdateItem(p); });
  }
  // Paused on every opening; the claim and X handlers resume the game.
  if (gameController) gameController->PauseGame(1);
  if (engine::Image* img = imgIcon.Get()) {
    img->sprite = engine::Sprite::LoadAsset("Item/" + ToString(type));
    if (img->sprite) img->SetNativeSize();
  }
  if (txtAmount) txtAmount->SetText("x1");
  // Runs on every opening and fills the ticket text through UpdateItem.
  RaisePlayer();
  if (txtTittle) {
    switch (type) {
      case TypeItem::ItemUnScew:
        txtTittle->SetText(GameText::GetText(TypeText::GAMEPLAY_UNSCREW_TITLE));
        break;
      case TypeItem::ItemReplay:
        txtTittle->SetText(GameText::GetText(TypeText::GAMEPLAY_REPLAY_TITLE));
        break;
      case TypeItem::ItemUndo:
        txtTittle->SetText(GameText::GetText(TypeText::GAMEPLAY_UNDO_TITLE));
        break;
      case TypeItem::ItemDrillMachine:
        txtTittle->SetText(GameText::GetText(TypeText::GAMEPLAY_DRILLINGMACHINE_TITLE));
        break;
      // Other types keep whatever title the text already shows.
      default:
        break;
    }
  }
}

void PopupBonusItem::UpdateItem(DataPlayer& player) {
  if (txtTickets) txtTickets->SetText(std::to_string(player.tickets));
}

// ---------------------------------------------------------------- PopupUnlockScew

void PopupUnlockScew::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("btnBuy", btnBuy);
  f("btnBuyAds", btnBuyAds);
  f("btnX", btnX);
  f("txtTickets", txtTickets);
}

void PopupUnlockScew::Init(std::function<void()> done) {
  // Replaced on each opening, so the buttons wired the first time still unlock the screw this
  // opening is about.
  actionDone = std::move(done);
  if (!init) {
    init = true;
    gameController = engine::FindObjectOfType<GameController>();
    engine::Ref<GameController> gc = gameController;
    engine::Ref<PopupUnlockScew> self = this;
    if (btnBuy)
      btnBuy->onClick.Add([self, gc]() {
        if (!self) return;
        if (Player().tickets < 1) {
          NotifText(TypeText::NOTI_NOT_ENOUGH_RESOURCES);
          return;
        }
        // Copied before the game resumes, so later changes to the popup or its stored action do
        // not affect this purchase.
        auto done = self->actionDone;
        if (gc) gc->ResumeGame();
        Player().MinusTicks(1);
        RaisePlayer();
        // Runs last, once the ticket is paid and the displays have been told.
        if (done) done();
      });
    if (btnBuyAds)
      btnBuyAds->onClick.Add([self, gc]() {
        if (!self) return;
        // The copy travels with the advertisement's function, which therefore does not need the
        // popup to still exist when it runs.
        auto done = self->actionDone;
        BoardShell::Installed().ShowAds(
            [gc, done]() {
              if (gc) gc->ResumeGame();
              if (done) done();
              GameHelper::LogViewAds("Reward", "Gameplay", "UnlockScrew");
            },
            3);
      });
    if (btnX)
      btnX->onClick.Add([gc]() {
        if (gc) gc->ResumeGame();
      });
    sub_ = GameAction::ActionUpdateDataPlayer.Subscribe([this](DataPlayer& p) { UpdateItem(p); });
  }
  // Shows the current tickets on every opening, not only after a change.
  RaisePlayer();
}

void PopupUnlockScew::UpdateItem(DataPlayer& player) {
  if (txtTickets) txtTickets->SetText(std::to_string(player.tickets));
}

}  // namespace game
