// Checkpoint triggers: numbered checkpoints, markers and the two reset triggers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "platform/physics/Rigidbody.h"

namespace rv::race::test {
namespace {

using ::testing::ElementsAre;

// Loads the race and runs one frame before each test, so that Start, which zeroes the checkpoint
// counts, is over before the first entry is made.
class CheckpointTest : public RaceTest {
 protected:
  void SetUp() override {
    LoadRace();
    Frames(1);
  }
  RacerStatistics* PlayerStats() { return Player()->GetComponent<RacerStatistics>(); }
  RacerCheckPoints* Numbered(const std::string& name) {
    return Checkpoint(name)->GetComponent<RacerCheckPoints>();
  }
};

TEST_F(CheckpointTest, EveryEntryOfThePlayerFlipsTheWrongWayFlagAndTheImageFollows) {
  struct Step {
    GameObject* trigger;
    int count;
    bool wrongWay;
  };
  // No velocity is set in these steps, so the count alone decides: odd entries are forward, even
  // ones the wrong way. After three entries the next would be the fourth and wrong, but the reset
  // makes it the first again.
  const Step steps[] = {
      {Checkpoint("4"), 1, false},                                // forward
      {Checkpoint("4"), 2, true},                                 // back through it
      {Checkpoint("4"), 3, false},                                // forward again
      {race.resetChecks, 0, false}, {Checkpoint("4"), 1, false},  // counts as a forward pass again
      {Checkpoint("4"), 2, true},
  };
  for (const Step& step : steps) {
    Enter(step.trigger, Player());
    Frames(1);
    EXPECT_EQ(Numbered("4")->count, step.count);
    EXPECT_EQ(PlayerStats()->PlayerOnWrongWay, step.wrongWay) << "count " << step.count;
    EXPECT_EQ(race.wrongWayImage->ActiveSelf(), step.wrongWay);
    // The reset trigger clears the count and not the recorded checkpoint, so this stays 4 on that
    // step too.
    EXPECT_EQ(Session().CheckpointOf(RacerSlots::kPlayer), 4);
  }
}

TEST_F(CheckpointTest, AMovingPlayerIsJudgedByTheWayItGoesThroughTheGate) {
  // The gate faces +X, away from the world's forward, so only its own forward tells the ways apart.
  GameObject* gate = Checkpoint("4");
  gate->transform().LookAt(gate->transform().Position() + glm::vec3(1.0f, 0.0f, 0.0f));
  auto* body = Player()->AddComponent<Rigidbody>();
  // Gravity would change the velocity during the frames run between the steps.
  body->useGravity = false;
  // A collider on a part of the car: the body is found on its parent.
  GameObject* part = engine.world().CreateObject("Bumper", &Player()->transform());
  part->SetTag("PlayerCar");
  part->AddComponent<Collider>();
  Frames(1);
  const glm::vec3 through{1.0f, 0.0f, 0.0f};
  struct Step {
    const char* what;
    GameObject* collider;
    glm::vec3 velocity;
    int count;
    bool wrongWay;
  };
  // Only the speed along the gate's forward tells the way: the bumper's 3 along Z does not hide
  // its -6 through the gate. A speed of 1.5 is enough to judge by and 0.5 is not. Below that the
  // count decides, so creeping backwards as the ninth entry still reads as forward and sliding on
  // the tenth as wrong. Clear passes raise the count as well, so the order of the rows matters.
  const Step steps[] = {
      {"forward", Player(), through * 15.0f, 1, false},
      // Between these it left the gate backwards, out of the side it came in by: no entry.
      {"forward again", Player(), through * 8.0f, 2, false},
      {"forward again, slowly", Player(), through * 1.5f, 3, false},
      {"backwards through", Player(), through * -4.0f, 4, true},
      {"backwards again", Player(), through * -2.0f, 5, true},
      {"forward after turning round", Player(), through * 20.0f, 6, false},
      {"backwards, by a part of the car", part, through * -6.0f + glm::vec3(0.0f, 0.0f, 3.0f), 7, true},
      {"forward, by a part of the car", part, through * 6.0f, 8, false},
      // Too slow along the gate to tell: an odd number of entries before this one means a pass back.
      {"creeping backwards after eight entries", Player(), through * -0.5f, 9, false},
      {"sliding across the gate after nine", Player(), glm::vec3(0.0f, 0.0f, 12.0f) + through * 0.5f, 10,
       true},
      {"standing after ten", Player(), glm::vec3(0.0f), 11, false},
      {"standing after eleven", Player(), glm::vec3(0.0f), 12, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Set before the entry, since the direction is judged while the trigger is handled. The count
    // and the flag can be read at once, the image only after a frame.
    body->SetVelocity(step.velocity);
    Enter(gate, step.collider);
    EXPECT_EQ(Numbered("4")->count, step.count);
    EXPECT_EQ(PlayerStats()->PlayerOnWrongWay, step.wrongWay);
    Frames(1);
    EXPECT_EQ(race.wrongWayImage->ActiveSelf(), step.wrongWay);
  }
}

TEST_F(CheckpointTest, OpponentsRecordTheirCheckpointAndChangeNothingElse) {
  // Starts from an unarmed finish line, so that any arming by an opponent would show below.
  Disarm();
  // Opponents 1 to 5 enter checkpoints 2, 3, 4, 1 and 2. The extra entry after the loop moves the
  // first one on to 4, which gives 4, 3, 4, 1, 2. The opponent at index i has slot i + 1.
  for (int n = 1; n <= 5; ++n) {
    Enter(Checkpoint(std::to_string(n % 4 + 1)), race.opponents[static_cast<std::size_t>(n - 1)]);
  }
  Enter(Checkpoint("4"), race.opponents[0]);  // the arming checkpoint arms only for the player
  std::vector<int> recorded;
  for (int slot = 1; slot <= 5; ++slot) {
    recorded.push_back(Session().CheckpointOf(slot));
  }
  EXPECT_THAT(recorded, ElementsAre(4, 3, 4, 1, 2));
  EXPECT_EQ(Session().CheckpointOf(RacerSlots::kPlayer), 0);
  EXPECT_FALSE(Session().Of(RacerSlots::kPlayer).armed);
  for (GameObject* c : race.checkpoints) {
    EXPECT_EQ(c->GetComponent<RacerCheckPoints>()->count, 0) << c->Name();
  }
  for (GameObject* car : race.opponents) {
    EXPECT_FALSE(car->GetComponent<RacerStatistics>()->PlayerOnWrongWay);
  }
}

// The number comes from the object's name, so a checkpoint made here with a higher number than the
// four used above is recorded just the same.
TEST_F(CheckpointTest, OpponentSlotTwoAtCheckpointSeven) {
  GameObject* seven = engine.world().CreateObject("7");
  seven->AddComponent<Collider>();
  auto* numbered = seven->AddComponent<RacerCheckPoints>();
  Frames(1);
  Enter(seven, race.opponents[1]);
  EXPECT_EQ(Session().CheckpointOf(2), 7);
  EXPECT_EQ(numbered->count, 0);
}

TEST_F(CheckpointTest, ACrossedCheckpointArmsTheFinishLineOnEveryPlayerEntryInEitherDirection) {
  // By the count, the first and third entries are forward and the second goes back. Disarming
  // before each one shows that every entry arms anew.
  for (int entry = 0; entry < 3; ++entry) {
    Disarm();
    Enter(Checkpoint("4"), Player());
    EXPECT_TRUE(Session().Of(RacerSlots::kPlayer).armed) << "entry " << entry;
  }
  Disarm();
  Enter(Checkpoint("3"), Player());
  EXPECT_FALSE(Session().Of(RacerSlots::kPlayer).armed);
}

// The stray object has a collider and statistics like a real car, so only the missing tag keeps it
// out.
TEST_F(CheckpointTest, OtherTagsAreIgnored) {
  GameObject* stray = engine.world().CreateObject("Untagged car");
  stray->AddComponent<Collider>();
  stray->AddComponent<RacerStatistics>();
  Disarm();
  Enter(Checkpoint("4"), stray);
  Enter(race.markers[0], stray);
  EXPECT_EQ(Numbered("4")->count, 0);
  EXPECT_FALSE(Session().Of(RacerSlots::kPlayer).armed);
  EXPECT_EQ(race.markers[0]->GetComponent<AudioSource>()->PlayCount(), 0u);
}

TEST_F(CheckpointTest, ColliderOnAChildOfTheCarFindsTheCarsStatistics) {
  GameObject* body = engine.world().CreateObject("Body", &Player()->transform());
  body->SetTag("PlayerCar");
  body->AddComponent<Collider>();
  // The car itself makes the first entry and the child the second. The even count means the wrong
  // way, and the flag can appear on the car only if its statistics are found from the child.
  Enter(Checkpoint("2"), Player());
  Enter(Checkpoint("2"), body);
  EXPECT_TRUE(PlayerStats()->PlayerOnWrongWay);
}

TEST_F(CheckpointTest, AnUnreadableNumberLeavesTheCheckpointAndArmingAsTheyWere) {
  // Gives the player a checkpoint other than the initial 0, so that "left as it was" can be told
  // from "cleared".
  Enter(Checkpoint("2"), Player());
  // From here on the checkpoint is reached through race.checkpoints[3], as it no longer bears the
  // name "4".
  Checkpoint("4")->SetName("four");
  Disarm();
  LogCapture log;
  Enter(race.checkpoints[3], Player());
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "OnTriggerEnter of RacerCheckPoints on 'four' failed: checkpoint name "
                           "'four' is not a decimal number"));
  EXPECT_EQ(race.checkpoints[3]->GetComponent<RacerCheckPoints>()->count, 1)
      << "counted before the number is read";
  EXPECT_EQ(Session().CheckpointOf(RacerSlots::kPlayer), 2);
  EXPECT_FALSE(Session().Of(RacerSlots::kPlayer).armed);

