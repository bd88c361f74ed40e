// Clears the game's run-long state (hooks, records, text table, timers, analytics lines) so a
// test or a restart begins as a fresh run. Call after engine::Runtime::ResetAll().
#pragma once

namespace game {
void ResetGameState();
}
