#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace rv::test {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kLate = AudioMixer::kLatencyFrames;
// The output stage takes away what lies below 5 Hz: on these test sounds (all above 1 kHz, and
// centred) that moves a sample by well under this.
constexpr float kNear = 2e-3f;

/// A mono clip centred on zero (looped too) whose every sample differs from its neighbours, so a
/// skipped or repeated sample shows.
std::shared_ptr<const AudioClip> Ramp(std::size_t frames, int rate = kRate) {
  std::vector<float> s(frames);
  double sum = 0.0;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto x = static_cast<float>(i);
    s[i] = 0.5f * std::sin(0.37f * x) + 0.05f * std::sin(1.7f * x);
    sum += s[i];
  }
  for (float& v : s) {
    v -= static_cast<float>(sum / static_cast<double>(frames));
  }
  return AudioClip::FromSamples("ramp", rate, 1, std::move(s));
}

/// A tone of `hz` at `level`, starting at its peak (a cosine), so that a voice starting or ending
/// without a fade would jump.
std::shared_ptr<const AudioClip> Tone(std::size_t frames, float level, double hz = 3000.0,
                                      const char* name = "tone") {
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    s[i] = level * static_cast<float>(std::cos(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
  }
  return AudioClip::FromSamples(name, kRate, 1, std::move(s));
}

/// Mixes `frames` frames (in blocks of `block`, as a device would ask for them) and returns them.
std::vector<float> MixFrames(AudioMixer& mixer, std::size_t frames, std::size_t block = 1024) {
  // Filled with -9, a value the mixer should not produce, so frames that Mix left unwritten would
  // show up in the comparisons.
  std::vector<float> out(2 * frames, -9.0f);
  for (std::size_t done = 0; done < frames; done += block) {
    // The last block is cut to what remains: 450 frames in blocks of 97 are four full blocks and
    // one of 62. The offset is doubled because each frame holds a left and a right sample.
    mixer.Mix(out.data() + 2 * done, std::min(block, frames - done));
  }
  return out;
}

/// The share of a voice's level its start and its end leave at output frame `f` of a clip read for
/// `length` frames: the rise over kStartFrames, and the fall over the last kStartFrames.
float Edges(std::size_t f, double length) {
  const double rise = std::min(1.0, static_cast<double>(f) / AudioMixer::kStartFrames);
  const double fall = std::min(1.0, (length - static_cast<double>(f)) / AudioMixer::kStartFrames);
  return static_cast<float>(std::max(0.0, std::min(rise, fall)));
}

class AudioMixerTest : public ::testing::Test {
 protected:
  AudioMixerTest() { Log::SetStderr(false); }
  AudioMixer mixer{kRate};
};

struct PitchCase {
  const char* name;
  float pitch;
  int clipRate;
  // Where in the clip (in its frames) output frame f reads.
  double clipFramesPerOutputFrame;
};

class MixerPitchTest : public AudioMixerTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(MixerPitchTest, ReadsTheClipAtThePitchInterpolatingBetweenSamplesAndThenFallsSilent) {
  const PitchCase& c = GetParam();
  const std::shared_ptr<const AudioClip> clip = Ramp(800, c.clipRate);
  const std::vector<float>& s = clip->Samples();
  const VoiceId voice = mixer.Play(clip, false, {1.0f, c.pitch, 0.0f, false});
  ASSERT_NE(voice, 0u);

  const double length = 800.0 / c.clipFramesPerOutputFrame;
  const auto sounding = static_cast<std::size_t>(std::ceil(length));
  const std::vector<float> out = MixFrames(mixer, kLate + sounding + 50, 97);
  for (std::size_t f = 0; f < kLate; ++f) {
    ASSERT_EQ(out[2 * f], 0.0f) << "the output is " << kLate << " frames late";
  }
  for (std::size_t f = 0; f < sounding; ++f) {
    const double at = static_cast<double>(f) * c.clipFramesPerOutputFrame;
    const auto i = static_cast<std::size_t>(at);
    const float next = i + 1 < s.size() ? s[i + 1] : 0.0f;
    const float want =
        (s[i] + (next - s[i]) * static_cast<float>(at - static_cast<double>(i))) * Edges(f, length);
    ASSERT_NEAR(out[2 * (kLate + f)], want, kNear) << "frame " << f;
    ASSERT_EQ(out[2 * (kLate + f) + 1], out[2 * (kLate + f)]) << "a mono clip sounds the same on both sides";
  }
  for (std::size_t f = kLate + sounding; f < kLate + sounding + 50; ++f) {
    ASSERT_NEAR(out[2 * f], 0.0f, kNear) << "frame " << f;
  }
  EXPECT_FALSE(mixer.Sounding(voice));
  EXPECT_TRUE(mixer.Voices().empty());
}

// The last number of each case is the pitch without its sign, times the clip's rate over the
// mixer's: pitch 2 on a clip at half the rate gives 1. The odd speed is widened from the float
// 1.37f because the mixer is given a float; the double 1.37 differs slightly, and the gap in
// position would grow with every frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixerPitchTest,
    ::testing::Values(PitchCase{"AsRecorded", 1.0f, kRate, 1.0}, PitchCase{"DoubleSpeed", 2.0f, kRate, 2.0},
                      PitchCase{"HalfSpeed", 0.5f, kRate, 0.5}, PitchCase{"SignIgnored", -2.0f, kRate, 2.0},
                      PitchCase{"ClipAtHalfTheRate", 1.0f, kRate / 2, 0.5},
                      PitchCase{"ClipAtHalfTheRateDoubled", 2.0f, kRate / 2, 1.0},
                      PitchCase{"OddSpeed", 1.37f, kRate, static_cast<double>(1.37f)}),
    [](const ::testing::TestParamInfo<PitchCase>& p) { return std::string(p.param.name); });

