#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace rv {
namespace {

constexpr double kRate = SoundSynth::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// Seeded white noise, so that every run sounds the same.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 1u) {}
  /// -1 to 1.
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
  }

 private:
  std::uint32_t state_;
};

/// An exponential fall to 1/e every `seconds`, one multiplication a frame.
class Decay {
 public:
  explicit Decay(double seconds) : step_(std::exp(-1.0 / (seconds * kRate))) {}
  double Next() {
    const double v = level_;
    level_ *= step_;
    return v;
  }

 private:
  double level_ = 1.0;
  double step_;
};

/// A sine by rotation, one complex multiplication a frame: cheap enough for every note of the tune.
class Sine {
 public:
  explicit Sine(double hz, double phase = 0.0)
      : re_(std::cos(phase)),
        im_(std::sin(phase)),
        stepRe_(std::cos(kTwoPi * hz / kRate)),
        stepIm_(std::sin(kTwoPi * hz / kRate)) {}
  double Next() {
    const double v = im_;
    const double re = re_ * stepRe_ - im_ * stepIm_;
    im_ = re_ * stepIm_ + im_ * stepRe_;
    re_ = re;
    return v;
  }

 private:
  double re_;
  double im_;
  double stepRe_;
  double stepIm_;
};

double Frac(double x) {
  return x - std::floor(x);
}

/// Smooths the step of a naive waveform edge over the two samples around it, which keeps the
/// harmonics above the audible range from folding back down as a hiss.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Saw(double phase, double dt) {
  return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
}

/// A pulse wave between -1 and 1, high for `duty` of each cycle, moved to be centred on zero: a
/// narrow pulse spends most of its time low, so uncentred its mean would be 2 duty - 1 (-0.4 at 30 %).
double Pulse(double phase, double dt, double duty) {
  double v = phase < duty ? 1.0 : -1.0;
  v += PolyBlep(phase, dt);
  v -= PolyBlep(Frac(phase + 1.0 - duty), dt);
  return v + 1.0 - 2.0 * duty;
}

double Triangle(double phase) {
  return 1.0 - 4.0 * std::abs(phase - 0.5);
}

double NoteHz(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

/// The coefficient of a one-pole low-pass filter at `hz`.
float OnePole(double hz) {
  return static_cast<float>(1.0 - std::exp(-kTwoPi * hz / kRate));
}

/// Low-passes a loop as if it had been playing for ever: the first pass only settles the filter, so
/// the end of the loop flows into its start.
void LowPassLoop(std::vector<float>& x, float a) {
  float y = 0.0f;
  for (const float v : x) {
    y += a * (v - y);
  }
  for (float& v : x) {
    y += a * (v - y);
    v = y;
  }
}

/// A second-order Butterworth filter by the bilinear transform, low-pass or high-pass at `hz`: 12 dB
/// an octave past it, and (low-pass) nothing at all at the top of the band, where a one-pole filter
/// still lets a third through.
class Filter2 {
 public:
  static Filter2 LowPass(double hz) { return Filter2(hz, false); }
  static Filter2 HighPass(double hz) { return Filter2(hz, true); }

  double Next(double x) {
    const double y = b0_ * x + b1_ * x1_ + b0_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  Filter2(double hz, bool high) {
    const double w = kTwoPi * hz / kRate;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double a0 = 1.0 + alpha;
    const double c = std::cos(w);
    b0_ = (high ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
    b1_ = (high ? -2.0 : 2.0) * b0_;
    a1_ = -2.0 * c / a0;
    a2_ = (1.0 - alpha) / a0;
  }

  double b0_, b1_, a1_, a2_;
  double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

/// Low-passes a loop at `hz` with four poles, settled by a first pass as LowPassLoop does.
void LowPassLoop4(std::vector<float>& x, double hz) {
  Filter2 first = Filter2::LowPass(hz);
  Filter2 second = Filter2::LowPass(hz);
  for (const float v : x) {
    second.Next(first.Next(v));
  }
  for (float& v : x) {
    v = static_cast<float>(second.Next(first.Next(v)));
  }
}

void Normalize(std::vector<float>& x, float peak) {
  float max = 0.0f;
  for (const float v : x) {
    max = std::max(max, std::abs(v));
  }
  if (max > 0.0f) {
    const float gain = peak / max;
    for (float& v : x) {
      v *= gain;
    }
  }
}

std::size_t Frames(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * kRate));
}

/// A level that rises over `attack` s, holds, and falls to 0 over the last `release` s of `length`:
/// every sound starts and ends at silence, so none clicks.
double Edges(double t, double length, double attack, double release) {
  double g = 1.0;
  if (t < attack) {
    g = t / attack;
  }
  const double left = length - t;
  if (left < release) {
    g = std::min(g, std::max(left, 0.0) / release);
  }
  return g;
}

/// Takes away a one-off sound's mean (its offset from zero) in the shape of a window over the whole
/// sound, so that the sum of its samples is 0 and it still starts and ends where it did, at rest. A
/// mix of sounds with a mean drifts off centre while they play and thumps as they start and stop.
void CentreOneOff(std::vector<float>& x) {
  if (x.size() < 3) {
    return;
  }
  double sum = 0.0;
  double windowSum = 0.0;
  const auto n = static_cast<double>(x.size() - 1);
  std::vector<double> window(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    window[i] = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / n);
    sum += x[i];
    windowSum += window[i];
  }
  const double share = sum / windowSum;
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(x[i] - share * window[i]);
  }
}

