/*
 * Runs the boosters through a single callback slot on the controller. RegisterGame fills
 * actionUpdateItem, and the controller then calls the booster's UpdateItem with a point. When the
 * job is done, UpdateItem empties the slot and runs actionDone, in that order.
 */
#include "game/board/Items.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardShell.h"
#include "game/board/GameController.h"
#include "game/ui/GameText.h"

namespace game {

void BaseItem::RegisterGame(GameController* main) {
  game = main;
  if (!main) return;
  // The callback shares ownership, so a registered booster stays alive even if its creator lets go
  // of it. The booster must already be held by a shared_ptr, or shared_from_this throws.
  std::shared_ptr<BaseItem> self = shared_from_this();
  main->actionUpdateItem = [self](engine::Vec2 p) { self->UpdateItem(p); };
}

void BaseItem::UnRegisterGame() {
  if (game) game->actionUpdateItem = nullptr;
}

void BaseItem::Done() {
  if (actionDone) {
    // Runs a copy, so the callback may replace or clear actionDone while it is running.
    auto done = actionDone;
    done();
  }
}

void ItemUnCrew::UpdateItem(engine::Vec2 point) {
  GameController* g = GetGameController();
  if (!g || !engine::Input::GetMouseButton(0)) return;
  ElementScrew* s = g->GetELementScew(point, 0.5f);
  if (!s) return;
  auto& list = g->AllElementScew;
  // The screw leaves the list and any hold on it ends before its object is switched off. The
  // object is not destroyed.
  list.erase(std::remove(list.begin(), list.end(), s), list.end());
  g->ForgetScrew(s);
  s->gameObject()->SetActive(false);
  UnRegisterGame();
  Done();
  GameController::PlaySound("ItemUnScew");
}

void ItemReplay::UpdateItem(engine::Vec2 /*point*/) {
  GameController* g = GetGameController();
  if (!g) return;
  g->Shell().LoadLevel(g->level, g->index);
  engine::Log::Info("Replay");
  UnRegisterGame();
  Done();
}

void ItemUndo::UpdateItem(engine::Vec2 /*point*/) {
  GameController* g = GetGameController();
  if (!g) return;
  engine::Log::Info("Undo");
  g->Undo();
  UnRegisterGame();
  Done();
}

void ItemDrillingMachine::UpdateItem(engine::Vec2 point) {
  GameController* g = GetGameController();
  if (!g || !engine::Input::GetMouseButtonDown(0)) return;
  // A refused spot leaves the booster registered, so the player can tap elsewhere. Testing for the
  // press rather than the held button gives one try, and at most one notice, per tap.
  if (g->DoDrillingDown(point)) {
    UnRegisterGame();
    Done();
    GameController::PlaySound("ItemDrilling");
  } else {
    g->Shell().Notif(GameText::GetText(TypeText::GAMEPLAY_WARNING_DRILLING_MACHINE));
  }
}

}  // namespace game
