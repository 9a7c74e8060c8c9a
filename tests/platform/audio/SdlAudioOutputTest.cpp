/*
 * Checks the SDL output from opening a device to closing it, and how audio sources turn into mixer
 * voices on the way. An opened output installs itself as the current AudioSink, sources report
 * their plays to that sink, and the device's own thread draws the mixed frames. The tests choose
 * the driver through SDL_AUDIODRIVER, which must be set before the output opens. Some changes
 * reach the voices at once, others when Update is called, and the tests hold both kinds apart. The
 * engine's clock advances by Frames while the device plays in real time, so the two can disagree
 * about whether a clip is over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "AudioFixture.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/audio/SoundSynth.h"

namespace rv::test {
namespace {

/// Sets SDL_AUDIODRIVER for one test and puts back what was there.
class DriverVariable {
 public:
  // The old value is copied into a string because the pointer from getenv may no longer hold after
  // setenv.
  explicit DriverVariable(const char* value) {
    if (const char* old = std::getenv(kName); old != nullptr) {
      old_ = old;
    }
    ::setenv(kName, value, 1);
  }
  // An unset variable is removed again rather than set to an empty string, which is why old_ is
  // optional.
  ~DriverVariable() {
    if (old_) {
      ::setenv(kName, old_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  // A copy would restore the variable a second time, possibly in the middle of another test.
  DriverVariable(const DriverVariable&) = delete;
  DriverVariable& operator=(const DriverVariable&) = delete;

 private:
  static constexpr const char* kName = "SDL_AUDIODRIVER";
  std::optional<std::string> old_;
};

/// Waits (at most two seconds) until the device has pulled more frames from the mixer.
bool DevicePulls(AudioMixer& mixer) {
  // Counted from the moment of the call, so frames mixed earlier do not pass for a running device.
  // A buffer of 1024 frames lasts about 21 ms, well inside the two seconds.
  const std::uint64_t from = mixer.FramesMixed();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    if (mixer.FramesMixed() > from) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// A constant level instead of a wave: these tests look at voices, not at the sound. The length
// sets the frame count, so 5 s gives 240000 frames.
std::shared_ptr<const AudioClip> Tone(const char* name, float seconds) {
  const auto frames = static_cast<std::size_t>(seconds * 48000.0f);
  return AudioClip::FromSamples(name, 48000, 1, std::vector<float>(frames, 0.25f));
}

TEST(SdlAudioOutputOpenTest, OpensTheDummyDriverInstallsItselfAndTheDeviceDrawsOnTheMixer) {
  Log::SetStderr(false);
  // Declared before the output, so the variable is put back after the output has been destroyed.
  DriverVariable driver("dummy");
  LogCapture log;
  {
    SdlAudioOutput output;
    ASSERT_TRUE(output.Open()) << output.Failure();
    EXPECT_TRUE(output.IsOpen());
    EXPECT_EQ(output.Driver(), "dummy");
    EXPECT_TRUE(output.Failure().empty());
    EXPECT_EQ(&AudioSink::Current(), &output);
    EXPECT_TRUE(output.Open()) << "opening again keeps the device";
    EXPECT_TRUE(DevicePulls(output.Mixer())) << "the device's thread calls the mixer";
    EXPECT_TRUE(
        log.Contains(LogLevel::Log, "Sound: audio driver 'dummy', 48000 Hz stereo, 1024 frames a buffer"));

    output.Close();
    EXPECT_FALSE(output.IsOpen());
    EXPECT_TRUE(output.Driver().empty());
    // Current returns a reference even with nothing installed, so the check is that it is some
    // other sink.
    EXPECT_NE(&AudioSink::Current(), &output);
    output.Close();  // twice is harmless
    ASSERT_TRUE(output.Open()) << "and it opens again after closing";
  }
  // Install returns the sink it replaces; null means that none was left behind when the output
  // went out of scope.
  EXPECT_EQ(AudioSink::Install(nullptr), nullptr) << "the destructor uninstalled it";
}

TEST(SdlAudioOutputOpenTest, FallsBackToTheDummyDriverWhenTheDeviceCannotOpen) {
  Log::SetStderr(false);
  DriverVariable driver("no-such-driver");
  LogCapture log;
  SdlAudioOutput output;
  ASSERT_TRUE(output.Open()) << output.Failure();
  EXPECT_EQ(output.Driver(), "dummy");
  // The failed driver is reported once, and the open still counts as a success.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(DevicePulls(output.Mixer()));
}

/// Polls (at most two seconds) until an open on the opening thread is finished.
bool FinishOpening(SdlAudioOutput& output) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (output.Poll()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Opened on a thread of its own, the output is installed at once and the device comes when the
// thread is done: the system's own, the fallback tried on the main thread, or none (silent).
struct BackgroundCase {
  const char* name;
  // Goes into SDL_AUDIODRIVER and so stands for the system's choice.
  const char* driver;
  // Passed as Settings::fallbackDriver, tried when the first driver fails.
  const char* fallback;
  // Whether a device is expected to be open at the end.
  bool sounds;
  // Warnings expected over the whole opening, not for each driver that fails.
  int warnings;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
// It has to stay in the namespace of BackgroundCase.
void PrintTo(const BackgroundCase& c, std::ostream* os) {
  *os << c.name;
}

class BackgroundOpenTest : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundOpenTest, InstallsAtOnceAndFinishesOnAPoll) {
  const BackgroundCase& c = GetParam();
  Log::SetStderr(false);
  DriverVariable driver(c.driver);
  LogCapture log;
  SdlAudioOutput::Settings settings;
  settings.fallbackDriver = c.fallback;
  {
    SdlAudioOutput output(settings);
    output.OpenInBackground();
    // Checked before the first Poll, so being installed does not depend on the device having
    // opened.
    EXPECT_EQ(&AudioSink::Current(), &output) << "what plays from now on is kept for the device";
    ASSERT_TRUE(FinishOpening(output));
    EXPECT_FALSE(output.Poll()) << "polled again, nothing is under way";
    EXPECT_EQ(output.IsOpen(), c.sounds) << output.Failure();
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    if (c.sounds) {
      EXPECT_EQ(output.Driver(), "dummy");
      EXPECT_EQ(&AudioSink::Current(), &output);
      EXPECT_TRUE(DevicePulls(output.Mixer()));
      EXPECT_TRUE(
          log.Contains(LogLevel::Log, "Sound: audio driver 'dummy', 48000 Hz stereo, 1024 frames a buffer"));
    } else {
      // The failure text has to name the fallback, the last driver tried.
      EXPECT_NE(output.Failure().find(c.fallback), std::string::npos) << output.Failure();
      EXPECT_NE(&AudioSink::Current(), &output) << "silent: nothing stays installed";
    }
  }
  EXPECT_EQ(AudioSink::Install(nullptr), nullptr) << "the destructor uninstalled it";
}

// In the last case two drivers fail but one warning is expected, the same count as when the
// fallback works.
INSTANTIATE_TEST_SUITE_P(Drivers, BackgroundOpenTest,
                         ::testing::Values(BackgroundCase{"TheSystemsDevice", "dummy", "dummy", true, 0},
                                           BackgroundCase{"TheFallback", "no-such-driver", "dummy", true, 1},
                                           BackgroundCase{"None", "no-such-driver", "no-such-fallback", false, 1}));

TEST(SdlAudioOutputOpenTest, ClosedWhileOpeningItWaitsForTheThreadAndLeavesNothingOpen) {
  Log::SetStderr(false);
  DriverVariable driver("dummy");
  SdlAudioOutput output;
  output.OpenInBackground();
  // Called with no Poll in between, so the thread may be still opening the device or already done;
  // the checks below must hold either way.
  output.Close();
  EXPECT_FALSE(output.IsOpen());
  EXPECT_FALSE(output.Poll());
  EXPECT_NE(&AudioSink::Current(), &output);
  ASSERT_TRUE(output.Open()) << "and it opens again";
}

// Has the engine but no output of its own, because the test needs one that fails to open.
class SilentOutputTest : public AudioTest {};

TEST_F(SilentOutputTest, WithNoDriverAtAllItStaysSilentAndTheGameGoesOn) {
  DriverVariable driver("no-such-driver");
  LogCapture log;
  SdlAudioOutput::Settings settings;
  settings.fallbackDriver = "no-such-fallback";
  SdlAudioOutput output(settings);
  EXPECT_FALSE(output.Open());
  EXPECT_FALSE(output.IsOpen());
  EXPECT_NE(output.Failure().find("no-such-fallback"), std::string::npos) << output.Failure();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_NE(&AudioSink::Current(), &output) << "nothing installed";

  AudioSource* source = Source(Make("Music"), Tone("tune", 1.0f), true);
  // The output is not installed, so the engine does not report this play to it. Passing it by hand
  // shows that a closed output takes on no voice.
  output.Played(*source, *source->clip, source->History().back());
  // Three frames are about 0.05 s of a clip of 1 s, so the source must still count as playing.
  Frames(3);
  output.Update();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_TRUE(output.Mixer().Voices().empty());
}

/// An engine with the output open on the dummy driver.
class OutputTest : public AudioTest {
 protected:
  OutputTest() : driver_("dummy") {}
  // Opened here and not in the constructor because ASSERT_TRUE returns from the function it stands
  // in, which a constructor does not allow.
  void SetUp() override { ASSERT_TRUE(output.Open()) << output.Failure(); }

  // Takes a new list from the mixer on each call; a list kept from earlier does not follow later
  // changes.
  std::vector<AudioMixer::VoiceInfo> Voices() { return output.Mixer().Voices(); }

 private:
  // Must stay declared before output: members are built in this order and destroyed in reverse, so
  // the driver is chosen before the device opens and put back after it has closed.
  DriverVariable driver_;

 protected:
  // Destroyed before the members of the base class, so the output is gone by the time the
  // fixture's engine is taken down.
  SdlAudioOutput output;
};

TEST_F(OutputTest, ASourcePlayedThroughTheEngineBecomesAVoice) {
  GameObject* object = Make("AudioScript");
  engine.world().BeginBuild();
  auto* music = object->AddComponent<AudioSource>();
  music->clip = SoundSynth::Music();
  music->loop = true;
  music->SetVolume(0.4f);
  music->SetPitch(1.25f);
  // The source starts by itself here, with the clip, volume and pitch set above. That is why they
  // are in the voice without an Update.
  engine.world().EndBuild();

  const std::vector<AudioMixer::VoiceInfo> voices = Voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].clip, "music");
  EXPECT_TRUE(voices[0].loop);
  EXPECT_FLOAT_EQ(voices[0].settings.volume, 0.4f);
  EXPECT_FLOAT_EQ(voices[0].settings.pitch, 1.25f);
  EXPECT_FALSE(voices[0].settings.paused);

  // Play again starts it over as a new voice; a one-shot sounds beside it.
  music->Play();
  music->PlayOneShot(SoundSynth::Click(), 0.5f);
  const std::vector<AudioMixer::VoiceInfo> after = Voices();
  ASSERT_EQ(after.size(), 2u);
  // The new id shows that the old voice was replaced and not rewound.
  EXPECT_NE(after[0].id, voices[0].id);
  EXPECT_EQ(after[0].clip, "music");
  EXPECT_EQ(after[1].clip, "click");
  EXPECT_FALSE(after[1].loop);
  // The source's volume times the one-shot's own scale: 0.4 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(after[1].settings.volume, 0.2f);

  // Stop ends the one-shot along with the clip.
  music->Stop();
  EXPECT_TRUE(Voices().empty());
}

TEST_F(OutputTest, VolumePitchMuteAndPauseReachTheVoice) {
  AudioSource* source = Source(Make("Engine"), Tone("engine", 5.0f), false);
  source->loop = true;
  source->Play();
  source->PlayOneShot(Tone("horn", 5.0f), 0.5f);
  // Voice 0 is the clip and voice 1 the one-shot, in the order they were started. Both lambdas ask
  // the mixer again each time, so each check sees the current settings.
  auto clipVoice = [&] { return Voices().at(0).settings; };
  auto shotVoice = [&] { return Voices().at(1).settings; };

  source->SetVolume(0.5f);
  source->SetPitch(-1.8f);
  EXPECT_FLOAT_EQ(clipVoice().volume, 1.0f) << "nothing reaches the mixer before Update";
  Frames(1);
  output.Update();
  EXPECT_FLOAT_EQ(clipVoice().volume, 0.5f);
  // The mixer is given the size of the pitch without its sign, and one-shots follow it too,
  // although their volume stays as fired.
  EXPECT_FLOAT_EQ(clipVoice().pitch, 1.8f);
  EXPECT_FLOAT_EQ(shotVoice().volume, 0.5f) << "a one-shot keeps the level it was fired at";
  EXPECT_FLOAT_EQ(shotVoice().pitch, 1.8f);

  AudioListener::SetVolume(0.5f);
  output.Update();
  // The listener's volume scales both voices: 0.5 * 0.5 = 0.25 for the clip, and the same for the
  // one-shot fired at 0.5.
  EXPECT_FLOAT_EQ(clipVoice().volume, 0.25f);
  EXPECT_FLOAT_EQ(shotVoice().volume, 0.25f);

  source->mute = true;
  output.Update();
  // Muting sets the level to zero but keeps the voices, so they can be heard again where they have
  // got to.
  EXPECT_EQ(clipVoice().volume, 0.0f);
  EXPECT_EQ(shotVoice().volume, 0.0f);
  source->mute = false;

  source->Pause();
  EXPECT_TRUE(clipVoice().paused) << "a pause is passed on at once";
  EXPECT_TRUE(shotVoice().paused);
  source->UnPause();
  EXPECT_FALSE(clipVoice().paused);

  AudioListener::SetPause(true);
  output.Update();
  EXPECT_TRUE(clipVoice().paused);
  EXPECT_TRUE(shotVoice().paused);
  // Pausing and releasing the source passes on at once, as above, so this is where a release could
  // wrongly override the listener's pause.
  source->Pause();
  source->UnPause();
  EXPECT_TRUE(clipVoice().paused) << "the global pause still holds it";
  AudioListener::SetPause(false);
  output.Update();
  EXPECT_FALSE(clipVoice().paused);
  EXPECT_FLOAT_EQ(clipVoice().volume, 0.25f);
}

TEST_F(OutputTest, ASuspendedAppIsSilentAndItsMusicGoesOnFromWhereItStood) {
  AudioSource* music = Source(Make("AudioScript"), Tone("tune", 30.0f), false);
  music->loop = true;
  music->Play();
  Frames(30);
  output.Update();
  const float at = music->PlaybackTime();
  ASSERT_GT(at, 0.0f);
  ASSERT_FALSE(Voices().at(0).settings.paused);

  engine.Suspend();  // a full-screen ad covers the app
  // 120 frames are almost 2 s, which would show clearly in the playback time if the clock were
  // still running.
  Frames(120);
  output.Update();
  EXPECT_TRUE(Voices().at(0).settings.paused);
  EXPECT_EQ(music->PlaybackTime(), at);

  engine.Resume();
  Frames(1);
  output.Update();
  EXPECT_FALSE(Voices().at(0).settings.paused);
  EXPECT_GT(music->PlaybackTime(), at);
  // One frame is about 0.016 s; the bound of 0.1 s fails if the time spent suspended were caught
  // up on resuming.
  EXPECT_LT(music->PlaybackTime(), at + 0.1f);
}

TEST_F(OutputTest, ADestroyedSourceStopsItsVoices) {
  GameObject* car = Make("enemyCar1");
  AudioSource* source = Source(car, Tone("engine", 5.0f), true);
  source->loop = true;
  source->Play();
  source->PlayOneShot(Tone("horn", 5.0f));
  ASSERT_EQ(Voices().size(), 2u);
  Destroy(car);
  Frames(1);
  // Empty before any Update: a source still playing when it is destroyed stops its clip and its
  // one-shots itself.
  EXPECT_TRUE(Voices().empty());
  output.Update();
  EXPECT_TRUE(Voices().empty());
}

TEST_F(OutputTest, ASourceDestroyedAfterItsClipRanOutByTheEnginesClockIsNeverTouched) {
  // The engine's frames here take no real time, so by its clock the clip is over long before the
  // device has played it: the source stops counting it as playing and, destroyed, says nothing.
  GameObject* checkpoint = Make("CheckPoints[0]");
  AudioSource* source = Source(checkpoint, Tone("chime", 5.0f), true);
  Frames(400);  // 6.25 s
  ASSERT_FALSE(source->IsPlaying());
  ASSERT_EQ(Voices().size(), 1u) << "the device has had no time to play it through";
  Destroy(checkpoint);
  Frames(1);
  // The voice outlives its source here, unlike in the test above, because the source no longer
  // counted itself as playing and so stopped nothing.
  ASSERT_EQ(Voices().size(), 1u);

  output.Update();  // would read freed memory if it kept the source by pointer alone
  EXPECT_TRUE(Voices().empty());
}

TEST_F(OutputTest, AVoiceThatEndsIsDroppedAndClosingSilencesEverything) {
  AudioSource* click = Source(Make("buttonClickSource"), Tone("click", 0.02f), true);
  ASSERT_EQ(Voices().size(), 1u);
  // 20 ms of sound: the device plays it through within a few of its buffers.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // The voice disappears without an Update, since the device's thread plays the mixer to the end
  // of the clip. The time limit keeps a stalled device from hanging the test.
  while (!Voices().empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(Voices().empty());
  // The output has to cope with a voice that the mixer has already dropped, and the source must be
  // able to sound again afterwards.
  output.Update();
  click->PlayOneShot(Tone("click", 0.02f));
  EXPECT_EQ(Voices().size(), 1u);

  AudioSource* music = Source(Make("bgMusic"), Tone("tune", 5.0f), true);
  // Looped so that the music cannot run out by itself: it is Close that must empty the mixer.
  music->loop = true;
  output.Close();
  EXPECT_TRUE(Voices().empty());
  music->Play();  // the silent sink again: the engine goes on without sound
  Frames(2);
  EXPECT_TRUE(music->IsPlaying());
  // The music is still playing for the engine, yet Update on a closed output must not bring its
  // voice back.
  output.Update();
  EXPECT_TRUE(Voices().empty());
}

}  // namespace
}  // namespace rv::test
