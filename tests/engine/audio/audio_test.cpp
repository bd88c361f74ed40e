#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/FieldIO.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "support/TestSupport.h"

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<AudioClip> Silence(const char* name, float seconds, int rate = 8000) {
  return AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.0f),
                                rate);
}

void WriteWav(const fs::path& file, int rate, int channels, int frames) {
  std::ofstream o(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t data = static_cast<uint32_t>(frames * channels * 2);
  o.write("RIFF", 4);
  u32(36 + data);
  o.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  o.write("data", 4);
  u32(data);
  std::vector<int16_t> pcm(static_cast<size_t>(frames * channels), 1000);
  o.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(data));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::SetEchoToStderr(false);
    Runtime::ResetAll();
  }
  void TearDown() override {
    Runtime::ResetAll();
    Log::SetEchoToStderr(true);
  }
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) Runtime::Frame(dt);
  }
  static AudioSource* Source(const char* name, std::shared_ptr<AudioClip> clip = nullptr) {
    auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
};

}  // namespace

TEST_F(AudioTest, TheMixerOpensUnderTheDummyDriver) {
  ASSERT_TRUE(Audio::Open());
  EXPECT_TRUE(Audio::IsOpen());
  EXPECT_FALSE(Audio::TimingOnly());
}

TEST_F(AudioTest, PlayReportsPlayingForTheClipLengthAndLoopsKeepGoing) {
  auto clip = Silence("beep", 0.5f);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  AudioSource* s = Source("Fx", clip);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GE(s->channel(), 1);  // never the music channel
  Frames(4);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.4f, 1e-4f);
  Frames(1);
  EXPECT_FALSE(s->isPlaying());

  s->loop = true;
  s->Play();
  Frames(12);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2f, 1e-3f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());

  s->clip = nullptr;  // no clip: silence, no fault
  s->Play();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseHoldsTheRemainingTimeAndOneShotsOverlap) {
  AudioSource* s = Source("Fx", Silence("long", 1.0f));
  s->Play();
  Frames(3);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  Frames(20);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  Frames(6);
  EXPECT_TRUE(s->isPlaying());  // 0.9 s of its 1 s played
  Frames(1);
  EXPECT_FALSE(s->isPlaying());

  // One-shots sound over each other on borrowed channels and end on their own.
  auto shot = Silence("shot", 0.3f);
  s->PlayOneShot(shot, 0.5f);
  Frames(1);
  s->PlayOneShot(shot);
  EXPECT_EQ(Audio::ChannelsInUse(), 2);
  Frames(2);
  EXPECT_TRUE(s->isPlaying());  // the second still sounds
  EXPECT_EQ(Audio::ChannelsInUse(), 1);
  Frames(1);
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot(nullptr);
  EXPECT_FALSE(s->isPlaying());

  s->PlayOneShot(shot);
  s->Stop();  // stops one-shots too
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, VolumeFieldsReachTheMixerEveryFrameAndInactiveSourcesStaySilent) {
  ASSERT_TRUE(Audio::Open());
  AudioSource* s = Source("Music", Silence("bg", 5));
  s->isMusic = true;
  s->volume = 0;
  s->Play();
  EXPECT_EQ(Mix_Volume(Audio::kMusicChannel, -1), 0);
  for (int i = 1; i <= 4; ++i) {  // a fade-in written as plain field changes
    s->volume = 0.25f * static_cast<float>(i);
    Frames(1);
    EXPECT_EQ(Mix_Volume(Audio::kMusicChannel, -1), 32 * i);
  }
  s->mute = true;
  Frames(1);
  EXPECT_EQ(Mix_Volume(Audio::kMusicChannel, -1), 0);

  LogCapture log;
  AudioSource* off = Source("Off", Silence("x", 1));
  off->gameObject()->SetActive(false);
  off->Play();
  off->PlayOneShot(off->clip);
  EXPECT_FALSE(off->isPlaying());
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(AudioTest, MusicHasItsOwnChannelAndOneTrackAtATime) {
  AudioSource* fx = Source("Fx", Silence("fx", 1));
  AudioSource* a = Source("MusicA", Silence("a", 5));
  AudioSource* b = Source("MusicB", Silence("b", 5));
  a->isMusic = b->isMusic = true;
  a->loop = true;
  fx->Play();
  a->Play();
  EXPECT_TRUE(a->isPlaying());
  EXPECT_TRUE(fx->isPlaying());
  b->Play();  // takes the music channel over
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_NE(fx->channel(), Audio::kMusicChannel);

  // Choosing another track stops the current one, so "play unless playing" starts the new one.
  Frames(10);
  b->clip = Silence("c", 3);
  EXPECT_FALSE(b->isPlaying());
  b->Play();
  EXPECT_TRUE(b->isPlaying());
  Frames(29);
  EXPECT_TRUE(b->isPlaying());  // the new clip's 3 s, from its start
  Frames(1);
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(AudioTest, SourcesFromSceneFieldsPlayOnAwakeAndStopWhenDisabled) {
  testsupport::TempDir dirTmp;
  fs::path dir = dirTmp.path();
  fs::create_directories(dir / "resources/Sounds");
  WriteWav(dir / "resources/Sounds/Click.wav", 8000, 1, 800);
  WriteWav(dir / "resources/Sounds/Knock.wav", 22050, 2, 11025);
  Resources::SetContentDir(dir);

  GameObject* go = GameObject::Create("Sound");
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  json fields = json::parse(R"({"clip": "Sounds/Click", "volume": 0.7, "playOnAwake": true})");
  FieldIO r = FieldIO::Reader(fields, "t#");
  s->Fields(r);
  ASSERT_TRUE(s->clip);
  EXPECT_NEAR(s->clip->length(), 0.1f, 1e-3f);
  EXPECT_EQ(s->clip->assetPath(), "Sounds/Click");
  EXPECT_EQ(AudioClip::LoadAsset("Sounds/Click"), s->clip);  // cached
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(s->isPlaying());

  auto knock = AudioClip::LoadAsset("Sounds/Knock");
  ASSERT_TRUE(knock);
  EXPECT_NEAR(knock->length(), 0.5f, 1e-3f);

  LogCapture log;
  EXPECT_EQ(AudioClip::LoadAsset("Sounds/Nope"), nullptr);
  EXPECT_EQ(AudioClip::LoadAsset("Sounds/Nope"), nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);  // reported once
  std::ofstream(dir / "resources/Sounds/Broken.wav") << "RIFF....not a wave";
  EXPECT_EQ(AudioClip::LoadAsset("Sounds/Broken"), nullptr);
  EXPECT_TRUE(log.ContainsPrefix("audio clip 'Broken'"));

  // Loaded clips outlive a reset; an edited file loads again.
  auto click = AudioClip::LoadAsset("Sounds/Click");
  Runtime::ResetAll();
  EXPECT_EQ(AudioClip::LoadAsset("Sounds/Click"), click);
  WriteWav(dir / "resources/Sounds/Click.wav", 8000, 1, 2400);
  auto edited = AudioClip::LoadAsset("Sounds/Click");
  ASSERT_TRUE(edited);
  EXPECT_NE(edited, click);
  EXPECT_NEAR(edited->length(), 0.3f, 1e-3f);
}

TEST_F(AudioTest, APendingClipPlaysByTimeUntilItsSamplesArriveAndCanBeLetGoAgain) {
  auto clip = AudioClip::Pending("Music0", 2.0f);
  EXPECT_FALSE(clip->ready());
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);
  AudioSource* music = Source("BackgroundMusic", clip);
  music->isMusic = true;
  music->loop = true;
  music->Play();
  EXPECT_TRUE(music->isPlaying());
  Frames(5);
  EXPECT_TRUE(music->isPlaying());

  clip->SetSamples(std::vector<float>(12000, 0.25f), 8000);  // arrives while playing
  EXPECT_TRUE(clip->ready());
  EXPECT_FLOAT_EQ(clip->length(), 1.5f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0.0f, 1e-4f) << "it sounds from its start";
  Frames(20);
  EXPECT_TRUE(music->isPlaying()) << "a loop keeps going";

  music->Pause();
  clip->Unload();
  EXPECT_FALSE(clip->ready());
  EXPECT_FLOAT_EQ(clip->length(), 1.5f);
  clip->SetSamples(std::vector<float>(8000, 0.1f), 8000);  // arrives while paused
  EXPECT_FALSE(music->isPlaying());
  music->UnPause();
  EXPECT_TRUE(music->isPlaying());
  Frames(30);
  EXPECT_TRUE(music->isPlaying());

  // A mixer that closes and opens again still plays the clip whose WAV copy it dropped.
  Audio::Close();
  ASSERT_TRUE(Audio::Open());
  music->Play();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(Mix_Playing(Audio::kMusicChannel), 1);
}

TEST_F(AudioTest, AClipFilledInPiecesHoldsItsSamplesInTheMixersFormatAndFallsBackWhenTheMixerCloses) {
  auto clip = AudioClip::Pending("Music1", 2.0f);
  AudioSource* music = Source("BackgroundMusic", clip);
  music->isMusic = true;
  music->loop = true;
  music->Play();
  // Two seconds of a 440 Hz tone at the music's rate, given to the mixer a tenth of a second at a time.
  const int rate = 22050;
  std::vector<float> samples(2 * rate);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.5f * std::sin(2 * 3.14159265f * 440.0f * static_cast<float>(i) / rate);
  {
    ClipFill fill(clip, samples, rate);
    int steps = 0;
    while (fill.Step(rate / 10)) {
      ++steps;
      EXPECT_FALSE(clip->ready()) << "not ready before every sample is in";
    }
    EXPECT_GE(steps, 19);
  }
  ASSERT_TRUE(clip->ready());
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0.0f, 1e-4f) << "it sounds from its start";
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&freq, &format, &channels));
  ASSERT_EQ(format, AUDIO_S16SYS);
  ASSERT_NE(clip->impl, nullptr);
  const std::vector<uint8_t> bytes = clip->MixerBytes();
  const size_t frames = bytes.size() / (2u * static_cast<unsigned>(channels));
  EXPECT_EQ(frames, static_cast<size_t>(2 * freq)) << "exactly two seconds at the mixer's rate";
  // The same tone at the mixer's rate, on every channel, through to the last frame.
  const auto* pcm = reinterpret_cast<const int16_t*>(bytes.data());
  double worst = 0;
  for (size_t j = 0; j < frames; j += 7)
    for (int ch = 0; ch < channels; ++ch) {
      double want = 0.5 * 32767 * std::sin(2 * 3.14159265 * 440.0 * static_cast<double>(j) / freq);
      if (j > 50 && j + 50 < frames) worst = std::max(worst, std::fabs(pcm[j * channels + ch] - want));
    }
  EXPECT_LT(worst, 400) << "the tone, not shifted or distorted";
  Frames(10);
  EXPECT_EQ(Mix_Playing(Audio::kMusicChannel), 1);

  // The mixer closes while a fill is under way: the clip gets its samples the ordinary way,
  // and a reopened mixer plays them.
  music->Stop();
  clip->Unload();
  ClipFill fill(clip, samples, rate);
  EXPECT_TRUE(fill.Step(rate / 10));
  Audio::Close();
  EXPECT_FALSE(fill.Step(rate / 10));
  EXPECT_TRUE(clip->ready());
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);
  ASSERT_TRUE(Audio::Open());
  music->Play();
  EXPECT_EQ(Mix_Playing(Audio::kMusicChannel), 1);
}

