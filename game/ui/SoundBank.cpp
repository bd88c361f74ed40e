/*
 * Turns synthesised samples into audio clips, for effects by name and for music by index. Effects
 * and music each have a sample rate, and the rate used for rendering is also handed to FromSamples
 * so that the two agree. An effect that renders no samples, or a music index out of range, gives a
 * warning and null. MakeAllMusic renders the tracks as separate tasks and then wraps the results
 * in track order.
 */
#include "game/ui/SoundBank.h"

#include <future>

#include "engine/core/Log.h"
#include "game/ui/synth/Effects.h"
#include "game/ui/synth/Music.h"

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
#ifdef __EMSCRIPTEN__
  // The web build has no threads: a thread-launched task would never run. Each track is
  // rendered on the calling thread when it is collected.
  constexpr auto kLaunch = std::launch::deferred;
#else
  // Starts each track as its own asynchronous task, so the renders can overlap.
  constexpr auto kLaunch = std::launch::async;
#endif
  for (int i = 0; i < kMusicCount; ++i)
    jobs.push_back(std::async(kLaunch, [i] { return synth::RenderMusic(i, synth::kMusicRate); }));
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  // get() waits for track i, or runs it here when deferred, so clips stay in index order whichever
  // finishes first.
  for (int i = 0; i < kMusicCount; ++i)
    clips.push_back(engine::AudioClip::FromSamples("Music" + std::to_string(i), jobs[i].get(),
                                                   static_cast<int>(synth::kMusicRate)));
  return clips;
}

}  // namespace game

// With differing counts, the range check in MakeMusic would no longer match the tracks the synth
// has, so the build stops.
static_assert(game::SoundBank::kMusicCount == game::synth::kMusicCount, "the bank offers every track");