TEST_F(AudioMixerTest, ALoopWrapsSeamlesslyAcrossBlocksAndInterpolatesAcrossItsEnd) {
  const std::shared_ptr<const AudioClip> clip = Ramp(100);
  const std::vector<float>& s = clip->Samples();
  const VoiceId voice = mixer.Play(clip, true);
  // Blocks that never line up with the loop's length, nor with the mixer's own pieces.
  std::vector<float> out(2 * 1600);
  const std::size_t blocks[] = {7, 64, 179, 1, 500, 249, 600};
  std::size_t done = 0;
  for (const std::size_t b : blocks) {
    mixer.Mix(out.data() + 2 * done, b);
    done += b;
  }
  ASSERT_EQ(done, 1600u);
  for (std::size_t f = AudioMixer::kStartFrames; f + kLate < 1600; ++f) {
    ASSERT_NEAR(out[2 * (kLate + f)], s[f % 100], kNear) << "frame " << f;
  }
  EXPECT_TRUE(mixer.Sounding(voice));

  // At 1.5 the reads fall between samples, and between the last and the first at the wrap.
  AudioMixer half(kRate);
  half.Play(clip, true, {1.0f, 1.5f, 0.0f, false});
  out = MixFrames(half, 600, 33);
  for (std::size_t f = AudioMixer::kStartFrames; f + kLate < 600; ++f) {
    const double at = std::fmod(1.5 * static_cast<double>(f), 100.0);
    const auto i = static_cast<std::size_t>(at);
    const float want = at == static_cast<double>(i) ? s[i] : 0.5f * (s[i] + s[(i + 1) % 100]);
    ASSERT_NEAR(out[2 * (kLate + f)], want, kNear) << "frame " << f;
  }
}

TEST_F(AudioMixerTest, VolumeScalesAndPanLeavesTheNearSideWhole) {
  const std::shared_ptr<const AudioClip> clip = Ramp(600);
  const std::vector<float>& s = clip->Samples();
  mixer.Play(clip, false, {0.5f, 1.0f, 0.0f, false});
  std::vector<float> out = MixFrames(mixer, 600);
  for (std::size_t f = AudioMixer::kStartFrames; f + kLate < 500; ++f) {
    ASSERT_NEAR(out[2 * (kLate + f)], 0.5f * s[f], kNear);
    ASSERT_NEAR(out[2 * (kLate + f) + 1], 0.5f * s[f], kNear);
  }
  mixer.Play(clip, false, {1.0f, 1.0f, 0.5f, false});
  out = MixFrames(mixer, 600);
  for (std::size_t f = AudioMixer::kStartFrames; f + kLate < 500; ++f) {
    ASSERT_NEAR(out[2 * (kLate + f)], 0.5f * s[f], kNear) << "panned right: the left side at half";
    ASSERT_NEAR(out[2 * (kLate + f) + 1], s[f], kNear);
  }
}

