/*
 * Checks the garage's rewarded car video: its load shortly after the scene opens, the watch button
 * it arms, and the credit written to the preferences for the car on display. A test typically
 * opens the garage, waits for the load, clicks the button and ends the video with a chosen
 * outcome. A credit needs a finished load behind it, and only a video watched to its end asks for
 * the next load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AdsFixture.h"
#include "LogSearch.h"
#include "ads/CarOnDisplay.h"
#include "ads/GarageRewardedVideo.h"
#include "platform/ads/SecondaryAdNetwork.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "progress/ProgressKeys.h"

namespace rv::ads::test {
namespace {

using adnet::LoadOutcome;
using adnet::ShowEnd;

constexpr const char* kCarVideo = "CarVideo_Test";

// The garage as the car ad sees it.
struct StandInGarage : CarOnDisplay {
  int position = 1;
  int GaragePositionOnDisplay() const override { return position; }
};

// The garage scene's part of the car ad: the watch button and the component, with the orchestrator
// of the first scene already running (it starts the secondary network).
class RewardedTest : public AdsTest {
 protected:
  RewardedTest() {
    engine.scenes().Register("CarSelection", [this](World& world) {
      GameObject* buttonObject = world.CreateObject("_showAdButton");
      buttonObject->AddComponent<RectTransform>();
      button = buttonObject->AddComponent<Button>();
      GameObject* o = world.CreateObject("Rewarded");
      // Kept inactive while it is set up, so that the component begins its work with the button
      // and the placement already in place.
      o->SetActive(false);
      rewarded = o->AddComponent<GarageRewardedVideo>();
      rewarded->_showAdButton = button;
      rewarded->_androidAdUnitId = kCarVideo;
      o->SetActive(true);
    });
    CarOnDisplay::garage = &garage;
  }
  ~RewardedTest() override { CarOnDisplay::garage = nullptr; }

  void OpenGarage() {
    BootAndSettle();
    ASSERT_TRUE(engine.LoadSceneNow("CarSelection"));
    Frames(1);
  }
  /// Past the first load's delay and its answer.
  void WaitForLoad() { Seconds(GarageRewardedVideo::kFirstLoadDelay + kLoadDelay * 2); }
  void WatchToTheEnd() {
    ASSERT_TRUE(button->Click());
    Frames(1);
    ASSERT_TRUE(Networks().Showing());
    // The orchestrator has ads of its own, so the unit is checked to be sure that the car video is
    // the one being ended.
    ASSERT_EQ(Networks().ShowingUnit(), kCarVideo);
    EndAd(ShowEnd::Completed);
  }

  StandInGarage garage;
  Button* button = nullptr;
  GarageRewardedVideo* rewarded = nullptr;
};

TEST_F(RewardedTest, LoadsAfterTheGarageOpensAndArmsTheButton) {
  OpenGarage();
  EXPECT_EQ(GarageRewardedVideo::instance, rewarded);
  EXPECT_EQ(rewarded->_adUnitId, kCarVideo);
  EXPECT_FALSE(button->interactable);
  // Stops 0.1 s short of the delay. The frame already run by OpenGarage takes 1/64 s, which still
  // fits in that margin.
  Seconds(GarageRewardedVideo::kFirstLoadDelay - 0.1);
  EXPECT_FALSE(log.Contains(std::string("Loading Ad: ") + kCarVideo));
  WaitForLoad();
  EXPECT_TRUE(log.Contains(std::string("Loading Ad: ") + kCarVideo));
  EXPECT_TRUE(log.Contains(std::string("Ad Loaded: ") + kCarVideo));
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(button->onClick.Count(), 1u);
}

TEST_F(RewardedTest, AWatchedVideoCreditsTheCarOnDisplayOncePerLoad) {
  struct Case {
    int position;
    const char* key;
    int after;
  };
  // The number in the key is one below the position: 4 credits "car3" and 2 credits "car1". At
  // position 1 the check is that "car1" stays at 0.
  for (const Case& c : {Case{4, "car3", 1}, Case{6, "car5", 1}, Case{2, "car1", 1}, Case{1, "car1", 0}}) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    // Credits would otherwise carry over between rounds: the "car1" earned at position 2 would
    // still be there when position 1 expects 0.
    store.DeleteAll();
    garage.position = c.position;
    OpenGarage();
    WaitForLoad();
    WatchToTheEnd();
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, 0), c.after);
    // A second credit needs a second load: called again at once, the gate is shut.
    rewarded->CarRewarded();
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, 0), c.after);
  }
}

TEST_F(RewardedTest, TwoWatchedVideosInARowCreditTwice) {
  garage.position = 4;
  OpenGarage();
  WaitForLoad();
  WatchToTheEnd();
  EXPECT_FALSE(button->interactable);
  Seconds(kLoadDelay * 2);  // reloaded after the completion
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(button->onClick.Count(), 1u) << "one click handler however many loads";
  WatchToTheEnd();
  // Position 4 is car 3, and the two videos add up: the second credit is added to the first and
  // does not overwrite it.
  EXPECT_EQ(progress::CarKey(3).Get(0), 2);
}

TEST_F(RewardedTest, ASkippedOrFailedVideoCreditsNothingAndLeavesTheButtonDisabled) {
  for (ShowEnd end : {ShowEnd::Skipped, ShowEnd::Failed}) {
    SCOPED_TRACE(end == ShowEnd::Skipped ? "skipped" : "failed");
    store.DeleteAll();
    garage.position = 4;
    OpenGarage();
    WaitForLoad();
    // Drops the line of the first load, so a "Loading Ad" line found below could only come from a
    // reload.
    log.Clear();
    ASSERT_TRUE(button->Click());
    Frames(1);
    EndAd(end);
    Seconds(kLoadDelay * 3);
    EXPECT_EQ(progress::CarKey(3).Get(0), 0);
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(log.Contains(std::string("Loading Ad: ") + kCarVideo)) << "no reload";
  }
}

TEST_F(RewardedTest, ShowingBeforeAnyLoadIsRefusedByTheNetworkAndLogged) {
  garage.position = 4;
  OpenGarage();
  // Called directly because the button is not armed yet: only one frame has passed since the
  // garage opened, and the first load has not been requested.
  rewarded->ShowAd();
  Frames(2);
  EXPECT_FALSE(Networks().Showing());
  EXPECT_FALSE(
      LinesStartingWith(log, std::string("Error showing Ad Unit ") + kCarVideo + ": NOT_READY - ").empty());
  EXPECT_FALSE(button->interactable);
}

TEST_F(RewardedTest, AFailedLoadIsNotRetried) {
  Networks().SetOutcome(kCarVideo, LoadOutcome::NoFill);
  OpenGarage();
  WaitForLoad();
  // Three more seconds give a retry time to show itself as a second "Loading Ad" line in the count
  // below.
  Seconds(3.0);
  EXPECT_FALSE(
      LinesStartingWith(log, std::string("Error loading Ad Unit ") + kCarVideo + ": NO_FILL - ").empty());
  int loads = 0;
  for (const LogLine& l : log.Lines()) {
    loads += l.text == std::string("Loading Ad: ") + kCarVideo ? 1 : 0;
  }
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(button->interactable);
}

TEST_F(RewardedTest, WithNoGarageOpenNothingIsCredited) {
  garage.position = 4;
  OpenGarage();
  WaitForLoad();
  // Taken away only after the load, so the video can still be shown and just the credit has no car
  // to go to.
  CarOnDisplay::garage = nullptr;
  WatchToTheEnd();
  EXPECT_EQ(progress::CarKey(3).Get(0), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "A rewarded car video finished with no garage open: nothing credited."));
}

TEST_F(RewardedTest, ACompletionReportForAnotherPlacementIsIgnored) {
  garage.position = 4;
  OpenGarage();
  WaitForLoad();
  // Delivered by hand with a foreign placement: a completed state alone must not pay.
  rewarded->OnShowComplete("Another_Placement", adnet::SecondaryShowCompletionState::Completed);
  EXPECT_EQ(progress::CarKey(3).Get(0), 0);
  // The flag is still set, so the credit of this load remains available to the right placement's
  // completion.
  EXPECT_TRUE(rewarded->once);
}

TEST_F(RewardedTest, LeavingTheGarageRemovesTheClickHandlersAndTheInstance) {
  OpenGarage();
  WaitForLoad();
  ASSERT_EQ(button->onClick.Count(), 1u);
  // The button is a separate object and outlives the component here, so a handler left on it would
  // call into a destroyed component at the next click.
  Destroy(&rewarded->gameObject());
  Frames(1);
  EXPECT_EQ(button->onClick.Count(), 0u);
  EXPECT_EQ(GarageRewardedVideo::instance, nullptr);
}

}  // namespace
}  // namespace rv::ads::test
