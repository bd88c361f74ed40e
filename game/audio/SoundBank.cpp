#include "game/audio/SoundBank.h"

#include <future>

#include "engine/core/Log.h"
#include "game/audio/Effects.h"
#include "game/audio/Music.h"

namespace game {

std::vector<std::string> SoundBank::EffectNames() { return synth::EffectNames(); }

std::shared_ptr<engine::AudioClip> SoundBank::MakeEffect(const std::string& name) { return MakeEffect(name, 0); }

std::shared_ptr<engine::AudioClip> SoundBank::MakeEffect(const std::string& name, int variant) {
  synth::Buffer samples = synth::RenderEffect(name, synth::kEffectRate, variant);
  if (samples.empty()) {
    engine::Log::Warning("SoundBank: unknown effect '" + name + "'");
    return nullptr;
  }
  return engine::AudioClip::FromSamples(name, std::move(samples), static_cast<int>(synth::kEffectRate));
}

std::shared_ptr<engine::AudioClip> SoundBank::MakeMusic(int index) {
  if (index < 0 || index >= kMusicCount) {
    engine::Log::Warning("SoundBank: no music track " + std::to_string(index) + " (tracks are 0.." +
                         std::to_string(kMusicCount - 1) + ")");
    return nullptr;
  }
  synth::Buffer samples = synth::RenderMusic(index, synth::kMusicRate);
  return engine::AudioClip::FromSamples("Music" + std::to_string(index), std::move(samples),
                                        static_cast<int>(synth::kMusicRate));
}

std::vector<std::shared_ptr<engine::AudioClip>> SoundBank::MakeAllMusic() {
  std::vector<std::future<synth::Buffer>> jobs;
  for (int i = 0; i < kMusicCount; ++i)
    jobs.push_back(std::async(std::launch::async, [i] { return synth::RenderMusic(i, synth::kMusicRate); }));
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  for (int i = 0; i < kMusicCount; ++i)
    clips.push_back(engine::AudioClip::FromSamples("Music" + std::to_string(i), jobs[i].get(),
                                                   static_cast<int>(synth::kMusicRate)));
  return clips;
}

}  // namespace game

static_assert(game::SoundBank::kMusicCount == game::synth::kMusicCount, "the bank offers every track");
