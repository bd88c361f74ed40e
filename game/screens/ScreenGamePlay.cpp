/*
 * Connects the HUD's buttons to the GameController and draws the booster states from the saved
 * data. Init runs at every stage start: the button handlers and the controller lookup are made
 * once, while the canvas rule, the player-data subscription and the level labels are renewed each
 * time. From then on a change of player data arrives through that subscription in UpdateItem,
 * which chooses between count, add badge and lock for each booster. Presses go the other way,
 * through DoUseItem, ShowWarningMoves and PauseGame.
 */
#include "game/screens/ScreenGamePlay.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/Registry.h"
#include "engine/ui/UI.h"
#include "game/board/BoardShell.h"
#include "game/board/GameController.h"
#include "game/core/GameAction.h"
#include "game/data/DataPlayer.h"
#include "game/data/DataTutorial.h"
#include "game/ui/GameText.h"
#include "game/ui/UIUtilities.h"

namespace game {

PW_REGISTER_COMPONENT(ScreenGamePlay)

void ScreenGamePlay::Fields(engine::FieldIO& f) {
  Panel::Fields(f);
  f("btnItem1", btnItem1);
  f("btnItem2", btnItem2);
  f("btnItem3", btnItem3);
  f("btnItem4", btnItem4);
  f("btnAddItem1", btnAddItem1);
  f("btnAddItem2", btnAddItem2);
  f("btnAddItem3", btnAddItem3);
  f("btnAddItem4", btnAddItem4);
  f("btnPause", btnPause);
  f("txtTimeUpdate", txtTimeUpdate);
  f("txtUnScew", txtUnScew);
  f("txtReplay", txtReplay);
  f("txtUndo", txtUndo);
  f("txtDrilling", txtDrilling);
  f("txtCoins", txtCoins);
  f("txtLevel", txtLevel);
  f("transLock", transLock);
  f("transUnScew", transUnScew);
  f("transReplay", transReplay);
  f("transUndo", transUndo);
  f("transDrilling", transDrilling);
  f("transIndex1", transIndex1);
  f("transIndex2", transIndex2);
  f("transWarring", transWarring);
}

namespace {
void SetShown(const engine::Ref<engine::Transform>& t, bool on) {
  if (t) t->gameObject()->SetActive(on);
}

engine::Canvas* RootCanvas(engine::Component* c) {
  engine::Canvas* found = nullptr;
  // The walk goes on to the top of the hierarchy and keeps the last canvas found, so a nested
  // canvas does not hide the outermost one.
  for (engine::Transform* t = c->transform(); t; t = t->parent())
    if (auto* cv = t->gameObject()->GetComponent<engine::Canvas>()) found = cv;
  return found;
}
}  // namespace

void ScreenGamePlay::Init() {
  if (!init) {
    init = true;
    GameCtrl = engine::FindObjectOfType<GameController>();
    engine::Ref<ScreenGamePlay> self = this;
    // Builds the click handler for one booster. With checkUnlock a locked booster shows a notice
    // and stops there; without it the press goes straight to the controller.
    auto use = [self](TypeItem type, bool checkUnlock) {
      return [self, type, checkUnlock]() {
        ScreenGamePlay* s = self.Get();
        if (!s || !s->GameCtrl) return;
        if (checkUnlock) {
          // The unlock flags are read at the time of the press, so a booster unlocked during the
          // stage works without binding the buttons again.
          const DataTutorial& tut = GameData::GetData<DataTutorial>();
          bool unlocked = type == TypeItem::ItemUnScew   ? tut.IsUnlockItemUnScew
                          : type == TypeItem::ItemReplay ? tut.IsUnlockItemReplay
                          : type == TypeItem::ItemUndo   ? tut.IsUnlockItemUndo
                                                         : tut.IsUnlockItemDrilling;
          if (!unlocked) {
            BoardShell::Installed().Notif(GameText::GetText(TypeText::LOCKED_ITEM));
            return;
          }
        }
        s->GameCtrl->DoUseItem(type);
      };
    };
    // The three arrays are matched by index, so their order must stay the same: entry 2, for
    // example, is undo with btnItem3 and btnAddItem3.
    const TypeItem types[4] = {TypeItem::ItemUnScew, TypeItem::ItemReplay, TypeItem::ItemUndo,
                               TypeItem::ItemDrillMachine};
    engine::Ref<engine::Button>* items[4] = {&btnItem1, &btnItem2, &btnItem3, &btnItem4};
    engine::Ref<engine::Button>* adds[4] = {&btnAddItem1, &btnAddItem2, &btnAddItem3, &btnAddItem4};
    for (int i = 0; i < 4; ++i) {
      if (*items[i]) (*items[i])->onClick.Add(use(types[i], true));
      if (*adds[i]) (*adds[i])->onClick.Add(use(types[i], false));
    }
    if (transWarring)
      transWarring->onClick.Add([self]() {
        if (self && self->GameCtrl) self->GameCtrl->ShowWarningMoves(1.5f);
      });
    if (btnPause)
      btnPause->onClick.Add([self]() {
        if (self && self->GameCtrl) self->GameCtrl->PauseGame(0);
      });
  }
  // A stage canvas without its own scaler set-up gets the rule here, so the HUD keeps its
  // reference layout on screens wider or taller than 9:16.
  if (engine::Canvas* canvas = RootCanvas(this); canvas && !canvas->gameObject()->GetComponent<CanvasController>()) {
    // A canvas that carries a CanvasController keeps its own settings.
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight =
        engine::Canvas::MatchForScreen(engine::Device::screenWidth(), engine::Device::screenHeight());
  }
  // The hook is emptied at every scene change, so the subscription is made at every stage start.
  subUpdateItem_ = GameAction::ActionUpdateDataPlayer.Subscribe([this](DataPlayer& p) { UpdateItem(p); });
  // Without a controller the label shows level 0 and the second marker stays hidden.
  int lv = GameCtrl ? GameCtrl->level : 0;
  if (txtLevel) txtLevel->SetText(GameText::GetText(TypeText::HOME_LEVEL) + " " + std::to_string(lv));
  SetShown(transIndex1, true);
  // The second marker is hidden while the controller's index is 1 and shown for other values.
  SetShown(transIndex2, GameCtrl && GameCtrl->index != 1);
}

void ScreenGamePlay::UpdateItem(DataPlayer& player) {
  engine::Log::Info("Add");
  const DataTutorial& tut = GameData::GetData<DataTutorial>();
  struct Row {
    bool unlocked;
    int count;
    engine::Ref<engine::Text>* txt;
    std::array<engine::Ref<engine::Transform>, 2>* badges;
  };
  // Row order must match transLock, which is indexed by the same i. The text and badges are held
  // by pointer, so the loop works on the screen's own members.
  Row rows[4] = {{tut.IsUnlockItemUnScew, player.remainItemUnScew(), &txtUnScew, &transUnScew},
                 {tut.IsUnlockItemReplay, player.remainItemReplay(), &txtReplay, &transReplay},
                 {tut.IsUnlockItemUndo, player.remainItemUndo(), &txtUndo, &transUndo},
                 {tut.IsUnlockItemDrilling, player.remainItemDrilling(), &txtDrilling, &transDrilling}};
  for (int i = 0; i < 4; ++i) {
    Row& r = rows[i];
    if (i == 2 && r.unlocked) engine::Log::Info("Add 2");
    // An unlocked booster with 3 left shows badge 0 and the text "3".
    if (r.unlocked && r.count > 0) {
      if (*r.txt) (*r.txt)->SetText(std::to_string(r.count));
      SetShown((*r.badges)[0], true);
      SetShown((*r.badges)[1], false);
      SetShown(transLock[i], false);
    } else if (r.unlocked) {
      SetShown((*r.badges)[0], false);
      SetShown((*r.badges)[1], true);
      SetShown(transLock[i], false);
    } else {
      SetShown(transLock[i], true);
      SetShown((*r.badges)[0], false);
      SetShown((*r.badges)[1], false);
    }
  }
  // Despite its name, this label shows tickets, not gold.
  if (txtCoins) txtCoins->SetText(std::to_string(player.tickets));
}

void ScreenGamePlay::SetAnim(bool active) {
  // Time 0 restarts the clip even if it is already playing; a HUD without an Animator is left as
  // it is.
  if (auto* anim = gameObject()->GetComponent<engine::Animator>()) anim->Play(active ? "Anim_1" : "Anim_2", 0, 0);
}

void ScreenGamePlay::SetActive(bool isActive) { gameObject()->SetActive(isActive); }

}  // namespace game