// A track handed over in blocks goes into the mixer's format byte for byte as when handed over
// whole, wherever the pieces and the blocks' ends fall; the mixer closing after a block has gone
// leaves the clip pending (nothing whole is left to hand over) and says so.
TEST_F(AudioTest, AClipFilledFromBlocksMatchesOneFilledWholeAndIsLostWhenTheMixerClosesMidway) {
  ASSERT_TRUE(Audio::Open());
  const int rate = 22050;
  std::vector<float> samples(rate + 777);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.4f * std::sin(2 * 3.14159265f * 330.0f * static_cast<float>(i) / rate);
  auto blocksOf = [&](size_t size) {
    std::vector<std::vector<float>> blocks;
    for (size_t b = 0; b < samples.size(); b += size)
      blocks.emplace_back(samples.begin() + static_cast<long>(b),
                          samples.begin() + static_cast<long>(std::min(samples.size(), b + size)));
    return blocks;
  };
  auto bytes = [](const std::shared_ptr<AudioClip>& clip) { return clip->MixerBytes(); };
  auto whole = AudioClip::Pending("Whole", 1.0f);
  {
    ClipFill fill(whole, samples, rate);
    while (fill.Step(rate / 10)) {
    }
  }
  ASSERT_TRUE(whole->ready());
  const std::vector<Uint8> want = bytes(whole);
  ASSERT_FALSE(want.empty());
  for (size_t blockSize : {size_t{1000}, size_t{2205}, size_t{4096}, samples.size()}) {
    auto clip = AudioClip::Pending("Blocks", 1.0f);
    ClipFill fill(clip, blocksOf(blockSize), rate);
    while (fill.Step(rate / 10)) {
    }
    EXPECT_FALSE(fill.lost());
    ASSERT_TRUE(clip->ready()) << blockSize;
    EXPECT_FLOAT_EQ(clip->length(), whole->length());
    EXPECT_TRUE(bytes(clip) == want) << "blocks of " << blockSize;
  }

  LogCapture log;
  auto clip = AudioClip::Pending("Blocks", 1.0f);
  ClipFill fill(clip, blocksOf(1000), rate);
  EXPECT_TRUE(fill.Step(rate / 10));
  Audio::Close();
  EXPECT_FALSE(fill.Step(rate / 10));
  EXPECT_TRUE(fill.lost());
  EXPECT_FALSE(clip->ready());
  EXPECT_TRUE(log.ContainsPrefix("Audio: the mixer changed while 'Blocks' was converted"));
  ASSERT_TRUE(Audio::Open());
}

