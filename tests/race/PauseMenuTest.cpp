// Pause menu: pause and resume by button and back key, restart and home.
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "ads/RunningOrchestrator.h"
#include "menus/MusicPlayer.h"
#include "platform/ads/AdNetworkSimulator.h"

namespace rv::race::test {
namespace {

// Plays a whole race scene through its buttons, the back key and the input focus, and checks what
// a pause does to time, panel, music, ads and scene. A click sets the time scale and pausebool at
// once while the panel follows on a later frame, so the tests run a frame before calling
// ExpectPaused. Building a race scene refills the race pointers, so after a restart the same names
// reach the new scene's objects.
class PauseTest : public RaceTest {
 protected:
  void SetUp() override {
    LoadRace();
    Frames(1);
  }
  /// The back key goes down in one frame and up in the next.
  void Back() {
    engine.input().TapKey(Key::Escape);
    Frames(2);
  }
  void ExpectPaused(bool paused) {
    EXPECT_EQ(Time::TimeScale(), paused ? 0.0f : 1.0f);
    EXPECT_EQ(race.pause->pausebool, paused);
    EXPECT_EQ(race.pausePanel->ActiveSelf(), paused);
  }
};

TEST_F(PauseTest, ButtonsPauseAndResumeAndThePanelFollowsTheFlagOnTheNextFrame) {
  ASSERT_TRUE(race.pauseButton->Click());
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_TRUE(race.pause->pausebool);
  EXPECT_FALSE(race.pausePanel->ActiveSelf()) << "the panel opens on the next frame";
  Frames(1);
  ExpectPaused(true);
  // The opening hold lasts 192 frames and only a few have run, so countDown is the value that
  // moves here; RemainingTime would read 0 whether paused or not.
  const float clock = race.clock->countDown;
  Frames(30);
  EXPECT_EQ(race.clock->countDown, clock) << "the race stands still";

  ASSERT_TRUE(race.resumeButton->Click());
  Frames(1);
  ExpectPaused(false);
  EXPECT_LT(race.clock->countDown, clock);
}

TEST_F(PauseTest, PausingStopsTheBackgroundMusicAndResumingPlaysItAgain) {
  auto* music = engine.world().CreateObject("AudioScript")->AddComponent<menus::MusicPlayer>();
  music->volume = 0.5f;
  Frames(1);
  ASSERT_EQ(menus::MusicPlayer::instanceOfAudioScript, music);
  ASSERT_TRUE(music->BackgroundSource()->IsPlaying());
  ASSERT_TRUE(race.pauseButton->Click());
  EXPECT_FALSE(music->BackgroundSource()->IsPlaying());
  Frames(1);  // the panel, and its resume button, open on the next frame
  ASSERT_TRUE(race.resumeButton->Click());
  EXPECT_TRUE(music->BackgroundSource()->IsPlaying());
}

TEST_F(PauseTest, PausingShowsAnInterstitialAndTheLargeBannerAndEveryWayOutHidesTheBanner) {
  ads::AdsManager* ads = ads::test::RunningOrchestrator(engine, [this] { Frames(1); });
  adnet::AdNetworkSimulator& networks = *adnet::AdNetworkSimulator::Instance();
  using Leave = bool (*)(RaceObjects&);
  // Each way out takes the race objects as an argument because LoadRace refills them every round;
  // a button pointer stored in this table would belong to a scene already gone.
  const std::pair<const char*, Leave> ways[] = {
      {"resume", [](RaceObjects& r) { return r.resumeButton->Click(); }},
      {"restart", [](RaceObjects& r) { return r.restartButton->Click(); }},
      {"home", [](RaceObjects& r) { return r.homeButton->Click(); }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    LoadRace();
    Frames(12);  // the next interstitial has loaded
    EXPECT_TRUE(ads->smallBannerView->OnScreen()) << "the race asks for the small banner when it starts";
    ASSERT_TRUE(race.pauseButton->Click());
    Frames(1);
    EXPECT_TRUE(networks.Showing()) << "the interstitial covers the pause menu";
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "the ad leaves the time scale alone";
    EXPECT_TRUE(ads->largeBannerView->OnScreen());
    ASSERT_TRUE(networks.EndShowing(adnet::ShowEnd::Skipped));
    Frames(1);
    ASSERT_TRUE(leave(race));
    Frames(1);
    EXPECT_FALSE(ads->largeBannerView->Visible());
  }
}

TEST_F(PauseTest, LosingTheFocusPausesInThatFrameWithNoInterstitialAndOnlyResumeGoesOn) {
  ads::AdsManager* ads = ads::test::RunningOrchestrator(engine, [this] { Frames(1); });
  adnet::AdNetworkSimulator& networks = *adnet::AdNetworkSimulator::Instance();
  LoadRace();
  Frames(12);
  engine.input().SetFocused(false);
  // One frame is enough for the flag and the panel alike here, unlike a button click, whose panel
  // waits for the next frame.
  Frames(1);
  ExpectPaused(true);
  const float clock = race.clock->countDown;
  EXPECT_FALSE(networks.Showing()) << "nobody is there to see an interstitial";
  EXPECT_TRUE(ads->largeBannerView->OnScreen());
  Frames(30);  // the game stands still
  engine.input().SetFocused(true);
  Frames(30);
  ExpectPaused(true);
  EXPECT_EQ(race.clock->countDown, clock);
  ASSERT_TRUE(race.resumeButton->Click());
  Frames(2);
  ExpectPaused(false);
  EXPECT_LT(race.clock->countDown, clock);

  // Lost again while paused by the player: the card stays as it is, and no second pause is made.
  ASSERT_TRUE(race.pauseButton->Click());
  Frames(1);
  ASSERT_TRUE(networks.EndShowing(adnet::ShowEnd::Skipped));
  // Capturing starts only now, so nothing logged by the first loss of focus can count. The paused
  // state looks the same with or without a second pause, so the log has to tell them apart.
  LogCapture log;
  engine.input().SetFocused(false);
  Frames(1);
  engine.input().SetFocused(true);
  Frames(2);
  ExpectPaused(true);
  EXPECT_FALSE(log.Contains("The game lost the focus mid-race: paused"));
}

TEST_F(PauseTest, BackKeyTogglesByWhetherThePanelIsShown) {
  Back();
  ExpectPaused(true);
  Frames(5);
  Back();
  ExpectPaused(false);
  Back();
  ExpectPaused(true);
}

TEST_F(PauseTest, BackKeyLooksAtThePanelNotAtTheFlag) {
  // Paused by the button, and the back key comes before the panel has opened: the panel is hidden, so
  // the key pauses (again) rather than resuming.
  ASSERT_TRUE(race.pauseButton->Click());
  Back();
  ExpectPaused(true);
}

TEST_F(PauseTest, RestartRunsTheRaceAgainFromItsStartUp) {
  // 256 frames go past the 192 of the hold, so the race clock is running and has time on it;
  // otherwise the zeros expected after the restart would prove nothing.
  Frames(64 * 4);
  Enter(race.finish, Player());
  ASSERT_EQ(Session().LapsOf(RacerSlots::kPlayer), 1);
  race.pauseButton->Click();
  Frames(1);
  ASSERT_TRUE(race.restartButton->Click());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  Frames(1);  // the reload happens at the end of this frame
  EXPECT_EQ(ActiveScene(), "Gameplay1");
  Frames(1);
  ExpectPaused(false);
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 0);
  EXPECT_FALSE(race.clock->RacerStart);
  EXPECT_EQ(race.clock->RemainingTime, 0.0f);
}

TEST_F(PauseTest, RestartKeepsTheBuildPositionOfTheRaceScene) {
  // Gameplay1 is at build position 3 and this scene at 5, so a restart that fell back to the first
  // race scene would show.
  LoadRace("Gameplay3");
  Frames(1);
  race.pauseButton->Click();
  Frames(1);
  race.restartButton->Click();
  Frames(2);
  EXPECT_EQ(ActiveScene(), "Gameplay3");
}

TEST_F(PauseTest, HomeShowsLoadingAndLeavesRunningAndUnpaused) {
  race.pauseButton->Click();
  Frames(1);
  GameObject* loading = race.loading;
  ASSERT_TRUE(race.homeButton->Click());
  // The overlay and the flag are checked before the next frame, because Menu replaces the race
  // scene at the end of it and these objects go with the scene.
  EXPECT_TRUE(loading->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_FALSE(race.pause->pausebool);
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Menu");
}

TEST_F(PauseTest, HomeWithoutALoadingOverlayStillGoesHome) {
  race.pause->Loading = nullptr;
  LogCapture log;
  // The home button is a child of the panel, which is still closed, so the handler is called
  // directly.
  race.pause->OnHomeClick();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Menu");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GamePauseManager has no Loading overlay to show"));
}

TEST_F(PauseTest, APauseNeverCarriesOverIntoTheNextRace) {
  race.pauseButton->Click();
  Frames(1);
  LoadRace("Gameplay2");
  // The flag is read before the new scene runs a frame, the panel after one, since that is when it
  // would follow a flag left set.
  EXPECT_FALSE(race.pause->pausebool);
  Frames(1);
  EXPECT_FALSE(race.pausePanel->ActiveSelf());
}

TEST_F(PauseTest, AMissingPanelIsLoggedAndTheKeyDoesNothing) {
  race.pause->PausePanel = nullptr;
  LogCapture log;
  Back();
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_TRUE(log.Contains(
      LogLevel::Error,
      "Update of GamePauseManager on 'GamePauseManager' failed: GamePauseManager has no PausePanel"));
}

}  // namespace
}  // namespace rv::race::test
