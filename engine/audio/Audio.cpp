#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "engine/app/Runtime.h"
#include "engine/audio/PcmPack.h"
#include "engine/audio/Upsample.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Time.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"

namespace engine {

PW_REGISTER_COMPONENT(AudioSource)

namespace {
enum class MixerState { Closed, Open, TimingOnly };
MixerState g_state = MixerState::Closed;
bool g_weInitAudio = false;
int g_freq = 44100, g_channels = 1;
Uint16 g_format = AUDIO_S16SYS;

int g_allocated = 0;      // mixer channels allocated (index 0 is the music channel)
std::vector<int> g_free;  // free channel indexes above the music channel
int g_nextChannel = 1;
Ref<AudioSource> g_musicOwner;

// Registries live for the whole process (never destroyed), so objects torn down at exit can
// still unregister.
std::set<AudioClip*>& Clips() {
  static auto* s = new std::set<AudioClip*>;
  return *s;
}
std::vector<AudioSource*>& Sources() {
  static auto* v = new std::vector<AudioSource*>;
  return *v;
}
std::vector<AudioPool*>& Pools() {
  static auto* v = new std::vector<AudioPool*>;
  return *v;
}
// Loaded clips by file and modification time: clips never change, so they outlive resets (a
// test suite loads each file once), and an edited file loads again.
std::map<std::string, std::shared_ptr<AudioClip>>& ClipCache() {
  static auto* c = new std::map<std::string, std::shared_ptr<AudioClip>>;
  return *c;
}
// Paths that failed, by content folder, so each is reported once until the next reset.
std::set<std::string>& FailedClips() {
  static auto* c = new std::set<std::string>;
  return *c;
}

std::string FileKey(const std::string& path, const std::filesystem::path& file) {
  std::error_code ec;
  // The tick count is __int128 in some standard libraries (wasm): narrow it for to_string.
  auto stamp = static_cast<long long>(std::filesystem::last_write_time(file, ec).time_since_epoch().count());
  auto size = std::filesystem::file_size(file, ec);
  return path + "|" + file.string() + "|" + std::to_string(stamp) + "|" + std::to_string(size);
}

bool g_hooked = false;
void Hook() {
  if (g_hooked) return;
  g_hooked = true;
  Runtime::afterLateUpdate.Add([] { Audio::Tick(); });
  Runtime::onReset.Add([] {
    for (AudioSource* s : Sources()) s->Stop();
    FailedClips().clear();
  });
}

// A 16-bit PCM WAV header for `dataBytes` of samples with `channels` at `rate`.
std::vector<uint8_t> WavHeader(uint32_t dataBytes, int rate, int channels) {
  std::vector<uint8_t> out(44);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(&out[0], "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(&out[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, static_cast<uint16_t>(channels));
  put32(24, static_cast<uint32_t>(rate));
  put32(28, static_cast<uint32_t>(rate * channels * 2));
  put16(32, static_cast<uint16_t>(channels * 2));
  put16(34, 16);
  std::memcpy(&out[36], "data", 4);
  put32(40, dataBytes);
  return out;
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out = WavHeader(dataBytes, rate, 1);
  out.resize(44 + dataBytes);
  for (size_t i = 0; i < samples.size(); ++i) {
    float v = std::clamp(samples[i], -1.0f, 1.0f);
    auto x = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f)));
    out[44 + i * 2] = static_cast<uint8_t>(x);
    out[45 + i * 2] = static_cast<uint8_t>(x >> 8);
  }
  return out;
}

// Little-endian 16-bit samples as they stand, as a WAV.
std::vector<uint8_t> EncodeWavBytes(const uint8_t* pcm, uint32_t bytes, int rate, int channels) {
  std::vector<uint8_t> out = WavHeader(bytes, rate, channels);
  out.insert(out.end(), pcm, pcm + bytes);
  return out;
}

float ChunkSeconds(const Mix_Chunk* c) {
  int bytesPerSample = (SDL_AUDIO_BITSIZE(g_format) / 8) * g_channels;
  if (!c || bytesPerSample <= 0 || g_freq <= 0) return 0;
  return static_cast<float>(c->alen) / static_cast<float>(bytesPerSample) / static_cast<float>(g_freq);
}

int ToMixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// A packed clip plays as a silent chunk of kSilentFrames looping under a channel effect that
// writes the clip's samples over it, in order: the mixer applies the channel's volume after its
// effects, so what it mixes is what the unpacked chunk would give.
constexpr size_t kSilentFrames = 4096;

struct PackedPlay {
  std::shared_ptr<const PcmPack> pack;
  bool loop = false;
  size_t pos = 0;            // the next sample to write
  size_t block = SIZE_MAX;   // the block unpacked in `buf`
  std::vector<int16_t> buf;  // sized once here: the audio thread allocates nothing
};

// Runs on the audio thread for each piece of the channel's mix, in playing order.
void SDLCALL PackedEffect(int, void* stream, int len, void* udata) {
  auto& p = *static_cast<PackedPlay*>(udata);
  auto* out = static_cast<int16_t*>(stream);
  const size_t n = static_cast<size_t>(len) / sizeof(int16_t);
  const size_t total = p.pack->size();
  for (size_t i = 0; i < n;) {
    if (p.pos >= total) {
      if (!p.loop || total == 0) {
        std::fill(out + i, out + n, int16_t{0});
        return;
      }
      p.pos = 0;
    }
    const size_t b = p.pos / PcmPack::kBlock;
    if (b != p.block) {
      p.pack->UnpackBlock(b, p.buf.data());
      p.block = b;
    }
    const size_t at = p.pos - b * PcmPack::kBlock;
    const size_t k = std::min({n - i, PcmPack::kBlock - at, total - p.pos});
    std::copy_n(p.buf.data() + at, k, out + i);
    i += k;
    p.pos += k;
  }
}
void SDLCALL PackedDone(int, void* udata) { delete static_cast<PackedPlay*>(udata); }