// A track at half the mixer's rate reaches it byte for byte as SDL's own converter gives it,
// whatever the pieces (their alignments decide how SDL rounds), loud enough to clip.
TEST_F(AudioTest, ATrackAtHalfTheMixersRateGetsTheBytesOfSdlsConverter) {
  ASSERT_TRUE(Audio::Open());
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&freq, &format, &channels));
  if (format != AUDIO_S16SYS || freq % 2 != 0) GTEST_SKIP() << "the mixer opened in another format";
  const int rate = freq / 2;
  std::vector<float> samples(30011);
  uint32_t r = 7;
  for (size_t i = 0; i < samples.size(); ++i) {
    r = r * 1664525u + 1013904223u;
    const float noise = static_cast<float>(r >> 8) / 16777216.0f - 0.5f;
    samples[i] =
        1.15f * std::sin(0.01f * static_cast<float>(i)) * std::sin(0.0007f * static_cast<float>(i)) + noise * 0.2f;
  }
  LogCapture log;
  for (size_t piece : {static_cast<size_t>(rate / 10), size_t{513}, size_t{4001}}) {
    SCOPED_TRACE(piece);
    auto clip = AudioClip::Pending("Track", static_cast<float>(samples.size()) / static_cast<float>(rate));
    {
      ClipFill fill(clip, samples, rate);
      while (fill.Step(piece)) {
      }
    }
    ASSERT_TRUE(clip->ready());
    const std::vector<uint8_t> bytes = clip->MixerBytes();
    // SDL's stream given the same pieces, a tenth of a second of silence and a flush.
    SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_F32SYS, 1, rate, format, static_cast<Uint8>(channels), freq);
    ASSERT_NE(s, nullptr);
    for (size_t at = 0; at < samples.size(); at += piece)
      ASSERT_EQ(SDL_AudioStreamPut(s, samples.data() + at,
                                   static_cast<int>(std::min(piece, samples.size() - at) * sizeof(float))),
                0);
    std::vector<float> pad(static_cast<size_t>(rate / 10) + 64, 0.0f);
    ASSERT_EQ(SDL_AudioStreamPut(s, pad.data(), static_cast<int>(pad.size() * sizeof(float))), 0);
    ASSERT_EQ(SDL_AudioStreamFlush(s), 0);
    std::vector<uint8_t> want(static_cast<size_t>(SDL_AudioStreamAvailable(s)));
    want.resize(static_cast<size_t>(std::max(0, SDL_AudioStreamGet(s, want.data(), static_cast<int>(want.size())))));
    SDL_FreeAudioStream(s);
    want.resize(samples.size() * 2 * static_cast<size_t>(channels) * sizeof(int16_t), 0);
    ASSERT_EQ(bytes.size(), want.size());
    size_t wrong = 0;
    for (size_t i = 0; i < want.size(); i += 2) wrong += bytes[i] != want[i] || bytes[i + 1] != want[i + 1];
    EXPECT_EQ(wrong, 0u) << "samples unlike SDL's";
  }
  EXPECT_FALSE(log.ContainsPrefix("Audio: SDL's converter brings the music")) << "the music's own resampler is used";
}

