// Finish line and race end: lap counting, finish times, per-track times, the finishing place and the
// completion screen's announcement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "RaceFixture.h"

namespace rv::race::test {
namespace {

class FinishTest : public RaceTest {
 protected:
  void StartRace(const char* scene = "Gameplay1") {
    LoadRace(scene);
    // One frame of start-up, after which the player's car is armed for its first crossing.
    Frames(1);
  }
  RaceLap* PlayerLapComponent() { return Player()->GetComponent<RaceLap>(); }
};

// A counted crossing disarms the car, and only a checkpoint with Crossed arms it again. So of the
// entries here just the first and the one after checkpoint 4 count, which gives 2 laps.
TEST_F(FinishTest, ThePlayersLapCountsOnlyWhileArmed) {
  StartRace();
  EXPECT_TRUE(Session().Of(RacerSlots::kPlayer).armed) << "armed at start-up";
  Enter(race.finish, Player());
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 1);
  EXPECT_FALSE(Session().Of(RacerSlots::kPlayer).armed);
  Enter(race.finish, Player());  // reversing out and in again
  Enter(race.finish, Player());
  Enter(Checkpoint("2"), Player());  // a checkpoint without Crossed does not arm
  Enter(race.finish, Player());
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 1);
  Enter(Checkpoint("4"), Player());
  EXPECT_TRUE(Session().Of(RacerSlots::kPlayer).armed);
  Enter(race.finish, Player());
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 2);
  Frames(1);
  EXPECT_FALSE(race.finishLiner->Laps3);
}

// Opponent i of the scene is racer i + 1 of the session, since racer 0 is the player: opponents[1]
// is read through LapsOf(2) and Of(2).
TEST_F(FinishTest, OpponentsCountAnArmedEntryAndGetTheirTimeOnTheThird) {
  StartRace();
  race.clock->RemainingTime = 40.0f;
  Enter(race.finish, race.opponents[1]);  // from the grid: armed at the start
  // Pushed back out over the line and in again: no lap for that.
  Enter(race.finish, race.opponents[1]);
  EXPECT_EQ(Session().LapsOf(2), 1);
  Enter(Checkpoint("2"), race.opponents[1]);  // a checkpoint without Crossed does not arm
  Enter(race.finish, race.opponents[1]);
  EXPECT_EQ(Session().LapsOf(2), 1);
  // This car crosses twice without a checkpoint in between and gets one lap, although the other
  // car is armed between its two entries.
  Enter(race.finish, race.opponents[0]);
  Enter(Checkpoint("4"), race.opponents[1]);
  Enter(race.finish, race.opponents[0]);
  EXPECT_EQ(Session().LapsOf(1), 1) << "each car is armed by its own pass";
  Enter(race.finish, race.opponents[1]);
  EXPECT_EQ(Session().LapsOf(2), 2);
  // A finish time of 0 means that the racer hasn't finished yet.
  EXPECT_EQ(Session().Of(2).finishTime, 0.0f);
  race.clock->RemainingTime = 61.25f;
  Enter(Checkpoint("4"), race.opponents[1]);
  Enter(race.finish, race.opponents[1]);
  EXPECT_EQ(Session().LapsOf(2), 3);
  EXPECT_EQ(Session().Of(2).finishTime, 61.25f);
  race.clock->RemainingTime = 90.0f;
  Enter(Checkpoint("4"), race.opponents[1]);
  Enter(race.finish, race.opponents[1]);
  // Laps go on counting past the third, but the finish time stays that of the third crossing.
  EXPECT_EQ(Session().LapsOf(2), 4);
  EXPECT_EQ(Session().Of(2).finishTime, 61.25f);
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 0);
  EXPECT_EQ(Session().Of(1).finishTime, 0.0f);
}