/// A loop's mean is a constant offset: taking it away leaves the seam as smooth as it was.
void CentreLoop(std::vector<float>& x) {
  if (x.empty()) {
    return;
  }
  double sum = 0.0;
  for (const float v : x) {
    sum += v;
  }
  const auto mean = static_cast<float>(sum / static_cast<double>(x.size()));
  for (float& v : x) {
    v -= mean;
  }
}

/// Every sound goes out centred on zero: one-offs by CentreOneOff, loops by CentreLoop. Centring is
/// done before the level is set, so the peak the sound was made for holds.
std::shared_ptr<const AudioClip> Clip(const char* name, std::vector<float> samples, float peak) {
  CentreOneOff(samples);
  Normalize(samples, peak);
  return AudioClip::FromSamples(name, SoundSynth::kSampleRate, 1, std::move(samples));
}

std::shared_ptr<const AudioClip> LoopClip(const char* name, std::vector<float> samples, float peak) {
  CentreLoop(samples);
  Normalize(samples, peak);
  return AudioClip::FromSamples(name, SoundSynth::kSampleRate, 1, std::move(samples));
}

// --- the engine ---

std::shared_ptr<const AudioClip> MakeEngine() {
  // Every part repeats a whole number of times in the loop (55 Hz: 22 cycles in 0.4 s), so the loop
  // is seamless. The saw starts mid-ramp, so the loop point is a zero crossing and not an edge.
  constexpr double kLength = 0.4;
  constexpr double kBase = 55.0;
  const std::size_t n = Frames(kLength);
  const double dt = kBase / kRate;

  std::vector<float> noise(n);
  Noise rng(0x5eed0001u);
  for (float& v : noise) {
    v = rng.Next();
  }
  LowPassLoop(noise, OnePole(900.0));

  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double phase = Frac(0.5 + kBase * t);
    const double body =
        0.42 * Saw(phase, dt) + 0.26 * Pulse(phase, dt, 0.3) + 0.30 * std::sin(kTwoPi * 0.5 * kBase * t) +
        0.12 * std::sin(kTwoPi * 2.0 * kBase * t + 0.7) + 0.06 * std::sin(kTwoPi * 3.0 * kBase * t + 1.9);
    // Each firing swells the sound once a cycle; the uneven halves give the lumpy idle of a motor.
    const double firing = 0.8 + 0.2 * std::cos(kTwoPi * kBase * t);
    const double lumps = 0.9 + 0.1 * std::sin(kTwoPi * 0.5 * kBase * t);
    out[i] = static_cast<float>(firing * lumps * body + 0.35 * firing * noise[i]);
  }
  LowPassLoop(out, OnePole(1800.0));
  return LoopClip("engine", std::move(out), 0.8f);
}

