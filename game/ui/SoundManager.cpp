/*
 * Plays effects and background music through two audio sources, and makes clips the scene did not
 * assign when synthesizeMissing is set. Start sets up channels, then clips, then volumes;
 * PlayAudioClip and PlayMusicMainMenu call it themselves, so they work before the engine does.
 * Update steps the music fade and then does a small piece of sound synthesis, effects first and
 * the current track after. Rendered clips live in a cache shared by the managers, while volumes
 * and switches live in Prefs.
 */
#include "game/ui/SoundManager.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Storage.h"
#include "game/audio/SoundBank.h"

namespace game {

PW_REGISTER_COMPONENT(SoundManager)

namespace {

// Synthesised clips, made once per run and shared by every manager (tests create many). Music
// tracks start as pending clips; only the track that plays is rendered (in pieces, by
// RenderMusicPiece) and only one track's samples are kept at a time.
struct BankCache {
  std::map<std::string, SoundManager::Clip> effects;
  std::vector<SoundManager::Clip> music;
  std::unique_ptr<MusicJob> job;
  double lastPieceSeconds = 0;  // the music piece rendered in the previous frame
};
BankCache& Bank() {
  static BankCache c;
  return c;
}

SoundManager::Clip Effect(const std::string& name) {
  auto& fx = Bank().effects;
  auto it = fx.find(name);
  if (it != fx.end()) return it->second;
  return fx[name] = SoundBank::MakeEffect(name);
}

SoundManager::Clip Music(int index) {
  auto& m = Bank().music;
  // The first call lists a pending clip for every track, so that position in the vector equals the
  // track index; RenderMusicPiece relies on this to get the index back from a clip.
  if (m.empty())
    for (int i = 0; i < SoundBank::kMusicCount; ++i) m.push_back(SoundBank::PendingMusic(i));
  return index >= 0 && index < static_cast<int>(m.size()) ? m[index] : nullptr;
}

// Wall time per frame spent rendering music: a small share of a 60 fps frame, less on frames
// whose other work is already long (a fade over the whole screen, a scene's first frames), so
// that a frame stays within kFrameWorkAim when it can; never less than kMusicMinBudgetSeconds,
// so the track is still ready within seconds.
constexpr double kMusicBudgetSeconds = 0.003;
constexpr double kMusicMinBudgetSeconds = 0.0005;
constexpr double kFrameWorkAim = 0.012;

}  // namespace

void SoundManager::Fields(engine::FieldIO& f) {
  f("mBG1", mBG1);
  f("mBG2", mBG2);
  f("mBG3", mBG3);
  f("mBG4", mBG4);
  f("mBtnClick", mBtnClick);
  f("mScrewUp", mScrewUp);
  f("mScrewDown1", mScrewDown1);
  f("mHitWood", mHitWood);
  f("mWin", mWin);
  f("mLose", mLose);
  f("Warring", Warring);
  f("ItemReplay", ItemReplay);
  f("ItemDrilling", ItemDrilling);
  f("ItemUnScew", ItemUnScew);
  f("CharacterWin", CharacterWin);
  f("Coins", Coins);
  f("Reward", Reward);
  f("backgroundMusic", backgroundMusic);
  f("soundEffect", soundEffect);
  f("synthesizeMissing", synthesizeMissing);
}

void SoundManager::EnsureChannels() {
  // A manager placed without its channel objects (tests, a bare scene) makes its own.
  if (!backgroundMusic || !soundEffect)
    engine::Log::Info("[SoundManager] channel objects not assigned; making them under " + gameObject()->name());
  if (!backgroundMusic) {
    auto* go = engine::GameObject::Create("BackgroundMusic", transform());
    auto* src = go->AddComponent<engine::AudioSource>();
    src->isMusic = true;
    src->loop = true;
    backgroundMusic = src;
  }
  if (!soundEffect) {
    auto* go = engine::GameObject::Create("SoundEffect", transform());
    soundEffect = go->AddComponent<engine::AudioSource>();
  }
  // The pool is tied to the source it was built from, so it is rebuilt when soundEffect points at
  // another one.
  if (!pool_ || pool_->prototype() != soundEffect.Get()) pool_ = std::make_unique<engine::AudioPool>(soundEffect.Get());
}

SoundManager::EffectSlot* SoundManager::EffectSlots(size_t& count) {
  static constexpr const char* kNames[] = {
      AudioClipDefine::ButtonClick, AudioClipDefine::ScewUp,       AudioClipDefine::ScewDown,
      AudioClipDefine::HitWood,     AudioClipDefine::Win,          AudioClipDefine::Lose,
      AudioClipDefine::Warring,     AudioClipDefine::ItemReplay,   AudioClipDefine::ItemDrilling,
      AudioClipDefine::ItemUnScew,  AudioClipDefine::CharacterWin, AudioClipDefine::Coins,
      AudioClipDefine::Reward};
  // Must keep the order of kNames, since entries are paired by position; the assert below checks
  // only the lengths. A new effect needs an entry in both arrays, room in slots_ and a row in
  // Lookup.
  Clip* clips[] = {&mBtnClick,  &mScrewUp,     &mScrewDown1, &mHitWood,     &mWin,  &mLose, &Warring,
                   &ItemReplay, &ItemDrilling, &ItemUnScew,  &CharacterWin, &Coins, &Reward};
  static_assert(std::size(kNames) == std::size(clips));
  count = std::size(kNames);
  for (size_t i = 0; i < count; ++i) slots_[i] = {clips[i], kNames[i]};
  return slots_;
}

void SoundManager::EnsureClips() {
  if (!synthesizeMissing) return;
  // Effects come after the first frame (MakeEffectsPiece) or when first played; music tracks
  // are pending clips at once.
  Clip* tracks[4] = {&mBG1, &mBG2, &mBG3, &mBG4};
  for (int i = 0; i < 4; ++i)
    if (!*tracks[i]) *tracks[i] = Music(i);
}

// Fills the first missing effect in slot order and stops there, which spreads the rendering over
// frames. True tells RenderMusicPiece to leave music for a later frame.
bool SoundManager::MakeEffectsPiece() {
  if (!synthesizeMissing) return false;
  size_t n = 0;
  EffectSlot* slots = EffectSlots(n);
  for (size_t i = 0; i < n; ++i)
    if (!*slots[i].clip) {
      *slots[i].clip = Effect(slots[i].name);
      return true;
    }
  return false;
}

void SoundManager::Start() {
  // Repeated calls return here, so an early call from a play method and the engine's own Start do
  // the setup once.
  if (started_) return;
  started_ = true;
  // Channels come first, because the volume calls below write to their sources and skip a missing
  // one.
  EnsureChannels();
  EnsureClips();
  SetupVolume();
  SetVolumeSound(0.7f);
}

void SoundManager::Update() {
  if (fade_ && !fade_()) fade_ = nullptr;
  RenderMusicPiece();
}

void SoundManager::RenderMusicPiece() {
  // The first frame is drawn before any sound is made; then one effect per frame, then music.
  if (engine::Time::frameCount <= 1) return;
  BankCache& c = Bank();
  // Taking the value and leaving zero means that a frame which returns below without rendering
  // music counts as zero in the next one.
  const double lastPiece = std::exchange(c.lastPieceSeconds, 0.0);
  if (MakeEffectsPiece()) return;
  engine::AudioSource* m = backgroundMusic.Get();
  // Work goes on only for a chosen track that still lacks samples. A paused source counts too, so
  // a track can be finished while it is paused.
  if (!m || !m->clip || m->clip->ready() || !(m->isPlaying() || m->isPaused())) return;
  auto at = std::find(c.music.begin(), c.music.end(), m->clip);
  if (at == c.music.end()) return;  // a clip the scene assigned
  int index = static_cast<int>(at - c.music.begin());
  // A job belongs to one track, so a change of track replaces an unfinished one.
  if (!c.job || c.job->index() != index) c.job = std::make_unique<MusicJob>(index, m->clip);
  // The previous frame's work without its own music piece predicts this frame's.
  const double others = std::max(0.0, static_cast<double>(engine::Time::lastFrameWork) - lastPiece);
  // With a 0.014 s last frame of which 0.003 s was music, others is 0.011 and the budget 0.001 s.
  // At 0.020 s of other work the difference is negative and is raised to 0.0005 s; at 0.005 s it
  // is 0.007 and is cut to 0.003 s.
  const double budget = std::clamp(kFrameWorkAim - others, kMusicMinBudgetSeconds, kMusicBudgetSeconds);
  const auto start = std::chrono::steady_clock::now();
  const bool more = c.job->Advance(budget);
  c.lastPieceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (more) return;
  engine::Log::Info("[Sound] music track " + std::to_string(index) + " ready at frame " +
                    std::to_string(engine::Time::frameCount));
  c.job.reset();
  // Other tracks are unloaded only now that this one is complete, leaving the samples of a single
  // track in the cache.
  for (auto& other : c.music)
    if (other && other != m->clip && other->ready()) other->Unload();
}

// ---------------------------------------------------------------- volumes

void SoundManager::SetupVolume() {
  // Seeds full volume when no value is stored. Both keys must exist before ApplyVolume, which
  // reads a missing one as 0.
  if (!engine::Prefs::HasKey(KeyVolumeMusic)) {
    SetSoundEffectVolume(1);
    SetBackgroundVolume(1);
    engine::Prefs::SetFloat(KeyVolumeMusic, 1);
  }
  if (!engine::Prefs::HasKey(KeyVolumeSound)) {
    engine::Prefs::SetFloat(KeyVolumeSound, 1);
  }
  ApplyVolume();
}

void SoundManager::SetVolumeSound(float v) {
  SetSoundEffectVolume(v);
  engine::Prefs::SetFloat(KeyVolumeSound, v);
  ApplyVolume();
}

void SoundManager::ApplyVolume() {
  if (auto* m = backgroundMusic.Get()) m->volume = engine::Prefs::GetFloat(KeyVolumeMusic, 0);
  if (auto* e = soundEffect.Get()) e->volume = engine::Prefs::GetFloat(KeyVolumeSound, 0);
}

float SoundManager::SoundEffectVolume() const { return engine::Prefs::GetFloat(KeySoundEffectVolume, 1); }

void SoundManager::SetSoundEffectVolume(float v) {
  // The level is kept within 0 to 1 before it is stored and applied, so 1.5 is saved as 1.
  v = std::clamp(v, 0.f, 1.f);
  engine::Prefs::SetFloat(KeySoundEffectVolume, v);
  if (auto* e = soundEffect.Get()) e->volume = v;
}

float SoundManager::BackgroundVolume() const { return engine::Prefs::GetFloat(KeyBackgroundMusicVolume, 1); }

void SoundManager::SetBackgroundVolume(float v) {
  v = std::clamp(v, 0.f, 1.f);
  engine::Prefs::SetFloat(KeyBackgroundMusicVolume, v);
  if (auto* m = backgroundMusic.Get()) m->volume = v;
}

// ---------------------------------------------------------------- switches

int SoundManager::SoundEffectEnable() const { return engine::Prefs::GetInt(KeySoundEffectEnable, 1); }

void SoundManager::SetSoundEffectEnable(int v) { engine::Prefs::SetInt(KeySoundEffectEnable, v); }

int SoundManager::BackgroundMusicEnable() const { return engine::Prefs::GetInt(KeyBackgroundMusicEnable, 1); }

void SoundManager::SetBackgroundMusicEnable(int v) {
  if (v == BackgroundMusicEnable()) return;
  // Stored before the call below, because PlayBackgroundMusic checks this switch and would return
  // while it still read 0. Only the value 1 starts the music; any other pauses it.
  engine::Prefs::SetInt(KeyBackgroundMusicEnable, v);
  if (v == 1)
    PlayBackgroundMusic(false, false, 1);
  else
    PauseBackgroundMusic(false, 1);
}

int SoundManager::VibrationEnable() const { return engine::Prefs::GetInt(KeyVibrationEnable, 1); }

void SoundManager::SetVibrationEnable(int v) {
  if (v != VibrationEnable()) engine::Prefs::SetInt(KeyVibrationEnable, v);
}

// ---------------------------------------------------------------- effects

bool SoundManager::Lookup(const std::string& name, Clip& clip, PlaySoundType& type) const {
  struct Row {
    const char* name;
    const Clip* clip;
    PlaySoundType type;
  };
  // Only ButtonClick is Single, so fast taps do not pile up; the others may overlap through the
  // pool.
  const Row table[] = {{AudioClipDefine::ButtonClick, &mBtnClick, PlaySoundType::Single},
                       {AudioClipDefine::ScewUp, &mScrewUp, PlaySoundType::Duplicate},
                       {AudioClipDefine::ScewDown, &mScrewDown1, PlaySoundType::Duplicate},
                       {AudioClipDefine::HitWood, &mHitWood, PlaySoundType::Duplicate},
                       {AudioClipDefine::Win, &mWin, PlaySoundType::Duplicate},
                       {AudioClipDefine::Lose, &mLose, PlaySoundType::Duplicate},
                       {AudioClipDefine::Warring, &Warring, PlaySoundType::Duplicate},
                       {AudioClipDefine::ItemReplay, &ItemReplay, PlaySoundType::Duplicate},
                       {AudioClipDefine::ItemDrilling, &ItemDrilling, PlaySoundType::Duplicate},
                       {AudioClipDefine::ItemUnScew, &ItemUnScew, PlaySoundType::Duplicate},
                       {AudioClipDefine::CharacterWin, &CharacterWin, PlaySoundType::Duplicate},
                       {AudioClipDefine::Coins, &Coins, PlaySoundType::Duplicate},
                       {AudioClipDefine::Reward, &Reward, PlaySoundType::Duplicate}};
  for (const Row& r : table)
    if (name == r.name) {
      // The clip can still be null here; true only says that the name is known.
      clip = *r.clip;
      type = r.type;
      return true;
    }
  return false;
}

void SoundManager::PlayAudioClip(const std::string& nameClip) {
  if (nameClip.empty() || SoundEffectEnable() == 0) return;
  Start();  // a call in the manager's first frame, before its own Start
  Clip clip;
  PlaySoundType type;
  if (!Lookup(nameClip, clip, type)) return;
  if (!clip && synthesizeMissing) {  // played before its turn to be made
    size_t n = 0;
    EffectSlot* slots = EffectSlots(n);
    // Storing the clip in its slot as well means the next Lookup finds it and MakeEffectsPiece
    // passes over it.
    for (size_t i = 0; i < n; ++i)
      if (nameClip == slots[i].name) clip = *slots[i].clip = Effect(slots[i].name);
  }
  if (nameClip == AudioClipDefine::ScewUp) engine::Log::Info("Screw Up : " + (clip ? clip->name() : std::string()));
  // Only effects that were started are recorded, so a Single dropped on a busy channel leaves no
  // entry.
  if (PlaySoundEffect(clip, type)) playedClips.push_back(nameClip);
}

bool SoundManager::PlaySoundEffect(const Clip& clip, PlaySoundType type) {
  if (!clip || SoundEffectEnable() == 0) return false;
  engine::AudioSource* fx = soundEffect.Get();
  if (!fx) return false;
  // The type matters only while the main channel is busy; when it is idle the clip plays there
  // whatever its type.
  if (fx->isPlaying()) {
    switch (type) {
      case PlaySoundType::Single:
        return false;
      case PlaySoundType::Duplicate: {
        if (!pool_) return false;
        // The pooled copy plays the clip once and goes back to the pool after its length.
        return pool_->PlayOneShot(clip, SoundEffectVolume()) != nullptr;
      }
      case PlaySoundType::Override:
        fx->Stop();
        break;
      case PlaySoundType::None:
      case PlaySoundType::PoolSound:
        break;
    }
  }
  fx->PlayOneShot(clip, SoundEffectVolume());
  return true;
}

// ---------------------------------------------------------------- music

void SoundManager::PlayMusicMainMenu(int index) {
  if (index == currBg) return;
  // Must come before the tracks are copied below, since EnsureClips fills the empty ones.
  Start();
  currBg = index;
  Clip tracks[4] = {mBG1, mBG2, mBG3, mBG4};
  if (index >= 0 && index < 4 && backgroundMusic) backgroundMusic->clip = tracks[index];
  PlayBackgroundMusic(false, false, 1);
}

void SoundManager::PlayBackgroundMusic(bool resume, bool fadein, float fadeDuration) {
  engine::AudioSource* m = backgroundMusic.Get();
  // Music already playing is left alone, with its volume and fade untouched.
  if (!m || !m->clip || BackgroundMusicEnable() == 0 || m->isPlaying()) return;
  if (resume && m->isPaused()) {
    m->UnPause();
  } else {
    m->Play();
    ++musicStarts;
    engine::Log::Info("[Sound] music track " + std::to_string(currBg));
  }
  float target = BackgroundVolume();
  if (fadein && fadeDuration > 0) {
    m->volume = 0;
    engine::Ref<engine::AudioSource> ref = m;
    float t = 0;
    fade_ = [ref, t, target, fadeDuration]() mutable {
      engine::AudioSource* s = ref.Get();
      if (!s) return false;
      t += engine::Time::deltaTime;
      // With target 0.8 and a fade of 2 s, 0.5 s gives 0.8 * 0.25 = 0.2; min holds the volume at
      // target when the last frame overshoots.
      s->volume = target * std::min(1.f, t / fadeDuration);
      return t < fadeDuration;
    };
  } else {
    // A fade left over from an earlier start would overwrite this volume on the next Update.
    fade_ = nullptr;
    m->volume = target;
  }
}

void SoundManager::PauseBackgroundMusic(bool, float) {
  // Without this, Update would go on raising the volume of the paused source.
  fade_ = nullptr;
  if (engine::AudioSource* m = backgroundMusic.Get(); m && m->isPlaying()) m->Pause();
}

}  // namespace game