// The silent chunk a packed clip plays as (its bytes freed with it).
Mix_Chunk* SilentChunk() {
  const size_t bytes = kSilentFrames * (SDL_AUDIO_BITSIZE(g_format) / 8) * static_cast<size_t>(g_channels);
  auto* buf = static_cast<Uint8*>(SDL_calloc(1, bytes));
  if (!buf) return nullptr;
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(buf, static_cast<Uint32>(bytes));
  if (!chunk) {
    SDL_free(buf);
    return nullptr;
  }
  chunk->allocated = 1;
  return chunk;
}

// SDL 2's audio stream from mono floats to 16-bit samples at twice the rate, done here: the
// resampling by Upsample2x, and the conversion to 16 bits as the stream does it. The stream
// converts in runs, one per put of at least its staging size (512 samples) and one per full
// staging buffer; a run whose buffer lands 16-byte aligned is converted with SIMD in blocks of
// 8 (clamped, scaled and rounded to nearest), the rest sample by sample (scaled and cut towards
// zero). The same puts and flush in the same order give the stream's bytes.
class SdlUpsampler {
 public:
  SdlUpsampler(const Upsample2x::Weights& w, int channels) : up_(w), channels_(static_cast<size_t>(channels)) {}

  // As SDL_AudioStreamPut of `n` samples; appends what the stream would have ready to `out`.
  void Put(const float* x, size_t n, std::vector<int16_t>& out) {
    up_.Push(x, n, ys_);
    for (size_t left = n; left > 0;) {
      if (staged_ == 0 && left >= kStage) {
        Run(left);
        break;
      }
      if (staged_ + left < kStage) {
        staged_ += left;
        break;
      }
      left -= kStage - staged_;
      staged_ = 0;
      Run(kStage);
    }
    Emit(out);
  }
  // As SDL_AudioStreamFlush: the staged samples and the held-back ones, with silence behind.
  void Flush(std::vector<int16_t>& out) {
    if (staged_ > 0) {
      const float silence[2 * kStage] = {};
      up_.Push(silence, 2 * kStage, ys_);
      const size_t frames = staged_ + (first_ ? 0 : kStage);
      size_t cap = 2 * frames * channels_;
      for (int i = 0; i < 2; ++i) {
        const size_t before = runs_.size();
        Run(kStage);
        if (runs_.size() > before) {
          auto& r = runs_.back();
          r.samples = std::min(r.samples, cap);
          r.rounded = std::min(r.rounded, r.samples);
          cap -= r.samples;
        }
      }
    }
    staged_ = 0;
    first_ = true;
    Emit(out);
  }

 private:
  static constexpr size_t kStage = 512;  // the stream's staging size, and what it holds back
  struct ConvRun {
    size_t samples, rounded;  // output samples (of every channel), the first `rounded` rounded
  };
  // One conversion of `frames` input samples (the first one holds back kStage of them).
  void Run(size_t frames) {
    const size_t outFrames = first_ ? (frames > kStage ? frames - kStage : 0) : frames;
    const size_t bufferBytes = ((first_ ? 0 : kStage) + frames) * sizeof(float);
    first_ = false;
    const size_t samples = 2 * outFrames * channels_;
    if (samples > 0) runs_.push_back({samples, bufferBytes % 16 == 0 ? samples / 8 * 8 : 0});
  }
  // Converts every run whose samples are resampled already.
  void Emit(std::vector<int16_t>& out) {
    while (!runs_.empty()) {
      const ConvRun r = runs_.front();
      if ((done_ + r.samples - 1) / channels_ - base_ >= ys_.size()) break;
      const size_t at = out.size();
      out.resize(at + r.samples);
      int16_t* o = out.data() + at;
      const float* y = ys_.data() + (done_ / channels_ - base_);
      size_t c = done_ % channels_;  // the channel of the sample after k
      done_ += r.samples;
      for (size_t k = 0; k < r.samples; ++k) {
        const float v = *y;
        if (++c == channels_) c = 0, ++y;
        if (k < r.rounded) {
          const float lo = -1.0f > v ? -1.0f : v;  // in the order SSE's max and min take operands
          const float clamped = lo < 1.0f ? lo : 1.0f;
          o[k] = static_cast<int16_t>(std::lrint(clamped * 32767.0f));
        } else {
          o[k] = v >= 1.0f ? 32767 : v <= -1.0f ? -32768 : static_cast<int16_t>(v * 32767.0f);
        }
      }
      runs_.pop_front();
    }
    // Lets go of the frames converted on every channel.
    const size_t drop = done_ / channels_ - base_;
    if (drop > (1u << 14)) {
      ys_.erase(ys_.begin(), ys_.begin() + static_cast<long>(drop));
      base_ += drop;
    }
  }
  Upsample2x up_;
  size_t channels_;
  std::vector<float> ys_;  // resampled output, from frame base_ on
  size_t base_ = 0;
  size_t done_ = 0;  // output samples converted (of every channel)
  std::deque<ConvRun> runs_;
  size_t staged_ = 0;
  bool first_ = true;
};

// Everything SDL's converter gives for `in` (put in the pieces `pieces` cycles through, then
// flushed).
std::vector<Uint8> Convert(const std::vector<float>& in, const std::vector<size_t>& pieces, int rate, Uint16 format,
                           int channels, int freq) {
  std::vector<Uint8> out;
  SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_F32SYS, 1, rate, format, static_cast<Uint8>(channels), freq);
  if (!s) return out;
  bool ok = true;
  for (size_t at = 0, i = 0; ok && at < in.size(); at += pieces[i++ % pieces.size()]) {
    const size_t n = std::min(pieces[i % pieces.size()], in.size() - at);
    ok = SDL_AudioStreamPut(s, in.data() + at, static_cast<int>(n * sizeof(float))) == 0;
  }
  ok = ok && SDL_AudioStreamFlush(s) == 0;
  for (int avail; ok && (avail = SDL_AudioStreamAvailable(s)) > 0;) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(avail));
    const int got = SDL_AudioStreamGet(s, out.data() + at, avail);
    ok = got > 0;
    out.resize(at + static_cast<size_t>(std::max(got, 0)));
  }
  SDL_FreeAudioStream(s);
  if (!ok) out.clear();
  return out;
}

