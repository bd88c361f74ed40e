// The sound manager (surviving, placed in the start scene). This cut keeps the names the
// rest of the game calls and records what was asked for; the clips, channels and settings
// follow with the sound work.
#pragma once

#include <string>
#include <vector>

#include "game/ui/Singleton.h"

namespace game {

class SoundManager : public SingletonBindAlive<SoundManager> {
  PW_COMPONENT(SoundManager)
 public:
  // Plays an effect by name ("ButtonClick", "ScewUp", ...); recorded in playedClips.
  void PlayAudioClip(const std::string& nameClip);
  // Switches the music to track index (0, 1 in levels; 2, 3 at home); the same track again
  // does nothing.
  void PlayMusicMainMenu(int index);

  int currBg = -1;
  std::vector<std::string> playedClips;
  int musicStarts = 0;  // how many times a track was (re)started
};

}  // namespace game
