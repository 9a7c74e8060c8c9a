// The race's session: one referee for laps, checkpoints and finishes, counting a physics step's trigger
// entries once the step is over.
#include <gtest/gtest.h>

#include <vector>

#include "RaceFixture.h"

namespace rv::race::test {
namespace {

class SessionTest : public RaceTest {
 protected:
  void SetUp() override {
    LoadRace();
    Frames(64 * 4);  // the countdown is over and physics steps run
  }
  // Runs one frame whose physics steps raise `entries` (in that order) in the first step, and returns
  // the player's laps as the components saw them inside that step.
  int EnterDuringAStep(const std::vector<GameObject*>& entries) {
    int seen = -1;
    bool done = false;
    const SubscriptionId id = engine.physicsStep.Subscribe([&](float) {
      if (done) {
        return;
      }
      done = true;
      for (GameObject* trigger : entries) {
        Enter(trigger, Player());
      }
      seen = Session().LapsOf(RacerSlots::kPlayer);
    });
    Frames(1);
    engine.physicsStep.Withdraw(id);
    EXPECT_TRUE(done) << "the frame ran a physics step";
    return seen;
  }
};

TEST_F(SessionTest, AStepsEntriesCountOnceTheStepIsOverInTheOrderTheyCame) {
  struct Case {
    const char* what;
    std::vector<GameObject*> entries;
    int laps;
  };
  // The line starts armed; "4" is the checkpoint that arms it again.
  const Case cases[] = {
      {"the line twice: one lap", {race.finish, race.finish}, 1},
      {"the line unarmed, the arming checkpoint, the line: one more", {race.finish, Checkpoint("4"), race.finish},
       2},
      {"the line unarmed, then the arming checkpoint: none yet", {race.finish, Checkpoint("4")}, 2},
      {"the line, armed by the step before", {race.finish}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = Session().LapsOf(RacerSlots::kPlayer);
    EXPECT_EQ(EnterDuringAStep(c.entries), before) << "nothing changes in the middle of the step";
    EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), c.laps);
  }
  EXPECT_EQ(Session().CheckpointOf(RacerSlots::kPlayer), 4);
}

TEST_F(SessionTest, TheLapCountOfTheSetupEndsTheRaceOnThatCrossingForEveryRacer) {
  Session().laps = 2;
  race.clock->RemainingTime = 30.0f;
  Enter(race.finish, Player());
  Enter(race.finish, race.opponents[0]);
  race.clock->RemainingTime = 55.5f;
  PlayerLap();
  Enter(Checkpoint("4"), race.opponents[0]);
  Enter(race.finish, race.opponents[0]);
  EXPECT_EQ(Session().Of(RacerSlots::kPlayer).finishTime, 55.5f);
  EXPECT_EQ(Session().Of(1).finishTime, 55.5f);
  EXPECT_EQ(Session().Of(2).finishTime, 0.0f);
  Frames(1);
  EXPECT_EQ(race.lapIndicator->text, "2/1") << "the crossings over the laps after the one from the grid";
  Frames(8);
  EXPECT_EQ(ActiveScene(), "Complete");
  ASSERT_TRUE(session.LastResult().has_value());
  const progress::RaceResult& result = *session.LastResult();
  EXPECT_EQ(result.laps, 2);
  EXPECT_EQ(result.Player().laps, 2);
  EXPECT_FALSE(result.racers[1].estimated);
  EXPECT_EQ(result.racers[1].bestLap, 25.5f);
  EXPECT_TRUE(result.racers[2].estimated);
}

}  // namespace
}  // namespace rv::race::test