// SDL's resampler from `rate` to twice it, as Upsample2x's weights: read off its response to a
// lone impulse, then checked with SdlUpsampler against SDL's own bytes for a test signal (loud
// enough to clip, in pieces of every alignment). Only when every byte agrees are the weights
// given (null otherwise: SDL converts the track itself). Worked out once per format.
const Upsample2x::Weights* UpsampleWeights(int rate, Uint16 format, int channels) {
  static std::map<std::tuple<int, Uint16, int>, std::unique_ptr<Upsample2x::Weights>> known;
  const auto key = std::make_tuple(rate, format, channels);
  if (auto it = known.find(key); it != known.end()) return it->second.get();
  auto& slot = known[key];
  if (format != AUDIO_S16SYS || channels < 1 || channels > 8) return nullptr;
  constexpr int kAt = 2 * Upsample2x::kTaps, kLen = 4 * Upsample2x::kTaps;
  std::vector<float> impulse(kLen, 0.0f);
  impulse[kAt] = 1.0f;
  const std::vector<Uint8> bytes = Convert(impulse, {impulse.size()}, rate, AUDIO_F32SYS, 1, 2 * rate);
  if (bytes.size() < 2 * kLen * sizeof(float)) return nullptr;
  std::vector<float> y(bytes.size() / sizeof(float));
  std::memcpy(y.data(), bytes.data(), y.size() * sizeof(float));
  auto w = std::make_unique<Upsample2x::Weights>();
  for (int j = 0; j < Upsample2x::kTaps; ++j) {
    w->evenLeft[j] = y[2 * (kAt + j)];
    w->oddLeft[j] = y[2 * (kAt + j) + 1];
    w->evenRight[j] = y[2 * (kAt - 1 - j)];
    w->oddRight[j] = y[2 * (kAt - 1 - j) + 1];
  }
  std::vector<float> test(6000);
  uint32_t r = 12345;
  for (float& v : test) {
    r = r * 1664525u + 1013904223u;
    v = (static_cast<float>(r >> 8) / 16777216.0f * 2.0f - 1.0f) * 1.1f;
  }
  const std::vector<size_t> pieces = {1103, 700, 37, 2205, 64, 513, 130, 1};
  const std::vector<Uint8> sdl = Convert(test, pieces, rate, format, channels, 2 * rate);
  SdlUpsampler up(*w, channels);
  std::vector<int16_t> ours;
  for (size_t at = 0, i = 0; at < test.size(); at += pieces[i++ % pieces.size()])
    up.Put(test.data() + at, std::min(pieces[i % pieces.size()], test.size() - at), ours);
  up.Flush(ours);
  if (sdl.size() != ours.size() * sizeof(int16_t) || std::memcmp(sdl.data(), ours.data(), sdl.size()) != 0) {
    Log::Info("Audio: SDL's converter brings the music to " + std::to_string(2 * rate) + " Hz");
    return nullptr;
  }
  slot = std::move(w);
  return slot.get();
}
}  // namespace

// ---------------------------------------------------------------- backend