// --- short effects ---

/// A struck bell: partials at inharmonic ratios, the higher ones dying sooner.
void AddBell(std::vector<float>& out, double start, double hz, double gain) {
  struct Partial {
    double ratio;
    double level;
    double decay;  // seconds to fall to 1/e
  };
  constexpr std::array<Partial, 5> kPartials{{
      {1.0, 1.0, 0.22},
      {2.0, 0.45, 0.14},
      {2.76, 0.35, 0.10},
      {5.40, 0.18, 0.05},
      {8.93, 0.08, 0.03},
  }};
  const std::size_t first = Frames(start);
  const double length = static_cast<double>(out.size() - first) / kRate;
  for (const Partial& p : kPartials) {
    Sine tone(hz * p.ratio);
    Decay fall(p.decay);
    for (std::size_t i = first; i < out.size(); ++i) {
      const double t = static_cast<double>(i - first) / kRate;
      out[i] +=
          static_cast<float>(gain * p.level * Edges(t, length, 0.002, 0.03) * fall.Next() * tone.Next());
    }
  }
}

std::shared_ptr<const AudioClip> MakeChime() {
  std::vector<float> out(Frames(0.7));
  AddBell(out, 0.0, NoteHz(88), 0.8);   // E6
  AddBell(out, 0.11, NoteHz(95), 0.9);  // B6
  return Clip("chime", std::move(out), 0.7f);
}

std::shared_ptr<const AudioClip> MakeClick() {
  constexpr double kLength = 0.025;
  std::vector<float> out(Frames(kLength));
  Noise rng(0x5eed0002u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tone = std::exp(-t / 0.003) * std::sin(kTwoPi * 2500.0 * t);
    const double tick = std::exp(-t / 0.0015) * rng.Next();
    out[i] = static_cast<float>(Edges(t, kLength, 0.0003, 0.004) * (0.8 * tone + 0.4 * tick));
  }
  return Clip("click", std::move(out), 0.6f);
}

/// A soft square: its first three odd harmonics only, so it beeps without buzzing.
std::vector<float> SoftSquare(double hz, double length, double release) {
  std::vector<float> out(Frames(length));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double w = kTwoPi * hz * t;
    const double v = std::sin(w) + std::sin(3.0 * w) / 3.0 + std::sin(5.0 * w) / 5.0;
    out[i] = static_cast<float>(Edges(t, length, 0.005, release) * v);
  }
  return out;
}

std::shared_ptr<const AudioClip> MakeBeep() {
  return Clip("beep", SoftSquare(NoteHz(81), 0.2, 0.03), 0.5f);  // A5
}

std::shared_ptr<const AudioClip> MakeGo() {
  return Clip("go", SoftSquare(NoteHz(93), 0.5, 0.15), 0.55f);  // A6
}

/// A knock: a low thump under a burst of bright crackle (the sparks), both gone in a third of a second.
std::shared_ptr<const AudioClip> MakeImpact() {
  constexpr double kLength = 0.35;
  std::vector<float> out(Frames(kLength));
  Noise rng(0x5eed0003u);
  const float bright = OnePole(5000.0);
  float crackle = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The thump falls in pitch as a panel does when struck.
    const double thump = std::exp(-t / 0.07) * std::sin(kTwoPi * (95.0 * t - 60.0 * t * t));
    crackle += bright * (rng.Next() - crackle);
    const double sparks = std::exp(-t / 0.045) * crackle;
    out[i] = static_cast<float>(Edges(t, kLength, 0.0005, 0.05) * (0.9 * thump + 0.8 * sparks));
  }
  return Clip("impact", std::move(out), 0.8f);
}

