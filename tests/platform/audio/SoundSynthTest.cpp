#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/SoundSynth.h"

namespace rv::test {
namespace {

// Lengths are in seconds and both bounds are allowed values. The loops flag decides whether the
// row goes to the one-off or the loop suite.
struct SoundCase {
  const char* name;
  SynthSound sound;
  float minLength;
  float maxLength;
  bool loops;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const SoundCase& c, std::ostream* os) {
  *os << c.name;
}

// The name is both the expected clip name and the test's suffix, so it must be unique and made of
// letters, digits or underscores.
const SoundCase kSounds[] = {
    {"engine", SynthSound::Engine, 0.2f, 0.6f, true},
    {"chime", SynthSound::Chime, 0.2f, 0.99f, false},
    {"click", SynthSound::Click, 0.005f, 0.08f, false},
    {"beep", SynthSound::Beep, 0.08f, 0.5f, false},
    {"go", SynthSound::Go, 0.2f, 1.0f, false},
    {"music", SynthSound::Music, 20.0f, 40.0f, true},
    {"impact", SynthSound::Impact, 0.1f, 0.5f, false},
    {"skid", SynthSound::Skid, 0.3f, 1.0f, true},
    {"finallap", SynthSound::FinalLap, 0.4f, 1.0f, false},
};

class SoundSynthTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundSynthTest, IsANamedAudibleClipWithinFullScale) {
  const SoundCase& c = GetParam();
  const auto clip = SoundSynth::Build(c.sound);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), c.name);
  EXPECT_EQ(clip->SampleRate(), SoundSynth::kSampleRate);
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_GE(clip->Length(), c.minLength);
  EXPECT_LE(clip->Length(), c.maxLength);

  const std::vector<float>& s = clip->Samples();
  double energy = 0.0;
  float peak = 0.0f;
  for (const float v : s) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::abs(v));
    energy += static_cast<double>(v) * v;
  }
  EXPECT_LE(peak, 0.9f) << "headroom below full scale, so two sounds together seldom clip";
  EXPECT_GT(peak, 0.3f);
  // The root mean square catches what the peak cannot: a single spike in a silent clip passes the
  // peak check but fails here.
  EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 0.02) << "not near-silent";
}

TEST_P(SoundSynthTest, IsCentredOnZero) {
  // A sound whose mean is not zero pushes the whole mix off centre while it plays and thumps as it
  // starts and stops: a narrow pulse left as it is has a mean of 2 duty - 1.
  const SoundCase& c = GetParam();
  const auto clip = SoundSynth::Build(c.sound);
  const std::vector<float>& s = clip->Samples();
  double sum = 0.0;
  for (const float v : s) {
    sum += v;
  }
  EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 1e-4) << "the mean of the samples";
}

std::vector<SoundCase> Sounds(bool loops) {
  std::vector<SoundCase> picked;
  for (const SoundCase& c : kSounds) {
    if (c.loops == loops) {
      picked.push_back(c);
    }
  }
  return picked;
}

std::string CaseName(const ::testing::TestParamInfo<SoundCase>& p) {
  return p.param.name;
}

// Deriving gives each group its own suite name, so its tests run just for the rows it is
// instantiated with and the base suite's tests are not repeated.
class OneOffSoundTest : public SoundSynthTest {};
class LoopSoundTest : public SoundSynthTest {};

TEST_P(OneOffSoundTest, StartsAndEndsInSilence) {
  const SoundCase& c = GetParam();
  const auto clip = SoundSynth::Build(c.sound);
  const std::vector<float>& s = clip->Samples();
  EXPECT_LT(std::abs(s.front()), 0.01f);
  EXPECT_LT(std::abs(s.back()), 0.01f) << "a sound cut off while loud clicks";
}

TEST_P(LoopSoundTest, RunsOnAcrossItsSeamLikeAnywhereElse) {
  const SoundCase& c = GetParam();
  const auto clip = SoundSynth::Build(c.sound);
  const std::vector<float>& s = clip->Samples();
  std::vector<float> steps;
  for (std::size_t i = 1; i < s.size(); ++i) {
    steps.push_back(std::abs(s[i] - s[i - 1]));
  }
  // A loop plays the first sample straight after the last, so this is the step heard at the seam.
  const float seam = std::abs(s.front() - s.back());
  // A seam that does not meet shows as a step far bigger than the sound's own: a click at each loop.
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 995 / 1000),
                   steps.end());
  const float usual = steps[steps.size() * 995 / 1000];
  EXPECT_LE(seam, usual) << "seam step " << seam << ", 99.5th percentile of the clip's steps " << usual;
}