namespace {
// The mixer's whole output, as the device is given it.
struct MixCapture {
  std::mutex m;
  std::vector<int16_t> got;
  static void SDLCALL Take(void* self, Uint8* stream, int len) {
    auto& c = *static_cast<MixCapture*>(self);
    std::lock_guard<std::mutex> lock(c.m);
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    c.got.insert(c.got.end(), s, s + len / 2);
  }
  // Waits (up to five seconds) until `n` samples follow the first one that is not silent, and
  // gives them; fewer when the time ran out.
  std::vector<int16_t> After(size_t n) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> lock(m);
        auto first = std::find_if(got.begin(), got.end(), [](int16_t v) { return v != 0; });
        if (got.end() - first >= static_cast<long>(n)) return std::vector<int16_t>(first, first + static_cast<long>(n));
      }
      SDL_Delay(10);
    }
    return {};
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m);
    got.clear();
  }
};
}  // namespace

// A track filled in pieces is held packed and written into its channel as it plays: the mix
// is its samples in order, over the loop's end without a seam, and silence after a single play.
TEST_F(AudioTest, APackedTrackSoundsItsSamplesInOrderLoopedAndPlayedOnce) {
  ASSERT_TRUE(Audio::Open());
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&freq, &format, &channels));
  if (format != AUDIO_S16SYS || channels != 1) GTEST_SKIP() << "the mixer opened in another format";
  // Never silent, not a multiple of the mixer's pieces or of the packer's blocks.
  std::vector<float> samples(10007);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.05f + 0.9f * static_cast<float>((i * 7919) % 10000) / 10000;
  auto clip = AudioClip::Pending("Track", 1.0f);
  {
    ClipFill fill(clip, samples, freq);
    while (fill.Step(4000)) {
    }
  }
  ASSERT_TRUE(clip->ready());
  const std::vector<uint8_t> bytes = clip->MixerBytes();
  ASSERT_EQ(bytes.size(), samples.size() * 2);
  std::vector<int16_t> want(samples.size());
  std::memcpy(want.data(), bytes.data(), bytes.size());
  ASSERT_NE(want[0], 0);

  MixCapture cap;
  Mix_SetPostMix(MixCapture::Take, &cap);
  AudioSource* music = Source("BackgroundMusic", clip);
  music->isMusic = true;
  music->loop = true;
  music->Play();
  std::vector<int16_t> heard = cap.After(want.size() * 5 / 2);
  ASSERT_EQ(heard.size(), want.size() * 5 / 2) << "the dummy device mixed too little in five seconds";
  size_t wrong = 0;
  for (size_t i = 0; i < heard.size(); ++i) wrong += heard[i] != want[i % want.size()];
  EXPECT_EQ(wrong, 0u) << "looped";

  music->Stop();
  cap.Clear();
  music->loop = false;
  music->Play();
  heard = cap.After(want.size() + 8192);
  ASSERT_EQ(heard.size(), want.size() + 8192);
  wrong = 0;
  for (size_t i = 0; i < heard.size(); ++i) wrong += heard[i] != (i < want.size() ? want[i] : 0);
  EXPECT_EQ(wrong, 0u) << "played once";
  music->Stop();

  // Over a close and a reopening of the mixer the track stays packed and sounds the same.
  Mix_SetPostMix(nullptr, nullptr);
  Audio::Close();
  EXPECT_TRUE(clip->ready());
  ASSERT_TRUE(Audio::Open());
  cap.Clear();
  Mix_SetPostMix(MixCapture::Take, &cap);
  music->Play();
  heard = cap.After(want.size());
  ASSERT_EQ(heard.size(), want.size());
  EXPECT_TRUE(heard == want) << "after the mixer reopened";
  EXPECT_TRUE(clip->MixerBytes() == bytes);
  Mix_SetPostMix(nullptr, nullptr);
  music->Stop();
}