/// Tyres sliding: a wavering squeal over rough noise, 0.5 s that loops without a seam (every tone
/// makes whole cycles in it, and the noise is filtered as a loop).
std::shared_ptr<const AudioClip> MakeSkid() {
  constexpr double kLength = 0.5;
  std::vector<float> noise(Frames(kLength));
  Noise rng(0x5eed0004u);
  for (float& v : noise) {
    v = rng.Next();
  }
  // Twice filtered: the roar of the road under the squeal, without a hiss that crackles.
  LowPassLoop(noise, OnePole(2000.0));
  LowPassLoop(noise, OnePole(2000.0));
  std::vector<float> out(noise.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // 1100 Hz wavering at 6 Hz: both whole numbers of cycles in 0.5 s.
    const double wobble = std::sin(kTwoPi * 6.0 * t);
    const double squeal = std::sin(kTwoPi * 1100.0 * t + 2.0 * wobble) + 0.3 * std::sin(kTwoPi * 2200.0 * t);
    out[i] = static_cast<float>(0.55 * squeal + 1.6 * noise[i]);
  }
  // Under the player's own engine at full slide: a squeal over it, not a wall of noise.
  return LoopClip("skid", std::move(out), 0.35f);
}

/// The last lap's call: three quick rising notes, the last held.
std::shared_ptr<const AudioClip> MakeFinalLap() {
  std::vector<float> out(Frames(0.75));
  const std::array<std::pair<double, double>, 3> notes = {{{0.0, 84.0}, {0.12, 88.0}, {0.24, 91.0}}};
  for (std::size_t n = 0; n < notes.size(); ++n) {
    const double length = n + 1 == notes.size() ? 0.5 : 0.12;
    const std::vector<float> note = SoftSquare(NoteHz(notes[n].second), length, 0.04);
    const std::size_t at = Frames(notes[n].first);
    for (std::size_t i = 0; i < note.size() && at + i < out.size(); ++i) {
      out[at + i] += note[i];
    }
  }
  return Clip("finallap", std::move(out), 0.55f);
}

// --- the music ---

// 128 beats a minute: an eighth note is exactly 11250 frames, so 16 bars of 4/4 are exactly 30 s.
constexpr double kEighth = 60.0 / 128.0 / 2.0;
constexpr int kBars = 16;
constexpr int kEighthsPerBar = 8;
constexpr int kHold = -1;  // in a melody: the note before goes on

/// The tune renders into a ring: what rings on past the end sounds at the start, as it will when the
/// loop comes round, so the seam cannot be heard.
class Ring {
 public:
  explicit Ring(std::size_t frames) : samples_(frames, 0.0f) {}
  /// Adds `sound` times `gain` from frame `at` on (no sound is longer than the ring).
  void Add(std::size_t at, const std::vector<float>& sound, float gain) {
    std::size_t i = at % samples_.size();
    for (const float v : sound) {
      samples_[i] += gain * v;
      if (++i == samples_.size()) {
        i = 0;
      }
    }
  }
  std::vector<float> Take() { return std::move(samples_); }

 private:
  std::vector<float> samples_;
};

std::size_t EighthFrame(double eighths) {
  return Frames(eighths * kEighth);
}

/// Two one-pole low-passes in a row: 12 dB an octave above `hz`, so a pulse's upper harmonics fall
/// away instead of reaching up to the top of the band.
class Smooth {
 public:
  explicit Smooth(double hz) : a_(OnePole(hz)) {}
  float Next(float x) {
    first_ += a_ * (x - first_);
    second_ += a_ * (first_ - second_);
    return second_;
  }

 private:
  float a_;
  float first_ = 0.0f;
  float second_ = 0.0f;
};

// Every note rises from silence and falls back to it over a few milliseconds: a note that starts or
// stops on a non-zero sample clicks, and a click sounds at every frequency at once.
constexpr double kNoteAttack = 0.008;