  // An opponent's entry reads the name too. Slot 3 has recorded nothing before, so it stays at 0.
  Enter(race.checkpoints[3], race.opponents[2]);
  EXPECT_EQ(Session().CheckpointOf(3), 0);
}

// The order inside the trigger shows here: the count goes up first, then the missing statistics
// end the handling before the checkpoint is recorded.
TEST_F(CheckpointTest, APlayerCarWithoutStatisticsStopsAfterCounting) {
  GameObject* bare = engine.world().CreateObject("bare");
  bare->SetTag("PlayerCar");
  bare->AddComponent<Collider>();
  LogCapture log;
  Enter(Checkpoint("4"), bare);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(Numbered("4")->count, 1);
  EXPECT_EQ(Session().CheckpointOf(RacerSlots::kPlayer), 0);
}

TEST_F(CheckpointTest, StartZeroesTheCount) {
  auto* numbered = engine.world().CreateObject("9")->AddComponent<RacerCheckPoints>();
  // Set before the object's first frame, the one in which Start runs.
  numbered->count = 5;
  Frames(1);
  EXPECT_EQ(numbered->count, 0);
}

// --- markers ---------------------------------------------------------------------------------------

TEST_F(CheckpointTest, MarkerChimesAndHidesThreeTenthsOfASecondAfterTheFirstTouch) {
  GameObject* marker = race.markers[0];
  auto* chime = marker->GetComponent<AudioSource>();
  Enter(marker, Player());
  Frames(6);  // 0.09375 s
  Enter(marker, Player());
  EXPECT_EQ(chime->PlayCount(), 2u) << "the chime restarts";
  EXPECT_EQ(chime->PlaybackTime(), 0.0f);
  // A frame is 1/64 s, so 6 + 13 frames are still short of 0.3 s and the twentieth reaches 0.3125
  // s. The second touch must not start the wait over, or the marker would stay until about 0.39 s.
  Frames(13);  // 0.296875 s after the first touch
  EXPECT_TRUE(marker->ActiveSelf());
  Frames(1);
  EXPECT_FALSE(marker->ActiveSelf());
  EXPECT_TRUE(race.markers[1]->ActiveSelf());
}

TEST_F(CheckpointTest, APendingHideWaitsWhileTimeStandsStill) {
  Enter(race.markers[0], Player());
  Time::SetTimeScale(0.0f);
  // Sixty frames are 0.9375 s, three times the delay, so a wait that ignored the time scale would
  // have hidden the marker by now.
  Frames(60);
  EXPECT_TRUE(race.markers[0]->ActiveSelf());
  Time::SetTimeScale(1.0f);
  Frames(20);
  EXPECT_FALSE(race.markers[0]->ActiveSelf());
}

TEST_F(CheckpointTest, OpponentsNeitherChimeNorHideAMarker) {
  for (GameObject* car : race.opponents) {
    Enter(race.markers[0], car);
  }
  // Longer than the 20 frames a hide needs, so a pending one would have run out.
  Frames(30);
  EXPECT_TRUE(race.markers[0]->ActiveSelf());
  EXPECT_EQ(race.markers[0]->GetComponent<AudioSource>()->PlayCount(), 0u);
}

TEST_F(CheckpointTest, AMarkerWithoutASoundIsNotHidden) {
  // The missing sound fails the handling before the hide is set going, which is why the marker
  // stays and one error is logged.
  race.markers[1]->GetComponent<CheckpointMarker>()->aud = nullptr;
  LogCapture log;
  Enter(race.markers[1], Player());
  Frames(30);
  EXPECT_TRUE(race.markers[1]->ActiveSelf());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(CheckpointTest, ResetCccShowsItsMarkersAgainForThePlayerOnly) {
  for (GameObject* marker : race.markers) {
    Enter(marker, Player());
  }
  Frames(20);
  ASSERT_FALSE(race.markers[0]->ActiveSelf());
  ASSERT_FALSE(race.markers[1]->ActiveSelf());
  // The opponent enters first, while both markers are hidden, so a reset by the wrong car would be
  // seen.
  Enter(race.resetMarkers, race.opponents[0]);
  EXPECT_FALSE(race.markers[0]->ActiveSelf());
  Enter(race.resetMarkers, Player());
  EXPECT_TRUE(race.markers[0]->ActiveSelf());
  EXPECT_TRUE(race.markers[1]->ActiveSelf());
  Enter(race.markers[0], Player());
  Frames(20);
  EXPECT_FALSE(race.markers[0]->ActiveSelf()) << "a shown marker works again";
}

TEST_F(CheckpointTest, ResetChecksZeroesItsCheckpointsForThePlayerOnly) {
  Enter(Checkpoint("1"), Player());
  Enter(Checkpoint("3"), Player());
  Enter(Checkpoint("3"), Player());
  // Checkpoint 3 stands at 2 here, so both an unwanted reset by the opponent and the wanted one by
  // the player change a value that can be checked.
  Enter(race.resetChecks, race.opponents[4]);
  EXPECT_EQ(Numbered("3")->count, 2);
  Enter(race.resetChecks, Player());
  for (GameObject* c : race.checkpoints) {
    EXPECT_EQ(c->GetComponent<RacerCheckPoints>()->count, 0) << c->Name();
  }
}

}  // namespace
}  // namespace rv::race::test
