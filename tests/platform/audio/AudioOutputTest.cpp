/*
 * Drives the audio engine frame by frame and checks what reaches the mix, both as mixer voices and
 * as captured samples. The fixture gives each test a listener at the origin and a running capture;
 * a test then places sources, calls Step, and reads the capture. Step runs the engine before the
 * capture, so the rendered sound belongs to the positions just set. The tests cover placement,
 * Doppler, the limit on looping voices, one-shots, bus volumes, the choice of listener and writing
 * the capture to a wave file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

#include "AudioFixture.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixMeter.h"
#include "platform/audio/SoundPlacement.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Transform.h"

namespace rv::test {
namespace {

constexpr int kRate = 48000;

/// A tone that loops without a seam: a whole number of cycles in the clip.
std::shared_ptr<const AudioClip> Hum(double hz = 1000.0, float level = 0.5f) {
  // 4800 frames are 0.1 s, so a whole number of cycles needs hz to be a multiple of 10: 1000 Hz
  // gives 100 cycles of 48 samples. Any other pitch would click at the loop point.
  const std::size_t frames = 4800;
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    s[i] = level * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
  }
  return AudioClip::FromSamples("hum", kRate, 1, std::move(s));
}

/// Sound heard from a listener at the origin facing +z (its right hand along +x), captured.
class PlacedSoundTest : public AudioTest {
 protected:
  PlacedSoundTest() {
    ears = Make("Camera");
    engine.world().BeginBuild();
    ears->AddComponent<AudioListener>();
    engine.world().EndBuild();
    capture.Start();
  }
  // Finished here, while the capture and the engine of the base class both still exist.
  ~PlacedSoundTest() override { capture.Finish(); }

  // Builds a looping placed source. Nothing calls Play: the source starts by itself when the build
  // ends, so the clip and the distances have to be set before EndBuild.
  AudioSource* Car(const char* name, glm::vec3 at, std::shared_ptr<const AudioClip> clip) {
    GameObject* car = Make(name);
    car->transform().SetPosition(at);
    engine.world().BeginBuild();
    auto* source = car->AddComponent<AudioSource>();
    source->clip = std::move(clip);
    source->loop = true;
    source->spatial = true;
    source->minDistance = 5.0f;
    source->maxDistance = 300.0f;
    engine.world().EndBuild();
    return source;
  }
  // Advances the engine, then renders the same length of sound. The order matters: a source moved
  // before the call is heard from its new place.
  void Step() {
    engine.Frame(kFrame);
    capture.Frame(kFrame);
  }

  GameObject* ears = nullptr;
  AudioCapture capture;
};

TEST_F(PlacedSoundTest, ACarDrivingPastIsHeardOnItsSideLouderNearAndHigherComingThanGoing) {
  AudioSource* car = Car("enemyCar1", {-80.0f, 0.0f, 4.0f}, Hum());
  car->dopplerLevel = 1.0f;
  // 20 m/s along x, 4 m in front of the ears: from 80 m on the left to 80 m on the right in 8 s.
  std::vector<float> xs;
  // Each frame moves the car 20 / 64 = 0.3125 m, so 512 frames cover 160 m and end just short of x
  // = 80.
  for (int i = 0; i < 512; ++i) {
    const float x = -80.0f + 20.0f * static_cast<float>(i) * static_cast<float>(kFrame);
    car->transform().SetPosition({x, 0.0f, 4.0f});
    Step();
    xs.push_back(x);
  }
  const std::vector<float>& s = capture.Samples();
  // 750 sample frames for each engine frame, so an index into levels is also an index of Step
  // calls.
  const std::size_t perFrame = kRate / 64;
  const std::vector<MixMeter::Level> levels = MixMeter::Levels(s.data(), capture.FrameCount(), perFrame);
  auto levelAt = [&](float x) {
    // The window after the frame that put the car there (the mix is a frame behind the picture).
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      if (xs[i] >= x) {
        return levels.at(i + 1);
      }
    }
    return levels.back();
  };
  // Root mean square over the two sides, so that the loudness can be compared whichever side the
  // car is on.
  auto both = [](const MixMeter::Level& l) { return std::sqrt(0.5 * (l.left * l.left + l.right * l.right)); };
  for (const float x : {-60.0f, -30.0f, -12.0f}) {
    EXPECT_GT(levelAt(x).left, 1.5 * levelAt(x).right) << "on the left at x = " << x;
    EXPECT_GT(levelAt(-x).right, 1.5 * levelAt(-x).left) << "on the right at x = " << -x;
  }
  // Louder the nearer: about 6 dB each time the distance halves, as it comes and as it goes.
  const double far = MixMeter::Decibels(both(levelAt(-40.0f)));
  const double mid = MixMeter::Decibels(both(levelAt(-20.0f)));
  // The car is 4.5 m away here, inside the minDistance of 5, against 20.4 m at x = -20. By the
  // inverse distance, counted from 5 m, that is a rise of about 12 dB, so 9 leaves room.
  const double near = MixMeter::Decibels(both(levelAt(-2.0f)));
  const double going = MixMeter::Decibels(both(levelAt(20.0f)));
  const double gone = MixMeter::Decibels(both(levelAt(40.0f)));
  EXPECT_NEAR(mid - far, 6.0, 1.5);
  EXPECT_GT(near - mid, 9.0);
  EXPECT_NEAR(going, mid, 1.5);
  EXPECT_NEAR(gone, far, 1.5);

  // The pitch: zero crossings over a second coming (x -70 to -50) and going (50 to 70).
  auto crossings = [&](float from) {
    std::size_t at = 0;
    while (at + 1 < xs.size() && xs[at] < from) {
      ++at;
    }
    const std::size_t first = (at + 1) * perFrame;
    int count = 0;
    for (std::size_t f = first + 1; f < first + kRate; ++f) {
      // Samples are interleaved, left first: 2 * f is the left sample of frame f and 2 * f - 2 the
      // left one before it.
      count += (s[2 * f - 2] < 0.0f) != (s[2 * f] < 0.0f) ? 1 : 0;
    }
    return count / 2.0;
  };
  const double coming = crossings(-70.0f);
  const double goingHz = crossings(50.0f);
  // (343 + 20) / (343 - 20) = 1.12 with the car straight ahead of or behind the ears; nearly so here.
  EXPECT_GT(coming / goingHz, 1.08) << coming << " Hz coming, " << goingHz << " Hz going";
  EXPECT_LT(coming / goingHz, 1.16) << coming << " Hz coming, " << goingHz << " Hz going";
  // A 1000 Hz tone at 20 m/s comes in at 1000 * 343 / 323 = 1062 Hz and goes away at 1000 * 343 /
  // 363 = 945 Hz; the bounds sit between those and the unshifted tone.
  EXPECT_GT(coming, 1040.0);
  EXPECT_LT(goingHz, 960.0);

  // And nothing clicks on the way: no step larger than the tone's own at its loudest.
  const std::vector<MixMeter::Jump> jumps = MixMeter::Jumps(s.data(), capture.FrameCount(), 0.5f * 0.14f);
  EXPECT_TRUE(jumps.empty()) << jumps.size() << " steps larger than the hum's own";
}

TEST_F(PlacedSoundTest, OnlyTheNearestLoopsSoundAndTheRestComeInWhenTheyNear) {
  // The indices checked below assume four sounding loops, so a changed default stops the test
  // here.
  ASSERT_EQ(capture.Output().OutputSettings().placedLoopVoices, 4u);
  std::vector<AudioSource*> cars;
  for (int i = 0; i < 6; ++i) {
    // The cars stand at 10, 30, 50, 70, 90 and 110 m, so their index is also their order of
    // distance.
    cars.push_back(Car("car", {0.0f, 0.0f, 10.0f + 20.0f * static_cast<float>(i)}, Hum()));
  }
  Step();
  // Volumes in the order of the mixer's voices, which the checks match to the order in which the
  // cars were made.
  auto heard = [&] {
    std::vector<float> volumes;
    for (const AudioMixer::VoiceInfo& v : capture.Output().Mixer().Voices()) {
      volumes.push_back(v.settings.volume);
    }
    return volumes;
  };
  std::vector<float> volumes = heard();
  ASSERT_EQ(volumes.size(), 6u) << "every car keeps its voice, going on in its clip";
  EXPECT_GT(volumes[3], 0.0f);
  EXPECT_EQ(volumes[4], 0.0f) << "the fifth nearest is held silent";
  EXPECT_EQ(volumes[5], 0.0f);
  // The farthest drives up close: it takes the place of the farthest of the four.
  cars[5]->transform().SetPosition({0.0f, 0.0f, 6.0f});
  Step();
  volumes = heard();
  EXPECT_GT(volumes[5], 0.0f);
  // With the sixth car at 6 m the nearest four are at 6, 10, 30 and 50 m, which leaves out the
  // fourth car at 70 m.
  EXPECT_EQ(volumes[3], 0.0f);
  EXPECT_GT(volumes[2], 0.0f);
}

TEST_F(PlacedSoundTest, AOneShotIsHeardWhereItWasPlayedAndTheBusVolumesReachTheMix) {
  GameObject* knocks = Make("ImpactEffects");
  engine.world().BeginBuild();
  auto* source = knocks->AddComponent<AudioSource>();
  // Set before EndBuild, where a source would otherwise start by itself; the one-shots must be the
  // first voices in the mixer.
  source->playOnAwake = false;
  source->minDistance = 10.0f;
  engine.world().EndBuild();
  source->PlayOneShotAt(Hum(), {20.0f, 0.0f, 0.0f});
  ASSERT_EQ(source->History().back().placed, true);
  const AudioMixer::VoiceInfo shot = capture.Output().Mixer().Voices().at(0);
  // The sound is 20 m from the ears with the minDistance of 10 set above; 300 is the maxDistance,
  // which this test leaves at its default.
  EXPECT_FLOAT_EQ(shot.settings.volume, SoundPlacement::Attenuation(20.0f, 10.0f, 300.0f));
  EXPECT_FLOAT_EQ(shot.settings.pan, SoundPlacement::kMaxPan) << "straight to the right";
  source->PlayOneShot(Hum());
  EXPECT_EQ(capture.Output().Mixer().Voices().at(1).settings.pan, 0.0f)
      << "an unplaced one-shot is everywhere";

  AudioListener::SetBusVolume(AudioBus::Effects, 0.5f);
  Step();
  EXPECT_FLOAT_EQ(capture.Output().Mixer().BusVolume(AudioBus::Effects), 0.5f);
  EXPECT_FLOAT_EQ(capture.Output().Mixer().BusVolume(AudioBus::Music), 1.0f);
  // Bus volumes are set by a static call and belong to no object of this test, so the old value is
  // put back by hand.
  AudioListener::SetBusVolume(AudioBus::Effects, 1.0f);
}

TEST_F(PlacedSoundTest, TheEarsAreTheLastListenerSwitchedOn) {
  EXPECT_EQ(AudioListener::Current(), ears->GetComponent<AudioListener>());
  GameObject* other = Make("TVCamera");
  engine.world().BeginBuild();
  auto* tv = other->AddComponent<AudioListener>();
  engine.world().EndBuild();
  EXPECT_EQ(AudioListener::Current(), tv);
  other->SetActive(false);
  EXPECT_EQ(AudioListener::Current(), ears->GetComponent<AudioListener>());
  other->SetActive(true);
  EXPECT_EQ(AudioListener::Current(), tv);
  // Unlike the SetActive calls, which are checked at once, the destruction is checked after a
  // frame has run.
  Destroy(other);
  Step();
  EXPECT_EQ(AudioListener::Current(), ears->GetComponent<AudioListener>());
}

TEST_F(PlacedSoundTest, TheCaptureRendersEachFrameForItsLengthAndWritesAWaveFileThatReadsBack) {
  Car("car", {0.0f, 0.0f, 3.0f}, Hum());
  for (int i = 0; i < 64; ++i) {
    Step();
  }
  EXPECT_EQ(capture.FrameCount(), static_cast<std::size_t>(kRate)) << "64 frames of 1/64 s, one second";
  const std::string path = ::testing::TempDir() + "capture.wav";
  ASSERT_EQ(capture.WriteWav(path), "");
  WavFile back;
  ASSERT_EQ(WavFile::Read(path, back), "");
  EXPECT_EQ(back.sampleRate, kRate);
  EXPECT_EQ(back.channels, 2);
  // Compared for exact equality: the samples must survive the trip through the wave file without
  // rounding.
  EXPECT_EQ(back.samples, capture.Samples());
  WavFile none;
  EXPECT_NE(WavFile::Read(path + ".missing", none), "");
  EXPECT_NE(capture.WriteWav(::testing::TempDir() + "no/such/folder/x.wav"), "");
}

}  // namespace
}  // namespace rv::test
