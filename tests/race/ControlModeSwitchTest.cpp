// The control-mode switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RaceFixture.h"

namespace rv::race::test {
namespace {

using ::testing::ElementsAre;

// Checks that pressing the control-mode switches steps the car's mode through a fixed cycle and
// swaps which button is shown. The mode lives in a shared settings object that outlasts a scene,
// whereas the shown button is set afresh at each start-up, so after a load the two need not match.
// The helpers click whichever button is visible and read back both halves.
class SetControlsTest : public RaceTest {
 protected:
  std::vector<bool> Shown() {
    return {race.switches[0]->gameObject().ActiveSelf(), race.switches[1]->gameObject().ActiveSelf(),
            race.switches[2]->gameObject().ActiveSelf()};
  }
  /// Presses the one switch button that is shown.
  void PressShown() {
    int shown = 0;
    for (Button* button : race.switches) {
      shown += button->gameObject().ActiveSelf();
    }
    ASSERT_EQ(shown, 1);
    for (Button* button : race.switches) {
      if (button->gameObject().ActiveSelf()) {
        ASSERT_TRUE(button->Click());
        // Returning here matters, because the click shows another button. From the gyro switch it
        // shows the steering switch, which comes later in this loop and would be pressed as well.
        return;
      }
    }
  }
  MobileControllerType Mode() { return CarControllerSettings::Instance().mobileController; }
};

TEST_F(SetControlsTest, StartUpShowsTheTiltSwitchAndKeepsTheLastChosenMode) {
  CarControllerSettings::Instance().mobileController = MobileControllerType::SteeringWheel;
  LoadRace();
  EXPECT_THAT(Shown(), ElementsAre(false, true, false));
  EXPECT_EQ(Mode(), MobileControllerType::SteeringWheel);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(SetControlsTest, ThreePressesStepThroughTiltSteeringWheelAndTouchButtons) {
  LoadRace();
  struct Step {
    MobileControllerType mode;
    std::vector<bool> shown;  // arrow, gyro, steering
  };
  // Start-up shows the gyro switch, so the first press chooses Gyro and offers steering, the
  // second chooses SteeringWheel and offers arrow, and the third chooses TouchScreen and offers
  // gyro again.
  const Step steps[] = {
      {MobileControllerType::Gyro, {false, false, true}},
      {MobileControllerType::SteeringWheel, {true, false, false}},
      {MobileControllerType::TouchScreen, {false, true, false}},
  };
  for (const Step& step : steps) {
    PressShown();
    EXPECT_EQ(Mode(), step.mode);
    EXPECT_EQ(Shown(), step.shown);
  }
}

TEST_F(SetControlsTest, TheChosenModeOutlivesTheRace) {
  LoadRace();
  PressShown();
  LoadRace("Gameplay2");
  EXPECT_EQ(Mode(), MobileControllerType::Gyro);
  EXPECT_THAT(Shown(), ElementsAre(false, true, false));
}

TEST_F(SetControlsTest, ARetriedStartUpDoesNotUnpauseTheGame) {
  LoadRace();
  ASSERT_TRUE(LoadScene("Gameplay2"));
  Frames(1);  // built at the end of this frame; its start-up runs in the next
  // A switch button missing: the start-up fails after releasing time, and is tried again every frame.
  Ref<GameObject> steering = race.controls->SteeringControls;
  race.controls->SteeringControls = nullptr;
  LogCapture log;
  Frames(1);
  ASSERT_FALSE(race.controls->Started());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  race.pause->OnPauseGame();
  Frames(3);
  // The first attempt had already released time, so the three retries must leave the pause's 0
  // alone.
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the retries' failures are counted, not logged again";
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Start of SetControls on 'SetControls' failed: SetControls has no "
                           "SteeringControls"));
  race.controls->SteeringControls = steering;
  // With the missing button back, the next retry completes even while the game is paused.
  Frames(1);
  EXPECT_TRUE(race.controls->Started());
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_THAT(Shown(), ElementsAre(false, true, false));
}

}  // namespace
}  // namespace rv::race::test
