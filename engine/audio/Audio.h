// Sound over SDL_mixer: AudioClip (from a WAV/OGG file or from samples) and
// AudioSource (a player on its own mixer channel). Music plays on its own channel.
//
// Playing state is kept by time: a voice plays from the Time::time it started for its clip's
// length (forever when looping), so isPlaying answers the same with a real device, with the
// dummy driver (SDL_AUDIODRIVER=dummy: tests and headless runs) and when the mixer cannot open
// at all (then sources run by time only, after one diagnostic). The mixer is opened by the app
// runner (Audio::Open) or on first use.
//
// Clip assets (AudioClip::LoadAsset, and clip fields in scenes): a resource path without
// extension, "Sounds/ButtonClick", found as Sounds/ButtonClick.wav or .ogg. A missing or unreadable clip gives one
// diagnostic and no clip (silence). Loaded clips are cached by file and modification time and survive
// Runtime::ResetAll.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class PcmPack;

class AudioClip {
 public:
  AudioClip();
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  static std::shared_ptr<AudioClip> LoadAsset(const std::string& path);
  // Mono float samples in -1..1 at `rate` Hz.
  static std::shared_ptr<AudioClip> FromSamples(const std::string& name, std::vector<float> samples, int rate = 44100);
  // A clip whose samples come later (SetSamples): it has its length and plays by time at once,
  // silently; sources playing it when the samples arrive start sounding then, from its start.
  static std::shared_ptr<AudioClip> Pending(const std::string& name, float seconds);
  // Gives a pending (or unloaded) clip its samples; the length becomes theirs.
  void SetSamples(std::vector<float> samples, int rate);
  // Lets go of the samples of a clip made from samples (the mixer's copy included): it is
  // pending again and keeps its length. A clip from a file ignores this.
  void Unload();
  // False while the samples of a pending clip have not arrived.
  bool ready() const { return !pending_; }
  static void ClearCache();
  // The clip's samples in the mixer's format as the mixer plays them (unpacked when the mixer
  // holds them packed); empty while the mixer holds none.
  std::vector<uint8_t> MixerBytes() const;

  const std::string& assetPath() const { return path_; }
  const std::string& name() const { return name_; }
  float length() const;  // seconds
  // The mixer's chunk (Mix_Chunk*), made on first play while the mixer is open. For a clip
  // held packed it is a short silent loop that the clip's samples are written over as it plays.
  void* impl = nullptr;

 private:
  std::string path_, name_;
  float length_ = 0;
  std::string file_;  // a WAV/OGG file, loaded into the mixer on demand
  // Samples encoded as a WAV in memory, loaded on demand. Once the mixer holds them they are
  // dropped (the mixer's copy is the one kept) and written back only if the mixer closes.
  std::vector<uint8_t> wav_;
  // A track filled in pieces, held packed (16-bit mixer formats): unpacked into the channel
  // that plays it, a block at a time. Shared with the channels playing it.
  std::shared_ptr<const PcmPack> packed_;
  int packedRate_ = 0;
  bool pending_ = false;
  bool loadFailed_ = false;
  friend class AudioBackend;
  friend class ClipFill;
};

