/*
 * Builds clips through the AudioClip factories and reads them back, with no engine or mixer
 * involved. It checks how frame count and length follow from the samples, rate and channels, and
 * which bad data is refused or repaired.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace rv::test {
namespace {

TEST(AudioClipTest, AClipFromSamplesTakesItsLengthFromItsFrames) {
  const auto mono = AudioClip::FromSamples("tone", 48000, 1, std::vector<float>(24000, 0.1f));
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->Name(), "tone");
  EXPECT_TRUE(mono->HasSamples());
  EXPECT_EQ(mono->FrameCount(), 24000u);
  EXPECT_FLOAT_EQ(mono->Length(), 0.5f);

  // 44100 samples in 2 channels are 22050 frames, which last 1 s at 22050 frames a second.
  const auto stereo = AudioClip::FromSamples("wide", 22050, 2, std::vector<float>(44100, 0.1f));
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->Channels(), 2);
  EXPECT_EQ(stereo->FrameCount(), 22050u);
  EXPECT_FLOAT_EQ(stereo->Length(), 1.0f);
  EXPECT_EQ(stereo->weak_from_this().lock(), stereo) << "the sound output takes its share through the clip";

  const auto legacy = AudioClip::Create("placeholder", 0.25f);
  EXPECT_FALSE(legacy->HasSamples());
  EXPECT_EQ(legacy->FrameCount(), 0u);
  EXPECT_EQ(legacy->Length(), 0.25f) << "a clip without samples still lasts its length";
}

TEST(AudioClipTest, BadSampleDataIsRefusedOrMadeSilent) {
  Log::SetStderr(false);
  LogCapture log;
  EXPECT_EQ(AudioClip::FromSamples("rate", 0, 1, {0.1f}), nullptr);
  EXPECT_EQ(AudioClip::FromSamples("channels", 48000, 3, {0.1f, 0.1f, 0.1f}), nullptr);
  // Three samples cannot be split into whole stereo frames.
  EXPECT_EQ(AudioClip::FromSamples("half frame", 48000, 2, {0.1f, 0.2f, 0.3f}), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 3);

  const auto clip = AudioClip::FromSamples(
      "spiky", 48000, 1, {0.5f, std::nanf(""), std::numeric_limits<float>::infinity(), -0.25f});
  ASSERT_NE(clip, nullptr);
  // Samples that are not finite become 0 in place, so the others keep their positions and the clip
  // its length.
  EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, 0.0f, 0.0f, -0.25f}));
}

}  // namespace
}  // namespace rv::test
