/*
 * Synthesises short mono sound effects in code. RenderEffect finds a recipe by name in the Recipes
 * table, runs it to get a raw buffer, and passes that through Finish, which trims, caps, fades and
 * levels it. Some recipes add damped modes, noise bursts and swept oscillators to a silent buffer;
 * the others build a list of timed note events, render it and add a room. Recipes can therefore
 * mix at whatever level suits them, since only the balance between their layers survives Finish.
 * The noise generators set up here have fixed seeds, so a given name, rate and variant repeats the
 * same noise.
 */
#include "game/audio/Effects.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "game/audio/Score.h"
#include "game/audio/Voices.h"

namespace game::synth {

namespace {

// The length is truncated to whole samples while At rounds, so a loop that writes without a bounds
// check has to end clearly before the clip does.
Buffer Silence(float seconds, float rate) { return Buffer(static_cast<size_t>(seconds * rate), 0.0f); }
long At(float seconds, float rate) { return static_cast<long>(std::lround(seconds * rate)); }

// Damped sine modes at hz * ratio, written into b from `start`.
struct Mode {
  // The frequency as a multiple of the base pitch, the starting level, and the seconds the level
  // takes to fall to 1/e; decay must be above zero.
  float ratio, gain, decay;
};
void AddModes(Buffer& b, long start, float hz, std::initializer_list<Mode> modes, float rate) {
  for (const Mode& m : modes) {
    double ph = 0, dph = hz * m.ratio / rate;
    // Phase is counted in cycles per sample, so 0.5 is the Nyquist limit and a mode at or above it
    // would fold back as a wrong pitch. At a rate of 8000, the 3100 Hz tick of ScrewUp keeps its
    // first mode (0.39) and drops the 1.57 one (0.61).
    if (dph >= 0.5) continue;
    // Multiplying by k once per sample gives the exponential decay without an exp call in the
    // loop; the loop stops early once the level reaches 1e-5.
    float env = m.gain, k = std::exp(-1.0f / (m.decay * rate));
    for (long i = std::max(0L, start); i < static_cast<long>(b.size()) && env > 1e-5f; ++i) {
      float a = (i - start) < 20 ? (i - start) / 20.0f : 1.0f;  // 0.5 ms onset, no click
      b[i] += env * a * SinCycles(ph);
      ph += dph;
      env *= k;
    }
  }
}

// A burst of band-passed noise: the transient of a strike or a ratchet tooth.
void AddNoiseBurst(Buffer& b, long start, float hz, float q, float decay, float gain, float rate, uint32_t seed) {
  Rng rng(seed);
  Biquad bp(Biquad::Type::BandPass, hz, q, rate);
  // Seven decay times are enough for the burst to die away: a decay of 0.0035 s at 44100 Hz gives
  // 1080 samples. The buffer's end can cut it shorter.
  long n = static_cast<long>(decay * 7 * rate);
  for (long i = 0; i < n && start + i < static_cast<long>(b.size()); ++i) {
    if (start + i < 0) continue;
    float t = i / rate;
    b[start + i] += gain * bp.Process(rng.Bipolar()) * Perc(t, 0.0004f, decay);
  }
}

// Adds a light room to an effect: the wet part is mixed in, the clip grows by the tail.
void AddRoom(Buffer& b, float rate, float wet, float size, float tailSec) {
  // The clip grows before it is copied, so the reverb has silence to ring out into. The copy keeps
  // the dry sound intact while the reverb overwrites its own buffer.
  b.resize(b.size() + static_cast<size_t>(tailSec * rate), 0.0f);
  Buffer room = b;
  ReverbInPlace(room, rate, size, 4000.0f);
  MixInto(b, room, 0, wet);
}

// sin(pi u)^power for u in 0..1, zero outside: a smooth swell and fall.
float Hump(float u, float power) {
  if (u <= 0.0f || u >= 1.0f) return 0.0f;
  // Rounding can push the sine slightly below zero near u = 1, and a negative base with a
  // fractional power would give NaN, hence the clamp.
  return std::pow(std::max(0.0f, std::sin(kPi * u)), power);
}

// Cuts the inaudible end of a ring (below -60 dB of the peak), caps the length at `maxSec`
// with a longer fade, fades the edges and sets the peak: every effect leaves here.
Buffer Finish(Buffer b, float rate, float maxSec) {
  // A factor of 0.001 is -60 dB. For a silent buffer the floor is 0 and the scan below runs down
  // to the start, leaving at most 10 ms.
  const float floor = Peak(b) * 0.001f;
  size_t end = b.size();
  while (end > 0 && std::fabs(b[end - 1]) <= floor) --end;
  // Keeps 10 ms past the last audible sample for the fade. Trimming comes before the cap, so a
  // clip that is only too long by its inaudible tail is not given the long fade.
  b.resize(std::min(end + static_cast<size_t>(0.01f * rate), b.size()));
  const size_t cap = static_cast<size_t>(maxSec * rate);
  int fadeOut = static_cast<int>(0.012f * rate);
  if (b.size() > cap) {
    b.resize(cap);
    fadeOut = static_cast<int>(0.25f * rate);
  }
  // Fading comes before levelling: a fade that touched the loudest sample afterwards would leave
  // the clip below kEffectPeak.
  FadeEdges(b, static_cast<int>(0.0015f * rate), fadeOut);
  NormalizePeak(b, kEffectPeak);
  return b;
}

// A tone dropping from 1850 Hz towards 950 Hz within a few 8 ms time constants, over a quieter 430
// Hz body and a noise tick. The phase is summed sample by sample, because computing it as
// frequency times time would bend the pitch wrongly while the frequency moves.
Buffer ButtonClick(float rate) {
  Buffer b = Silence(0.07f, rate);
  double ph = 0, ph2 = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / rate;
    ph += (950.0f + 900.0f * std::exp(-t / 0.008f)) / rate;
    ph2 += 430.0f / rate;
    b[i] = SinCycles(ph) * Perc(t, 0.0012f, 0.011f) + 0.35f * SinCycles(ph2) * Perc(t, 0.002f, 0.018f);
  }
  AddNoiseBurst(b, 0, 4200, 2.0f, 0.0018f, 0.5f, rate, 11);
  OnePole lp(6500, rate);
  for (float& x : b) x = lp.LowPass(x);
  return b;
}

// Layers a metallic tick at time zero and a squeak that starts 12 ms later and lasts 0.23 s, then
// softens both with one low-pass.
Buffer ScrewUp(float rate) {
  Buffer b = Silence(0.3f, rate);
  // The tick of the screw head leaving the hole.
  AddModes(b, 0, 3100, {{1.0f, 0.5f, 0.018f}, {1.57f, 0.3f, 0.012f}, {2.32f, 0.15f, 0.008f}}, rate);
  AddNoiseBurst(b, 0, 5000, 1.5f, 0.002f, 0.5f, rate, 21);
  // The squeak: a rising, slightly rough metallic tone through a resonance that follows it.
  Osc pulse(Wave::Pulse, rate, 0.3f);
  Biquad bp;
  double fmPh = 0;
  Rng rng(22);
  float wobble = 0;
  const long start = At(0.012f, rate), len = At(0.23f, rate);
  for (long i = 0; i < len && start + i < static_cast<long>(b.size()); ++i) {
    float t = i / rate, u = t / 0.23f;
    // Smoothed noise: each step moves 2% of the way to a new random value, so the pitch drifts
    // instead of hissing.
    wobble += 0.02f * (rng.Bipolar() - wobble);
    // The glide covers 1.35 octaves, from 720 Hz through about 1150 Hz halfway to about 1835 Hz,
    // with a 31 Hz vibrato of 1.2% and the small random drift on top.
    float hz = 720.0f * std::exp2(1.35f * u) * (1.0f + 0.012f * SinCycles(31.0 * t) + wobble * 0.02f);
    // The filter is retuned every 16 samples, not on each one. The first pass, i = 0, also sets it
    // up, so it is never used unconfigured.
    if ((i & 15) == 0) bp.Set(Biquad::Type::BandPass, hz * 2.0f, 3.0f, rate);
    fmPh += hz * 1.41 / rate;
    float src = pulse.Next(hz) + 0.3f * SinCycles(fmPh);
    float env = Hump(u, 1.3f);
    b[start + i] += 0.55f * env * (0.6f * bp.Process(src) + 0.18f * src);
  }
  OnePole lp(7000, rate);
  for (float& x : b) x = lp.LowPass(x);
  return b;
}

// Three layers share one buffer: eight ratchet teeth up to 0.272 s, a buzz over the first 0.3 s,
// and the seating thump that starts as the buzz ends.
Buffer ScrewDown(float rate) {
  Buffer b = Silence(0.56f, rate);
  // Ratchet teeth, closer together as the screw spins faster, each a little lower.
  const float teeth[] = {0.0f, 0.052f, 0.1f, 0.143f, 0.181f, 0.215f, 0.245f, 0.272f};
  // The gaps shrink from 52 ms to 27 ms while the gain climbs from 0.45 to 0.8 and the noise
  // centre falls from 2700 to 2070 Hz. A separate seed for each tooth keeps the clicks from being
  // copies of one another.
  for (int k = 0; k < 8; ++k) {
    long s = At(teeth[k], rate);
    float g = 0.45f + 0.05f * k;
    AddNoiseBurst(b, s, 2700.0f - 90.0f * k, 4.0f, 0.0035f, g, rate, 100 + k);
    AddModes(b, s, 1850.0f * (1.0f - 0.025f * k), {{1.0f, 0.25f * g, 0.012f}, {2.2f, 0.1f * g, 0.006f}}, rate);
  }
  // The twist underneath: a low friction buzz gliding down.
  Osc saw(Wave::Saw, rate);
  Biquad bp(Biquad::Type::BandPass, 900, 1.5f, rate);
  const long twistLen = At(0.3f, rate);
  for (long i = 0; i < twistLen; ++i) {
    float t = i / rate;
    // Half a sine over the twist, so the buzz starts and ends at zero. The loop needs no bounds
    // check because 0.3 s lies well inside the 0.56 s clip.
    float env = std::sin(kPi * t / 0.3f);
    b[i] += 0.12f * env * bp.Process(saw.Next(190.0f - 70.0f * t / 0.3f));
  }
  // The screw seating: a solid low thump, a woody knock and a short metal ring.
  const long end = At(0.3f, rate);
  double ph = 0;
  for (long i = 0; end + i < static_cast<long>(b.size()); ++i) {
    float t = i / rate;
    // The thump's pitch drops from 170 Hz towards 80 Hz, which gives the blow its weight.
    ph += (80.0f + 90.0f * std::exp(-t / 0.012f)) / rate;
    b[end + i] += 0.9f * SinCycles(ph) * Perc(t, 0.001f, 0.05f);
  }
  AddModes(b, end, 620, {{1.0f, 0.45f, 0.04f}, {2.4f, 0.22f, 0.02f}}, rate);
  AddModes(b, end, 2900, {{1.0f, 0.22f, 0.06f}, {1.41f, 0.12f, 0.04f}}, rate);
  AddNoiseBurst(b, end, 1800, 1.0f, 0.003f, 0.8f, rate, 150);
  return b;
}

Buffer HitWood(float rate, int variant) {
  Buffer b = Silence(0.26f, rate);
  // Variants step through a small pitch range, so repeated knocks do not sound identical.
  static const float kSteps[] = {0.0f, 1.5f, -1.0f, 2.5f, -2.0f, 0.8f, -0.6f};
  // The steps are in semitones. Variant 8 picks index 1, so 1.5 semitones up, about 256 Hz instead
  // of 235. The cast keeps a negative variant in range: -1 becomes 4294967295, whose remainder by
  // 7 is 3.
  float shift = std::exp2(kSteps[static_cast<unsigned>(variant) % 7] / 12.0f);
  float hz = 235.0f * shift;
  AddModes(b, 0, hz, {{1.0f, 0.9f, 0.055f}, {2.61f, 0.45f, 0.03f}, {4.13f, 0.25f, 0.016f}, {6.3f, 0.12f, 0.009f}},
           rate);
  // The other plate answers a little higher and quieter.
  AddModes(b, At(0.002f, rate), hz * 1.37f, {{1.0f, 0.35f, 0.04f}, {2.8f, 0.18f, 0.018f}}, rate);
  // The seed uses the full variant, so variants 0 and 7 share a pitch but differ in their noise.
  AddNoiseBurst(b, 0, 1900 * shift, 1.2f, 0.0022f, 1.2f, rate, 200 + variant);
  OnePole lp(5000, rate);
  for (float& x : b) x = lp.LowPass(x);
  return b;
}

// Lead, bell and pluck run up together to the high C on step 6, at 0.42 s; the chord, bass and hat
// are placed at 6 * step to land with it. Changing the run's length means moving those too.
Buffer Win(float rate) {
  const float step = 0.07f;
  auto ev = MelodyEvents("C5:1 E5 G5 r E5 G5 C6:12", Instrument::SoftLead, step, 0.9f, 0.0f);
  auto bell = MelodyEvents("r:4 E6:1 G6 C7:6", Instrument::Bell, step, 0.45f, 0.0f);
  ev.insert(ev.end(), bell.begin(), bell.end());
  auto pluck = MelodyEvents("C5:1 E5 G5 r E5 G5", Instrument::Pluck, step, 0.5f, 0.0f);
  ev.insert(ev.end(), pluck.begin(), pluck.end());
  // MIDI notes C, G, C, E, G: a C major chord under the top note.
  for (float m : {48.0f, 55.0f, 60.0f, 64.0f, 67.0f}) ev.push_back({6 * step, Instrument::Organ, m, 0.62f, 0.5f});
  ev.push_back({6 * step, Instrument::Bass, 36.0f, 0.55f, 0.8f});
  ev.push_back({6 * step, Instrument::HatOpen, 60.0f, 0.1f, 0.35f});
  Buffer b = RenderEvents(ev, rate, 300);
  AddRoom(b, rate, 0.35f, 0.45f, 0.3f);
  return b;
}

// A falling line over two held chords, D minor at the start and A minor at step 8 (0.6 s), where
// the last melody note begins after four notes of two steps. The low-pass runs before the room, so
// the reverb is fed the darkened sound.
Buffer Lose(float rate) {
  const float step = 0.075f;
  auto ev = MelodyEvents("E5:2 C5:2 A4:2 F4:2 E4:8", Instrument::EPiano, step, 0.75f, 0.0f);
  for (float m : {50.0f, 57.0f, 62.0f, 65.0f}) ev.push_back({0.0f, Instrument::Organ, m, 0.6f, 0.28f});
  for (float m : {45.0f, 52.0f, 57.0f, 60.0f}) ev.push_back({8 * step, Instrument::Organ, m, 0.55f, 0.28f});
  ev.push_back({8 * step, Instrument::Bass, 33.0f, 0.5f, 0.5f});
  Buffer b = RenderEvents(ev, rate, 400);
  OnePole lp(3000, rate);
  for (float& x : b) x = lp.LowPass(x);
  AddRoom(b, rate, 0.3f, 0.4f, 0.2f);
  return b;
}

// Two high-low pairs of beeps, 1320 then 990 Hz, with a longer pause between the pairs. The last
// beep ends at 0.6 + 0.14 = 0.74 s, inside the 0.82 s clip, which is why the inner loop has no
// bounds check.
Buffer Warring(float rate) {
  Buffer b = Silence(0.82f, rate);
  const float starts[] = {0.0f, 0.16f, 0.44f, 0.6f};
  const float pitch[] = {1320.0f, 990.0f, 1320.0f, 990.0f};
  for (int k = 0; k < 4; ++k) {
    // Oscillator, filter and phase are made anew for each beep, so none inherits the state of the
    // one before.
    Osc sq(Wave::Square, rate);
    OnePole lp(2600, rate);
    double ph = 0;
    long s = At(starts[k], rate), len = At(0.12f, rate);
    Adsr env{0.006f, 0.05f, 0.8f, 0.02f};
    for (long i = 0; i < len + At(0.02f, rate); ++i) {
      float t = i / rate;
      ph += pitch[k] / rate;
      float x = 0.45f * lp.LowPass(sq.Next(pitch[k])) + 0.55f * SinCycles(ph);
      b[s + i] += x * env.At(t, 0.1f);
    }
  }
  return b;
}

// A noise whoosh and a falling tone under one swell. Progress u reaches 1 at 0.78 s, where Hump
// returns zero, so the rest of the clip is silence for Finish to trim.
Buffer ItemReplay(float rate) {
  Buffer b = Silence(0.85f, rate);
  PinkNoise pink(501);
  Biquad bp;
  double ph = 0;
  const float len = 0.78f;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / rate, u = std::min(t / len, 1.0f);
    // The whoosh: a resonance sweeping up and back down as the air swells and fades.
    float centre = 350.0f + 2300.0f * std::sin(kPi * std::pow(u, 0.8f));
    if ((i & 15) == 0) bp.Set(Biquad::Type::BandPass, centre, 2.2f, rate);
    float swell = Hump(u, 1.6f);
    // The rewind: a warbling tone falling fast, like tape spun backwards.
    ph += (1500.0f * std::exp2(-2.2f * u)) / rate;
    float warble = 0.5f + 0.5f * SinCycles(19.0 * t);
    b[i] = swell * (1.3f * bp.Process(pink.Next() * 3.0f) + 0.3f * SinCycles(ph) * warble);
  }
  return b;
}

