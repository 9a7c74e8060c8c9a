// Race clock: the time text, the hold, the finishing times, and the result that outlives its scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "RaceFixture.h"

namespace rv::race::test {
namespace {

using ::testing::ElementsAre;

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
  }
}

TEST(TimeTextTest, ValuesThatAreNoTimeShowZeroInsteadOfGarbage) {
  // NaN fails every less-than test, so a plain check for values below zero would let it through.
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
  EXPECT_EQ(Session().Clock(), race.clock) << "the race is timed by its clock";
  EXPECT_FALSE(race.clock->RacerStart);

  options.withControlSwitch = true;
  LoadRace("Gameplay2");
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(ClockTest, HoldsForThreeSecondsOfGameTimeThenRuns) {
  LoadRace();
  Frames(192);  // exactly 3 s: countDown is 1, not below it
  EXPECT_FALSE(race.clock->RacerStart);
  EXPECT_EQ(race.uiTimer->text, "00:00:00");
  EXPECT_EQ(race.clock->RemainingTime, 0.0f);
  Frames(1);
  EXPECT_TRUE(race.clock->RacerStart);
  EXPECT_EQ(race.uiTimer->text, "00:00:00");
  EXPECT_EQ(race.clock->RemainingTime, 0.0f) << "the race time grows from the next frame on";
  Frames(1);
  EXPECT_EQ(race.clock->RemainingTime, 1.0f / 64.0f);
  Frames(64 * 83 + 30);
  EXPECT_EQ(race.uiTimer->text, "01:23:48");
}

TEST_F(ClockTest, AtTimeScaleZeroTheHoldNeverEnds) {
  options.withControlSwitch = false;
  LoadRace();
  Frames(64 * 10);
  EXPECT_FALSE(race.clock->RacerStart);
  EXPECT_EQ(race.clock->countDown, 4.0f);
  EXPECT_EQ(race.uiTimer->text, "00:00:00");
}

TEST_F(ClockTest, PausingStopsTheRunningClockWithoutChangingItsPhase) {
  LoadRace();
  Frames(64 * 4);
  ASSERT_TRUE(race.clock->RacerStart);
  const float before = race.clock->RemainingTime;
  Time::SetTimeScale(0.0f);
  Frames(100);
  EXPECT_TRUE(race.clock->RacerStart);
  EXPECT_EQ(race.clock->RemainingTime, before);
}

// The test race's cars have no racing line, so their course is counted in checkpoints: a lap is its
// 20 checkpoints and the line, two laps after the first crossing make the course of 42.
TEST_F(ClockTest, AnUnfinishedOpponentDrivesWhatIsLeftAtItsOwnPaceSoFar) {
  options.totalCheckpoints = 20;
  LoadRace();
  RaceClock& clock = *race.clock;
  const int laps = Session().laps;
  clock.RemainingTime = 95.25f;
  Report(3, laps, 2);  // finished: its checkpoint after the line does not matter
  clock.RemainingTime = 100.0f;
  Report(RacerSlots::kPlayer, laps, 0);
  clock.RemainingTime = 100.5f;  // the race ends a moment after the player's crossing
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
    Report(c.slot, c.laps, c.checkpoint);
  }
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
  const int laps = Session().laps;
  // A finisher whose time is above what the three cars level on the last checkpoint would get.
  clock.RemainingTime = 61.6f;
  Report(4, laps, 0);
  clock.RemainingTime = 60.0f;
  Report(RacerSlots::kPlayer, laps, 0);
  clock.RemainingTime = 60.1f;
  for (int slot : {1, 2, 3}) {
    Report(slot, 2, 20);
  }
  Report(5, 2, 19);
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
  race.clock->RemainingTime = 101.5f;
  Report(RacerSlots::kPlayer, Session().laps, 0);
  Report(2, Session().laps, 0);
  race.clock->AssignGamePosition();
  EXPECT_THAT(race.clock->RacerTime, ElementsAre(101.5f, 0, 0, 0, 0, 0));
}

TEST_F(ClockTest, TheFinishedRacesResultOutlivesItsSceneAndTheNextRaceStartsAfresh) {
  LoadRace();
  race.clock->RemainingTime = 77.25f;
  Report(RacerSlots::kPlayer, Session().laps, 0);
  race.finishLiner->LevelComplete();
  Frames(1);
  ASSERT_EQ(ActiveScene(), "Complete");
  ASSERT_TRUE(session.LastResult().has_value());
  EXPECT_EQ(session.LastResult()->Player().time, 77.25f);
  EXPECT_EQ(session.LastResult()->Player().laps, 3);
  Frames(3);
  EXPECT_EQ(session.LastResult()->Player().time, 77.25f);

  LoadRace("Gameplay3");
  EXPECT_EQ(Session().Clock(), race.clock);
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 0);
  EXPECT_EQ(race.clock->RacerTime[0], 0.0f);
}

TEST_F(ClockTest, RestartTimesTheNewSceneWithItsOwnClock) {
  LoadRace();
  const std::uint64_t first = race.clock->InstanceId();  // the new clock may reuse the old one's memory
  Report(RacerSlots::kPlayer, 2, 3);
  race.pausePanel->SetActive(true);
  ASSERT_TRUE(race.restartButton->Click());
  Frames(1);
  ASSERT_NE(race.clock->InstanceId(), first);
  Frames(1);
  EXPECT_EQ(Session().Clock(), race.clock);
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 0);
  EXPECT_EQ(Session().CheckpointOf(RacerSlots::kPlayer), 0);
}

TEST_F(ClockTest, ASecondClockInTheSameRaceLeavesTheFirstRegistered) {
  LoadRace();
  auto* second = engine.world().CreateObject("GuiManager")->AddComponent<RaceClock>();
  second->UITimer = race.uiTimer;
  Frames(1);
  EXPECT_TRUE(second->Started());
  EXPECT_EQ(Session().Clock(), race.clock);
}

TEST_F(ClockTest, AMissingDisplayIsLoggedOnceThoughItFailsEveryFrame) {
  LoadRace();
  race.clock->UITimer = nullptr;
  LogCapture log;
  Frames(3);
  // The same failure in three updates gives one line, whereas the position displays log theirs on
  // every frame.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Update of GuiManager on 'GuiManager' failed: GuiManager has no UITimer"));
}

}  // namespace
}  // namespace rv::race::test