class AudioBackend {
 public:
  static Mix_Chunk* ChunkOf(AudioClip& c) {
    if (g_state != MixerState::Open) return nullptr;
    if (c.impl) return static_cast<Mix_Chunk*>(c.impl);
    if (c.loadFailed_ || c.pending_) return nullptr;
    Mix_Chunk* chunk = nullptr;
    if (c.packed_) {
      // Kept packed over a close: played as it is by a mixer of the same format, otherwise
      // handed to the mixer as a WAV to convert.
      if (g_format == AUDIO_S16SYS && g_channels == c.packed_->channels() && g_freq == c.packedRate_) {
        chunk = SilentChunk();
        if (chunk) c.impl = chunk;
        return chunk;
      }
      c.wav_ = PackedWav(c);
      c.packed_.reset();
    }
    bool fromWav = !c.wav_.empty();
    if (fromWav) {
      chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(c.wav_.data(), static_cast<int>(c.wav_.size())), 1);
    } else if (!c.file_.empty()) {
      chunk = Mix_LoadWAV(c.file_.c_str());
      if (chunk && c.length_ <= 0) c.length_ = ChunkSeconds(chunk);
    } else {
      return nullptr;
    }
    if (!chunk) {
      c.loadFailed_ = true;
      Log::Error("audio clip '" + c.name_ + "': the mixer cannot load it: " + Mix_GetError());
      return nullptr;
    }
    c.impl = chunk;
    // The mixer's copy is enough while it stays open; KeepChunk writes it back before a close.
    if (fromWav && g_format == AUDIO_S16LSB) std::vector<uint8_t>().swap(c.wav_);
    return chunk;
  }
  // A packed clip's samples as a WAV of the format they were packed in.
  static std::vector<uint8_t> PackedWav(const AudioClip& c) {
    const PcmPack& pack = *c.packed_;
    std::vector<uint8_t> out =
        WavHeader(static_cast<uint32_t>(pack.size() * sizeof(int16_t)), c.packedRate_, pack.channels());
    const size_t header = out.size();
    out.resize(header + pack.size() * sizeof(int16_t));
    std::vector<int16_t> block(PcmPack::kBlock);
    size_t at = header;
    for (size_t b = 0; b < pack.blocks(); ++b) {
      const size_t n = pack.UnpackBlock(b, block.data());
      std::memcpy(out.data() + at, block.data(), n * sizeof(int16_t));
      at += n * sizeof(int16_t);
    }
    return out;
  }
  // `keepPacked`: the mixer closes, and a packed clip keeps its samples packed.
  static void FreeChunk(AudioClip& c, bool keepPacked = false) {
    if (c.impl) {
      auto* chunk = static_cast<Mix_Chunk*>(c.impl);
      // The mixer stops a freed chunk's channels without ending their effects: a packed clip's
      // channels are halted first, so its unpacking effect goes with them.
      if (c.packed_)
        for (int ch = 0; ch < g_allocated; ++ch)
          if (Mix_GetChunk(ch) == chunk) {
            Mix_HaltChannel(ch);
            Mix_UnregisterAllEffects(ch);
          }
      Mix_FreeChunk(chunk);
    }
    c.impl = nullptr;
    if (!keepPacked) c.packed_.reset();
  }
  // The clip's samples in the mixer's format (unpacked when packed); empty without a chunk.
  static std::vector<uint8_t> Bytes(const AudioClip& c) {
    auto* chunk = static_cast<const Mix_Chunk*>(c.impl);
    if (!chunk) return {};
    if (!c.packed_) return std::vector<uint8_t>(chunk->abuf, chunk->abuf + chunk->alen);
    const std::vector<int16_t> pcm = c.packed_->Unpack();
    std::vector<uint8_t> out(pcm.size() * sizeof(int16_t));
    std::memcpy(out.data(), pcm.data(), out.size());
    return out;
  }
  // Before the mixer closes: a clip made from samples keeps them as a WAV of the mixer's format.
  static void KeepChunk(AudioClip& c) {
    auto* chunk = static_cast<Mix_Chunk*>(c.impl);
    if (!chunk || !c.file_.empty() || !c.wav_.empty() || c.packed_) return;
    c.wav_ = EncodeWavBytes(chunk->abuf, chunk->alen, g_freq, g_channels);
  }
  // Silences the channels playing the clip as their own (their playing state goes on by time).
  static void HaltClip(AudioClip& c) {
    for (AudioSource* s : Sources())
      if (s->hasMain_ && s->main_.clip.get() == &c && s->main_.channel >= 0) Mix_HaltChannel(s->main_.channel);
  }
  // Sources playing the clip when its samples arrive start it on their channel now.
  static void ClipReady(AudioClip& c) {
    for (AudioSource* s : Sources()) {
      if (!s->hasMain_ || s->main_.clip.get() != &c) continue;
      AudioVoice& v = s->main_;
      bool paused = v.paused;
      StartVoice(*s, v);
      if (paused) {
        v.paused = true;
        v.pausedAt = Time::time;
        if (g_state == MixerState::Open && v.channel >= 0) Mix_Pause(v.channel);
      }
    }
  }

  static int TakeChannel() {
    int ch;
    if (!g_free.empty()) {
      ch = g_free.back();
      g_free.pop_back();
    } else {
      ch = g_nextChannel++;
    }
    EnsureAllocated(ch + 1);
    return ch;
  }
  static void GiveChannel(int ch) {
    if (ch <= Audio::kMusicChannel) return;
    if (g_state == MixerState::Open) Mix_HaltChannel(ch);
    g_free.push_back(ch);
  }
  static void EnsureAllocated(int n) {
    if (n <= g_allocated) return;
    g_allocated = std::max(n, g_allocated + 8);
    if (g_state == MixerState::Open) Mix_AllocateChannels(g_allocated);
  }

  static float Elapsed(const AudioVoice& v) { return (v.paused ? v.pausedAt : Time::time) - v.start; }
  // Frame times summed in floats fall a hair short of round lengths; this much counts as done.
  static constexpr float kEpsilon = 1e-4f;
  static bool Sounding(const AudioVoice& v) {
    if (!v.clip) return false;
    if (v.loop) return v.clip->length() > 0;
    return Elapsed(v) < v.clip->length() - kEpsilon;
  }
  static bool Live(const AudioVoice& v) { return v.clip && (v.loop || Elapsed(v) < v.clip->length() - kEpsilon); }

  static void StartVoice(AudioSource& s, AudioVoice& v) {
    v.start = Time::time;
    v.paused = false;
    if (g_state != MixerState::Open || v.channel < 0) return;
    Mix_Chunk* chunk = ChunkOf(*v.clip);
    if (!chunk) return;
    Mix_Volume(v.channel, ToMixVolume(VolumeOf(s, v)));
    // Whatever the channel played goes with its effects (a packed clip's unpacking) before the
    // new clip starts; the channel is silent in between, so no effect runs on another clip.
    Mix_HaltChannel(v.channel);
    Mix_UnregisterAllEffects(v.channel);
    int loops = v.loop ? -1 : 0;
    if (const auto& pack = v.clip->packed_) {
      const size_t frames = pack->size() / static_cast<size_t>(std::max(1, g_channels));
      if (!v.loop) loops = static_cast<int>(std::max<size_t>(1, (frames + kSilentFrames - 1) / kSilentFrames)) - 1;
      auto* play = new PackedPlay{pack, v.loop, 0, SIZE_MAX, std::vector<int16_t>(PcmPack::kBlock)};
      if (!Mix_RegisterEffect(v.channel, PackedEffect, PackedDone, play)) {
        delete play;
        Log::Warning(std::string("audio: cannot play '") + v.clip->name() + "': " + Mix_GetError());
        return;
      }
    }
    if (Mix_PlayChannel(v.channel, chunk, loops) < 0)
      Log::Warning(std::string("audio: cannot play '") + v.clip->name() + "': " + Mix_GetError());
  }
  static void StopVoice(AudioVoice& v) {
    if (g_state == MixerState::Open && v.channel >= 0) Mix_HaltChannel(v.channel);
    if (v.ownChannel) GiveChannel(v.channel);
    v.channel = -1;
    v.clip.reset();
  }
  static float VolumeOf(const AudioSource& s, const AudioVoice& v) { return s.mute ? 0.0f : s.volume * v.scale; }

  static void TickSource(AudioSource& s) {
    // Finished one-shots give their channels back.
    for (auto& v : s.shots_)
      if (!Live(v)) StopVoice(v);
    s.shots_.erase(std::remove_if(s.shots_.begin(), s.shots_.end(), [](const AudioVoice& v) { return !v.clip; }),
                   s.shots_.end());
    s.DropSwappedClip();
    if (s.hasMain_ && !Live(s.main_)) {
      s.hasMain_ = false;
      s.main_.clip.reset();
    }
    if (g_state != MixerState::Open) return;
    // Volumes follow the source's fields (fades are plain field changes).
    if (s.hasMain_ && s.main_.channel >= 0) Mix_Volume(s.main_.channel, ToMixVolume(VolumeOf(s, s.main_)));
    for (auto& v : s.shots_)
      if (v.channel >= 0) Mix_Volume(v.channel, ToMixVolume(VolumeOf(s, v)));
  }

  static void HaltAll() {
    for (AudioSource* s : Sources()) {
      if (s->hasMain_) StopVoice(s->main_);
      s->hasMain_ = false;
      for (auto& v : s->shots_) StopVoice(v);
      s->shots_.clear();
    }
  }
  static int CountLive() {
    int n = 0;
    for (AudioSource* s : Sources()) {
      n += s->MainCurrent() && Live(s->main_);
      for (auto& v : s->shots_) n += Live(v);
    }
    return n;
  }
  static void TickPools() {
    for (AudioPool* p : Pools()) p->Tick();
  }
};