// One motor speed, hz, drives the saw, the pulse, the body filter, the gear whine and the ripple,
// so a change to its curve moves them all together.
Buffer ItemDrilling(float rate) {
  const float len = 1.2f;
  Buffer b = Silence(len, rate);
  Osc saw(Wave::Saw, rate), pulse(Wave::Pulse, rate, 0.25f);
  Biquad body, grind(Biquad::Type::BandPass, 2600, 1.5f, rate);
  OnePole lp(5000, rate);
  Rng rng(601);
  float grain = 0;
  double whine = 0, ripple = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / rate;
    // Spin up, bite into the wood (the motor slows under load), spin down.
    float hz = 120.0f + 200.0f * (1.0f - std::exp(-t / 0.07f));
    // The speed settles near 320 Hz, dips to about 275 Hz at 0.66 s under load, then falls to
    // about 170 Hz by the end. The half sine is zero at both ends of its window, so the dip brings
    // no jump in pitch.
    if (t > 0.42f && t < 0.9f) hz -= 45.0f * std::sin(kPi * (t - 0.42f) / 0.48f);
    if (t > 0.95f) hz -= 150.0f * (t - 0.95f) / 0.25f;
    // The motor's body resonance rides on its speed; the gears whine four times higher.
    if ((i & 31) == 0) body.Set(Biquad::Type::BandPass, hz * 3.0f, 1.6f, rate);
    whine += 4.0 * hz / rate;
    ripple += 0.5 * hz / rate;
    float motor = body.Process(saw.Next(hz) + 0.6f * pulse.Next(2.0f * hz)) * (0.8f + 0.2f * SinCycles(ripple));
    float bite = (t > 0.4f && t < 0.92f) ? std::sin(kPi * (t - 0.4f) / 0.52f) : 0.0f;
    // About 3 samples in 1000 fire a grain; each adds 0.002 * 400 = 0.8, which then fades over
    // some 500 samples. Both figures count samples, so the roughness of the chips changes with the
    // rate.
    grain += 0.002f * ((rng.Uniform() < 0.003f ? 1.0f : 0.0f) * 400.0f - grain);
    float chips = grind.Process(rng.Bipolar()) * bite * (0.5f + std::min(grain, 1.0f));
    float env = std::min(1.0f, t / 0.05f) * std::min(1.0f, (len - t) / 0.15f);
    b[i] = env * lp.LowPass(0.9f * motor + 0.12f * SinCycles(whine) + 0.4f * chips);
  }
  return b;
}

