#include "game/screens/BoardPopups.h"

#include "engine/core/Log.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/app/GameAction.h"
#include "game/app/GameMananger.h"
#include "game/board/EditorPlate.h"
#include "game/board/GameController.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataRewad.h"
#include "game/platform/AdsManager.h"
#include "game/platform/GameHelper.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace game {

PW_REGISTER_COMPONENT(PopUpPause)
PW_REGISTER_COMPONENT(PopUpLoseGame)
PW_REGISTER_COMPONENT(PopUpWinGame)
PW_REGISTER_COMPONENT(PopupBonusItem)
PW_REGISTER_COMPONENT(PopupUnlockScew)

namespace {

DataPlayer& Player() { return GameData::GetData<DataPlayer>(); }

void RaisePlayer() { GameAction::ActionUpdateDataPlayer.Invoke(Player()); }

void NotifText(TypeText key) {
  std::string text = GameText::GetText(key);
  if (GameMananger* m = GameMananger::Instance())
    m->Notif(text);
  else
    engine::Log::Info("[Notif] " + text);
}

engine::Button* ButtonNamed(engine::Transform* root, const char* name) {
  engine::Transform* t = TransformExtension::FindObjWithName(root, name);
  return t ? t->gameObject()->GetComponent<engine::Button>() : nullptr;
}

void AddBooster(TypeItem t, int amount) {
  DataPlayer& p = Player();
  switch (t) {
    case TypeItem::ItemUnScew: p.SetItemUnScew(p.remainItemUnScew() + amount); break;
    case TypeItem::ItemReplay: p.SetItemReplay(p.remainItemReplay() + amount); break;
    case TypeItem::ItemUndo: p.SetItemUndo(p.remainItemUndo() + amount); break;
    case TypeItem::ItemDrillMachine: p.SetItemDrilling(p.remainItemDrilling() + amount); break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------- PopUpPause

void PopUpPause::Init() {
  if (init) return;
  init = true;
  gameController_ = engine::FindObjectOfType<GameController>();
  engine::Ref<GameController> gc = gameController_;
  if (auto* b = ButtonNamed(transform(), "btnResume"))
    b->onClick.Add([gc]() {
      if (gc) gc->ResumeGame();
    });
  if (auto* b = ButtonNamed(transform(), "btnReplay"))
    b->onClick.Add([gc]() {
      if (gc) gc->ResetLevel(1);
    });
  if (auto* b = ButtonNamed(transform(), "btnHome"))
    b->onClick.Add([]() {
      if (GameMananger* m = GameMananger::Instance()) m->LoadHome();
    });
}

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

void PopUpLoseGame::Init(float bonusTime) {
  ++cPlay;
  if (!init) {
    init = true;
    if (txtTime) txtTime->SetText("+" + std::to_string(static_cast<int>(bonusTime)) + "s");
    GameCtrl = engine::FindObjectOfType<GameController>();
    engine::Ref<GameController> gc = GameCtrl;
    const int price = 35;
    const float b = bonusTime;
    if (btnBuyTimeAds)
      btnBuyTimeAds->onClick.Add([gc, b]() {
        GameMananger* m = GameMananger::Instance();
        if (!m) return;
        m->ShowAds(
            [gc, b]() {
              if (!gc) return;
              gc->timeUpdate += b;
              gc->ResumeGame();
              GameHelper::LogViewAds("Reward", "PopupLose", "Add60s");
            },
            2);
      });
    if (btnBuyTime)
      btnBuyTime->onClick.Add([gc, b, price]() {
        if (Player().gold < price) {
          NotifText(TypeText::NOTI_NOT_ENOUGH_RESOURCES);
          return;
        }
        Player().MinusCoins(price);
        if (!gc) return;
        gc->timeUpdate += b;
        gc->ResumeGame();
      });
    auto leave = [gc](const char* position, bool home) {
      return [gc, position, home]() {
        auto go = [gc, home]() {
          if (home) {
            if (GameMananger* m = GameMananger::Instance()) m->LoadHome();
          } else if (gc) {
            gc->ResetLevel(1);
          }
        };
        AdsManager* ads = AdsManager::Instance();
        if (Player().level > 4 && ads &&
            ads->ShowFull([go](int state, int, int) {
              if (state == ADS_S_DID_DIS_C) go();
            }, nullptr, false, 0)) {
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
  RaisePlayer();
  if (btnBuyTimeAds) btnBuyTimeAds->gameObject()->SetActive(cPlay < 2);
}

void PopUpLoseGame::UpdateItem(DataPlayer&) {
  if (txtConis) txtConis->SetText(std::to_string(Player().gold));
}

// ---------------------------------------------------------------- PopUpWinGame

void PopUpWinGame::Init(int lv) {
  levelWon = lv;
  if (!init) {
    init = true;
    if (auto* b = ButtonNamed(transform(), "btnNextLevel"))
      b->onClick.Add([]() {
        GameMananger* m = GameMananger::Instance();
        if (!m) return;
        if (Player().level > 4)
          m->LoadHome();
        else
          m->LoadLevel(Player().level, 1);
      });
  }
  // Grant the level's reward (the reward rows and the character follow with the full popup).
  std::vector<int> reward = DataRewad::GetReward(lv);
  for (size_t p = 0; p < reward.size() && p < 6; ++p) {
    int a = reward[p];
    if (a == 0) continue;
    switch (static_cast<TypeItem>(p)) {
      case TypeItem::Gold: Player().AddCoins(a); break;
      case TypeItem::Ticket: Player().AddTicket(a); break;
      default: AddBooster(static_cast<TypeItem>(p), a); break;
    }
  }
  if (SoundManager* s = SoundManager::Instance()) s->PlayAudioClip("CharacterWin");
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
}

void PopupBonusItem::Init(TypeItem type) {
  typeItem = type;
  if (!init) {
    init = true;
    gameController = engine::FindObjectOfType<GameController>();
    engine::Ref<GameController> gc = gameController;
    engine::Ref<PopupBonusItem> self = this;
    if (btnBuyItem)
      btnBuyItem->onClick.Add([self]() {
        if (!self) return;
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
        GameMananger* m = GameMananger::Instance();
        if (!m || !self) return;
        TypeItem t = self->typeItem;
        m->ShowAds(
            [gc, t]() {
              engine::Log::Info("Add Item : " + ToString(t));
              AddBooster(t, 1);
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
  if (gameController) gameController->PauseGame(1);
  if (txtAmount) txtAmount->SetText("x1");
  RaisePlayer();
  if (txtTittle) {
    switch (type) {
      case TypeItem::ItemUnScew: txtTittle->SetText(GameText::GetText(TypeText::GAMEPLAY_UNSCREW_TITLE)); break;
      case TypeItem::ItemReplay: txtTittle->SetText(GameText::GetText(TypeText::GAMEPLAY_REPLAY_TITLE)); break;
      case TypeItem::ItemUndo: txtTittle->SetText(GameText::GetText(TypeText::GAMEPLAY_UNDO_TITLE)); break;
      case TypeItem::ItemDrillMachine:
        txtTittle->SetText(GameText::GetText(TypeText::GAMEPLAY_DRILLINGMACHINE_TITLE));
        break;
      default: break;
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
        auto done = self->actionDone;
        if (gc) gc->ResumeGame();
        Player().MinusTicks(1);
        RaisePlayer();
        if (done) done();
      });
    if (btnBuyAds)
      btnBuyAds->onClick.Add([self, gc]() {
        GameMananger* m = GameMananger::Instance();
        if (!m || !self) return;
        auto done = self->actionDone;
        m->ShowAds(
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
  RaisePlayer();
}

void PopupUnlockScew::UpdateItem(DataPlayer& player) {
  if (txtTickets) txtTickets->SetText(std::to_string(player.tickets));
}

}  // namespace game