std::vector<float> LeadNote(double eighths, int midi) {
  const double hz = NoteHz(midi);
  const double dt = hz / kRate;
  const double length = eighths * kEighth - 0.01;
  const double release = 0.04;
  std::vector<float> out(Frames(length + release));
  Smooth smooth(3500.0);
  const std::size_t vibratoFrom = Frames(0.12);
  Sine vibrato(5.5);
  Decay accent(0.08);
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Vibrato comes in once the note has sounded a moment, as a player would add it.
    const double bend = i >= vibratoFrom ? 0.004 * vibrato.Next() : 0.0;
    phase = Frac(phase + dt * (1.0 + bend));
    const double level = (0.7 + 0.3 * accent.Next()) * Edges(t, length + release, kNoteAttack, release);
    out[i] = static_cast<float>(level * smooth.Next(static_cast<float>(Pulse(phase, dt, 0.25))));
  }
  return out;
}

std::vector<float> BassNote(int midi) {
  const double hz = NoteHz(midi);
  const double dt = hz / kRate;
  const double length = 0.2;
  std::vector<float> out(Frames(length));
  Smooth smooth(900.0);
  Decay pluck(0.06);
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double level = (0.5 + 0.5 * pluck.Next()) * Edges(t, length, kNoteAttack, 0.025);
    out[i] = static_cast<float>(level * smooth.Next(static_cast<float>(Pulse(phase, dt, 0.5))));
    phase = Frac(phase + dt);
  }
  return out;
}

std::vector<float> Stab(const std::array<int, 3>& chord) {
  const double length = 0.16;
  std::vector<float> out(Frames(length));
  for (const int midi : chord) {
    const double dt = NoteHz(midi) / kRate;
    Decay fall(0.07);
    // A quarter into the cycle the triangle crosses zero: the note starts there, not at its trough.
    double phase = 0.25;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      out[i] += static_cast<float>(fall.Next() * Edges(t, length, kNoteAttack, 0.03) * Triangle(phase));
      phase = Frac(phase + dt);
    }
  }
  return out;
}

std::vector<float> Kick() {
  const double length = 0.3;
  std::vector<float> out(Frames(length));
  Decay boom(0.12);
  Decay sweep(0.03);
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch falls from a thump to a low boom.
    phase += (45.0 + 105.0 * sweep.Next()) / kRate;
    out[i] = static_cast<float>(boom.Next() * Edges(t, length, 0.002, 0.03) * std::sin(kTwoPi * phase));
  }
  return out;
}

/// Noise between `low` and `high` Hz: what a drum's skin or a cymbal gives. White noise would reach
/// from the bottom of the band to the top, and at each hit draw a line through every frequency.
class NoiseBand {
 public:
  NoiseBand(double low, double high)
      : low_{Filter2::HighPass(low), Filter2::HighPass(low)},
        high_{Filter2::LowPass(high), Filter2::LowPass(high)} {}
  float Next(Noise& rng) {
    double v = rng.Next();
    for (Filter2& f : low_) {
      v = f.Next(v);
    }
    for (Filter2& f : high_) {
      v = f.Next(v);
    }
    return static_cast<float>(v);
  }

 private:
  std::array<Filter2, 2> low_;
  std::array<Filter2, 2> high_;
};

std::vector<float> Snare(Noise& rng) {
  const double length = 0.2;
  std::vector<float> out(Frames(length));
  Decay rattle(0.06);
  Decay ring(0.04);
  Sine body(190.0);
  NoiseBand skin(800.0, 6000.0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = 1.2 * rattle.Next() * skin.Next(rng) + 0.5 * ring.Next() * body.Next();
    out[i] = static_cast<float>(Edges(t, length, 0.003, 0.03) * v);
  }
  return out;
}

std::vector<float> Hat(Noise& rng) {
  const double length = 0.07;
  std::vector<float> out(Frames(length));
  Decay fall(0.022);
  // The hiss of the cymbal, without its body below or the sizzle at the top of the band.
  NoiseBand hiss(6500.0, 10000.0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    out[i] = static_cast<float>(fall.Next() * Edges(t, length, 0.004, 0.015) * 3.0 * hiss.Next(rng));
  }
  return out;
}

using Bar = std::array<int, kEighthsPerBar>;