TEST_F(AudioMixerTest, AStereoClipKeepsItsSides) {
  std::vector<float> samples;
  for (int i = 0; i < 400; ++i) {
    const auto x = static_cast<float>(i);
    samples.push_back(0.4f * std::sin(0.5f * x));
    samples.push_back(-0.3f * std::sin(0.9f * x));
  }
  const auto clip = AudioClip::FromSamples("stereo", kRate, 2, samples);
  mixer.Play(clip, false);
  const std::vector<float> out = MixFrames(mixer, 500);
  for (std::size_t f = AudioMixer::kStartFrames; f < 400 - AudioMixer::kStartFrames; ++f) {
    ASSERT_NEAR(out[2 * (kLate + f)], samples[2 * f], kNear);
    ASSERT_NEAR(out[2 * (kLate + f) + 1], samples[2 * f + 1], kNear);
  }
  EXPECT_NEAR(out[2 * (kLate + 420)], 0.0f, 1e-4f);
}

TEST_F(AudioMixerTest, AVoiceRisesFromSilenceAndAClipThatEndsLoudFadesOut) {
  // A tone that starts at its peak and is cut off at it: played as it is, both ends would click.
  const std::shared_ptr<const AudioClip> clip = Tone(1000, 0.6f, 4000.0);
  mixer.Play(clip, false);
  const std::vector<float> out = MixFrames(mixer, 1200);
  float largestStep = 0.0f;
  for (std::size_t f = 1; f < 1200; ++f) {
    largestStep = std::max(largestStep, std::abs(out[2 * f] - out[2 * (f - 1)]));
  }
  // The tone's own steps at 4 kHz come to 0.6 * 2 sin(pi 4000 / 48000) = 0.31; a jump from its peak
  // to silence (or back) would be 0.6.
  EXPECT_LT(largestStep, 0.35f);
  for (std::size_t f = 0; f < static_cast<std::size_t>(AudioMixer::kStartFrames); ++f) {
    ASSERT_LE(std::abs(out[2 * (kLate + f)]), 0.6f * Edges(f, 1000.0) + kNear) << "frame " << f;
  }
  for (std::size_t f = 1000 - AudioMixer::kStartFrames; f < 1000; ++f) {
    ASSERT_LE(std::abs(out[2 * (kLate + f)]), 0.6f * Edges(f, 1000.0) + kNear) << "frame " << f;
  }
}

TEST_F(AudioMixerTest, AVolumeChangeGlidesThereInsteadOfJumping) {
  const std::shared_ptr<const AudioClip> clip = Tone(48000, 0.5f);
  const std::vector<float>& s = clip->Samples();
  const VoiceId voice = mixer.Play(clip, true);
  MixFrames(mixer, 300);
  mixer.Set(voice, {0.0f, 1.0f, 0.0f, false});
  const std::vector<float> out = MixFrames(mixer, 800);
  const auto ramp = static_cast<std::size_t>(AudioMixer::kVolumeRampFrames);
  for (std::size_t f = 0; f < ramp; ++f) {
    const float gain = 1.0f - static_cast<float>(f) / static_cast<float>(ramp);
    ASSERT_NEAR(out[2 * (kLate + f)], gain * s[300 + f], kNear) << "frame " << f;
  }
  for (std::size_t f = kLate + ramp; f < 800; ++f) {
    ASSERT_NEAR(out[2 * f], 0.0f, 1e-4f);
  }
  EXPECT_TRUE(mixer.Sounding(voice)) << "volume 0 is silent, not stopped";
}

TEST_F(AudioMixerTest, APitchChangeGlidesAndTheVoiceGoesOnFromWhereItWas) {
  // 1000 frames at pitch 1, told at once to go at 2: gliding there over kVolumeRampFrames the voice
  // reads 383.5 clip frames in the first 256 output frames, and the rest at 2 a frame; it ends in
  // output frame 564. Jumping to 2, it would end at 500; starting again, at 750.
  const VoiceId voice = mixer.Play(Ramp(1000), false);
  mixer.Set(voice, {1.0f, 2.0f, 0.0f, false});
  MixFrames(mixer, 564, 100);
  EXPECT_TRUE(mixer.Sounding(voice));
  MixFrames(mixer, 1);
  EXPECT_FALSE(mixer.Sounding(voice));
}