// Nine clicks and a whistle lead to a pop at 0.35 s. Each gap is 0.86 of the one before, which
// puts the last click at about 0.25 s, clear of the pop.
Buffer ItemUnScew(float rate) {
  Buffer b = Silence(0.62f, rate);
  // The spin: ratchet clicks quickening and rising, over a rising whistle.
  float t = 0, gap = 0.05f;
  for (int k = 0; k < 9; ++k) {
    long s = At(t, rate);
    AddNoiseBurst(b, s, 1800.0f + 170.0f * k, 4.0f, 0.003f, 0.4f + 0.03f * k, rate, 700 + k);
    AddModes(b, s, 2000.0f + 150.0f * k, {{1.0f, 0.12f, 0.008f}}, rate);
    t += gap;
    gap *= 0.86f;
  }
  double ph = 0;
  const long whistle = At(0.34f, rate);
  for (long i = 0; i < whistle; ++i) {
    float u = i / (0.34f * rate);
    // The square holds the rise back at first: 500 Hz at the start, 775 halfway, 1600 at the end.
    ph += (500.0f + 1100.0f * u * u) / rate;
    b[i] += 0.1f * std::sin(kPi * u) * SinCycles(ph);
  }
  // The pop as the screw comes free, and its ring as it flies.
  const long pop = At(0.35f, rate);
  double pp = 0;
  for (long i = 0; pop + i < static_cast<long>(b.size()); ++i) {
    float tt = i / rate;
    pp += (170.0f + 800.0f * std::exp(-tt / 0.012f)) / rate;
    b[pop + i] += 0.85f * SinCycles(pp) * Perc(tt, 0.001f, 0.035f);
  }
  AddNoiseBurst(b, pop, 1500, 0.8f, 0.006f, 0.7f, rate, 750);
  AddModes(b, pop + At(0.02f, rate), 2600, {{1.0f, 0.2f, 0.09f}, {2.76f, 0.08f, 0.05f}}, rate);
  return b;
}

