#include "game/board/Services.h"

#include "engine/core/Log.h"

namespace game::services {

void PlaySound(const std::string& name) { engine::Log::Info("[Sound] " + name); }

}  // namespace game::services