TEST_F(AudioMixerTest, APausedVoiceFadesOutWaitsAndGoesOnWhereItStopped) {
  const std::shared_ptr<const AudioClip> clip = Ramp(20000);
  const std::vector<float>& s = clip->Samples();
  const VoiceId voice = mixer.Play(clip, false);
  MixFrames(mixer, 400);

  mixer.Set(voice, {1.0f, 1.0f, 0.0f, true});
  ASSERT_TRUE(mixer.Voices()[0].settings.paused);
  const auto ramp = static_cast<std::size_t>(AudioMixer::kVolumeRampFrames);
  std::vector<float> out = MixFrames(mixer, 5000);
  for (std::size_t f = 0; f < ramp; ++f) {
    const float gain = 1.0f - static_cast<float>(f) / static_cast<float>(ramp);
    ASSERT_NEAR(out[2 * (kLate + f)], gain * s[400 + f], kNear) << "fading, frame " << f;
  }
  for (std::size_t f = kLate + ramp; f < 5000; ++f) {
    ASSERT_NEAR(out[2 * f], 0.0f, 1e-4f);
  }
  EXPECT_TRUE(mixer.Sounding(voice)) << "a paused voice never runs out";

  // It had faded out by clip frame 400 + 256 and comes back in from there.
  mixer.Set(voice, {1.0f, 1.0f, 0.0f, false});
  out = MixFrames(mixer, 1000);
  for (std::size_t f = 0; f + kLate < 1000; ++f) {
    const float gain = std::min(1.0f, static_cast<float>(f) / static_cast<float>(ramp));
    ASSERT_NEAR(out[2 * (kLate + f)], gain * s[400 + ramp + f], kNear) << "frame " << f;
  }

  // Pitch 0 holds a voice too, silently rather than as a stuck level.
  AudioMixer other(kRate);
  const VoiceId held = other.Play(clip, false, {1.0f, 0.0f, 0.0f, false});
  out = MixFrames(other, 1000);
  for (const float v : out) {
    ASSERT_EQ(v, 0.0f);
  }
  EXPECT_TRUE(other.Sounding(held));
}

TEST_F(AudioMixerTest, BusesTakeTheirVoicesAndGlideToTheirVolumes) {
  const std::shared_ptr<const AudioClip> music = Tone(48000, 0.3f, 3000.0, "music");
  const std::shared_ptr<const AudioClip> effect = Tone(48000, 0.2f, 6000.0, "effect");
  mixer.Play(music, true, {}, AudioBus::Music);
  mixer.Play(effect, true);
  ASSERT_EQ(mixer.Voices().at(0).bus, AudioBus::Music);
  ASSERT_EQ(mixer.Voices().at(1).bus, AudioBus::Effects);
  MixFrames(mixer, 1000);
  mixer.SetBusVolume(AudioBus::Music, 0.25f);
  EXPECT_FLOAT_EQ(mixer.BusVolume(AudioBus::Music), 0.25f);
  const std::vector<float> out = MixFrames(mixer, 2000);
  for (std::size_t f = kLate + AudioMixer::kVolumeRampFrames; f < 2000; ++f) {
    const float want = 0.25f * music->Samples()[1000 + f - kLate] + effect->Samples()[1000 + f - kLate];
    ASSERT_NEAR(out[2 * f], want, kNear) << "frame " << f;
  }
  float largestStep = 0.0f;
  for (std::size_t f = 1; f < 2000; ++f) {
    largestStep = std::max(largestStep, std::abs(out[2 * f] - out[2 * (f - 1)]));
  }
  EXPECT_LT(largestStep, 0.3f * 0.39f + 0.2f * 0.77f + 0.01f) << "no more than the tones' own steps";

  LogCapture log;
  mixer.SetBusVolume(AudioBus::Effects, std::nanf(""));
  mixer.SetBusVolume(AudioBus::Music, 7.0f);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_FLOAT_EQ(mixer.BusVolume(AudioBus::Effects), 1.0f);
  EXPECT_FLOAT_EQ(mixer.BusVolume(AudioBus::Music), 1.0f);
}

TEST_F(AudioMixerTest, VoicesSumAndTheSumIsHeldUnderTheCeilingWithoutAJump) {
  const std::shared_ptr<const AudioClip> a = Ramp(800);
  const std::shared_ptr<const AudioClip> b = Tone(800, 0.2f);
  mixer.Play(a, false, {0.6f, 1.0f, 0.0f, false});
  mixer.Play(b, false);
  std::vector<float> out = MixFrames(mixer, 800);
  for (std::size_t f = AudioMixer::kStartFrames; f + kLate < 700; ++f) {
    ASSERT_NEAR(out[2 * (kLate + f)], 0.6f * a->Samples()[f] + b->Samples()[f], kNear) << "frame " << f;
  }

  // Eight loud voices: far past full scale, yet the output stays under the ceiling, and it gets there
  // by turning the level down smoothly rather than by bending the waveform.
  AudioMixer loud(kRate);
  MixFrames(loud, 1000);
  for (int i = 0; i < 8; ++i) {
    loud.Play(Tone(24000, 0.8f, 1000.0 + 37.0 * i), false);
  }
  out = MixFrames(loud, 24000);
  float peak = 0.0f;
  for (const float v : out) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::abs(v));
  }
  EXPECT_LE(peak, MasterStage::kCeiling * 1.0001f);
  EXPECT_GT(peak, 0.9f * MasterStage::kCeiling) << "limited, not silenced";
}

