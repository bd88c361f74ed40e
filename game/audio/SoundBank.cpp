/*
 * Turns buffers from the synthesiser into engine clips, either in one call or spread over many.
 * The bank renders and wraps a whole sound at once, or hands out a pending clip that has only its
 * name and length. A job then fills such a clip in two stages: a song renderer makes the samples,
 * and a clip fill passes its blocks on. Between calls at most one of the two stages exists, and
 * the job is over when neither does.
 */
#include "game/audio/SoundBank.h"

#include <chrono>

#include "engine/core/Log.h"
#include "game/audio/Effects.h"
#include "game/audio/Music.h"

namespace game {

std::vector<std::string> SoundBank::EffectNames() { return synth::EffectNames(); }

std::shared_ptr<engine::AudioClip> SoundBank::MakeEffect(const std::string& name) { return MakeEffect(name, 0); }

std::shared_ptr<engine::AudioClip> SoundBank::MakeEffect(const std::string& name, int variant) {
  synth::Buffer samples = synth::RenderEffect(name, synth::kEffectRate, variant);
  // An empty buffer is the sign of an unknown name, so a known effect has to render at least one
  // sample.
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

std::shared_ptr<engine::AudioClip> SoundBank::PendingMusic(int index) {
  const synth::Song* song = synth::MusicSong(index);
  if (!song) {
    engine::Log::Warning("SoundBank: no music track " + std::to_string(index) + " (tracks are 0.." +
                         std::to_string(kMusicCount - 1) + ")");
    return nullptr;
  }
  // Uses the same loop length and rate as the later rendering, so the announced duration matches
  // the samples that arrive.
  float seconds = static_cast<float>(synth::SongLoopSamples(*song, synth::kMusicRate)) / synth::kMusicRate;
  return engine::AudioClip::Pending("Music" + std::to_string(index), seconds);
}

// With a bad index or a null clip no renderer is made, so the job is done from the start and
// Advance returns false at once.
MusicJob::MusicJob(int index, std::shared_ptr<engine::AudioClip> clip) : index_(index), clip_(std::move(clip)) {
  if (const synth::Song* song = synth::MusicSong(index); song && clip_)
    renderer_ = std::make_unique<synth::SongRenderer>(*song, synth::kMusicRate, synth::kMusicPeak);
}

MusicJob::~MusicJob() = default;

bool MusicJob::done() const { return !renderer_ && !fill_; }

bool MusicJob::Advance(double budgetSeconds) {
  if (done()) return false;
  auto start = std::chrono::steady_clock::now();
  auto spent = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= budgetSeconds;
  };
  if (renderer_) {
    // Step runs before the clock is read, so even a budget of 0 moves the work on by one piece per
    // call.
    while (renderer_->Step())
      if (spent()) return true;
    fill_ = std::make_unique<engine::ClipFill>(clip_, renderer_->TakeBlocks(), static_cast<int>(synth::kMusicRate));
    renderer_.reset();
    if (spent()) return true;
  }
  // The samples go to the mixer a tenth of a second of music at a time.
  constexpr size_t kFillPiece = static_cast<size_t>(synth::kMusicRate / 10);
  // A fill exists here in either case: made just above, or left by an earlier call that ran out of
  // time.
  while (fill_->Step(kFillPiece))
    if (spent()) return true;
  // The flag must be read before the fill is destroyed.
  const bool lost = fill_->lost();
  fill_.reset();
  // The mixer changed under a half-converted track: render it again (the same samples).
  if (lost) {
    if (const synth::Song* song = synth::MusicSong(index_))
      renderer_ = std::make_unique<synth::SongRenderer>(*song, synth::kMusicRate, synth::kMusicPeak);
    return !done();
  }
  return false;
}

}  // namespace game

static_assert(game::SoundBank::kMusicCount == game::synth::kMusicCount, "the bank offers every track");