// Melody and bass both add up to 20 steps of 0.09 s, 1.8 s in all, and the chords change every
// four steps with the bass. The bell waits 12 steps to enter with the last chord, and the shaker
// stops before it.
Buffer CharacterWin(float rate) {
  const float step = 0.09f;
  auto ev = MelodyEvents("G5:2 D5:1 G5:1 B5:2 A5:2 G5:1 A5:1 B5:2 D6:8", Instrument::Marimba, step, 0.9f, 0.0f);
  auto bass = MelodyEvents("G3:4 C3:4 D3:4 G2:8", Instrument::PluckBass, step, 0.8f, 0.0f);
  ev.insert(ev.end(), bass.begin(), bass.end());
  // G, C, D and G major as MIDI notes, voiced close together. The 0.012 s offset per note below
  // strums each chord.
  const float chords[4][3] = {{55, 59, 62}, {55, 60, 64}, {57, 62, 66}, {55, 59, 62}};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k)
      ev.push_back({c * 4 * step + k * 0.012f, Instrument::Pluck, chords[c][k], c == 3 ? 0.8f : 0.3f, 0.45f});
  auto bell = MelodyEvents("r:12 D6:2 G6:6", Instrument::Celesta, step, 0.55f, 0.0f);
  ev.insert(ev.end(), bell.begin(), bell.end());
  for (int k = 0; k < 6; ++k) ev.push_back({k * 2 * step, Instrument::Shaker, 60.0f, 0.05f, k % 2 ? 0.35f : 0.5f});
  Buffer b = RenderEvents(ev, rate, 800);
  AddRoom(b, rate, 0.3f, 0.45f, 0.25f);
  return b;
}