// ---------------------------------------------------------------- Audio

bool Audio::Open() {
  if (g_state == MixerState::Open) return true;
  Hook();
  auto fail = [](const std::string& why) {
    if (g_state != MixerState::TimingOnly)
      Log::Warning("audio: " + why + "; sounds run silently, timed by their lengths");
    g_state = MixerState::TimingOnly;
    return false;
  };
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio device (") + SDL_GetError() + ")");
    g_weInitAudio = true;
  }
  Mix_Init(MIX_INIT_OGG);
  // One channel: every sound of the game is mono and none is panned, so a stereo mix would hold
  // each clip twice over in the mixer's format (a music track is 6.5 MB in mono); SDL spreads the
  // mono mix over the device's speakers.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
    std::string err = Mix_GetError();
    Mix_Quit();
    if (g_weInitAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_weInitAudio = false;
    return fail("the mixer cannot open (" + err + ")");
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&freq, &format, &channels)) {
    g_freq = freq;
    g_format = format;
    g_channels = channels;
  }
  g_state = MixerState::Open;
  int want = std::max(g_allocated, 16);
  g_allocated = 0;
  AudioBackend::EnsureAllocated(want);
  return true;
}

void Audio::Close() {
  if (g_state == MixerState::Open) {
    AudioBackend::HaltAll();
    Mix_HaltChannel(-1);
    for (AudioClip* c : Clips()) {
      AudioBackend::KeepChunk(*c);
      AudioBackend::FreeChunk(*c, true);
    }
    Mix_CloseAudio();
    Mix_Quit();
    if (g_weInitAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    AudioBackend::HaltAll();
  }
  g_weInitAudio = false;
  g_state = MixerState::Closed;
}

bool Audio::IsOpen() { return g_state == MixerState::Open; }
bool Audio::TimingOnly() { return g_state == MixerState::TimingOnly; }

void Audio::Tick() {
  for (AudioSource* s : Sources()) AudioBackend::TickSource(*s);
  AudioBackend::TickPools();
}

int Audio::ChannelsInUse() { return AudioBackend::CountLive(); }

namespace {
void EnsureMixer() {
  if (g_state == MixerState::Closed) Audio::Open();
}
}  // namespace

// ---------------------------------------------------------------- AudioClip

AudioClip::AudioClip() { Clips().insert(this); }
AudioClip::~AudioClip() {
  Clips().erase(this);
  if (g_state == MixerState::Open) AudioBackend::FreeChunk(*this);
}

float AudioClip::length() const { return length_; }

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, std::vector<float> samples, int rate) {
  auto c = std::make_shared<AudioClip>();
  c->name_ = name;
  if (rate <= 0) {
    Log::Error("audio clip '" + name + "': sample rate must be positive");
    rate = 44100;
    samples.clear();
  }
  c->length_ = static_cast<float>(samples.size()) / static_cast<float>(rate);
  c->wav_ = EncodeWav(samples, rate);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Pending(const std::string& name, float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name_ = name;
  c->length_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  c->pending_ = true;
  return c;
}

void AudioClip::SetSamples(std::vector<float> samples, int rate) {
  if (!file_.empty()) return;
  if (rate <= 0) {
    Log::Error("audio clip '" + name_ + "': sample rate must be positive");
    return;
  }
  if (g_state == MixerState::Open) AudioBackend::FreeChunk(*this);
  packed_.reset();
  length_ = static_cast<float>(samples.size()) / static_cast<float>(rate);
  wav_ = EncodeWav(samples, rate);
  std::vector<float>().swap(samples);
  loadFailed_ = false;
  pending_ = false;
  AudioBackend::ClipReady(*this);
}

struct ClipFill::Work {
  std::shared_ptr<AudioClip> clip;
  std::vector<std::vector<float>> blocks;
  size_t total = 0;  // samples in every block
  int rate = 0;
  size_t put = 0;            // samples given to the converter
  size_t block = 0;          // the block holding sample `put`
  size_t inBlock = 0;        // and where in it
  bool freed = false;        // a block has been let go
  bool lost = false;         // and the rest could not be converted
  std::vector<float> piece;  // a piece that spans blocks, put as one
  SDL_AudioStream* stream = nullptr;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Uint8* out = nullptr;  // the mixer's bytes, SDL_malloc'd (the chunk frees them)
  size_t outLen = 0, outCap = 0;
  // In a 16-bit format the converted samples are packed as they come instead (`out` unused),
  // up to the clip's length at the mixer's rate (`wantSamples`); `got` is a converted piece.
  std::unique_ptr<PcmPack> pack;
  size_t wantSamples = 0;
  std::vector<int16_t> got;
  // At twice the rate, SDL's conversion done here (the same bytes at a small part of the cost);
  // the stream then stays unused.
  std::unique_ptr<SdlUpsampler> up;
  bool done = false;

  ~Work() {
    if (stream) SDL_FreeAudioStream(stream);
    SDL_free(out);
  }
  // Moves what the converter has ready into `out` (or the packer).
  bool Drain() {
    if (pack) {
      for (;;) {
        int avail = SDL_AudioStreamAvailable(stream);
        if (avail <= 0) return true;
        got.resize(static_cast<size_t>(avail) / sizeof(int16_t) + 1);
        int n = SDL_AudioStreamGet(stream, got.data(), avail);
        if (n < 0) return false;
        if (n == 0) return true;
        const size_t k = std::min(static_cast<size_t>(n) / sizeof(int16_t), wantSamples - pack->size());
        pack->Append(got.data(), k);
      }
    }
    for (;;) {
      int avail = SDL_AudioStreamAvailable(stream);
      if (avail <= 0) return true;
      if (outLen + static_cast<size_t>(avail) > outCap) {
        size_t cap = std::max(outCap * 5 / 4, outLen + static_cast<size_t>(avail));
        auto* grown = static_cast<Uint8*>(SDL_realloc(out, cap));
        if (!grown) return false;
        out = grown;
        outCap = cap;
      }
      int got = SDL_AudioStreamGet(stream, out + outLen, avail);
      if (got < 0) return false;
      if (got == 0) return true;
      outLen += static_cast<size_t>(got);
    }
  }
  // The blocks as one buffer, each let go once copied.
  std::vector<float> Joined() {
    if (blocks.size() == 1) return std::move(blocks[0]);
    std::vector<float> all;
    all.reserve(total);
    for (auto& b : blocks) {
      all.insert(all.end(), b.begin(), b.end());
      std::vector<float>().swap(b);
    }
    return all;
  }
  // Falls back to the whole-clip path (mixer closed or changed, or the converter failed); with
  // a block already gone there is nothing whole to hand over and the clip stays pending.
  void HandOver() {
    if (stream) SDL_FreeAudioStream(stream);
    stream = nullptr;
    SDL_free(out);
    out = nullptr;
    pack.reset();
    done = true;
    if (freed) {
      lost = true;
      Log::Warning("Audio: the mixer changed while '" + clip->name() + "' was converted; it stays pending");
      return;
    }
    clip->SetSamples(Joined(), rate);
  }
  // Gives the converter the next `n` samples, letting go of each block it has passed.
  bool Put(size_t n) {
    const float* src = nullptr;
    if (inBlock + n <= blocks[block].size()) {
      src = blocks[block].data() + inBlock;
      inBlock += n;
    } else {
      piece.clear();
      for (size_t left = n; left > 0;) {
        const size_t k = std::min(left, blocks[block].size() - inBlock);
        piece.insert(piece.end(), blocks[block].begin() + static_cast<long>(inBlock),
                     blocks[block].begin() + static_cast<long>(inBlock + k));
        inBlock += k;
        left -= k;
        if (left > 0) Next();
      }
      src = piece.data();
    }
    bool ok = true;
    if (up) {
      got.clear();
      up->Put(src, n, got);
      PackGot();
    } else {
      ok = SDL_AudioStreamPut(stream, src, static_cast<int>(n * sizeof(float))) == 0;
    }
    put += n;
    if (block < blocks.size() && inBlock == blocks[block].size() && blocks.size() > 1) Next();
    return ok;
  }
  // Packs the samples in `got`, up to the clip's length.
  void PackGot() { pack->Append(got.data(), std::min(got.size(), wantSamples - pack->size())); }
  void Next() {
    std::vector<float>().swap(blocks[block]);
    freed = true;
    ++block;
    inBlock = 0;
  }
  // Every sample is packed: exactly as many as the clip lasts at the mixer's rate (the
  // converter's own tail cut, a shortfall filled with silence); the clip plays them.
  bool FinishPacked();
};

ClipFill::ClipFill(std::shared_ptr<AudioClip> clip, std::vector<float> samples, int rate)
    : ClipFill(
          std::move(clip),
          [&] {
            std::vector<std::vector<float>> one;
            one.push_back(std::move(samples));
            return one;
          }(),
          rate) {}

ClipFill::ClipFill(std::shared_ptr<AudioClip> clip, std::vector<std::vector<float>> blocks, int rate)
    : work_(std::make_unique<Work>()) {
  Work& w = *work_;
  w.clip = std::move(clip);
  w.blocks = std::move(blocks);
  if (w.blocks.empty()) w.blocks.emplace_back();
  for (const auto& b : w.blocks) w.total += b.size();
  w.rate = rate;
  if (!w.clip || rate <= 0 || !w.clip->file_.empty()) {
    if (w.clip && w.clip->file_.empty()) w.clip->SetSamples(w.Joined(), rate);  // reports the rate
    w.done = true;
    return;
  }
  if (g_state != MixerState::Open) return;  // handed over whole at the first step
  w.freq = g_freq;
  w.format = g_format;
  w.channels = g_channels;
  w.stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, rate, w.format, static_cast<Uint8>(w.channels), w.freq);
  if (!w.stream) return;
  const size_t frameBytes = (SDL_AUDIO_BITSIZE(w.format) / 8) * static_cast<size_t>(w.channels);
  if (w.format == AUDIO_S16SYS) {
    w.pack = std::make_unique<PcmPack>(w.channels);
    w.wantSamples = static_cast<size_t>(std::llround(static_cast<double>(w.total) * w.freq / rate)) *
                    static_cast<size_t>(w.channels);
    if (w.freq == 2 * rate)
      if (const Upsample2x::Weights* weights = UpsampleWeights(rate, w.format, w.channels))
        w.up = std::make_unique<SdlUpsampler>(*weights, w.channels);
    return;
  }
  w.outCap = (static_cast<size_t>(static_cast<double>(w.total) * w.freq / rate) + 4096) * frameBytes;
  w.out = static_cast<Uint8*>(SDL_malloc(w.outCap));
  if (!w.out) w.outCap = 0;
}