std::shared_ptr<const AudioClip> MakeMusic() {
  // C, A minor, F, G: four times over 16 bars.
  constexpr std::array<int, 4> kRoots{48, 45, 41, 43};
  constexpr std::array<std::array<int, 3>, 4> kChords{
      {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}}};
  constexpr std::array<Bar, kBars> kMelody{{
      // A: the hook.
      {76, kHold, 79, kHold, 84, kHold, 79, 76},
      {81, kHold, 79, kHold, 76, kHold, 72, kHold},
      {77, kHold, 81, kHold, 84, kHold, 81, 77},
      {79, kHold, kHold, kHold, 74, kHold, 71, kHold},
      // A again, reaching higher.
      {76, kHold, 79, kHold, 84, kHold, 79, 76},
      {81, kHold, 84, kHold, 88, kHold, 84, kHold},
      {86, kHold, 84, kHold, 81, kHold, 77, kHold},
      {79, kHold, kHold, kHold, kHold, kHold, 0, 0},
      // B: running lower.
      {72, 74, 76, kHold, 79, kHold, 76, 74},
      {72, kHold, 69, kHold, 72, kHold, 76, kHold},
      {77, 76, 77, kHold, 81, kHold, 77, 76},
      {74, kHold, 71, kHold, 67, kHold, 71, 74},
      // B, climbing back to the hook's first note when the loop comes round.
      {76, kHold, 74, 76, 79, kHold, 84, kHold},
      {81, kHold, 79, kHold, 76, kHold, 81, kHold},
      {84, kHold, 81, kHold, 77, kHold, 81, 84},
      {83, kHold, kHold, kHold, 79, kHold, 74, 71},
  }};

  // Drum hits and chords are the same every time they come, as on a drum machine: made once, laid
  // down wherever they fall. Two takes of each drum keep the noise from repeating exactly.
  Noise rng(0x5eed0003u);
  const std::vector<float> kick = Kick();
  const std::array<std::vector<float>, 2> snares{Snare(rng), Snare(rng)};
  const std::array<std::vector<float>, 2> hats{Hat(rng), Hat(rng)};
  std::array<std::vector<float>, 4> stabs;
  std::array<std::array<std::vector<float>, 2>, 4> bass;
  for (std::size_t c = 0; c < 4; ++c) {
    stabs[c] = Stab(kChords[c]);
    bass[c] = {BassNote(kRoots[c]), BassNote(kRoots[c] + 12)};
  }

  std::map<std::pair<int, int>, std::vector<float>> leadNotes;
  Ring ring(EighthFrame(kBars * kEighthsPerBar));
  for (int bar = 0; bar < kBars; ++bar) {
    const auto chord = static_cast<std::size_t>(bar % 4);
    const double barStart = bar * kEighthsPerBar;
    for (int e = 0; e < kEighthsPerBar; ++e) {
      const std::size_t at = EighthFrame(barStart + e);
      const bool offBeat = e % 2 == 1;
      ring.Add(at, bass[chord][offBeat ? 1 : 0], 0.26f);
      if (offBeat) {
        ring.Add(at, stabs[chord], 0.075f);
      } else {
        ring.Add(at, kick, 0.5f);
      }
      ring.Add(at, hats[static_cast<std::size_t>(e % 2)], offBeat ? 0.09f : 0.05f);
    }
    // Snare on beats two and four; the last beat of every fourth bar rolls into the next phrase.
    ring.Add(EighthFrame(barStart + 2), snares[0], 0.25f);
    if (bar % 4 == 3) {
      for (int s = 0; s < 4; ++s) {
        ring.Add(EighthFrame(barStart + 6 + 0.5 * s), snares[static_cast<std::size_t>(s % 2)],
                 0.12f + 0.04f * static_cast<float>(s));
      }
    } else {
      ring.Add(EighthFrame(barStart + 6), snares[1], 0.25f);
    }

    const Bar& melody = kMelody[static_cast<std::size_t>(bar)];
    for (int e = 0; e < kEighthsPerBar; ++e) {
      const int note = melody[static_cast<std::size_t>(e)];
      if (note <= 0) {
        continue;
      }
      int held = 1;
      for (int next = e + 1; next < kEighthsPerBar && melody[static_cast<std::size_t>(next)] == kHold;
           ++next) {
        ++held;
      }
      // The hook comes back, so most notes (a pitch for a length) have been made already.
      std::vector<float>& made = leadNotes[{note, held}];
      if (made.empty()) {
        made = LeadNote(held, note);
      }
      ring.Add(EighthFrame(barStart + e), made, 0.17f);
    }
  }
  std::vector<float> out = ring.Take();
  // Nothing of the tune belongs above 12 kHz: what the oscillators fold down from above the band
  // would run along the top of it as a faint whistle, and each note's start would reach up there.
  LowPassLoop4(out, 12000.0);
  return LoopClip("music", std::move(out), 0.85f);
}

}  // namespace

