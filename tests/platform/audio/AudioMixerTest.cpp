/*
 * Asks the mixer for blocks of interleaved stereo floats and compares them with the clip's samples
 * or with a formula. Tests start voices with Play, alter them with Set, Stop and StopAll, and look
 * for the effect in the frames mixed next and in what Sounding and Voices report. Frames are
 * counted exactly, since a voice ends on a known frame and one left sounding would be added to
 * whatever is mixed after it. Only the last test mixes on a second thread; the others make every
 * call from one thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace rv::test {
namespace {

// The mixer's rate and the default for clips, so that at pitch 1 one output frame reads one clip
// frame.
constexpr int kRate = 48000;

/// A mono clip whose every sample differs from its neighbours, so a skipped or repeated sample shows.
std::shared_ptr<const AudioClip> Ramp(std::size_t frames, int rate = kRate) {
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    // The values stay within about 0.506 of zero, low enough for the exact comparisons below to
    // expect no soft clipping.
    s[i] = 0.5f * std::sin(0.37f * static_cast<float>(i)) + 0.001f * static_cast<float>(i % 7);
  }
  return AudioClip::FromSamples("ramp", rate, 1, std::move(s));
}

std::shared_ptr<const AudioClip> Constant(std::size_t frames, float value, const char* name = "constant") {
  return AudioClip::FromSamples(name, kRate, 1, std::vector<float>(frames, value));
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
  const std::shared_ptr<const AudioClip> clip = Ramp(400, c.clipRate);
  const std::vector<float>& s = clip->Samples();
  // The braces give volume, pitch, pan and paused, in that order.
  const VoiceId voice = mixer.Play(clip, false, {1.0f, c.pitch, 0.0f, false});
  ASSERT_NE(voice, 0u);

  // Counts the output frames whose reading position is still inside the clip. At pitch 1.37, 400 /
  // 1.37 is 291.97, so 292 frames sound: frame 291 reads at about 398.67, and frame 292 would read
  // past the end at 400.04.
  const auto sounding = static_cast<std::size_t>(std::ceil(400.0 / c.clipFramesPerOutputFrame));
  const std::vector<float> out = MixFrames(mixer, sounding + 50, 97);
  for (std::size_t f = 0; f < sounding; ++f) {
    const double at = static_cast<double>(f) * c.clipFramesPerOutputFrame;
    const auto i = static_cast<std::size_t>(at);
    // After the last sample the clip fades towards 0 instead of reading beyond its data. At half
    // speed frame 799 reads at 399.5, halfway between the last sample and silence.
    const float next = i + 1 < s.size() ? s[i + 1] : 0.0f;
    const float want = s[i] + (next - s[i]) * static_cast<float>(at - static_cast<double>(i));
    ASSERT_NEAR(out[2 * f], want, 1e-6f) << "frame " << f;
    ASSERT_EQ(out[2 * f + 1], out[2 * f]) << "a mono clip sounds the same on both sides";
  }
  for (std::size_t f = sounding; f < sounding + 50; ++f) {
    ASSERT_EQ(out[2 * f], 0.0f) << "frame " << f;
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

TEST_F(AudioMixerTest, PitchOneGivesTheClipExactlyAndPitchTwoEveryOtherSample) {
  // The same as above, said plainly: no interpolation error creeps in at whole-sample steps.
  const std::shared_ptr<const AudioClip> clip = Ramp(300);
  const std::vector<float>& s = clip->Samples();
  mixer.Play(clip, false);
  std::vector<float> out = MixFrames(mixer, 300);
  for (std::size_t f = 0; f < 300; ++f) {
    ASSERT_EQ(out[2 * f], s[f]);
  }
  // The first voice ended with its 300th frame, so the new one is heard alone.
  mixer.Play(clip, false, {1.0f, 2.0f, 0.0f, false});
  out = MixFrames(mixer, 150);
  for (std::size_t f = 0; f < 150; ++f) {
    ASSERT_EQ(out[2 * f], s[2 * f]);
  }
}

TEST_F(AudioMixerTest, ALoopWrapsSeamlesslyAcrossBlocksAndInterpolatesAcrossItsEnd) {
  const std::shared_ptr<const AudioClip> clip = Ramp(100);
  const std::vector<float>& s = clip->Samples();
  const VoiceId voice = mixer.Play(clip, true);
  // Blocks that never line up with the loop's length.
  std::vector<float> out(2000);  // 1000 stereo frames
  // The sizes add up to 1000. The blocks end at 7, 71, 250, 251, 751 and 1000, so the wrap falls
  // inside blocks, and the one of 500 goes round the loop five times.
  const std::size_t blocks[] = {7, 64, 179, 1, 500, 249};
  std::size_t done = 0;
  for (const std::size_t b : blocks) {
    mixer.Mix(out.data() + 2 * done, b);
    done += b;
  }
  ASSERT_EQ(done, 1000u);
  for (std::size_t f = 0; f < 1000; ++f) {
    ASSERT_EQ(out[2 * f], s[f % 100]) << "frame " << f;
  }
  EXPECT_TRUE(mixer.Sounding(voice));

  // At 1.5 the reads fall between samples, and between the last and the first at the wrap.
  AudioMixer half(kRate);
  // Uses a mixer of its own, since the loop above is still sounding and would be added in.
  half.Play(clip, true, {1.0f, 1.5f, 0.0f, false});
  out = MixFrames(half, 400, 33);
  for (std::size_t f = 0; f < 400; ++f) {
    const double at = std::fmod(1.5 * static_cast<double>(f), 100.0);
    const auto i = static_cast<std::size_t>(at);
    // A position on a whole sample takes that sample, and one halfway takes the mean of two. Frame
    // 133 reads at 199.5, which wraps to 99.5, so it mixes s[99] with s[0].
    const float want = at == static_cast<double>(i) ? s[i] : 0.5f * (s[i] + s[(i + 1) % 100]);
    ASSERT_NEAR(out[2 * f], want, 1e-6f) << "frame " << f;
  }
}

TEST_F(AudioMixerTest, VolumeScalesAndPanLeavesTheNearSideWhole) {
  const std::shared_ptr<const AudioClip> clip = Ramp(200);
  const std::vector<float>& s = clip->Samples();
  mixer.Play(clip, false, {0.5f, 1.0f, 0.0f, false});
  std::vector<float> out = MixFrames(mixer, 200);
  for (std::size_t f = 0; f < 200; ++f) {
    ASSERT_FLOAT_EQ(out[2 * f], 0.5f * s[f]);
    ASSERT_FLOAT_EQ(out[2 * f + 1], 0.5f * s[f]);
  }
  // The voice at half volume has run out after its 200 frames, so only the panned one is heard.
  // Pan 0.5 turns the left side down to 1 - 0.5 and leaves the right as it was.
  mixer.Play(clip, false, {1.0f, 1.0f, 0.5f, false});
  out = MixFrames(mixer, 200);
  for (std::size_t f = 0; f < 200; ++f) {
    ASSERT_FLOAT_EQ(out[2 * f], 0.5f * s[f]) << "panned right: the left side at half";
    ASSERT_FLOAT_EQ(out[2 * f + 1], s[f]);
  }
}

TEST_F(AudioMixerTest, AStereoClipKeepsItsSides) {
  std::vector<float> samples;
  for (int i = 0; i < 50; ++i) {
    samples.push_back(0.01f * static_cast<float>(i));
    // The right side is the left negated, so swapped or blended sides would be noticed.
    samples.push_back(-0.01f * static_cast<float>(i));
  }
  const auto clip = AudioClip::FromSamples("stereo", kRate, 2, samples);
  mixer.Play(clip, false);
  const std::vector<float> out = MixFrames(mixer, 60);
  for (std::size_t f = 0; f < 50; ++f) {
    ASSERT_EQ(out[2 * f], samples[2 * f]);
    ASSERT_EQ(out[2 * f + 1], samples[2 * f + 1]);
  }
  // Index 110 is the left side of frame 55, five frames past the last one of the clip.
  EXPECT_EQ(out[110], 0.0f);
}

TEST_F(AudioMixerTest, AVolumeChangeRampsInsteadOfJumping) {
  const VoiceId voice = mixer.Play(Constant(4000, 0.5f), true);
  // A voice starts at its full volume without a ramp, so these frames make the Set below a change
  // to a voice already heard.
  MixFrames(mixer, 10);
  mixer.Set(voice, {0.0f, 1.0f, 0.0f, false});
  const std::vector<float> out = MixFrames(mixer, 400);
  const auto ramp = static_cast<std::size_t>(AudioMixer::kVolumeRampFrames);
  for (std::size_t f = 0; f < ramp; ++f) {
    // The first frame after the change is already one step down, and the last frame of the ramp
    // reaches exactly 0, hence f + 1.
    const float gain = 1.0f - static_cast<float>(f + 1) / static_cast<float>(ramp);
    ASSERT_NEAR(out[2 * f], 0.5f * gain, 1e-5f) << "frame " << f;
  }
  for (std::size_t f = ramp; f < 400; ++f) {
    ASSERT_EQ(out[2 * f], 0.0f);
  }
  EXPECT_TRUE(mixer.Sounding(voice)) << "volume 0 is silent, not stopped";
}

TEST_F(AudioMixerTest, APausedVoiceIsSilentAndGoesOnWhereItWas) {
  const std::shared_ptr<const AudioClip> clip = Ramp(300);
  const std::vector<float>& s = clip->Samples();
  const VoiceId voice = mixer.Play(clip, false);
  std::vector<float> out = MixFrames(mixer, 40);
  // Index 78 is the left side of frame 39, the last one mixed before the pause.
  EXPECT_EQ(out[78], s[39]);

  mixer.Set(voice, {1.0f, 1.0f, 0.0f, true});
  ASSERT_TRUE(mixer.Voices()[0].settings.paused);
  // Far more than the 260 frames the clip has left, so a pause that let the position move on would
  // end the voice.
  out = MixFrames(mixer, 5000);
  for (const float v : out) {
    ASSERT_EQ(v, 0.0f);
  }
  EXPECT_TRUE(mixer.Sounding(voice)) << "a paused voice never runs out";

  mixer.Set(voice, {1.0f, 1.0f, 0.0f, false});
  // Exactly the 300 - 40 frames still to play. The first one is already at full level, so a voice
  // coming out of a pause is not ramped up.
  out = MixFrames(mixer, 260);
  for (std::size_t f = 0; f < 260; ++f) {
    ASSERT_EQ(out[2 * f], s[40 + f]) << "frame " << f;
  }
  EXPECT_FALSE(mixer.Sounding(voice));

  // Pitch 0 holds a voice too, silently rather than as a stuck level.
  const VoiceId held = mixer.Play(clip, false, {1.0f, 0.0f, 0.0f, false});
  out = MixFrames(mixer, 1000);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1998], 0.0f);
  EXPECT_TRUE(mixer.Sounding(held));
}

TEST_F(AudioMixerTest, VoicesSumAndTheSumIsClippedSoftlyBelowFullScale) {
  const std::shared_ptr<const AudioClip> a = Ramp(100);
  const std::shared_ptr<const AudioClip> b = Constant(100, 0.2f);
  mixer.Play(a, false, {0.6f, 1.0f, 0.0f, false});
  mixer.Play(b, false);
  std::vector<float> out = MixFrames(mixer, 100);
  for (std::size_t f = 0; f < 100; ++f) {
    // The sum peaks at about 0.6 * 0.506 + 0.2 = 0.504, still low enough to be a plain addition.
    ASSERT_FLOAT_EQ(out[2 * f], 0.6f * a->Samples()[f] + 0.2f) << "frame " << f;
  }

  // Eight loud voices: far past full scale, yet the output stays inside it, and keeps its sign.
  for (int i = 0; i < 8; ++i) {
    // Four voices at 0.9 and four at 0.8 add up to 6.8.
    mixer.Play(Constant(100, i % 2 == 0 ? 0.9f : 0.8f), false);
  }
  out = MixFrames(mixer, 100);
  for (std::size_t f = 0; f < 100; ++f) {
    ASSERT_LE(out[2 * f], 1.0f);
    ASSERT_GT(out[2 * f], AudioMixer::kSoftClipKnee);
  }
  // Just past the knee it bends without flattening: louder in stays louder out.
  mixer.Play(Constant(100, -0.5f), false);
  // The two voices sum to -0.9, which must come out nearer to zero but still beyond the knee.
  mixer.Play(Constant(100, -0.4f), false);
  out = MixFrames(mixer, 1);
  EXPECT_GT(out[0], -0.9f);
  EXPECT_LT(out[0], -AudioMixer::kSoftClipKnee);
  // The two quieter voices have played only one of their 100 frames, so these join them and the
  // sum is now -1.9.
  mixer.Play(Constant(100, -0.5f), false);
  mixer.Play(Constant(100, -0.5f), false);
  const std::vector<float> louder = MixFrames(mixer, 1);
  EXPECT_LT(louder[0], out[0]);
  EXPECT_GE(louder[0], -1.0f);
}

TEST_F(AudioMixerTest, TheSoftClipCurveIsUntouchedBelowTheKneeSmoothAndBounded) {
  const float knee = AudioMixer::kSoftClipKnee;
  for (const float x : {0.0f, 0.1f, -0.5f, knee, -knee}) {
    EXPECT_EQ(AudioMixer::SoftClip(x), x);
  }
  float last = 0.0f;
  for (int step = 0; step < 50000; ++step) {
    const float x = 0.001f * static_cast<float>(step);
    const float y = AudioMixer::SoftClip(x);
    ASSERT_GE(y, last) << "rising at " << x;
    // The input rises by 0.001 a step, so the output may rise by hardly more than that. This also
    // covers the joint at the knee, where a jump would be most likely.
    ASSERT_LE(y - last, 0.0011f) << "no jump at " << x;
    ASSERT_LE(y, 1.0f);
    ASSERT_EQ(AudioMixer::SoftClip(-x), -y);
    last = y;
  }
  EXPECT_LE(AudioMixer::SoftClip(1e30f), 1.0f);
}

TEST_F(AudioMixerTest, StopSilencesAtTheNextMixAndTheClipIsLetGoOnlyAfterIt) {
  std::shared_ptr<const AudioClip> clip = Constant(10000, 0.3f);
  const std::weak_ptr<const AudioClip> watch = clip;
  // The clip is moved in, so the test keeps no share of it and `watch` shows when the mixer has
  // let go.
  const VoiceId voice = mixer.Play(std::move(clip), true);
  const VoiceId other = mixer.Play(Constant(10000, 0.1f, "other"), true);
  // Both loops are heard: 0.3 + 0.1.
  EXPECT_FLOAT_EQ(MixFrames(mixer, 10)[0], 0.4f);

  mixer.Stop(voice);
  EXPECT_FALSE(mixer.Sounding(voice));
  EXPECT_FALSE(watch.expired()) << "the audio thread may still be reading it";
  std::vector<float> out = MixFrames(mixer, 10);
  EXPECT_FLOAT_EQ(out[0], 0.1f);
  ASSERT_EQ(mixer.Voices().size(), 1u);
  EXPECT_EQ(mixer.Voices()[0].clip, "other");
  // Checked only now that a Mix has followed the Stop; before that Mix the clip has to stay alive.
  EXPECT_TRUE(watch.expired());

  mixer.StopAll();
  // As with Stop, the voice counts as over at once, before a Mix has run.
  EXPECT_FALSE(mixer.Sounding(other));
  out = MixFrames(mixer, 10);
  EXPECT_EQ(out[0], 0.0f);
  mixer.Stop(12345);  // unknown: nothing happens
  // This voice was stopped earlier: a late Set must neither fail nor bring it back.
  mixer.Set(voice, {});
  EXPECT_TRUE(mixer.Voices().empty());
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
  // Each number is out of range in its own way: a volume that is not a number becomes 0, while
  // pitch and pan are cut to their limits.
  const VoiceId voice = mixer.Play(Constant(100, 0.5f), true, {std::nanf(""), 100.0f, 7.0f, false});
  const AudioMixer::VoiceInfo info = mixer.Voices().at(0);
  EXPECT_EQ(info.settings.volume, 0.0f);
  EXPECT_EQ(info.settings.pitch, AudioMixer::kMaxPitch);
  EXPECT_EQ(info.settings.pan, 1.0f);
  // An infinite pitch becomes 0, which holds the voice, and not the highest pitch as 100 did.
  mixer.Set(voice, {2.0f, std::numeric_limits<float>::infinity(), -3.0f, false});
  EXPECT_EQ(mixer.Voices().at(0).settings.volume, 1.0f);
  EXPECT_EQ(mixer.Voices().at(0).settings.pitch, 0.0f);
  EXPECT_EQ(mixer.Voices().at(0).settings.pan, -1.0f);
  mixer.StopAll();
  // The stopped voice leaves with this Mix, so the loop below has room for a full kMaxVoices.
  MixFrames(mixer, 1);

  for (std::size_t i = 0; i < AudioMixer::kMaxVoices; ++i) {
    ASSERT_NE(mixer.Play(Constant(10, 0.0f), true), 0u);
  }
  EXPECT_EQ(mixer.Play(Constant(10, 0.0f, "one too many"), true), 0u);
  // The log has been captured since the start of the test, so this one warning also shows that the
  // missing clip and the bad settings were not warned about.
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
        // A torn or half-applied change could show up as a sample that is not finite or is out of
        // range, so every sample is checked.
        if (!std::isfinite(v) || std::abs(v) > 1.0f) {
          bad = true;
        }
      }
    }
  });
  std::vector<std::weak_ptr<const AudioClip>> clips;
  std::vector<VoiceId> voices;
  for (int round = 0; round < 3000; ++round) {
    // Clips last 64 to 113 frames and one voice in three loops, so voices end by themselves while
    // others are being changed.
    auto clip = Ramp(64 + round % 50);
    clips.push_back(clip);
    const VoiceId v = mixer.Play(std::move(clip), round % 3 == 0);
    voices.push_back(v);
    // Goes back to an older voice, number 5 in round 10 for example. By then it may have ended,
    // been stopped, or never been given a place, and Set and Stop must cope with such ids.
    mixer.Set(voices[static_cast<std::size_t>(round) / 2], {0.5f, 1.5f, 0.2f, round % 5 == 0});
    if (round % 4 == 0) {
      mixer.Stop(voices[static_cast<std::size_t>(round) / 3]);
    }
    // Looped voices do not end by themselves; without this, those not stopped singly would hold
    // their places to the end.
    if (round % 1000 == 999) {
      mixer.StopAll();
    }
  }
  mixer.StopAll();
  // Wait for the device thread to take the last stop.
  const std::uint64_t seen = mixer.FramesMixed();
  // Waits for two blocks of 256. The first may have begun before StopAll, but the second begins
  // after it and so must see the stop.
  while (mixer.FramesMixed() < seen + 512) {
    std::this_thread::yield();
  }
  done = true;
  // The device thread uses the mixer and `bad`, so it has to end before the results are read and
  // the fixture goes away.
  device.join();
  EXPECT_FALSE(bad.load());
  EXPECT_TRUE(mixer.Voices().empty());
  for (const auto& w : clips) {
    ASSERT_TRUE(w.expired()) << "every clip is let go once its voice is over";
  }
}

}  // namespace
}  // namespace rv::test