TEST_F(AudioTest, PoolReusesAnIdleCopyAfterTheClipLength) {
  AudioSource* effects = Source("SoundEffect");
  effects->volume = 0.7f;
  AudioPool pool(effects);
  auto screw = Silence("ScewUp", 0.25f);

  // Two at once: the second needs a second copy.
  AudioSource* c1 = pool.PlayOneShot(screw, 0.7f);
  AudioSource* c2 = pool.PlayOneShot(screw, 0.7f);
  ASSERT_TRUE(c1 && c2);
  EXPECT_NE(c1, c2);
  EXPECT_EQ(pool.size(), 2);
  EXPECT_EQ(pool.idleCount(), 0);
  EXPECT_TRUE(c1->isPlaying());
  EXPECT_EQ(c1->volume, 0.7f);  // the prototype's settings
  EXPECT_EQ(c1->transform()->parent(), effects->transform());

  Frames(2);
  EXPECT_EQ(pool.idleCount(), 0);  // 0.2 s: still sounding
  Frames(1);
  EXPECT_EQ(pool.idleCount(), 2);  // back after the clip length
  EXPECT_FALSE(c1->isPlaying());

  effects->volume = 0.3f;
  AudioSource* again = pool.PlayOneShot(screw);
  EXPECT_TRUE(again == c1 || again == c2);  // reused, not a new copy
  EXPECT_EQ(pool.size(), 2);
  EXPECT_EQ(again->volume, 0.3f);

  // Manual hand-out and return.
  AudioSource* held = pool.Get();
  EXPECT_EQ(pool.idleCount(), 0);
  pool.Release(held);
  EXPECT_EQ(pool.idleCount(), 1);
  EXPECT_EQ(pool.PlayOneShot(nullptr), nullptr);
}