TEST_F(AudioMixerTest, TheSoftClipCurveIsUntouchedBelowTheKneeSmoothAndBounded) {
  const float knee = AudioMixer::kSoftClipKnee;
  EXPECT_GT(knee, MasterStage::kCeiling) << "the limiter keeps the sum under the knee";
  for (const float x : {0.0f, 0.1f, -0.5f, knee, -knee}) {
    EXPECT_EQ(AudioMixer::SoftClip(x), x);
  }
  float last = 0.0f;
  for (int step = 0; step < 50000; ++step) {
    const float x = 0.001f * static_cast<float>(step);
    const float y = AudioMixer::SoftClip(x);
    ASSERT_GE(y, last) << "rising at " << x;
    ASSERT_LE(y - last, 0.0011f) << "no jump at " << x;
    ASSERT_LE(y, 1.0f);
    ASSERT_EQ(AudioMixer::SoftClip(-x), -y);
    last = y;
  }
  EXPECT_LE(AudioMixer::SoftClip(1e30f), 1.0f);
}

TEST_F(AudioMixerTest, StopFadesTheVoiceOutAndTheClipIsLetGoOnlyAfterIt) {
  std::shared_ptr<const AudioClip> clip = Tone(48000, 0.3f);
  const std::vector<float> s = clip->Samples();
  const std::weak_ptr<const AudioClip> watch = clip;
  const VoiceId voice = mixer.Play(std::move(clip), true);
  const VoiceId other = mixer.Play(Tone(48000, 0.1f, 6000.0, "other"), true);
  MixFrames(mixer, 500);

  mixer.Stop(voice);
  EXPECT_FALSE(mixer.Sounding(voice));
  EXPECT_FALSE(watch.expired()) << "the audio thread may still be reading it";
  std::vector<float> out = MixFrames(mixer, 100);
  EXPECT_FALSE(watch.expired()) << "still fading out";
  out = MixFrames(mixer, 1000);
  // Both voices sound on through the stop (RMS 0.3 / sqrt 2 and 0.1 / sqrt 2 together), and the
  // stopped one falls away over kVolumeRampFrames rather than at once.
  auto rms = [&](std::size_t from, std::size_t count) {
    double e = 0.0;
    for (std::size_t f = from; f < from + count; ++f) {
      e += static_cast<double>(out[2 * f]) * out[2 * f];
    }
    return std::sqrt(e / static_cast<double>(count));
  };
  // The fade began 36 frames before this block (kLatencyFrames into the 100 before it).
  EXPECT_GT(rms(0, 32), 0.15) << "it fades rather than stops dead";
  EXPECT_LT(rms(224, 32), 0.1);
  ASSERT_EQ(mixer.Voices().size(), 1u);
  EXPECT_EQ(mixer.Voices()[0].clip, "other");
  EXPECT_TRUE(watch.expired());
  for (std::size_t f = 300; f < 1000; ++f) {
    ASSERT_LE(std::abs(out[2 * f]), 0.1f + kNear) << "only the other voice is left";
  }

  mixer.StopAll();
  EXPECT_FALSE(mixer.Sounding(other));
  out = MixFrames(mixer, 1000);
  EXPECT_NEAR(out[1998], 0.0f, 1e-4f);
  EXPECT_TRUE(mixer.Voices().empty());
  mixer.Stop(12345);  // unknown: nothing happens
  mixer.Set(voice, {});
  EXPECT_TRUE(mixer.Voices().empty());
}

TEST_F(AudioMixerTest, ReleaseEndsEveryVoiceAtOnceForAMixerNoDeviceDrawsOn) {
  std::shared_ptr<const AudioClip> clip = Tone(48000, 0.3f);
  const std::weak_ptr<const AudioClip> watch = clip;
  mixer.Play(std::move(clip), true);
  MixFrames(mixer, 100);
  mixer.StopAll();
  mixer.Release();
  EXPECT_TRUE(mixer.Voices().empty());
  EXPECT_TRUE(watch.expired());
}

