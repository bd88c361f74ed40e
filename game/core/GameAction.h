// Application-wide event hooks. The board, the screens and the manager talk through these
// static multicast callbacks without holding references to each other. Raising a hook that
// nobody listens to does nothing.
//
// Scene-scoped hooks (emptied by ClearAction at the start of every scene load):
//   ActionStartGame, ActionGameOver, ActionPause, ActionWinGame, ActionResumeGame,
//   ActionUpdateDataPlayer, actionUpdateUIIAP.
// Run-long hooks (kept): ActionBackToHome, ActionStartToPlay, ActionStartScenePlay,
//   ActionUpdateSkin, ActionUpdateText. Scene objects that listen to these must remove
//   themselves when they go (hold the Subscription, or Remove the id in OnDisable/OnDestroy).
#pragma once

#include <functional>

#include "engine/core/Action.h"

namespace game {

class DataPlayer;

class GameAction {
 public:
  // Raised by StartHome after the home scene loaded, before the main frame opens.
  static engine::Action<> ActionBackToHome;
  // Raised by every level loader's done step after the board controller was initialised.
  static engine::Action<> ActionStartToPlay;
  // Raised when a level load is requested (LoadLevel, LoadLevelBlank) or, for LoadLevelNow,
  // in its done step before the board controller is initialised.
  static engine::Action<> ActionStartScenePlay;
  // Raised by whoever changed currencies, booster counts or unlocks.
  static engine::Action<DataPlayer&> ActionUpdateDataPlayer;
  // Raised by the skin shop when a skin is applied.
  static engine::Action<> ActionUpdateSkin;
  // Raised by the board controller's pause with the pause kind (0 opens the pause popup).
  static engine::Action<int> ActionPause;
  // Never raised: while it holds callbacks the board runs them in place of its game step.
  static engine::Action<> ActionStartGame;
  static engine::Action<> ActionGameOver;
  static engine::Action<> ActionWinGame;
  static engine::Action<> ActionResumeGame;
  // Raised when a real-time timer ran out and after a daily-pack claim.
  static engine::Action<> actionUpdateUIIAP;
  // Raised after the language changed; every localized label re-reads its text.
  static engine::Action<> ActionUpdateText;

  // Empties the scene-scoped hooks (see above); called at the start of every scene load.
  static void ClearAction();
  // Adds a callback to / removes it from ActionUpdateText.
  static engine::Action<>::Id AddEvtText(std::function<void()> fn);
  static void RemoveEvtText(engine::Action<>::Id id);
  // Empties every hook (a fresh start for tests).
  static void ClearAll();
};

}  // namespace game