bool ClipFill::Work::FinishPacked() {
  const std::vector<int16_t> silence(4096, 0);
  while (pack->size() < wantSamples) pack->Append(silence.data(), std::min(silence.size(), wantSamples - pack->size()));
  pack->Finish();
  std::vector<int16_t>().swap(got);
  Mix_Chunk* chunk = pack->size() > 0 ? SilentChunk() : nullptr;
  if (!chunk) {
    HandOver();
    return false;
  }
  AudioClip& c = *clip;
  AudioBackend::FreeChunk(c);
  std::vector<uint8_t>().swap(c.wav_);
  c.impl = chunk;
  c.packed_ = std::move(pack);
  c.packedRate_ = freq;
  c.length_ = static_cast<float>(total) / static_cast<float>(rate);
  std::vector<std::vector<float>>().swap(blocks);
  ReturnFreedMemory();  // what the converter and the samples' owner freed on the way
  c.loadFailed_ = false;
  c.pending_ = false;
  AudioBackend::ClipReady(c);
  done = true;
  return false;
}

ClipFill::~ClipFill() = default;

std::vector<uint8_t> AudioClip::MixerBytes() const { return AudioBackend::Bytes(*this); }

bool ClipFill::lost() const { return work_->lost; }

bool ClipFill::Step(size_t samples) {
  Work& w = *work_;
  if (w.done) return false;
  const bool sameMixer =
      g_state == MixerState::Open && w.freq == g_freq && w.format == g_format && w.channels == g_channels;
  if (!w.stream || !sameMixer) {
    w.HandOver();
    return false;
  }
  samples = std::max<size_t>(samples, 1);
  size_t n = std::min(samples, w.total - w.put);
  bool ok = n == 0 || w.Put(n);
  if (ok && w.put == w.total) {
    // SDL's converter can hold back the last few milliseconds even when flushed: a tenth of a
    // second of silence behind the samples pushes them out, and the end is cut exactly below.
    std::vector<float> pad(static_cast<size_t>(w.rate / 10) + 64, 0.0f);
    if (w.up) {
      w.got.clear();
      w.up->Put(pad.data(), pad.size(), w.got);
      w.up->Flush(w.got);
      w.PackGot();
      return w.FinishPacked();
    }
    ok = SDL_AudioStreamPut(w.stream, pad.data(), static_cast<int>(pad.size() * sizeof(float))) == 0 &&
         SDL_AudioStreamFlush(w.stream) == 0;
  }
  if (ok && w.up) return true;
  ok = ok && w.Drain();
  if (!ok) {
    w.HandOver();
    return false;
  }
  if (w.put < w.total) return true;
  if (w.pack) return w.FinishPacked();
  // Every sample is in the mixer's format: exactly as many frames as the clip lasts at the
  // mixer's rate (the converter's own tail cut, a shortfall filled with silence).
  const size_t frameBytes = (SDL_AUDIO_BITSIZE(w.format) / 8) * static_cast<size_t>(w.channels);
  const size_t want = static_cast<size_t>(std::llround(static_cast<double>(w.total) * w.freq / w.rate)) * frameBytes;
  if (want > w.outCap) {
    auto* grown = static_cast<Uint8*>(SDL_realloc(w.out, want));
    if (!grown) {
      w.HandOver();
      return false;
    }
    w.out = grown;
    w.outCap = want;
  }
  if (want > w.outLen) std::memset(w.out + w.outLen, 0, want - w.outLen);
  w.outLen = want;
  AudioClip& c = *w.clip;
  Mix_Chunk* chunk = w.outLen > 0 ? Mix_QuickLoad_RAW(w.out, static_cast<Uint32>(w.outLen)) : nullptr;
  if (!chunk) {
    w.HandOver();
    return false;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the bytes with the chunk
  w.out = nullptr;
  AudioBackend::FreeChunk(c);
  std::vector<uint8_t>().swap(c.wav_);
  c.impl = chunk;
  c.length_ = static_cast<float>(w.total) / static_cast<float>(w.rate);
  std::vector<std::vector<float>>().swap(w.blocks);
  ReturnFreedMemory();  // what the converter and the samples' owner freed on the way
  c.loadFailed_ = false;
  c.pending_ = false;
  AudioBackend::ClipReady(c);
  w.done = true;
  return false;
}

void AudioClip::Unload() {
  if (!file_.empty()) return;
  if (g_state == MixerState::Open) {
    AudioBackend::HaltClip(*this);
    AudioBackend::FreeChunk(*this);
  }
  std::vector<uint8_t>().swap(wav_);
  packed_.reset();
  pending_ = true;
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& path) {
  Hook();
  auto file = Resources::FindFile(path, {".wav", ".ogg"});
  if (!file) {
    if (FailedClips().insert(path + "|" + Resources::ResourcesDir().string()).second)
      Log::Error("audio clip '" + path + "': no " + path + ".wav or .ogg under " + Resources::ResourcesDir().string());
    return nullptr;
  }
  std::string key = FileKey(path, *file);
  auto& cache = ClipCache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (FailedClips().count(key)) return nullptr;
  std::shared_ptr<AudioClip> clip;
  {
    clip = std::make_shared<AudioClip>();
    clip->name_ = file->stem().string();
    clip->file_ = file->string();
    EnsureMixer();
    if (g_state == MixerState::Open) {
      if (!AudioBackend::ChunkOf(*clip)) clip.reset();
    } else if (file->extension() == ".wav") {
      // No mixer: the length still comes from the file, so timing stays right.
      SDL_AudioSpec wav;
      Uint8* buf = nullptr;
      Uint32 len = 0;
      if (SDL_LoadWAV(clip->file_.c_str(), &wav, &buf, &len)) {
        int bytes = (SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
        if (bytes > 0 && wav.freq > 0)
          clip->length_ = static_cast<float>(len) / static_cast<float>(bytes) / static_cast<float>(wav.freq);
        SDL_FreeWAV(buf);
      } else {
        Log::Error(clip->file_ + ": cannot read the WAV file: " + SDL_GetError());
        clip.reset();
      }
    } else {
      Log::Warning(clip->file_ + ": without a mixer the length of an OGG file is unknown; it counts as 0 s");
    }
  }
  if (!clip) {
    FailedClips().insert(key);
    return nullptr;
  }
  clip->path_ = path;
  cache.emplace(key, clip);
  return clip;
}

void AudioClip::ClearCache() {
  ClipCache().clear();
  FailedClips().clear();
}

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource() {
  Sources().push_back(this);
  Hook();
}

AudioSource::~AudioSource() {
  if (hasMain_) AudioBackend::StopVoice(main_);
  for (auto& v : shots_) AudioBackend::StopVoice(v);
  if (channel_ > Audio::kMusicChannel) AudioBackend::GiveChannel(channel_);
  auto& v = Sources();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void AudioSource::Fields(FieldIO& f) {
  f("clip", clip);
  f("volume", volume);
  f("loop", loop);
  f("playOnAwake", playOnAwake);
  f("isMusic", isMusic);
  f("mute", mute);
}

bool AudioSource::CanPlay(const char* what) {
  if (isActiveAndEnabled()) return true;
  if (!warnedInactive_) {
    warnedInactive_ = true;
    Log::Warning(std::string("AudioSource on '") + (gameObject() ? gameObject()->name() : std::string("?")) +
                 "': " + what + " ignored: the source is disabled or its object is inactive");
  }
  return false;
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  EnsureMixer();
  if (hasMain_) AudioBackend::StopVoice(main_);
  hasMain_ = false;
  if (!clip) return;
  int ch;
  if (isMusic) {
    // One music channel: whoever played music there before stops.
    if (AudioSource* other = g_musicOwner.Get();
        other && other != this && other->hasMain_ && other->main_.channel == Audio::kMusicChannel) {
      AudioBackend::StopVoice(other->main_);
      other->hasMain_ = false;
    }
    g_musicOwner = this;
    ch = Audio::kMusicChannel;
    AudioBackend::EnsureAllocated(1);
  } else {
    if (channel_ < 0 || channel_ == Audio::kMusicChannel) channel_ = AudioBackend::TakeChannel();
    ch = channel_;
  }
  main_ = AudioVoice{};
  main_.clip = clip;
  main_.channel = ch;
  main_.loop = loop;
  hasMain_ = true;
  AudioBackend::StartVoice(*this, main_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
  if (!c || !CanPlay("PlayOneShot")) return;
  EnsureMixer();
  AudioVoice v;
  v.clip = c;
  v.scale = volumeScale;
  v.channel = AudioBackend::TakeChannel();
  v.ownChannel = true;
  shots_.push_back(v);
  AudioBackend::StartVoice(*this, shots_.back());
}

void AudioSource::Pause() {
  auto pause = [](AudioVoice& v) {
    if (v.paused || !AudioBackend::Live(v)) return;
    v.paused = true;
    v.pausedAt = Time::time;
    if (g_state == MixerState::Open && v.channel >= 0) Mix_Pause(v.channel);
  };
  DropSwappedClip();
  if (hasMain_) pause(main_);
  for (auto& v : shots_) pause(v);
}

void AudioSource::UnPause() {
  auto resume = [](AudioVoice& v) {
    if (!v.paused) return;
    v.paused = false;
    v.start += Time::time - v.pausedAt;
    if (g_state == MixerState::Open && v.channel >= 0) Mix_Resume(v.channel);
  };
  DropSwappedClip();
  if (hasMain_) resume(main_);
  for (auto& v : shots_) resume(v);
}

void AudioSource::DropSwappedClip() {
  if (hasMain_ && main_.clip != clip) {
    AudioBackend::StopVoice(main_);
    hasMain_ = false;
  }
}

void AudioSource::Stop() {
  if (hasMain_) AudioBackend::StopVoice(main_);
  hasMain_ = false;
  for (auto& v : shots_) AudioBackend::StopVoice(v);
  shots_.clear();
}

bool AudioSource::isPlaying() const {
  if (MainCurrent() && !main_.paused && AudioBackend::Sounding(main_)) return true;
  for (auto& v : shots_)
    if (!v.paused && AudioBackend::Sounding(v)) return true;
  return false;
}

bool AudioSource::isPaused() const {
  if (MainCurrent() && main_.paused) return true;
  for (auto& v : shots_)
    if (v.paused) return true;
  return false;
}

float AudioSource::time() const {
  if (!MainCurrent() || !main_.clip) return 0;
  float len = main_.clip->length();
  float e = AudioBackend::Elapsed(main_);
  if (main_.loop && len > 0) return std::fmod(e, len);
  return std::min(e, len);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  Stop();
  if (channel_ > Audio::kMusicChannel) AudioBackend::GiveChannel(channel_);
  channel_ = -1;
}

// ---------------------------------------------------------------- AudioPool

AudioPool::AudioPool(AudioSource* prototype) : proto_(prototype) {
  Hook();
  Pools().push_back(this);
}

AudioPool::~AudioPool() {
  auto& v = Pools();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void AudioPool::Prune() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.src; }),
                 entries_.end());
}

AudioSource* AudioPool::Get() {
  Tick();  // copies whose time is up are idle again
  AudioSource* proto = proto_.Get();
  if (!proto) return nullptr;
  Entry* pick = nullptr;
  for (auto& e : entries_)
    if (!e.busy) {
      pick = &e;
      break;
    }
  if (!pick) {
    GameObject* go = GameObject::Create(proto->gameObject()->name() + " (copy " + std::to_string(entries_.size()) + ")",
                                        proto->transform());
    auto* src = go->AddComponent<AudioSource>();
    entries_.push_back(Entry{Ref<AudioSource>(src), false, -1});
    pick = &entries_.back();
  }
  AudioSource* s = pick->src.Get();
  s->volume = proto->volume;
  s->mute = proto->mute;
  s->loop = false;
  s->isMusic = false;
  s->playOnAwake = false;
  pick->busy = true;
  pick->releaseAt = -1;
  return s;
}

void AudioPool::Release(AudioSource* copy) {
  for (auto& e : entries_)
    if (e.src.Get() == copy) {
      e.busy = false;
      e.releaseAt = -1;
    }
}

void AudioPool::ReleaseAfter(AudioSource* copy, float seconds) {
  for (auto& e : entries_)
    if (e.src.Get() == copy) e.releaseAt = Time::time + std::max(0.0f, seconds);
}

AudioSource* AudioPool::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!clip) return nullptr;
  AudioSource* s = Get();
  if (!s) return nullptr;
  s->PlayOneShot(clip, volumeScale);
  ReleaseAfter(s, clip->length());
  return s;
}

void AudioPool::Tick() {
  Prune();
  for (auto& e : entries_)
    if (e.busy && e.releaseAt >= 0 && Time::time >= e.releaseAt - AudioBackend::kEpsilon) {
      e.busy = false;
      e.releaseAt = -1;
    }
}

int AudioPool::size() const {
  int n = 0;
  for (auto& e : entries_) n += e.src ? 1 : 0;
  return n;
}

int AudioPool::idleCount() const {
  int n = 0;
  for (auto& e : entries_) n += (e.src && !e.busy) ? 1 : 0;
  return n;
}

}  // namespace engine
