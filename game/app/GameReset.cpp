/*
 * Clears each module's static state in turn, through static members alone, so no live manager is
 * needed; new run-long state needs its own call here.
 */
#include "game/app/GameReset.h"

#include "game/app/GameMananger.h"
#include "game/core/GameAction.h"
#include "game/data/Data.h"
#include "game/data/GameTimer.h"
#include "game/platform/GameHelper.h"
#include "game/ui/GameText.h"

namespace game {

void ResetGameState() {
  GameAction::ClearAll();
  GameData::Clear();
  GameText::Language.clear();
  GameTimer::ResetAll();
  GameHelper::ClearEvents();
  GameMananger::StartIn("");
}

}  // namespace game