std::shared_ptr<const AudioClip> SoundSynth::Build(SynthSound sound) {
  switch (sound) {
    case SynthSound::Engine:
      return MakeEngine();
    case SynthSound::Chime:
      return MakeChime();
    case SynthSound::Click:
      return MakeClick();
    case SynthSound::Beep:
      return MakeBeep();
    case SynthSound::Go:
      return MakeGo();
    case SynthSound::Music:
      return MakeMusic();
    case SynthSound::Impact:
      return MakeImpact();
    case SynthSound::Skid:
      return MakeSkid();
    case SynthSound::FinalLap:
      return MakeFinalLap();
  }
  return nullptr;
}

// Function-local statics: built on first use, once, even if two threads ask at the same moment.
std::shared_ptr<const AudioClip> SoundSynth::Engine() {
  // Made when it first plays, like the music: a headless race never makes it.
  static const std::shared_ptr<const AudioClip> clip =
      AudioClip::Deferred("engine", kSampleRate, Frames(0.4), [] { return MakeEngine()->Samples(); });
  return clip;
}

std::shared_ptr<const AudioClip> SoundSynth::Chime() {
  // Made when it first plays, like the music: a headless race never makes it.
  static const std::shared_ptr<const AudioClip> clip =
      AudioClip::Deferred("chime", kSampleRate, Frames(0.7), [] { return MakeChime()->Samples(); });
  return clip;
}

std::shared_ptr<const AudioClip> SoundSynth::Click() {
  static const std::shared_ptr<const AudioClip> clip = MakeClick();
  return clip;
}

std::shared_ptr<const AudioClip> SoundSynth::Beep() {
  static const std::shared_ptr<const AudioClip> clip = MakeBeep();
  return clip;
}

std::shared_ptr<const AudioClip> SoundSynth::Go() {
  static const std::shared_ptr<const AudioClip> clip = MakeGo();
  return clip;
}

std::shared_ptr<const AudioClip> SoundSynth::Music() {
  // Made when it first plays: a run without a sound output never spends the time on it.
  static const std::shared_ptr<const AudioClip> clip = AudioClip::Deferred(
      "music", kSampleRate, EighthFrame(kBars * kEighthsPerBar), [] { return MakeMusic()->Samples(); });
  return clip;
}

std::shared_ptr<const AudioClip> SoundSynth::Impact() {
  // Made when it first sounds, like the music: every race has its knocks, but a headless one never
  // hears them.
  static const std::shared_ptr<const AudioClip> clip =
      AudioClip::Deferred("impact", kSampleRate, Frames(0.35), [] { return MakeImpact()->Samples(); });
  return clip;
}

std::shared_ptr<const AudioClip> SoundSynth::Skid() {
  static const std::shared_ptr<const AudioClip> clip =
      AudioClip::Deferred("skid", kSampleRate, Frames(0.5), [] { return MakeSkid()->Samples(); });
  return clip;
}

std::shared_ptr<const AudioClip> SoundSynth::FinalLap() {
  // Made when it first plays, like the music: a headless race never makes it.
  static const std::shared_ptr<const AudioClip> clip =
      AudioClip::Deferred("finallap", kSampleRate, Frames(0.75), [] { return MakeFinalLap()->Samples(); });
  return clip;
}

}  // namespace rv
