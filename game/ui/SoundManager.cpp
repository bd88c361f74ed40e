#include "game/ui/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace game {

PW_REGISTER_COMPONENT(SoundManager)

void SoundManager::PlayAudioClip(const std::string& nameClip) {
  if (nameClip.empty()) return;
  playedClips.push_back(nameClip);
}

void SoundManager::PlayMusicMainMenu(int index) {
  if (index == currBg) return;
  currBg = index;
  ++musicStarts;
  engine::Log::Info("[Sound] music track " + std::to_string(index));
}

}  // namespace game
