// Writes every synthesised sound effect and music track as a 16-bit mono WAV file, so a person
// can listen to them: sound_export OUTPUT_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/audio/Effects.h"
#include "game/audio/Music.h"

namespace {

// The low byte goes out first whatever the host's byte order, because RIFF fields are
// little-endian; Put32 relies on this, so 0x00010002 is written as 02 00 01 00.
void Put16(std::ofstream& f, uint16_t v) { f.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& f, uint32_t v) {
  Put16(f, static_cast<uint16_t>(v & 0xffff));
  Put16(f, static_cast<uint16_t>(v >> 16));
}

bool WriteWav(const std::filesystem::path& path, const game::synth::Buffer& samples, int rate) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  // Counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the data header,
  // then the samples; 1000 samples give 2036.
  Put32(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 1);  // mono
  Put32(f, static_cast<uint32_t>(rate));
  Put32(f, static_cast<uint32_t>(rate * 2));
  Put16(f, 2);
  Put16(f, 16);
  f.write("data", 4);
  Put32(f, bytes);
  for (float x : samples) {
    // Without the clamp a loud sample would wrap when narrowed: 1.5 scales to 49151, which becomes
    // -16385. A NaN comes out as 1, since fmin returns its other argument.
    float c = std::fmax(-1.0f, std::fmin(1.0f, x));
    Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  int failures = 0;
  auto write = [&](const std::string& name, const game::synth::Buffer& b, float rate) {
    fs::path p = out / (name + ".wav");
    // An empty buffer counts as a failure and leaves no file; the remaining sounds are still
    // written.
    if (b.empty() || !WriteWav(p, b, static_cast<int>(rate))) {
      std::fprintf(stderr, "failed: %s\n", p.c_str());
      ++failures;
      return;
    }
    std::printf("%-16s %6.2f s  %s\n", name.c_str(), b.size() / rate, p.c_str());
  };
  for (const std::string& name : game::synth::EffectNames())
    write(name, game::synth::RenderEffect(name), game::synth::kEffectRate);
  // The number in the name keeps the variants from overwriting one another.
  for (int v = 1; v < 4; ++v)
    write("HitWood_variant" + std::to_string(v), game::synth::RenderEffect("HitWood", game::synth::kEffectRate, v),
          game::synth::kEffectRate);
  for (int i = 0; i < game::synth::kMusicCount; ++i)
    write("Music" + std::to_string(i), game::synth::RenderMusic(i), game::synth::kMusicRate);
  // One failed sound is enough for exit code 1; wrong usage gives 2.
  return failures == 0 ? 0 : 1;
}
