#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "engine/app/Runtime.h"
#include "engine/audio/Dsp.h"
#include "engine/core/Log.h"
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
int g_freq = 44100, g_channels = 2;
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
}  // namespace

// ---------------------------------------------------------------- backend

class AudioBackend {
 public:
  static Mix_Chunk* ChunkOf(AudioClip& c) {
    if (g_state != MixerState::Open) return nullptr;
    if (c.impl) return static_cast<Mix_Chunk*>(c.impl);
    if (c.loadFailed_ || c.pending_) return nullptr;
    Mix_Chunk* chunk = nullptr;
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
  static void FreeChunk(AudioClip& c) {
    if (c.impl) Mix_FreeChunk(static_cast<Mix_Chunk*>(c.impl));
    c.impl = nullptr;
  }
  // Before the mixer closes: a clip made from samples keeps them as a WAV of the mixer's format.
  static void KeepChunk(AudioClip& c) {
    auto* chunk = static_cast<Mix_Chunk*>(c.impl);
    if (!chunk || !c.file_.empty() || !c.wav_.empty()) return;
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
    if (Mix_PlayChannel(v.channel, chunk, v.loop ? -1 : 0) < 0)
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
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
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
      AudioBackend::FreeChunk(*c);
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
  SampleEncoder(std::move(samples), rate).Finish(*this);
}

void AudioClip::SetEncoded(std::vector<uint8_t> wav, float seconds) {
  if (!file_.empty()) return;
  if (g_state == MixerState::Open) AudioBackend::FreeChunk(*this);
  length_ = seconds;
  wav_ = std::move(wav);
  loadFailed_ = false;
  pending_ = false;
  AudioBackend::ClipReady(*this);
}

// ---------------------------------------------------------------- encoder

SampleEncoder::SampleEncoder(std::vector<float> samples, int rate) : samples_(std::move(samples)), rate_(rate) {
  if (g_state != MixerState::Open || g_format != AUDIO_S16LSB || g_freq <= 0 || g_channels <= 0 || rate <= 0 ||
      samples_.empty())
    return;  // Finish encodes the samples as they are
  freq_ = g_freq;
  channels_ = g_channels;
  step_ = static_cast<double>(rate) / freq_;
  frames_ = static_cast<size_t>(std::floor(static_cast<double>(samples_.size() - 1) / step_)) + 1;
  const uint32_t dataBytes = static_cast<uint32_t>(frames_ * 2 * static_cast<size_t>(channels_));
  wav_ = WavHeader(dataBytes, freq_, channels_);
  wav_.resize(44 + static_cast<size_t>(dataBytes));
}

bool SampleEncoder::Step(size_t frames) {
  const size_t end = std::min(frames_, done_ + frames);
  uint8_t* p = wav_.data() + 44 + done_ * 2 * static_cast<size_t>(channels_);
  const float* x = samples_.data();
  const long n = static_cast<long>(samples_.size());
  for (size_t f = done_; f < end; ++f) {
    const double pos = static_cast<double>(f) * step_;
    const long i = static_cast<long>(pos);
    float v;
    if (i >= 1 && i + 2 < n) {  // the curve of CubicAt, without its edge checks
      const float t = static_cast<float>(pos - static_cast<double>(i));
      const float y0 = x[i - 1], y1 = x[i], y2 = x[i + 1], y3 = x[i + 2];
      v = y1 + 0.5f * t * (y2 - y0 + t * (2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3 + t * (3.0f * (y1 - y2) + y3 - y0)));
    } else {
      v = synth::CubicAt(samples_, pos);
    }
    v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
    const auto q = static_cast<uint16_t>(static_cast<int16_t>(v * 32767.0f + (v >= 0 ? 0.5f : -0.5f)));
    for (int c = 0; c < channels_; ++c) {
      *p++ = static_cast<uint8_t>(q);
      *p++ = static_cast<uint8_t>(q >> 8);
    }
  }
  done_ = end;
  return done_ < frames_;
}

void SampleEncoder::Finish(AudioClip& clip) {
  const float seconds = rate_ > 0 ? static_cast<float>(samples_.size()) / static_cast<float>(rate_) : 0.0f;
  if (frames_ == 0) {
    clip.SetEncoded(EncodeWav(samples_, rate_), seconds);
  } else {
    Step(frames_);
    clip.SetEncoded(std::move(wav_), seconds);
  }
  std::vector<float>().swap(samples_);
}

void AudioClip::Unload() {
  if (!file_.empty()) return;
  if (g_state == MixerState::Open) {
    AudioBackend::HaltClip(*this);
    AudioBackend::FreeChunk(*this);
  }
  std::vector<uint8_t>().swap(wav_);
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
