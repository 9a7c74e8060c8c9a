/*
 * Checks when an AudioSource counts as playing and what it records and reports, by running an
 * engine in frames of 1/64 s. A test builds a source, plays, pauses or destroys it, runs a counted
 * number of frames and then looks at its state and its history of plays. Tests on SinkTest also
 * compare the lines a recording sink was given. The clips have a length but no samples, so the
 * frame counts alone decide when a sound ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "AudioFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 16 frames of 1/64 s.
const std::shared_ptr<const AudioClip> kBeep = AudioClip::Create("beep", 0.25f);
// 8 frames.
const std::shared_ptr<const AudioClip> kClick = AudioClip::Create("click", 0.125f);

// Catches what sources report to the global sink for the length of one test.
class SinkTest : public AudioTest {
 protected:
  SinkTest() { previous_ = AudioSink::Install(&sink); }
  // The old sink has to be back before the members go: `sink` is destroyed before the base class's
  // engine, and a source that is playing when it is destroyed still reports that it stopped.
  ~SinkTest() override { AudioSink::Install(previous_); }

  RecordingSink sink;

 private:
  AudioSink* previous_ = nullptr;
};

TEST_F(SinkTest, PlayOnAwakePlaysWhenTheSourceWakesAndOnEveryReactivation) {
  GameObject* checkpoint = Make("CheckPoints[0]");
  AudioSource* aud = Source(checkpoint, kBeep, true);
  AudioSource* quiet = Source(Make("CheckPoints[1]"), kBeep, false);
  EXPECT_TRUE(aud->IsPlaying());
  EXPECT_FALSE(quiet->IsPlaying());
  // Waking without the flag leaves no trace: no play is counted and, as the list at the end shows,
  // nothing reaches the sink.
  EXPECT_EQ(quiet->PlayCount(), 0u);

  checkpoint->SetActive(false);
  EXPECT_FALSE(aud->IsPlaying()) << "switching the object off stops the sound";
  checkpoint->SetActive(true);
  EXPECT_TRUE(aud->IsPlaying());
  // Reactivation counts as a new play; the sound cut off by the deactivation is not resumed.
  EXPECT_EQ(aud->PlayCount(), 2u);
  EXPECT_THAT(sink.Take(), ElementsAre("CheckPoints[0] played beep", "CheckPoints[0] stopped",
                                       "CheckPoints[0] played beep"));
}

TEST_F(SinkTest, ASourceAddedAtRunTimeAndSetUpAfterwardsWaitsForPlay) {
  // The music player adds its sources and only then sets their clip and flags.
  GameObject* player = Make("AudioScript");
  // Added outside a scene build, the source wakes here while it has no clip, so there is nothing
  // to start. Giving it a clip afterwards does not start it either.
  auto* music = player->AddComponent<AudioSource>();
  music->clip = kBeep;
  music->loop = true;
  EXPECT_FALSE(music->IsPlaying());
  music->Play();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_THAT(sink.Take(), ElementsAre("AudioScript played beep"));
}

struct LengthCase {
  const char* name;
  float pitch;
  float timeScale;
  bool loop;
  int framesStillPlaying;  // after these frames it still plays; one more ends it (unless looping)
};

// GoogleTest finds this overload by argument type and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayLengthTest : public AudioTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(PlayLengthTest, IsPlayingEndsAfterTheClipLengthInRealTimeAtThePitch) {
  const LengthCase& c = GetParam();
  AudioSource* source = Source(Make("Source"), kBeep, false);
  source->SetPitch(c.pitch);
  source->loop = c.loop;
  // Set before Play, so the whole sound runs under the changed time scale; the frame counts are
  // the same at 0, 1 and 2.
  Time::SetTimeScale(c.timeScale);
  source->Play();

  // The clip's 0.25 s are 16 frames, divided by the pitch without its sign: 8 frames at speed 2
  // and 32 at 0.5. The case holds one less, as the next frame ends the sound. The looping case
  // runs through several lengths of the clip.
  Frames(c.framesStillPlaying);
  EXPECT_TRUE(source->IsPlaying());
  Frames(1);
  EXPECT_EQ(source->IsPlaying(), c.loop);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayLengthTest,
                         ::testing::Values(LengthCase{"AsRecorded", 1.0f, 1.0f, false, 15},
                                           LengthCase{"GameTimeStopped", 1.0f, 0.0f, false, 15},
                                           LengthCase{"GameTimeDoubled", 1.0f, 2.0f, false, 15},
                                           LengthCase{"DoubleSpeed", 2.0f, 1.0f, false, 7},
                                           LengthCase{"DoubleSpeedBackwards", -2.0f, 1.0f, false, 7},
                                           LengthCase{"HalfSpeed", 0.5f, 1.0f, false, 31},
                                           LengthCase{"Looping", 1.0f, 1.0f, true, 100}),
                         [](const ::testing::TestParamInfo<LengthCase>& p) {
                           return std::string(p.param.name);
                         });

/// Plays its target in the Update of one given frame, as a trigger or a button handler would.
class PlayInFrame : public Component {
  RV_COMPONENT(PlayInFrame)

 public:
  AudioSource* target = nullptr;
  std::uint64_t frame = 0;

 protected:
  void Update() override {
    // Compares for equality, so the target is played in one frame only and is not restarted in the
    // frames after it.
    if (world().time().frameCount == frame) {
      target->Play();
    }
  }
};

class PlayOrderTest : public AudioTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayOrderTest, APlayDuringAFrameCountsFromTheEndOfThatFrameWhicheverUpdatesFirst) {
  const bool playerFirst = GetParam();
  PlayInFrame* player = nullptr;
  // The order of creation is what the parameter varies, to change which of the two components
  // updates first.
  if (playerFirst) {
    player = Make("Player")->AddComponent<PlayInFrame>();
  }
  AudioSource* source = Source(Make("Source"), kBeep, false);
  if (!playerFirst) {
    player = Make("Player")->AddComponent<PlayInFrame>();
  }
  player->target = source;
  player->frame = 3;

  // The third of these frames is the one in which the player calls Play. If the source counted
  // that frame when it updates after the player, it would already be at 1/64 s and would end a
  // frame early.
  Frames(3);
  ASSERT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->PlaybackTime(), 0.0f);
  Frames(15);
  EXPECT_TRUE(source->IsPlaying());
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Orders, PlayOrderTest, ::testing::Bool());

TEST_F(SinkTest, PauseHoldsTheSourceAndTheGlobalPauseHoldsEverySource) {
  AudioSource* source = Source(Make("bgMusic"), kBeep, false);
  source->Play();
  // Eight of the clip's 16 frames, or 0.125 s, have been played when the pause comes.
  Frames(8);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  // Long enough to outlast the clip several times, so a position that moved during the pause would
  // not go unnoticed.
  Frames(100);
  source->UnPause();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->PlaybackTime(), 0.125f);

  AudioListener::SetPause(true);
  Frames(100);
  // Unlike the source's own Pause, the global one leaves IsPlaying true.
  EXPECT_TRUE(source->IsPlaying()) << "a global pause holds sources without stopping them";
  EXPECT_EQ(source->PlaybackTime(), 0.125f);
  AudioListener::SetPause(false);
  // Eight frames are left after both pauses: seven keep the sound going and the eighth ends it.
  Frames(7);
  EXPECT_TRUE(source->IsPlaying());
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
  // The sink gets no line for the global pause, nor a "stopped" when the clip runs out by itself.
  EXPECT_THAT(sink.Take(), ElementsAre("bgMusic played beep", "bgMusic paused", "bgMusic unpaused"));
}

TEST_F(SinkTest, PlayStartsTheClipAgainFromItsBeginning) {
  // The click sound cuts off a click still sounding.
  AudioSource* click = Source(Make("buttonClickSource"), kBeep, false);
  click->Play();
  Frames(10);
  // Ten of the 16 frames are gone. Without a restart the sound would end six frames from here, but
  // it goes on for another 16.
  click->Play();
  EXPECT_EQ(click->PlaybackTime(), 0.0f);
  Frames(15);
  EXPECT_TRUE(click->IsPlaying());
  Frames(1);
  EXPECT_FALSE(click->IsPlaying());
  EXPECT_EQ(click->PlayCount(), 2u);
  // The restart reaches the sink as a second "played", with no "stopped" in between.
  EXPECT_THAT(sink.Take(), ElementsAre("buttonClickSource played beep", "buttonClickSource played beep"));
}

TEST_F(SinkTest, OneShotsAreRecordedAndSoundOverTheClipWithoutReplacingIt) {
  AudioSource* source = Source(Make("Radio"), kBeep, false);
  source->loop = true;
  source->SetVolume(0.8f);
  source->Play();
  Frames(4);
  // Stopping game time must not keep the one-shots from being played or recorded.
  Time::SetTimeScale(0.0f);
  source->PlayOneShot(kClick, 0.5f);
  source->PlayOneShot(kClick);

  ASSERT_EQ(source->History().size(), 3u);
  const AudioPlay& first = source->History()[0];
  EXPECT_EQ(first.clip, "beep");
  EXPECT_FALSE(first.oneShot);
  EXPECT_TRUE(first.loop);
  const AudioPlay& scaled = source->History()[1];
  EXPECT_EQ(scaled.clip, "click");
  EXPECT_TRUE(scaled.oneShot);
  EXPECT_FALSE(scaled.loop);
  // The source's volume times the scale of the one-shot, 0.8 * 0.5. The next one-shot gives no
  // scale and is recorded at the source's 0.8.
  EXPECT_FLOAT_EQ(scaled.volume, 0.4f);
  EXPECT_EQ(scaled.frame, 4u);
  EXPECT_DOUBLE_EQ(scaled.realTime, 4 * kFrame);
  EXPECT_FLOAT_EQ(source->History()[2].volume, 0.8f);
  EXPECT_EQ(source->clip, kBeep);
  // Four frames of 1/64 s have passed since Play.
  EXPECT_EQ(source->PlaybackTime(), 0.0625f) << "a one-shot does not restart the clip";

  // One Stop gives one "stopped" line, although one-shots were sounding as well as the clip.
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_THAT(sink.Take(), ElementsAre("Radio played beep", "Radio one-shot click", "Radio one-shot click",
                                       "Radio stopped"));
}

TEST_F(AudioTest, AOneShotKeepsASourceWithoutAClipPlayingForItsLength) {
  AudioSource* source = Source(Make("aud"), nullptr, false);
  source->PlayOneShot(kClick);
  Frames(4);
  // The click lasts 8 frames. The first one ends at frame 8 and this one runs from 4 to 12, so the
  // source plays through frame 11.
  source->PlayOneShot(kClick);
  Frames(4);
  EXPECT_TRUE(source->IsPlaying()) << "the second click has half its length to go";
  Frames(3);
  EXPECT_TRUE(source->IsPlaying());
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SinkTest, NothingPlaysWithoutAClipOrOnASourceSwitchedOff) {
  LogCapture log;
  AudioSource* empty = Source(Make("NoClip"), nullptr, true);
  empty->Play();
  empty->PlayOneShot(nullptr);
  // Stopping a source that plays nothing is not reported: the sink's list is still empty at the
  // end.
  empty->Stop();
  EXPECT_FALSE(empty->IsPlaying());
  EXPECT_EQ(empty->PlayCount(), 0u);
  EXPECT_EQ(log.Lines().size(), 0u) << "a missing clip is no error";

  AudioSource* off = Source(Make("Off"), kBeep, false);
  // Switches off only the component; its object stays active.
  off->SetEnabled(false);
  off->Play();
  off->PlayOneShot(kClick);
  EXPECT_FALSE(off->IsPlaying());
  EXPECT_EQ(off->PlayCount(), 0u);
  // One warning for Play and one for PlayOneShot, while the missing clips above gave none.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_THAT(sink.Take(), IsEmpty());
}

TEST_F(SinkTest, ASourceDestroyedWhilePlayingTellsTheSinkItStopped) {
  GameObject* car = Make("PlayerCar");
  Source(car, kBeep, true);
  Destroy(car);
  Frames(1);
  // The sink reads the object's name while handling the report, so the source must tell it while
  // its object can still be used.
  EXPECT_THAT(sink.Take(), ElementsAre("PlayerCar played beep", "PlayerCar stopped"));
}

TEST_F(AudioTest, ACopyTakesTheSettingsButNotThePlayback) {
  GameObject* original = Make("enemyCar1");
  AudioSource* source = Source(original, kBeep, false);
  source->SetVolume(0.3f);
  source->loop = true;
  source->Play();

  // The original is playing and has playOnAwake off, so a copy that plays could only have taken
  // over the playback.
  GameObject* copy = Instantiate(*original);
  auto* copied = copy->GetComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->clip, kBeep);
  EXPECT_EQ(copied->Volume(), 0.3f);
  EXPECT_TRUE(copied->loop);
  EXPECT_FALSE(copied->IsPlaying());
  EXPECT_EQ(copied->PlayCount(), 0u);
}

TEST_F(AudioTest, TheHistoryKeepsTheLatestPlaysAndCountsThemAll) {
  AudioSource* source = Source(Make("Horn"), nullptr, false);
  // Plays 44 more than the history holds, so that the oldest ones, numbers 0 to 43, have to go.
  const int plays = static_cast<int>(AudioSource::kHistoryLimit) + 44;
  for (int i = 0; i < plays; ++i) {
    source->PlayOneShot(kClick, static_cast<float>(i) / 1000.0f);
  }
  EXPECT_EQ(source->PlayCount(), static_cast<std::size_t>(plays));
  ASSERT_EQ(source->History().size(), AudioSource::kHistoryLimit);
  // The volume marks each play with its number in thousandths, so 0.044 at the front means that
  // play 44 is the oldest one kept.
  EXPECT_FLOAT_EQ(source->History().front().volume, 0.044f);
  EXPECT_FLOAT_EQ(source->History().back().volume, static_cast<float>(plays - 1) / 1000.0f);
}

TEST_F(AudioTest, VolumeIsClampedAndNonNumbersAreRefused) {
  LogCapture log;
  AudioSource* source = Source(Make("Engine"), kBeep, false);
  source->SetVolume(1.5f);
  EXPECT_EQ(source->Volume(), 1.0f);
  source->SetVolume(-0.5f);
  EXPECT_EQ(source->Volume(), 0.0f);
  source->SetVolume(0.6f);
  // A refused value leaves the last good one in place; it is neither clamped nor set to 0.
  source->SetVolume(std::nanf(""));
  EXPECT_EQ(source->Volume(), 0.6f);
  source->SetPitch(1.5f);
  source->SetPitch(std::numeric_limits<float>::infinity());
  EXPECT_EQ(source->Pitch(), 1.5f);
  // One error each for the volume and the pitch that are not finite; clamping the volumes above
  // logged none.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(AudioTest, TheGlobalVolumeSilencesSourcesThatPlayOnAndHoldsAcrossSceneLoads) {
  AudioSource* music = nullptr;
  // The builder runs on each load and points `music` at the newest source. It never calls Play, so
  // the test relies on the source starting by itself when the scene wakes.
  engine.scenes().Register("Menu", [&](World& world) {
    auto* source = world.CreateObject("AudioScript")->AddComponent<AudioSource>();
    source->clip = kBeep;
    source->loop = true;
    source->SetVolume(0.5f);
    music = source;
  });
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  AudioListener::SetVolume(0.0f);  // the mute switch
  // Loads the scene again after muting, so this music starts while the global volume is already 0.
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));

  EXPECT_EQ(AudioListener::Volume(), 0.0f);
  EXPECT_TRUE(music->IsPlaying()) << "muted music still plays, silently";
  EXPECT_EQ(music->AudibleVolume(), 0.0f);
  // The history keeps both levels as they were when the play began: 0 as heard, and the source's
  // own 0.5.
  EXPECT_EQ(music->History().back().audibleVolume, 0.0f);
  EXPECT_EQ(music->History().back().volume, 0.5f);

  AudioListener::SetVolume(1.0f);
  EXPECT_EQ(music->AudibleVolume(), 0.5f) << "unmuting is heard at once";
  // The source's own switch silences it with the global volume back at 1, and does not stop it
  // either.
  music->mute = true;
  EXPECT_EQ(music->AudibleVolume(), 0.0f);
  EXPECT_TRUE(music->IsPlaying());
}

TEST_F(AudioTest, GlobalVolumeIsClampedAndANonNumberIsRefused) {
  LogCapture log;
  AudioListener::SetVolume(3.0f);
  EXPECT_EQ(AudioListener::Volume(), 1.0f);
  AudioListener::SetVolume(-1.0f);
  EXPECT_EQ(AudioListener::Volume(), 0.0f);
  AudioListener::SetVolume(std::nanf(""));
  // Still the 0 left by the clamped -1: the refused value changes nothing.
  EXPECT_EQ(AudioListener::Volume(), 0.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The global audio volume must be a number"));
}

}  // namespace
}  // namespace rv::test