// Three strikes 85 ms apart, the later ones quieter. The 1.004 mode beats against the first: at
// 2100 Hz they lie 8.4 Hz apart, which is the shimmer.
Buffer Coins(float rate) {
  Buffer b = Silence(0.62f, rate);
  const float when[] = {0.0f, 0.085f, 0.17f};
  const float pitch[] = {2100.0f, 2650.0f, 2380.0f};
  const float gain[] = {1.0f, 0.85f, 0.55f};
  for (int k = 0; k < 3; ++k) {
    long s = At(when[k], rate);
    float g = gain[k];
    // Inharmonic plate modes; each pair slightly detuned so the ring shimmers.
    AddModes(b, s, pitch[k],
             {{1.0f, 0.5f * g, 0.16f},
              {1.004f, 0.3f * g, 0.14f},
              {1.47f, 0.35f * g, 0.09f},
              {2.09f, 0.25f * g, 0.06f},
              {2.56f, 0.15f * g, 0.04f},
              {3.2f, 0.1f * g, 0.025f}},
             rate);
    AddNoiseBurst(b, s, 6000, 1.0f, 0.0015f, 0.6f * g, rate, 900 + k);
  }
  return b;
}

// A bell and celesta run reaches its long top note on step 5 (0.25 s), where a C major seventh pad
// joins it. Sparkles are added before the room, so they get the reverb too.
Buffer Reward(float rate) {
  const float step = 0.05f;
  auto ev = MelodyEvents("G5:1 C6 E6 G6 B6 D7:14", Instrument::Bell, step, 0.6f, 0.0f);
  auto soft = MelodyEvents("G5:1 C6 E6 G6 B6 D7:14", Instrument::Celesta, step, 0.5f, 0.0f);
  ev.insert(ev.end(), soft.begin(), soft.end());
  for (float m : {60.0f, 64.0f, 67.0f, 71.0f}) ev.push_back({5 * step, Instrument::Pad, m, 0.5f, 0.35f});
  Buffer b = RenderEvents(ev, rate, 1000);
  // Sparkles: tiny high pings scattered over the chime, thinning out.
  Rng rng(1001);
  // The last sparkle can start at 1.02 s, so the clip is made at least 1.25 s long; the max keeps
  // a longer render from being cut.
  b.resize(std::max<size_t>(b.size(), static_cast<size_t>(1.25f * rate)), 0.0f);
  for (int k = 0; k < 16; ++k) {
    // The power of 1.5 crowds the pings towards the start: a draw of 0.5 gives 0.44 s, not the
    // 0.57 s of an even spread.
    float t = 0.12f + 0.9f * std::pow(rng.Uniform(), 1.5f);
    float hz = rng.Range(3000.0f, 6500.0f);
    AddModes(b, At(t, rate), hz, {{1.0f, 0.12f * (1.0f - 0.7f * t), 0.03f}}, rate);
  }
  AddRoom(b, rate, 0.4f, 0.55f, 0.3f);
  return b;
}