TEST_F(FinishTest, TheThirdCountedCrossingEndsTheRaceAndOpensCompleteATenthOfASecondLater) {
  options.totalCheckpoints = 4;
  StartRace();
  // Four seconds of race, so the clock has moved on and the finish times below are above zero.
  Frames(64 * 4);
  Enter(race.finish, Player());
  PlayerLap();
  // Gives racer 1 progress that racer 2 lacks, so that the estimates further down have an order to
  // show.
  Report(1, 0, 3);
  // The car begins armed, so its first checkpoint changes nothing. Each of the three passes
  // counts, and the third sets its finish time.
  for (int i = 0; i < 3; ++i) {
    Enter(Checkpoint("4"), race.opponents[2]);
    Enter(race.finish, race.opponents[2]);
  }
  const float enemy3Time = Session().Of(3).finishTime;
  ASSERT_GT(enemy3Time, 0.0f);
  Frames(10);
  PlayerLap();
  PlayerLapComponent()->MarkFinished(2);  // the positioning package reports on the same trigger step
  // No frame has run since the player's third crossing, so the clock still reads the time that was
  // stored and the two can be compared exactly.
  const float finishTime = race.clock->RemainingTime;
  EXPECT_EQ(Session().Of(RacerSlots::kPlayer).finishTime, finishTime);
  EXPECT_TRUE(race.controlsCanvas->ActiveSelf());

  Frames(1);
  EXPECT_TRUE(race.finishLiner->Laps3);
  EXPECT_FALSE(race.controlsCanvas->ActiveSelf());
  // The wait is 0.1 s: six frames of 1/64 s make 0.09375 and fall short, the seventh makes
  // 0.109375 and opens the completion screen. Time stops only at that point, not when the third
  // lap is noticed.
  Frames(6);  // 0.09375 s after the routine began waiting
  EXPECT_EQ(ActiveScene(), "Gameplay1");
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Complete");
  EXPECT_EQ(Time::TimeScale(), 0.0f);

  // The race's result, kept by the game's session for the completion screen.
  ASSERT_TRUE(session.LastResult().has_value());
  const progress::RaceResult& results = *session.LastResult();
  EXPECT_EQ(results.Player().time, finishTime);
  EXPECT_EQ(results.Player().place, 2);
  EXPECT_EQ(results.racers[3].time, enemy3Time);
  EXPECT_FALSE(results.racers[3].estimated);
  // The race end estimates the others: behind everyone who finished, nearer the line sooner.
  EXPECT_GT(results.racers[1].time, std::max(finishTime, enemy3Time));
  EXPECT_GT(results.racers[2].time, results.racers[1].time);
  EXPECT_TRUE(results.racers[1].estimated);

  // Places count from 0, so the stored 2 is announced as "3rd".
  EXPECT_EQ(progress::kPlayerPosition.Get(-1), 2);
  Frames(1);
  ASSERT_NE(completeResult, nullptr);
  EXPECT_EQ(completeResult->text, "You Finish 3rd");
}

TEST_F(FinishTest, ThePlaceOfThisRaceReplacesAnEarlierOneBeforeCompleteOpens) {
  progress::kPlayerPosition.Set(4);
  StartRace();
  Enter(race.finish, Player());
  PlayerLap();
  PlayerLap();
  PlayerLapComponent()->MarkFinished(0);
  // One frame to notice the third lap and seven to get past the tenth of a second.
  Frames(8);
  ASSERT_EQ(ActiveScene(), "Complete");
  Frames(1);
  EXPECT_EQ(completeResult->text, "You Finish 1st");
}