// Gives a pending clip its samples in pieces (a long track without a stalled frame): while the
// mixer is open each Step converts at most `samples` of them straight into the mixer's own
// format, so the track is held once as the mixer plays it (no WAV copy, no converter buffer
// of several times its size); in a 16-bit format it is packed without loss as it is converted
// (PcmPack) and the mixer plays it unpacked block by block. When done, the clip is ready as
// after SetSamples. With the mixer closed the samples are handed over as SetSamples takes them.
class ClipFill {
 public:
  ClipFill(std::shared_ptr<AudioClip> clip, std::vector<float> samples, int rate);
  // The samples in consecutive blocks; each block is let go once the mixer's format holds it, so
  // the track is never held whole both ways. Should the mixer close or change after a block has
  // gone, the samples are lost: the clip stays pending and lost() is true.
  ClipFill(std::shared_ptr<AudioClip> clip, std::vector<std::vector<float>> blocks, int rate);
  ~ClipFill();
  ClipFill(const ClipFill&) = delete;
  ClipFill& operator=(const ClipFill&) = delete;
  // Returns true while work remains.
  bool Step(size_t samples);
  bool lost() const;

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

// One sound being played by a source (its own clip, or a one-shot).
struct AudioVoice {
  std::shared_ptr<AudioClip> clip;
  int channel = -1;
  float start = 0;  // Time::time when it started (moved on by pauses)
  float pausedAt = 0;
  bool paused = false;
  bool loop = false;
  float scale = 1;          // one-shot volume scale
  bool ownChannel = false;  // a one-shot's borrowed channel is given back when it ends
};

class AudioSource : public Component {
  PW_COMPONENT(AudioSource)
 public:
  AudioSource();
  ~AudioSource() override;
  void Fields(FieldIO& f) override;
  // Assigning another clip stops the one playing (isPlaying turns false at once; the mixer
  // lets go of it by the end of the frame), so Play starts the new clip from its beginning.
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool isMusic = false;  // plays on the music channel
  bool mute = false;

  // Plays `clip` from its start on this source's channel (restarting it if it was playing).
  // Like every play call, ignored (with one warning per source) while the source is disabled
  // or its object inactive.
  void Play();
  // Plays `c` once over whatever the source is playing, at volume x volumeScale.
  void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
  void Pause();    // pauses everything the source plays; isPlaying turns false
  void UnPause();  // resumes where it paused
  void Stop();     // stops the clip and every one-shot
  // The clip or a one-shot is sounding (not paused, not finished).
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the source's own clip (0 when it is not playing).
  float time() const;
  // The mixer channel of the source's own clip, -1 before the first Play.
  int channel() const { return channel_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioBackend;
  bool CanPlay(const char* what);
  bool MainCurrent() const { return hasMain_ && main_.clip == clip; }
  void DropSwappedClip();
  bool warnedInactive_ = false;
  int channel_ = -1;
  bool hasMain_ = false;
  AudioVoice main_;
  std::vector<AudioVoice> shots_;
};

// The mixer itself.
class Audio {
 public:
  // Opens the audio device and the mixer. False: no mixer; sources then run by time only
  // (reported once). Calling it again while open does nothing.
  static bool Open();
  // Stops everything and closes the mixer (clips keep what they need to reopen).
  static void Close();
  static bool IsOpen();
  // True after Open failed: sources run by time only.
  static bool TimingOnly();
  // Per-frame upkeep (volumes, finished one-shots, pool returns); hooked to
  // Runtime::afterLateUpdate on first use.
  static void Tick();
  // Mixer channels held by sources and one-shots right now (the music channel included when used).
  static int ChannelsInUse();
  static constexpr int kMusicChannel = 0;
};

// A pool of reusable copies of an AudioSource, for effects that must overlap: Get an idle copy
// (a new one is made when none is idle), play on it, and give it back, or let PlayOneShot do
// all three (the copy returns after the clip's length). Copies are child objects of the
// prototype's object and take the prototype's settings (volume, mute) each time they are
// handed out. Copies destroyed with their parent simply leave the pool.
class AudioPool {
 public:
  explicit AudioPool(AudioSource* prototype);
  ~AudioPool();
  AudioPool(const AudioPool&) = delete;
  AudioPool& operator=(const AudioPool&) = delete;

  AudioSource* Get();
  void Release(AudioSource* copy);
  void ReleaseAfter(AudioSource* copy, float seconds);
  // Takes a copy, plays `clip` once on it with `volumeScale`, gives it back after the clip's
  // length. Returns the copy (null when there is no prototype any more or no clip).
  AudioSource* PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);

  int size() const;       // live copies
  int idleCount() const;  // live copies not handed out
  AudioSource* prototype() const { return proto_.Get(); }

 private:
  friend class AudioBackend;
  struct Entry {
    Ref<AudioSource> src;
    bool busy = false;
    float releaseAt = -1;  // Time::time at which a timed return happens, -1: none
  };
  void Prune();
  void Tick();
  Ref<AudioSource> proto_;
  std::vector<Entry> entries_;
};

}  // namespace engine
