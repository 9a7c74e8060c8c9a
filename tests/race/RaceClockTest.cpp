// Race clock: the time text, the hold, the finishing times and the clock that outlives its scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "RaceFixture.h"

namespace rv::race::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TEST(TimeTextTest, MinutesSecondsAndHundredthsEachRoundedDown) {
  struct Case {
    float seconds;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "00:00:00"},     {83.5f, "01:23:50"},   {59.75f, "00:59:75"},
      {6000.0f, "100:00:00"}, {59.999f, "00:59:99"}, {60.0f, "01:00:00"},
      {3599.99f, "59:59:99"}, {0.05f, "00:00:05"},   {125.25f, "02:05:25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaceClock::setTimeFormatforDisplay(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(RaceClock::timerText, c.text);
  }
  RaceClock::setTimeFormatforDisplay(83.5f);
  EXPECT_EQ(RaceClock::displayMinutes, 1.0f);
  EXPECT_EQ(RaceClock::displaySeconds, 23.5f);
  EXPECT_EQ(RaceClock::displayFractionSeconds, 50.0f);
}

TEST(TimeTextTest, ValuesThatAreNoTimeShowZeroInsteadOfGarbage) {
  for (float bad :
       {-5.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(RaceClock::setTimeFormatforDisplay(bad), "00:00:00") << bad;
  }
}

class ClockTest : public RaceTest {};

TEST_F(ClockTest, StartUpFreezesTimeAndTheControlSwitchReleasesIt) {
  options.withControlSwitch = false;
  LoadRace();
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_EQ(RaceClock::Instance, race.clock);
  EXPECT_FALSE(RaceClock::RacerStart);

  options.withControlSwitch = true;
  LoadRace("Gameplay2");
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(ClockTest, HoldsForThreeSecondsOfGameTimeThenRuns) {
  LoadRace();
  Frames(192);  // exactly 3 s: countDown is 1, not below it
  EXPECT_FALSE(RaceClock::RacerStart);
  EXPECT_EQ(race.uiTimer->text, "00:00:00");
  EXPECT_EQ(race.clock->countDownText, "01");
  EXPECT_EQ(race.clock->RemainingTime, 0.0f);
  Frames(1);
  EXPECT_TRUE(RaceClock::RacerStart);
  EXPECT_EQ(race.uiTimer->text, "00:00:00");
  EXPECT_EQ(race.clock->RemainingTime, 0.0f) << "the race time grows from the next frame on";
  Frames(1);
  EXPECT_EQ(race.clock->RemainingTime, 1.0f / 64.0f);
  Frames(64 * 83 + 30);
  EXPECT_EQ(race.uiTimer->text, "01:23:48");
}

TEST_F(ClockTest, CountDownTextRoundsToTheNearestWholeSecond) {
  LoadRace();
  Frames(32);  // 3.5 s left
  EXPECT_EQ(race.clock->countDownText, "04");
  Frames(1);
  EXPECT_EQ(race.clock->countDownText, "03");
}

TEST_F(ClockTest, AtTimeScaleZeroTheHoldNeverEnds) {
  options.withControlSwitch = false;
  LoadRace();
  Frames(64 * 10);
  EXPECT_FALSE(RaceClock::RacerStart);
  EXPECT_EQ(race.clock->countDown, 4.0f);
  EXPECT_EQ(race.uiTimer->text, "00:00:00");
}

TEST_F(ClockTest, PausingStopsTheRunningClockWithoutChangingItsPhase) {
  LoadRace();
  Frames(64 * 4);
  ASSERT_TRUE(RaceClock::RacerStart);
  const float before = race.clock->RemainingTime;
  Time::SetTimeScale(0.0f);
  Frames(100);
  EXPECT_TRUE(RaceClock::RacerStart);
  EXPECT_EQ(race.clock->RemainingTime, before);
}

// The test race's cars have no racing line, so their course is counted in checkpoints: a lap is its
// 20 checkpoints and the line, two laps after the first crossing make the course of 42.
TEST_F(ClockTest, AnUnfinishedOpponentDrivesWhatIsLeftAtItsOwnPaceSoFar) {
  options.totalCheckpoints = 20;
  LoadRace();
  RaceClock& clock = *race.clock;
  clock.player_Timer = 100.0f;
  clock.RemainingTime = 100.5f;  // the race ends a moment after the player's crossing
  clock.enemy3_Timer = 95.25f;
  struct Case {
    int slot;
    int laps;
    int checkpoint;
    float left;
    float pacedOn;  // the course its pace is taken over
  };
  const Case cases[] = {
      {1, 2, 20, 1.0f, 41.0f},  // just short of the line: the old rule gave it the player's time exactly
      {2, 2, 3, 18.0f, 24.0f},
      {4, 1, 12, 30.0f, 12.0f},
      {5, 0, 0, 42.0f, 0.42f},  // never crossed, no checkpoint: taken to have covered 1 % of the course
  };
  for (const Case& c : cases) {
    RaceStandings::LapOf(c.slot) = c.laps;
    RaceStandings::CheckpointOf(c.slot) = c.checkpoint;
  }
  RaceStandings::CheckpointOf(3) = 2;  // finished: its checkpoint does not matter
  clock.VehicleAssignTime();
  EXPECT_EQ(clock.enemy3_Timer, 95.25f);
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(clock.EnemyTimer(c.slot), 100.5f * 42.0f / c.pacedOn) << "slot " << c.slot;
    EXPECT_FLOAT_EQ(clock.courseLeft[static_cast<std::size_t>(c.slot)], c.left) << "slot " << c.slot;
  }
  EXPECT_EQ(clock.courseLeft[3], 0.0f);
  EXPECT_NE(RaceClock::setTimeFormatforDisplay(clock.enemy1_Timer),
            RaceClock::setTimeFormatforDisplay(clock.player_Timer));
}

TEST_F(ClockTest, AnEstimateLevelWithACarAheadIsMovedBehindItAndTheOrderIsTheDistanceLeft) {
  options.totalCheckpoints = 20;
  LoadRace();
  RaceClock& clock = *race.clock;
  clock.player_Timer = 60.0f;
  clock.RemainingTime = 60.1f;
  // A finisher whose time is above what the three cars level on the last checkpoint would get.
  clock.enemy4_Timer = 61.6f;
  for (int slot : {1, 2, 3}) {
    RaceStandings::LapOf(slot) = 2;
    RaceStandings::CheckpointOf(slot) = 20;
  }
  RaceStandings::LapOf(5) = 2;
  RaceStandings::CheckpointOf(5) = 19;
  clock.VehicleAssignTime();
  float ahead = clock.enemy4_Timer;
  std::string shownAhead = RaceClock::setTimeFormatforDisplay(ahead);
  for (int slot : {1, 2, 3, 5}) {
    const float time = clock.EnemyTimer(slot);
    EXPECT_GT(time, ahead) << "slot " << slot;
    const std::string shown = RaceClock::setTimeFormatforDisplay(time);
    EXPECT_GT(shown, shownAhead) << "slot " << slot << ": the screen shows it behind too";
    ahead = time;
    shownAhead = shown;
  }
  EXPECT_FLOAT_EQ(clock.enemy5_Timer, 60.1f * 42.0f / 40.0f) << "a checkpoint back: its own estimate";
}

TEST_F(ClockTest, AssignGamePositionEntersOnlyThePlayer) {
  LoadRace();
  RaceClock::tempHash[12.0f] = "stale";
  LoadRace("Gameplay2");
  EXPECT_TRUE(RaceClock::tempHash.empty()) << "every clock start-up empties the results";
  race.clock->player_Timer = 101.5f;
  race.clock->AssignGamePosition();
  EXPECT_THAT(RaceClock::tempHash, ElementsAre(Pair(101.5f, "Player")));
  EXPECT_THAT(race.clock->RacerTime, ElementsAre(101.5f, 0, 0, 0, 0, 0));
  EXPECT_THAT(race.clock->RacerTime1, ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST_F(ClockTest, TheClosedRacesTimesStayReadableUntilTheNextRaceClockTakesOver) {
  LoadRace();
  race.clock->player_Timer = 77.25f;
  race.clock->AssignGamePosition();
  ASSERT_TRUE(engine.LoadSceneNow("Complete"));
  ASSERT_NE(RaceClock::Instance, nullptr);
  EXPECT_EQ(RaceClock::Instance->RacerTime[0], 77.25f);
  EXPECT_EQ(RaceClock::Instance->player_Timer, 77.25f);
  EXPECT_EQ(RaceClock::LiveInstance(), nullptr) << "the kept times are not a running race's clock";
  Frames(3);
  EXPECT_EQ(RaceClock::Instance->RacerTime[0], 77.25f);

  LoadRace("Gameplay3");
  EXPECT_EQ(RaceClock::Instance, race.clock);
  EXPECT_EQ(RaceClock::LiveInstance(), race.clock);
  EXPECT_EQ(race.clock->RacerTime[0], 0.0f);
}

TEST_F(ClockTest, RestartRegistersTheNewScenesClock) {
  LoadRace();
  const std::uint64_t first = race.clock->InstanceId();  // the new clock may reuse the old one's memory
  RaceClock::tempHash[3.0f] = "Player";
  race.pausePanel->SetActive(true);
  ASSERT_TRUE(race.restartButton->Click());
  Frames(1);
  ASSERT_NE(race.clock->InstanceId(), first);
  Frames(1);
  EXPECT_EQ(RaceClock::Instance, race.clock);
  EXPECT_TRUE(RaceClock::tempHash.empty());
}

TEST_F(ClockTest, ASecondClockInTheSameRaceLeavesTheFirstRegistered) {
  LoadRace();
  auto* second = engine.world().CreateObject("GuiManager")->AddComponent<RaceClock>();
  second->UITimer = race.uiTimer;
  Frames(1);
  EXPECT_TRUE(second->Started());
  EXPECT_EQ(RaceClock::Instance, race.clock);
}

TEST_F(ClockTest, AMissingDisplayIsLoggedOnceThoughItFailsEveryFrame) {
  LoadRace();
  race.clock->UITimer = nullptr;
  LogCapture log;
  Frames(3);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Update of GuiManager on 'GuiManager' failed: GuiManager has no UITimer"));
}

}  // namespace
}  // namespace rv::race::test