TEST_F(FinishTest, EntriesAfterTheFinishRewriteThePlayersTimeButDoNotEndTheRaceTwice) {
  StartRace();
  Enter(race.finish, Player());
  PlayerLap();
  PlayerLap();
  Frames(1);
  race.clock->RemainingTime = 99.0f;
  // The car isn't armed here, so this entry adds no lap, but the player's time is written on every
  // entry. The ten frames after it must open the completion screen once and without an error.
  Enter(race.finish, Player());
  EXPECT_EQ(Session().Of(RacerSlots::kPlayer).finishTime, 99.0f);
  LogCapture log;
  Frames(10);
  EXPECT_EQ(ActiveScene(), "Complete");
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(FinishTest, FinishLineStoresOnlyPlacesZeroToFive) {
  struct Case {
    std::optional<int> reported;
    std::optional<int> stored;
  };
  // The first value is what the car reports, the second what is stored. A place outside 0 to 5 is
  // dropped, not clamped: 6 leaves no key instead of a 5.
  const Case cases[] = {{std::nullopt, std::nullopt}, {0, 0}, {5, 5}, {6, std::nullopt}, {-1, std::nullopt}};
  for (const Case& c : cases) {
    // Deleted for each case, because a place kept from the case before would look like one stored
    // now.
    progress::kPlayerPosition.Delete();
    StartRace();
    if (c.reported) {
      PlayerLapComponent()->MarkFinished(*c.reported);
    }
    Frames(1);
    if (c.stored) {
      EXPECT_EQ(progress::kPlayerPosition.Get(-1), *c.stored) << c.reported.value_or(-99);
    } else {
      // The -99 only labels the case without a report in a failure message.
      EXPECT_FALSE(progress::kPlayerPosition.Exists()) << c.reported.value_or(-99);
    }
  }
}

TEST_F(FinishTest, FinishLineWatchesTheCarChosenInTheGarage) {
  SelectCar(5);
  StartRace();
  // Cars are numbered from 1 in the garage, so car 5 is index 4. A place reported on another car's
  // RaceLap must not reach the store.
  EXPECT_EQ(race.finishLine->lapscript.Get(), race.playerCars[4]->GetComponent<RaceLap>());
  race.playerCars[0]->GetComponent<RaceLap>()->MarkFinished(3);
  Frames(1);
  EXPECT_FALSE(progress::kPlayerPosition.Exists());
}

class TrackTimeTest : public RaceTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(TrackTimeTest, StoredOnlyInTheRacesOfLevelsOneToFour) {
  // A track of 0 means that the scene stores no track time, so the loop then expects every key to
  // be absent.
  const auto [scene, track] = GetParam();
  LoadRace(scene);
  Frames(1);
  race.clock->RemainingTime = 83.5f;
  Enter(race.finish, Player());
  for (int n = progress::kFirstTimerTrack; n <= progress::kLastTimerTrack; ++n) {
    const progress::FloatKey key = progress::PlayerTimerTrackKey(n);
    if (n == track) {
      // The time is cut to whole seconds and stored in thousandths: 83.5 becomes 83000. The 90.99
      // below becomes 90000, which shows that it is cut and not rounded.
      EXPECT_EQ(key.Get(-1.0f), 83000.0f) << key.Name();
    } else {
      EXPECT_FALSE(key.Exists()) << key.Name();
    }
  }
  // Every entry writes it, counted or not.
  race.clock->RemainingTime = 90.99f;
  Enter(race.finish, Player());
  if (track > 0) {
    EXPECT_EQ(progress::PlayerTimerTrackKey(track).Get(), 90000.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, TrackTimeTest,
                         ::testing::Values(std::pair{"Gameplay1", 1}, std::pair{"Gameplay2", 2},
                                           std::pair{"Gameplay3", 3}, std::pair{"Gameplay4", 4},
                                           std::pair{"Gameplay5", 0}));

TEST_F(FinishTest, WithoutARaceClockThePlayersTimeWriteFailsAndTheSceneStays) {
  StartRace();
  // Set between two races: the first runs with a clock, so a clock left over from it would be
  // found if the lookup weren't tied to the current race.
  options.withClock = false;
  StartRace();  // the race before had a clock, but that is no clock of this race
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    Enter(Checkpoint("4"), race.opponents[0]);
    Enter(race.finish, race.opponents[0]);
  }
  EXPECT_EQ(Session().LapsOf(1), 3) << "the session counts without a clock";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  Enter(race.finish, Player());
  // The lap goes to the session first and the clock is asked for afterwards, so the failure costs
  // the time but not the lap.
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 1) << "counted before the time write fails";
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "OnTriggerEnter of FinishLiner on 'FinishLiner' failed: FinishLiner: no "
                           "race clock is registered in this race"));
  // Brings the player straight to the full number of laps, which starts the end routine. It fails
  // for want of a clock before it loads anything, so the race scene stays.
  Report(RacerSlots::kPlayer, Session().laps, 0);
  Frames(10);
  EXPECT_EQ(ActiveScene(), "Gameplay1");
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "routine 'OnGameComplete' of FinishLiner on 'FinishLiner' failed: "
                           "FinishLiner: no race clock is registered in this race"));
}

