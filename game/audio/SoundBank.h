// The game's sounds as engine clips, synthesised on request (no recorded audio ships): the
// effects by the names the game plays them, and the four music tracks (0 and 1 for levels, 2 and
// 3 for the home screen). The sound manager makes its effects from here at start-up and renders
// the music track it plays in pieces after the first frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace game::synth {
class SongRenderer;
}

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
  // Music track `index` as a pending clip (see engine::AudioClip::Pending): its name and length
  // now, its samples from a MusicJob later. Null with a diagnostic for an index outside 0..3.
  static std::shared_ptr<engine::AudioClip> PendingMusic(int index);
};

// Renders one music track into its clip in pieces on the calling thread, so the work spreads
// over frames (the web build has no threads): Advance works until `budgetSeconds` of wall time
// are spent (at least one piece), then returns; once the track is rendered its samples go into
// the clip (in the mixer's format, also in pieces, the rendered blocks let go as they go in)
// and Advance returns false. The samples equal MakeMusic's.
class MusicJob {
 public:
  MusicJob(int index, std::shared_ptr<engine::AudioClip> clip);
  ~MusicJob();
  bool Advance(double budgetSeconds);
  int index() const { return index_; }
  bool done() const;
  const std::shared_ptr<engine::AudioClip>& clip() const { return clip_; }

 private:
  int index_;
  std::shared_ptr<engine::AudioClip> clip_;
  std::unique_ptr<synth::SongRenderer> renderer_;
  std::unique_ptr<engine::ClipFill> fill_;  // the finished track going into the mixer's format
};

}  // namespace game