TEST_F(AudioTest, PoolSurvivesItsCopiesAndPrototypeBeingDestroyed) {
  GameObject* owner = GameObject::Create("SoundManager");
  AudioSource* effects = owner->AddComponent<AudioSource>();
  AudioPool pool(effects);
  auto clip = Silence("hit", 1);
  pool.PlayOneShot(clip);
  pool.PlayOneShot(clip);
  GameObject::Destroy(owner);  // copies are its children
  Frames(1);
  EXPECT_EQ(pool.size(), 0);
  EXPECT_EQ(pool.prototype(), nullptr);
  EXPECT_EQ(pool.Get(), nullptr);
  EXPECT_EQ(pool.PlayOneShot(clip), nullptr);
  EXPECT_EQ(Audio::ChannelsInUse(), 0);
}

TEST_F(AudioTest, WithoutAMixerSourcesRunByTimeAfterOneDiagnostic) {
  Audio::Close();
  const char* prev = std::getenv("SDL_AUDIODRIVER");
  std::string saved = prev ? prev : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    LogCapture log;
    EXPECT_FALSE(Audio::Open());
    EXPECT_FALSE(Audio::Open());
    EXPECT_TRUE(Audio::TimingOnly());
    EXPECT_EQ(log.Lines().size(), 1u);
    auto clip = Silence("tone", 0.25f);
    AudioSource* s = Source("Fx", clip);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(3);
    EXPECT_FALSE(s->isPlaying());
    AudioPool pool(s);
    pool.PlayOneShot(clip);
    EXPECT_EQ(pool.idleCount(), 0);
    Frames(3);
    EXPECT_EQ(pool.idleCount(), 1);
    EXPECT_EQ(log.Lines().size(), 1u);

    // A WAV file still has its length without the mixer.
    testsupport::TempDir dirTmp;
    fs::path dir = dirTmp.path();
    fs::create_directories(dir / "resources/Sounds");
    WriteWav(dir / "resources/Sounds/Knock.wav", 8000, 1, 2000);
    Resources::SetContentDir(dir);
    auto knock = AudioClip::LoadAsset("Sounds/Knock");
    ASSERT_TRUE(knock);
    EXPECT_NEAR(knock->length(), 0.25f, 1e-4f);
  }
  if (prev)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  Audio::Close();
  EXPECT_TRUE(Audio::Open());
}
