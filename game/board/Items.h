// Boosters. An active booster takes over the stage's per-frame routine until it has done its
// job: unscrew and drilling wait for the player, replay and undo act on the next frame.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "game/board/Elements.h"

namespace game {

class GameController;

class BaseItem : public ICanGetSetGameController, public std::enable_shared_from_this<BaseItem> {
 public:
  GameController* GetGameController() const override { return game.Get(); }
  void SetGameController(GameController* main) override { game = main; }
  virtual void ActiveItem() {}
  // Owner = main; main's actionUpdateItem runs this booster's UpdateItem.
  void RegisterGame(GameController* main) override;
  virtual void UpdateItem(engine::Vec2 /*point*/) {}
  void UnRegisterGame();
  void Done();

  std::function<void()> actionDone;

 private:
  engine::Ref<GameController> game;
};

// Takes the first screw within 0.5 of the pointer while the pointer is held.
class ItemUnCrew : public BaseItem {
 public:
  void UpdateItem(engine::Vec2 point) override;
};

// Reloads the same stage.
class ItemReplay : public BaseItem {
 public:
  void UpdateItem(engine::Vec2 point) override;
};

// Rolls the board back through the controller's undo.
class ItemUndo : public BaseItem {
 public:
  void UpdateItem(engine::Vec2 point) override;
};

// Drills a board hole where the player taps bare board.
class ItemDrillingMachine : public BaseItem {
 public:
  void UpdateItem(engine::Vec2 point) override;
};

}  // namespace game
