// The game's sounds as engine clips, synthesised on request (no recorded audio ships): the
// effects by the names the game plays them, and the four music tracks (0 and 1 for levels, 2 and
// 3 for the home screen). The sound manager builds its clips from here at start-up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace game {

class SoundBank {
 public:
  static constexpr int kMusicCount = 4;

  // Every effect name, in the effect table's order ("ButtonClick", "ScewUp", ...).
  static std::vector<std::string> EffectNames();
  // The effect clip called `name` (44100 Hz mono); null with a diagnostic for an unknown name.
  static std::shared_ptr<engine::AudioClip> MakeEffect(const std::string& name);
  // A variant take of an effect: "HitWood" changes pitch per variant, others ignore it.
  static std::shared_ptr<engine::AudioClip> MakeEffect(const std::string& name, int variant);
  // Music track `index` (0..3) as one seamless loop (22050 Hz mono), named "Music<index>";
  // null with a diagnostic for any other index.
  static std::shared_ptr<engine::AudioClip> MakeMusic(int index);
  // All four tracks, index order, synthesised on parallel threads (the clips themselves are made
  // on the calling thread): the same clips as MakeMusic, in about the time of the slowest one.
  static std::vector<std::shared_ptr<engine::AudioClip>> MakeAllMusic();
};

}  // namespace game