TEST_F(FinishTest, AMissingControlsCanvasDoesNotKeepTheRaceFromEnding) {
  StartRace();
  // Hiding the controls is the one step of the race end that may fail: the error is logged and the
  // routine goes on to the completion screen.
  race.finishLiner->controlsCanvas = nullptr;
  Report(RacerSlots::kPlayer, Session().laps, 0);
  LogCapture log;
  Frames(8);
  EXPECT_EQ(ActiveScene(), "Complete");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "FinishLiner has no controlsCanvas to hide"));
}

TEST_F(FinishTest, LevelCompleteDoesNotFreezeTheRaceWhenCompleteCannotLoad) {
  Engine lonely;  // a game whose scene list lacks "Complete"; current until the end of the test
  lonely.scenes().Register("Gameplay1", [](World& world) {
    // Wired whole, or the scene check would refuse the scene before the race end is reached.
    world.CreateObject("GuiManager")->AddComponent<RaceClock>()->UITimer =
        world.CreateObject("UITimer")->AddComponent<Text>();
    world.CreateObject("FinishLiner")->AddComponent<FinishLineLapCounter>();
  });
  ASSERT_TRUE(lonely.LoadSceneNow("Gameplay1"));
  // Set to 1 beforehand, so that a freeze would show. Time may be stopped only once the load has
  // been accepted; otherwise the race would stand still with no screen to leave it by.
  Time::SetTimeScale(1.0f);
  LogCapture log;
  // The operation is called directly, without driving three laps, and returns false because the
  // load failed inside it.
  EXPECT_FALSE(lonely.world().FindObjectOfType<FinishLineLapCounter>()->CallOperation("LevelComplete"));
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_TRUE(log.Contains(
      LogLevel::Error,
      "Scene 'Complete' couldn't be loaded because it has not been added to the build settings"));
}

// --- the completion screen's announcement -------------------------------------------------------------

class AnnouncementTest : public RaceTest,
                         public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(AnnouncementTest, ShowsTheStoredPlace) {
  const auto [stored, text] = GetParam();
  // An absent key counts as place 0, so it is announced like a win, while a stored value outside 0
  // to 5 reads "Position Unknown".
  if (stored == -100) {
    progress::kPlayerPosition.Delete();
  } else {
    progress::kPlayerPosition.Set(stored);
  }
  ASSERT_TRUE(engine.LoadSceneNow("Complete"));
  // No frame runs between the load and this check: the announcement is written while the scene
  // loads.
  EXPECT_EQ(completeResult->text, text);
}

// -100 stands for the key being absent.
INSTANTIATE_TEST_SUITE_P(Places, AnnouncementTest,
                         ::testing::Values(std::pair{-100, "You Finish 1st"}, std::pair{0, "You Finish 1st"},
                                           std::pair{1, "You Finish 2nd"}, std::pair{2, "You Finish 3rd"},
                                           std::pair{3, "You Finish 4th"}, std::pair{4, "You Finish 5th"},
                                           std::pair{5, "You Finish 6th"}, std::pair{6, "Position Unknown"},
                                           std::pair{-1, "Position Unknown"}));

}  // namespace
}  // namespace rv::race::test