// One table row: the exact lookup name, the length cap in seconds that Finish applies, and the
// function that renders the raw clip.
struct Recipe {
  std::string name;
  float maxSeconds;
  std::function<Buffer(float rate, int variant)> make;
};

// Built once on first use. The row order is what EffectNames reports, and the names are lookup
// keys, so "ScewUp" and "ScewDown" must keep this spelling even though the functions are spelled
// differently.
const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> recipes = {
      {"ButtonClick", 0.1f, [](float r, int) { return ButtonClick(r); }},
      {"ScewUp", 0.35f, [](float r, int) { return ScrewUp(r); }},
      {"ScewDown", 0.6f, [](float r, int) { return ScrewDown(r); }},
      {"HitWood", 0.3f, [](float r, int v) { return HitWood(r, v); }},
      {"Win", 1.5f, [](float r, int) { return Win(r); }},
      {"Lose", 1.5f, [](float r, int) { return Lose(r); }},
      {"Warring", 0.9f, [](float r, int) { return Warring(r); }},
      {"ItemReplay", 0.9f, [](float r, int) { return ItemReplay(r); }},
      {"ItemDrilling", 1.3f, [](float r, int) { return ItemDrilling(r); }},
      {"ItemUnScew", 0.7f, [](float r, int) { return ItemUnScew(r); }},
      {"CharacterWin", 2.4f, [](float r, int) { return CharacterWin(r); }},
      {"Coins", 0.7f, [](float r, int) { return Coins(r); }},
      {"Reward", 1.5f, [](float r, int) { return Reward(r); }},
  };
  return recipes;
}

}  // namespace

const std::vector<std::string>& EffectNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& r : Recipes()) n.push_back(r.name);
    return n;
  }();
  return names;
}

// Renders afresh on each call and keeps nothing, so a caller that plays an effect often should
// hold on to the buffer.
Buffer RenderEffect(const std::string& name, float rate, int variant) {
  for (const Recipe& r : Recipes())
    if (r.name == name) return Finish(r.make(rate, variant), rate, r.maxSeconds);
  return {};
}

}  // namespace game::synth
