// The sound manager (surviving, placed in the start scene): background music on one channel,
// short effects by name on another, overlapping effects on pooled copies of the effects
// channel, and the player's sound switches in the preference store.
//
// Clips left unassigned in the scene are synthesised from the SoundBank (the game ships no
// recorded audio): once the first frame is drawn, one effect per frame (or an effect at once
// when it is played before its turn), then the music track that plays, rendered a few
// milliseconds per frame into a pending clip, one track kept at a time. The synthesised clips are made once per run and
// shared.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/Object.h"
#include "game/core/Singleton.h"

namespace game {

// The effect names, each equal to its constant's name.
struct AudioClipDefine {
  static constexpr const char* ButtonClick = "ButtonClick";
  static constexpr const char* ScewUp = "ScewUp";
  static constexpr const char* ScewDown = "ScewDown";
  static constexpr const char* HitWood = "HitWood";
  static constexpr const char* Win = "Win";
  static constexpr const char* Lose = "Lose";
  static constexpr const char* Warring = "Warring";
  static constexpr const char* ItemReplay = "ItemReplay";
  static constexpr const char* ItemDrilling = "ItemDrilling";
  static constexpr const char* ItemUnScew = "ItemUnScew";
  static constexpr const char* CharacterWin = "CharacterWin";
  static constexpr const char* Coins = "Coins";
  static constexpr const char* Reward = "Reward";
};

class SoundManager : public SingletonBindAlive<SoundManager> {
  PW_COMPONENT(SoundManager)
 public:
  enum class PlaySoundType : int { None = 0, Override = 1, Duplicate = 2, Single = 3, PoolSound = 4 };

  static constexpr const char* KeyVolumeMusic = "VolumeMusic";
  static constexpr const char* KeyVolumeSound = "VolumeSound";
  static constexpr const char* KeySoundEffectEnable = "SoundEffectEnable1";
  static constexpr const char* KeyBackgroundMusicEnable = "BackgroundMusicEnable1";
  static constexpr const char* KeyVibrationEnable = "VibrationEnable";
  static constexpr const char* KeySoundEffectVolume = "SoundEffectVolume";
  static constexpr const char* KeyBackgroundMusicVolume = "BackgroundMusicVolume";

  using Clip = std::shared_ptr<engine::AudioClip>;

  void Fields(engine::FieldIO& f) override;
  void Start() override;
  void Update() override;

  // Plays an effect by name ("ButtonClick", "ScewUp", ...); unknown names and empty names do
  // nothing, as does everything while effects are switched off.
  void PlayAudioClip(const std::string& nameClip);
  // Switches the music to track index (0, 1 in levels; 2, 3 at home); the same track again
  // does nothing.
  void PlayMusicMainMenu(int index);

  // The stored switches (0 or 1).
  int SoundEffectEnable() const;
  void SetSoundEffectEnable(int v);
  int BackgroundMusicEnable() const;
  void SetBackgroundMusicEnable(int v);
  int VibrationEnable() const;
  void SetVibrationEnable(int v);

  // Volume scale of each effect / music volume applied when a track starts (stored, 0..1).
  float SoundEffectVolume() const;
  void SetSoundEffectVolume(float v);
  float BackgroundVolume() const;
  void SetBackgroundVolume(float v);

  // Plays a clip on the effects channel by play type; true when it was played.
  bool PlaySoundEffect(const Clip& clip, PlaySoundType type);
  void PlayBackgroundMusic(bool resume, bool fadein, float fadeDuration);
  void PauseBackgroundMusic(bool fadeout, float fadeDuration);
  void SetupVolume();
  void SetVolumeSound(float v);
  void ApplyVolume();

  // The clip and play type of an effect name; false when the name is not in the table.
  bool Lookup(const std::string& name, Clip& clip, PlaySoundType& type) const;
  engine::AudioPool* pool() const { return pool_.get(); }

  Clip mBG1, mBG2, mBG3, mBG4;
  Clip mBtnClick, mScrewUp, mScrewDown1, mHitWood, mWin, mLose, Warring, ItemReplay, ItemDrilling, ItemUnScew,
      CharacterWin, Coins, Reward;
  int currBg = -1;
  engine::Ref<engine::AudioSource> backgroundMusic;
  engine::Ref<engine::AudioSource> soundEffect;
  // Fill clips left unassigned from the SoundBank (see the top of this file for when).
  bool synthesizeMissing = true;

  // Record of what sounded, for tests and the development log: effect names played and the
  // number of times a music track started from its beginning.
  std::vector<std::string> playedClips;
  int musicStarts = 0;

 private:
  void EnsureChannels();
  void EnsureClips();
  // After the first frame, once per frame: the next effect not yet made, or else a few
  // milliseconds of rendering the playing track while it is still a pending clip; when the
  // track is done, the other tracks' samples are let go.
  void RenderMusicPiece();
  // Makes one effect left unassigned; false when none is left.
  bool MakeEffectsPiece();
  struct EffectSlot {
    Clip* clip = nullptr;
    const char* name = nullptr;
  };
  // The effect clip fields with their effect names (`count` receives their number).
  EffectSlot* EffectSlots(size_t& count);
  EffectSlot slots_[13];
  std::unique_ptr<engine::AudioPool> pool_;
  std::function<bool()> fade_;  // running music fade-in step; false when done
  bool started_ = false;
};

}  // namespace game