TEST_P(SoundSynthTest, IsTheSameOnEveryBuildAndSharedByItsAccessor) {
  const SoundCase& c = GetParam();
  // Compares sample values of two separate builds, so the synthesis must not depend on unseeded
  // chance or leftover state.
  EXPECT_EQ(SoundSynth::Build(c.sound)->Samples(), SoundSynth::Build(c.sound)->Samples());
  std::shared_ptr<const AudioClip> (*accessor)() = nullptr;
  // Each sound in the table needs a case here, since the pointer starts out null and is called
  // below.
  switch (c.sound) {
    case SynthSound::Engine:
      accessor = &SoundSynth::Engine;
      break;
    case SynthSound::Chime:
      accessor = &SoundSynth::Chime;
      break;
    case SynthSound::Click:
      accessor = &SoundSynth::Click;
      break;
    case SynthSound::Beep:
      accessor = &SoundSynth::Beep;
      break;
    case SynthSound::Go:
      accessor = &SoundSynth::Go;
      break;
    case SynthSound::Music:
      accessor = &SoundSynth::Music;
      break;
    case SynthSound::Impact:
      accessor = &SoundSynth::Impact;
      break;
    case SynthSound::Skid:
      accessor = &SoundSynth::Skid;
      break;
    case SynthSound::FinalLap:
      accessor = &SoundSynth::FinalLap;
      break;
  }
  const auto shared = accessor();
  EXPECT_EQ(shared->Name(), c.name);
  // Equality of shared pointers means the same object, not equal contents.
  EXPECT_EQ(accessor(), shared) << "one clip for every car, built once";
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundSynthTest, ::testing::ValuesIn(kSounds), CaseName);
INSTANTIATE_TEST_SUITE_P(Sounds, OneOffSoundTest, ::testing::ValuesIn(Sounds(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(Sounds, LoopSoundTest, ::testing::ValuesIn(Sounds(true)), CaseName);

/// The share of a sound's energy in its sample-to-sample changes: about 2 sin(pi f / rate) for a tone
/// of f, so it tells a low sound from a high one without a frequency analysis.
double Brightness(const std::vector<float>& s) {
  double level = 0.0;
  double change = 0.0;
  // Starts at 1 so that both sums cover the same samples. Loudness cancels out in the ratio;
  // samples that alternate between 1 and -1 give 2, the far end of the scale. A silent clip gives
  // 0/0, a NaN that fails the comparisons below.
  for (std::size_t i = 1; i < s.size(); ++i) {
    level += static_cast<double>(s[i]) * s[i];
    const double d = s[i] - s[i - 1];
    change += d * d;
  }
  return std::sqrt(change / level);
}

TEST(SoundSynthCharacterTest, TheEngineIsALowDroneTheChimeABrightRingAndGoAboveTheBeeps) {
  // 0.13 is a pure tone of about 1 kHz: the engine's weight lies well below, the bells well above.
  EXPECT_LT(Brightness(SoundSynth::Build(SynthSound::Engine)->Samples()), 0.13);
  EXPECT_GT(Brightness(SoundSynth::Build(SynthSound::Chime)->Samples()), 0.13);
  EXPECT_GT(Brightness(SoundSynth::Build(SynthSound::Go)->Samples()),
            Brightness(SoundSynth::Build(SynthSound::Beep)->Samples()))
      << "the go beep sounds above the countdown beeps";
}

TEST(SoundSynthCharacterTest, TheMusicChangesNotesWithoutAClickAndNothingReachesTheTopOfTheBand) {
  // A note that starts or stops on a jump is heard as a click, which sounds at every frequency at
  // once: a line up the whole spectrum at each note change. Above 16 kHz (where nothing of the tune
  // belongs) such a click stands out at once, so the tune is high-passed there and looked at around
  // each eighth note, where the notes change.
  const auto clip = SoundSynth::Build(SynthSound::Music);
  const std::vector<float>& s = clip->Samples();
  // Four second differences in a row: a high-pass of 24 dB an octave towards the top of the band.
  std::vector<double> top(s.begin(), s.end());
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<double> next(top.size(), 0.0);
    for (std::size_t i = 1; i + 1 < top.size(); ++i) {
      next[i] = (top[i - 1] - 2.0 * top[i] + top[i + 1]) / 4.0;
    }
    top = std::move(next);
  }
  const std::size_t eighth = SoundSynth::kSampleRate * 60 / 128 / 2;
  double peak = 0.0;
  double between = 0.0;
  for (std::size_t at = eighth; at + eighth < s.size(); at += eighth) {
    for (std::size_t i = at - 100; i < at + 100; ++i) {
      peak = std::max(peak, std::abs(top[i]));
    }
    for (std::size_t i = at + eighth / 2 - 100; i < at + eighth / 2 + 100; ++i) {
      between = std::max(between, std::abs(top[i]));
    }
  }
  // 1e-3 of full scale is -60 dB: on a spectrogram, darkness. (A tune whose notes start on a jump,
  // with white-noise drums, reads near 0.09 here.)
  EXPECT_LT(peak, 1e-3) << "the top of the band at a note change";
  EXPECT_LT(peak, 4.0 * between) << "a note change no brighter up there than the middle of a note";
}

TEST(SoundSynthCharacterTest, TheMusicHasABeatOnEveryQuarterNote) {
  // 128 beats a minute: the first 30 ms after each beat carry the kick and are louder than the 30 ms
  // just before it.
  const auto clip = SoundSynth::Build(SynthSound::Music);
  const std::vector<float>& s = clip->Samples();
  // In samples: at a rate of 48000 a beat is 22500 and the window 1440.
  const std::size_t beat = static_cast<std::size_t>(SoundSynth::kSampleRate * 60 / 128);
  const std::size_t window = SoundSynth::kSampleRate * 30 / 1000;
  auto level = [&](std::size_t from) {
    double e = 0.0;
    for (std::size_t i = from; i < from + window; ++i) {
      e += static_cast<double>(s[i % s.size()]) * s[i % s.size()];
    }
    return e;
  };
  int louder = 0;
  int beats = 0;
  // Begins at the second beat, because the first has nothing before it and at - window would wrap
  // around as an unsigned value.
  for (std::size_t at = beat; at + window < s.size(); at += beat) {
    ++beats;
    louder += level(at) > level(at - window) ? 1 : 0;
  }
  // Sixty beats last about 28 s; the minimum also keeps the next check from passing with nothing
  // counted.
  EXPECT_GE(beats, 60);
  EXPECT_EQ(louder, beats);
}

}  // namespace
}  // namespace rv::test
