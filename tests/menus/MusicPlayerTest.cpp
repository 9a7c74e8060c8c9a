/*
 * Checks how the music player sets up its two audio sources, applies the saved mute setting and
 * comes and goes with its scene. A test first adjusts the store or the fixture's scene settings
 * and then loads "Menu", whose builder creates the player and notes it in the fixture. From there
 * the test calls the player's operations, runs frames and reads the state of the sources. The
 * preference store, global volume and static player pointer are shared by the whole process, so
 * the fixture sets them before each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "menus/MusicPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {
namespace {

/// A "Menu" scene holding the music player (as the scene author sets it up) and a "Quiet" scene
/// without one, on an engine with an in-memory preference store.
class AudioScriptTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;

  AudioScriptTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
    AudioListener::SetVolume(1.0f);
    MusicPlayer::instanceOfAudioScript = nullptr;
    // Runs on each load of "Menu" and reads sceneVolume and withClips at that moment, so a test
    // must change them before loading. The values are set before the player starts up.
    engine.scenes().Register("Menu", [this](World& world) {
      GameObject* holder = world.CreateObject("Audio");
      player = holder->AddComponent<MusicPlayer>();
      player->volume = sceneVolume;
      if (!withClips) {
        player->bgMusic = nullptr;
        player->buttonClick = nullptr;
      }
    });
    engine.scenes().Register("Quiet", [](World& world) { world.CreateObject("Nothing"); });
  }
  // Lets go of the store while it still exists, since members are destroyed after this body.
  ~AudioScriptTest() override {
    PlayerPrefs::SetStore(nullptr);
    AudioListener::SetVolume(1.0f);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }

  // Declared before engine, so it is destroyed after the engine and its scene.
  PreferenceStore store{""};
  Engine engine;
  // Refers to the player of the latest "Menu" load and is not cleared when another scene replaces
  // it.
  MusicPlayer* player = nullptr;
  float sceneVolume = 0.6f;
  bool withClips = true;
};

// The volume starts at 0.3 so that reaching 1 proves the player set it; the store has no mute
// setting.
TEST_F(AudioScriptTest, EmptyStoreStartsTheMusicAtFullGlobalVolume) {
  AudioListener::SetVolume(0.3f);
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  EXPECT_EQ(MusicPlayer::instanceOfAudioScript, player);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);

  AudioSource* music = player->BackgroundSource();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->clip, SoundSynth::Music());
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->playOnAwake);
  EXPECT_FLOAT_EQ(music->Volume(), 0.6f);
  EXPECT_TRUE(music->IsPlaying());
  // What is heard is the source's volume times the global one: 0.6 x 1.0.
  EXPECT_FLOAT_EQ(music->AudibleVolume(), 0.6f);

  // The scene volume applies to the music only; the click source stays at 1.
  AudioSource* click = player->ClickSource();
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->clip, SoundSynth::Click());
  EXPECT_FALSE(click->loop);
  EXPECT_FALSE(click->playOnAwake);
  EXPECT_FLOAT_EQ(click->Volume(), 1.0f);
  EXPECT_FALSE(click->IsPlaying());
  // Both sources sit on the player's own object.
  EXPECT_EQ(&music->gameObject(), &player->gameObject());
  EXPECT_EQ(&click->gameObject(), &player->gameObject());
}

// Here just 0 and 1 change the global volume. The starting volumes in those cases are the opposite
// of the expected ones, so a player that did nothing would fail.
TEST_F(AudioScriptTest, SavedMuteSettingActsOnTheGlobalVolume) {
  struct Case {
    bool stored;
    int sounds;
    float before;
    float after;
  };
  const Case cases[] = {
      {false, 0, 0.0f, 1.0f},  // absent reads as sound on
      {true, 0, 0.0f, 1.0f},  {true, 1, 1.0f, 0.0f},
      {true, 2, 0.4f, 0.4f},  // anything else leaves the volume as it was
      {true, -1, 0.7f, 0.7f},
  };
  for (const Case& c : cases) {
    // Removes the previous case's value, otherwise the absent case would depend on its place in
    // the table.
    progress::kSoundOff.Delete();
    if (c.stored) {
      progress::kSoundOff.Set(c.sounds);
    }
    AudioListener::SetVolume(c.before);
    ASSERT_TRUE(engine.LoadSceneNow("Menu"));
    EXPECT_FLOAT_EQ(AudioListener::Volume(), c.after) << "sounds=" << c.sounds;
    // Muting acts on the listener alone, so the source is playing in all cases.
    EXPECT_TRUE(player->BackgroundSource()->IsPlaying()) << "sounds=" << c.sounds;
  }
}

// After 32 frames, half a second, the position must have moved although nothing is heard.
TEST_F(AudioScriptTest, MutedMusicPlaysOnSilentlySoUnmutingIsHeardAtOnce) {
  progress::kSoundOff.Set(1);
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  Frames(32);
  AudioSource* music = player->BackgroundSource();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->AudibleVolume(), 0.0f);
  // No frame runs between this reading and the last check, so the two positions must match.
  const float reached = music->PlaybackTime();
  EXPECT_GT(reached, 0.4f);
  AudioListener::SetVolume(1.0f);
  EXPECT_FLOAT_EQ(music->AudibleVolume(), 0.6f);
  EXPECT_FLOAT_EQ(music->PlaybackTime(), reached);  // not restarted
}

// The music has run for a second, so a position of 0 afterwards means a restart and not a resume.
// The eight frames in between check that a stopped source stays stopped.
TEST_F(AudioScriptTest, StopAndPlayRestartTheMusicFromTheBeginning) {
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  Frames(64);
  AudioSource* music = player->BackgroundSource();
  EXPECT_GT(music->PlaybackTime(), 0.9f);

  MusicPlayer::instanceOfAudioScript->StopMusic_background();
  EXPECT_FALSE(music->IsPlaying());
  Frames(8);
  EXPECT_FALSE(music->IsPlaying());

  MusicPlayer::instanceOfAudioScript->playMusic_background();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->PlaybackTime(), 0.0f);
  // The latest entry in the play history must still be looping after the restart.
  EXPECT_TRUE(music->History().back().loop);
}

// Both clicks go through the same source: the second starts it again from 0 and raises its play
// count to 2, instead of sounding on top of the first.
TEST_F(AudioScriptTest, ClickCutsOffTheOneStillSounding) {
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  AudioSource* click = player->ClickSource();
  player->playMusic_button();
  Frames(1);
  EXPECT_TRUE(click->IsPlaying());
  player->playMusic_button();
  EXPECT_FLOAT_EQ(click->PlaybackTime(), 0.0f);
  EXPECT_EQ(click->PlayCount(), 2u);
  // The clicks leave the music alone.
  EXPECT_TRUE(player->BackgroundSource()->IsPlaying());
}

// Zero is taken as a real volume and not as a missing value to be replaced by a default.
TEST_F(AudioScriptTest, SceneVolumeLeftAtZeroPlaysTheMusicAtZero) {
  sceneVolume = 0.0f;
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  AudioSource* music = player->BackgroundSource();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
  EXPECT_FLOAT_EQ(music->AudibleVolume(), 0.0f);
}

// Clips are optional. The capture starts before the load so that messages from start-up are
// counted too.
TEST_F(AudioScriptTest, WithoutClipsNothingPlaysAndNothingIsReported) {
  withClips = false;
  LogCapture log;
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  player->playMusic_button();
  player->StopMusic_background();
  player->playMusic_background();
  Frames(2);
  EXPECT_FALSE(player->BackgroundSource()->IsPlaying());
  EXPECT_FALSE(player->ClickSource()->IsPlaying());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// The first player runs for a second, so a position under 0.1 after the reload can only belong to
// a new source.
TEST_F(AudioScriptTest, EachSceneHasItsOwnPlayerAndLeavingClearsTheStatic) {
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  Frames(64);
  // A Ref turns false once its object is destroyed, which a plain pointer could not show.
  Ref<MusicPlayer> first = player;
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  EXPECT_FALSE(first);
  EXPECT_EQ(MusicPlayer::instanceOfAudioScript, player);
  // Each copy restarts the music from the beginning.
  EXPECT_LT(player->BackgroundSource()->PlaybackTime(), 0.1f);

  // From here the fixture's player pointer is stale, so only the static is checked.
  ASSERT_TRUE(engine.LoadSceneNow("Quiet"));
  EXPECT_EQ(MusicPlayer::instanceOfAudioScript, nullptr);
  // The mute setting outlives the scene that applied it.
  progress::kSoundOff.Set(1);
  // "Menu" applies the mute and "Quiet" has no player to change it, so the volume must still be 0
  // at the end.
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  ASSERT_TRUE(engine.LoadSceneNow("Quiet"));
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
}

// The strings must match the operation names exactly, including their mixed case. The 16 frames
// move the music to a quarter of a second, so the later 0 shows a real restart.
TEST_F(AudioScriptTest, ButtonsReachTheOperationsByName) {
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  Frames(16);
  ASSERT_TRUE(player->CallOperation("StopMusic_background"));
  EXPECT_FALSE(player->BackgroundSource()->IsPlaying());
  ASSERT_TRUE(player->CallOperation("playMusic_background"));
  EXPECT_FLOAT_EQ(player->BackgroundSource()->PlaybackTime(), 0.0f);
  ASSERT_TRUE(player->CallOperation("playMusic_button"));
  EXPECT_TRUE(player->ClickSource()->IsPlaying());
}

}  // namespace
}  // namespace rv::menus
