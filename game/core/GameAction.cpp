/*
 * Holds the single program-wide instance of each event hook and the calls that empty them.
 * Subscribers stay until they are removed or their hook is cleared, so the split between the two
 * clearing calls decides how long a callback lives.
 */
#include "game/core/GameAction.h"

namespace game {

engine::Action<> GameAction::ActionBackToHome;
engine::Action<> GameAction::ActionStartToPlay;
engine::Action<> GameAction::ActionStartScenePlay;
engine::Action<DataPlayer&> GameAction::ActionUpdateDataPlayer;
engine::Action<> GameAction::ActionUpdateSkin;
engine::Action<int> GameAction::ActionPause;
engine::Action<> GameAction::ActionStartGame;
engine::Action<> GameAction::ActionGameOver;
engine::Action<> GameAction::ActionWinGame;
engine::Action<> GameAction::ActionResumeGame;
engine::Action<> GameAction::actionUpdateUIIAP;
engine::Action<> GameAction::ActionUpdateText;

void GameAction::ClearAction() {
  ActionStartGame.Clear();
  ActionGameOver.Clear();
  ActionPause.Clear();
  ActionWinGame.Clear();
  ActionResumeGame.Clear();
  ActionUpdateDataPlayer.Clear();
  actionUpdateUIIAP.Clear();
}

// Keep the returned id: RemoveEvtText needs it to take the callback out again.
engine::Action<>::Id GameAction::AddEvtText(std::function<void()> fn) { return ActionUpdateText.Add(std::move(fn)); }

void GameAction::RemoveEvtText(engine::Action<>::Id id) { ActionUpdateText.Remove(id); }

// A new hook must be added here or in ClearAction, or its callbacks survive the reset.
void GameAction::ClearAll() {
  ClearAction();
  ActionBackToHome.Clear();
  ActionStartToPlay.Clear();
  ActionStartScenePlay.Clear();
  ActionUpdateSkin.Clear();
  ActionUpdateText.Clear();
}

}  // namespace game
