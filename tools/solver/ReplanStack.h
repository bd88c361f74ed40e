// The level checker's trail through the real game while it searches the model: a stack of
// move prefixes, each with the first moves ruled out from there. A plan the model found is
// played for real; the moves that went as the model said become a frame, and where the real
// board parted from the model, the board after the parting move becomes a frame to re-read.
// `maxPartings` caps how many partings deep the trail follows a board: past it the parting
// move is ruled out instead, so the search tries other moves where the model still holds.
// A plan cut short after a move whose outcome the model could not tell is a check: where it
// went as said, the board there becomes a frame to re-read, with no parting counted.
#pragma once

#include <cstddef>
#include <vector>

namespace solver {

template <class M>
class ReplanStack {
 public:
  struct Frame {
    std::vector<M> prefix;
    std::vector<M> banned;  // first moves ruled out from here
    int partings = 0;       // boards that parted from the model along the prefix
  };

  // A negative cap follows partings to any depth.
  explicit ReplanStack(int maxPartings = -1) : maxPartings_(maxPartings), frames_{{}} {}

  const Frame& Top() const { return frames_.back(); }
  size_t Depth() const { return frames_.size(); }

  // The plan `full` (the top prefix and the model's moves) played for real: the first
  // `agreed` moves went as the model said. With `refused` the real game refused move
  // `agreed`; otherwise the board parted from the model at that move, or (agreed ==
  // full.size()) every move went as said yet the board is not won. Returns false where that
  // leaves nothing to try.
  bool Played(const std::vector<M>& full, size_t agreed, bool refused) {
    const size_t from = Top().prefix.size();
    const int partings = Top().partings;
    if (agreed > from) frames_.push_back({Head(full, agreed), {}, partings});
    if (refused) {
      frames_.back().banned.push_back(full[agreed]);
    } else if (agreed < full.size()) {
      if (maxPartings_ >= 0 && partings >= maxPartings_)
        frames_.back().banned.push_back(full[agreed]);
      else
        frames_.push_back({Head(full, agreed + 1), {}, partings + 1});
    } else {
      return Backtrack();
    }
    return true;
  }

  // The plan `full`, cut short for a check, played for real (arguments as for Played).
  bool Checked(const std::vector<M>& full, size_t agreed, bool refused) {
    if (refused || agreed < full.size()) return Played(full, agreed, refused);
    if (agreed > Top().prefix.size()) frames_.push_back({full, {}, Top().partings});
    return true;
  }

  // The top board is a dead end: rule out, at the frame below, the first move that led there.
  // Returns false where no frame is left.
  bool Backtrack() {
    Frame dead = frames_.back();
    frames_.pop_back();
    if (frames_.empty()) return false;
    frames_.back().banned.push_back(dead.prefix[frames_.back().prefix.size()]);
    return true;
  }

 private:
  static std::vector<M> Head(const std::vector<M>& v, size_t n) {
    return std::vector<M>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
  }

  int maxPartings_;
  std::vector<Frame> frames_;
};

}  // namespace solver