TEST_F(AudioMixerTest, AClipWithoutSamplesPlaysSilentlyForItsLength) {
  const VoiceId voice = mixer.Play(AudioClip::Create("placeholder", 0.01f), false);  // 480 frames
  // One frame short of the end, so the voice still counts as sounding although it gives only
  // silence.
  std::vector<float> out = MixFrames(mixer, 479);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_TRUE(mixer.Sounding(voice));
  MixFrames(mixer, 1);
  EXPECT_FALSE(mixer.Sounding(voice));

  const VoiceId empty = mixer.Play(AudioClip::Create("nothing", 0.0f), true);
  MixFrames(mixer, 1);
  EXPECT_FALSE(mixer.Sounding(empty)) << "an empty loop ends instead of spinning";
}

TEST_F(AudioMixerTest, BadSettingsAreMadeSafeAndNoClipOrNoRoomPlaysNothing) {
  LogCapture log;
  EXPECT_EQ(mixer.Play(nullptr, false), 0u);
  const VoiceId voice = mixer.Play(Tone(100, 0.5f), true, {std::nanf(""), 100.0f, 7.0f, false});
  const AudioMixer::VoiceInfo info = mixer.Voices().at(0);
  EXPECT_EQ(info.settings.volume, 0.0f);
  EXPECT_EQ(info.settings.pitch, AudioMixer::kMaxPitch);
  EXPECT_EQ(info.settings.pan, 1.0f);
  mixer.Set(voice, {2.0f, std::numeric_limits<float>::infinity(), -3.0f, false});
  EXPECT_EQ(mixer.Voices().at(0).settings.volume, 1.0f);
  EXPECT_EQ(mixer.Voices().at(0).settings.pitch, 0.0f);
  EXPECT_EQ(mixer.Voices().at(0).settings.pan, -1.0f);
  mixer.StopAll();
  MixFrames(mixer, 1000);

  for (std::size_t i = 0; i < AudioMixer::kMaxVoices; ++i) {
    ASSERT_NE(mixer.Play(Tone(10, 0.0f), true), 0u);
  }
  EXPECT_EQ(mixer.Play(Tone(10, 0.0f, 3000.0, "one too many"), true), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  MixFrames(mixer, 1);
  EXPECT_EQ(mixer.Voices().size(), AudioMixer::kMaxVoices);
}

TEST_F(AudioMixerTest, TheMainThreadChangesVoicesWhileAnotherThreadMixes) {
  std::atomic<bool> done{false};
  std::atomic<bool> bad{false};
  std::thread device([&] {
    std::vector<float> out(512);  // 256 stereo frames
    while (!done.load()) {
      mixer.Mix(out.data(), 256);
      for (const float v : out) {
        if (!std::isfinite(v) || std::abs(v) > 1.0f) {
          bad = true;
        }
      }
    }
  });
  std::vector<std::weak_ptr<const AudioClip>> clips;
  std::vector<VoiceId> voices;
  for (int round = 0; round < 3000; ++round) {
    auto clip = Ramp(64 + round % 50);
    clips.push_back(clip);
    const VoiceId v =
        mixer.Play(std::move(clip), round % 3 == 0, {}, round % 2 == 0 ? AudioBus::Music : AudioBus::Effects);
    voices.push_back(v);
    mixer.Set(voices[static_cast<std::size_t>(round) / 2], {0.5f, 1.5f, 0.2f, round % 5 == 0});
    if (round % 4 == 0) {
      mixer.Stop(voices[static_cast<std::size_t>(round) / 3]);
    }
    if (round % 1000 == 999) {
      mixer.StopAll();
    }
    if (round % 100 == 0) {
      mixer.SetBusVolume(AudioBus::Music, static_cast<float>(round % 700) / 700.0f);
    }
  }
  mixer.StopAll();
  // Wait for the device thread to take the last stop and fade every voice out.
  const std::uint64_t seen = mixer.FramesMixed();
  while (mixer.FramesMixed() < seen + 2048) {
    std::this_thread::yield();
  }
  done = true;
  device.join();
  EXPECT_FALSE(bad.load());
  EXPECT_TRUE(mixer.Voices().empty());
  for (const auto& w : clips) {
    ASSERT_TRUE(w.expired()) << "every clip is let go once its voice is over";
  }
}

}  // namespace
}  // namespace rv::test
