// 16-bit samples packed without loss, so a long track is held in memory in about a third of its
// size (the music in the mixer's format) and unpacked a block at a time as it plays.
//
// The samples go in blocks of kBlock; each block is predicted sample by sample from the ones
// before it in the same channel (a fixed polynomial predictor of order 0 to 3, the best one per
// block; samples before the block's start count as 0, so every block unpacks on its own) and
// the residuals are Rice-coded with the best parameter for the block. A residual too large for
// its block's parameter is written whole behind an escape, so any input packs and unpacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PcmPack {
 public:
  static constexpr size_t kBlock = 4096;  // samples (of all channels, interleaved)

  // `channels` interleaved channels (1 to 8): each is predicted from its own earlier samples.
  explicit PcmPack(int channels = 1);

  // Appends samples; every whole block is packed at once, the rest waits for more or Finish.
  void Append(const int16_t* samples, size_t n);
  // Packs what is left and gives back the spare capacity; Append after Finish is ignored.
  void Finish();

  size_t size() const { return count_; }  // samples appended
  size_t blocks() const { return offsets_.size(); }
  size_t packedBytes() const { return bits_.size() + offsets_.size() * sizeof(uint32_t); }
  int channels() const { return channels_; }

  // Unpacks block `b` (0 <= b < blocks()) into `out`, which has room for kBlock samples;
  // returns the samples written (kBlock, fewer for the last block).
  size_t UnpackBlock(size_t b, int16_t* out) const;
  // Every sample appended, unpacked (after Finish).
  std::vector<int16_t> Unpack() const;

 private:
  void PackBlock(const int16_t* s, size_t n);

  int channels_;
  size_t count_ = 0;
  bool finished_ = false;
  std::vector<int16_t> tail_;      // samples waiting for a whole block
  std::vector<uint8_t> bits_;      // the packed blocks, one after another
  std::vector<uint32_t> offsets_;  // where each block starts in bits_
  std::vector<uint32_t> scratch_;  // a block's residuals while it is packed
};

}  // namespace engine
