// Sound over SDL_mixer: AudioClip (from a WAV/OGG file or synthesised samples) and
// AudioSource (a player on its own mixer channel). Music plays on its own channel.
// Under the dummy audio driver everything runs and reports playing state by time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class AudioClip {
 public:
  static std::shared_ptr<AudioClip> LoadAsset(const std::string& path);
  // Mono float samples in -1..1 at `rate` Hz.
  static std::shared_ptr<AudioClip> FromSamples(const std::string& name, std::vector<float> samples, int rate = 44100);
  const std::string& assetPath() const { return path_; }
  const std::string& name() const { return name_; }
  float length() const;  // seconds
  void* impl = nullptr;

 private:
  std::string path_, name_;
  float length_ = 0;
  friend class AudioBackend;
};

class AudioSource : public Component {
  PW_COMPONENT(AudioSource)
 public:
  void Fields(FieldIO& f) override;
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool isMusic = false;  // plays on the music channel

  void Play();
  void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
  void Pause();
  void UnPause();
  void Stop();
  bool isPlaying() const;
};

}  // namespace engine
