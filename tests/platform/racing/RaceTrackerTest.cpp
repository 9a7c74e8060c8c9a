/*
 * Sends cars over a finish line and numbered checkpoints and checks laps, finishing order,
 * standings and progress. Routes are strings that Drive() turns into trigger entries, F for the
 * finish line and a digit for that checkpoint, with no frame run in between. Lap counts and
 * finishing places can thus be read right after a crossing, while the standings follow changed
 * positions at the next frame. Tests therefore place and drive the cars, run a frame and then read
 * the standings. Places count from 0, and only cars registered with the tracker are ranked.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "RacingFixture.h"

namespace rv::test {
namespace {

/// Reads a car's place in its own Update, as the game's per-car statistics do.
class PlaceReader : public Component {
  RV_COMPONENT(PlaceReader)

 public:
  int seen = -1;

 protected:
  // Reading here and not after the frame shows that the tracker ranks the cars before their own
  // Update runs; a later ranking would leave last frame's place in seen.
  void Update() override { seen = GetComponent<RacePosition>()->CurrentPosition(); }
};

/// Stands for the game's finish-line component on the same trigger, after the gate.
class FinishWatcher : public Component {
  RV_COMPONENT(FinishWatcher)

 public:
  std::vector<std::pair<bool, int>> seen;  // finished, finishing place, per entry

 protected:
  void OnTriggerEnter(Collider& other) override {
    // Needs a RaceLap on the entering collider's object or above it, so only cars may be sent
    // through a watched trigger.
    const RaceLap* lap = other.GetComponentInParent<RaceLap>();
    seen.emplace_back(lap->IsFinished(), lap->FinishingPosition());
  }
};

class RaceTrackerTest : public RacingTest {
 protected:
  /// Cars A, B and C created in that order but registered C, A, B, so that a tie shows which
  /// order decides.
  void MakeThreeCars(int lastLap = 3) {
    MakeTrack();
    for (const char* name : {"A", "B", "C"}) {
      cars.push_back(MakeCar(name, lastLap));
    }
    for (std::size_t i : {2u, 0u, 1u}) {
      tracker->Register(cars[i].object);
    }
    Frames(1);
  }
  /// Car names from the leader down, read from their RacePositions.
  std::string Standings() const {
    // A place out of range or held twice leaves a question mark: with A and B both at 0 and C at 1
    // the result is "BC?", since B overwrites A.
    std::string out(cars.size(), '?');
    for (const Car& car : cars) {
      int place = car.position->CurrentPosition();
      if (place >= 0 && place < static_cast<int>(out.size())) {
        out[static_cast<std::size_t>(place)] = car.object->Name()[0];
      }
    }
    return out;
  }

  std::vector<Car> cars;
};

// Each rule decides only when the ones before it tie. In the row with the uncounted crossing all
// cars have one lap; C leads as it keeps checkpoint 2 through its second F, and A beats B by 10
// against 20 to checkpoint 1.
TEST_F(RaceTrackerTest, PlacesGoByLapsThenCheckpointThenDistanceThenRegistration) {
  struct Leg {
    const char* route;
    glm::vec3 at;
  };
  struct Row {
    const char* what;
    std::array<Leg, 3> abc;
    const char* standings;
  };
  // Finish at the origin; checkpoints 1 (50,0,0), 2 (50,0,50), 3 (0,0,50); only 3 arms the lap.
  const Row rows[] = {
      {"more laps win over a shorter way",
       {{{"F", {45, 0, 0}}, {"F123F", {1, 0, 0}}, {"", {-5, 0, 0}}}},
       "BAC"},
      {"a later checkpoint wins over a shorter way",
       {{{"F1", {50, 0, 1}}, {"F", {49, 0, 0}}, {"F12", {1, 0, 50}}}},
       "CAB"},
      {"same checkpoint: less way to the next one",
       {{{"F1", {50, 0, 10}}, {"F1", {50, 0, 40}}, {"F1", {50, 0, 30}}}},
       "BCA"},
      {"after the last checkpoint the line is next, not checkpoint 1",
       {{{"F123", {0, 0, 5}}, {"F123", {45, 0, 0}}, {"F12", {1, 0, 50}}}},
       "ABC"},
      {"a counted lap starts the checkpoints over",
       {{{"F123F", {10, 0, 0}}, {"F123F1", {50, 0, 5}}, {"F123", {0, 0, 1}}}},
       "BAC"},
      {"an uncounted crossing keeps the lap's checkpoint",
       {{{"FF", {40, 0, 0}}, {"F", {30, 0, 0}}, {"F12F", {1, 0, 50}}}},
       "CAB"},
      {"a full tie goes by registration order",
       {{{"F1", {50, 0, 20}}, {"F1", {50, 0, 20}}, {"F1", {50, 0, 20}}}},
       "CAB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The entries point at objects of the old world, so they go before Clear; MakeThreeCars then
    // builds track and cars anew, and no laps carry over between rows.
    cars.clear();
    world().Clear();
    MakeThreeCars();
    for (std::size_t i = 0; i < 3; ++i) {
      cars[i].object->transform().SetPosition(row.abc[i].at);
      Drive(cars[i], row.abc[i].route);
    }
    Frames(1);
    EXPECT_EQ(Standings(), row.standings);
    for (const Car& car : cars) {
      EXPECT_EQ(car.position->RacerCount(), 3);
    }
  }
}

TEST_F(RaceTrackerTest, WithoutAFinishLineTheLastCheckpointLeadsBackToTheFirst) {
  MakeTrack(/*withFinish=*/false);
  cars = {MakeCar("A"), MakeCar("B")};
  tracker->Register(cars[0].object);
  tracker->Register(cars[1].object);
  Frames(1);
  cars[0].object->transform().SetPosition({0, 0, 5});   // 50 from checkpoint 1
  cars[1].object->transform().SetPosition({45, 0, 0});  // 5 from checkpoint 1
  Drive(cars[0], "123");
  Drive(cars[1], "123");
  Frames(1);
  // B leads with 5 left to checkpoint 1. Measured to the origin, where the finish line stands in
  // the other tests, A would lead with 5 against 45.
  EXPECT_EQ(Standings(), "BA");
}

TEST_F(RaceTrackerTest, ReadersCreatedAfterTheTrackerSeeThisFramesPlaces) {
  MakeTrack();
  cars = {MakeCar("A"), MakeCar("B")};
  auto* readerA = cars[0].object->AddComponent<PlaceReader>();
  auto* readerB = cars[1].object->AddComponent<PlaceReader>();
  tracker->Register(cars[0].object);
  tracker->Register(cars[1].object);
  // Without a crossing, checkpoint 1 at x 50 is next, so A has 10 to go and B 40; B's later move
  // to 45 leaves it 5.
  cars[0].object->transform().SetPosition({40, 0, 0});
  cars[1].object->transform().SetPosition({10, 0, 0});
  Frames(1);
  EXPECT_EQ(readerA->seen, 0);
  EXPECT_EQ(readerB->seen, 1);

  cars[1].object->transform().SetPosition({45, 0, 0});  // overtakes on this frame
  Frames(1);
  EXPECT_EQ(readerA->seen, 1);
  EXPECT_EQ(readerB->seen, 0);
}

TEST_F(RaceTrackerTest, FinishedCarsStayAheadInTheOrderTheyFinished) {
  MakeTrack();
  cars = {MakeCar("A", 1), MakeCar("B", 1), MakeCar("C", 5)};
  for (const Car& car : cars) {
    tracker->Register(car.object);
  }
  Frames(1);
  // Cars start armed and these two have one lap to do, so a single crossing finishes each: B
  // first, then A.
  Drive(cars[1], "F");
  Drive(cars[0], "F");
  EXPECT_EQ(cars[1].lap->FinishingPosition(), 0);
  EXPECT_EQ(cars[0].lap->FinishingPosition(), 1);

  // C laps on past both; A falls back and keeps crossing: the finish order stands.
  Drive(cars[2], "F3F3F");
  cars[0].object->transform().SetPosition({-100, 0, 0});
  cars[2].object->transform().SetPosition({50, 0, 1});
  Frames(1);
  EXPECT_EQ(Standings(), "BAC");
  // Three armed crossings that would bring A to four laps, had finishing not fixed its count at
  // one.
  Drive(cars[0], "3F3F123F");
  Frames(1);
  EXPECT_EQ(Standings(), "BAC");
  EXPECT_EQ(cars[0].lap->Laps(), 1);
  EXPECT_EQ(cars[0].lap->FinishingPosition(), 1);
  EXPECT_EQ(cars[2].lap->Laps(), 3);
  EXPECT_FALSE(cars[2].lap->IsFinished());
}

TEST_F(RaceTrackerTest, TheFinishLineCountsOnlyArmedCrossings) {
  struct Row {
    const char* route;
    int laps;
  };
  // Only checkpoint 3 arms; every car starts armed.
  const Row rows[] = {{"", 0},      {"F", 1},  {"FF", 1},  {"F12F", 1}, {"F123F", 2},  {"FF3F", 2},
                      {"F3F3F", 3}, {"3F", 1}, {"3FF", 1}, {"F33F", 2}, {"F3F12F", 2}, {"F3FF3F", 3}};
  MakeTrack();
  Frames(1);
  // A walk through F3FF3F: the first F counts as the car starts armed, 3 arms it again, F counts,
  // the next F does not, 3 arms, F counts: three laps.
  for (const Row& row : rows) {
    Car car = MakeCar(std::string("car ") + row.route, 10);
    tracker->Register(car.object);
    Drive(car, row.route);
    EXPECT_EQ(car.lap->Laps(), row.laps) << row.route;
  }
}

TEST_F(RaceTrackerTest, TheCrossingThatReachesTheLastLapFinishesWithThePlaceOfThatMoment) {
  MakeTrack();
  auto* watcher = finish->gameObject().AddComponent<FinishWatcher>();
  cars = {MakeCar("P", 2), MakeCar("Q", 2), MakeCar("R", 2)};
  for (const Car& car : cars) {
    tracker->Register(car.object);
  }
  Frames(1);
  const Car& p = cars[0];
  const Car& q = cars[1];
  const Car& r = cars[2];

  Drive(r, "F3F");
  EXPECT_TRUE(r.lap->IsFinished());
  EXPECT_EQ(r.lap->FinishingPosition(), 0);

  // Last frame placed Q (nearer the line) ahead of P; P then crosses first, between frames.
  Drive(p, "F3");
  Drive(q, "F3");
  q.object->transform().SetPosition({0, 0, 1});
  p.object->transform().SetPosition({0, 0, 20});
  // P and Q both have one lap and checkpoint 3 behind them, so only the way to the line counts, 1
  // for Q against 20 for P.
  Frames(1);
  EXPECT_EQ(Standings(), "RQP");
  EXPECT_FALSE(p.lap->IsFinished());
  EXPECT_EQ(p.lap->FinishingPosition(), -1);

  watcher->seen.clear();
  Drive(p, "F");
  EXPECT_TRUE(p.lap->IsFinished());
  EXPECT_EQ(p.lap->Laps(), 2);
  EXPECT_EQ(p.lap->FinishingPosition(), 1);
  // No frame has run since the crossing: P overtakes Q by its lap count at once, and Q moves down
  // to 2.
  EXPECT_EQ(p.position->CurrentPosition(), 1);
  EXPECT_EQ(q.position->CurrentPosition(), 2);
  ASSERT_EQ(watcher->seen.size(), 1u);
  EXPECT_EQ(watcher->seen[0], std::make_pair(true, 1));

  Drive(q, "F");
  EXPECT_EQ(q.lap->FinishingPosition(), 2);
  Frames(1);
  EXPECT_EQ(Standings(), "RPQ");
}

TEST_F(RaceTrackerTest, EntriesTheTrackerCannotUseChangeNothing) {
  MakeTrack();
  Collider* unnumbered = MakeGate("Unnumbered", {0, 0, 0}, RaceGate::Kind::Checkpoint, 0, true);
  cars = {MakeCar("A"), MakeCar("B")};
  tracker->Register(cars[0].object);
  tracker->Register(cars[1].object);
  Car stranger = MakeCar("Stranger");  // a car with the components but never registered
  Collider* debris = world().CreateObject("Debris")->AddComponent<Collider>();
  cars[0].object->transform().SetPosition({10, 0, 0});
  cars[1].object->transform().SetPosition({20, 0, 0});
  Frames(1);
  ASSERT_EQ(Standings(), "BA");

  Drive(stranger, "F3F");
  for (Collider* gate : {finish, checkpoint[0], checkpoint[2]}) {
    world().RaiseTriggerEnter(*gate, *debris);
  }
  Frames(1);
  EXPECT_EQ(Standings(), "BA");
  EXPECT_EQ(cars[0].position->RacerCount(), 2);
  EXPECT_EQ(stranger.lap->Laps(), 0);
  EXPECT_EQ(stranger.position->RacerCount(), 0);

  // An unnumbered checkpoint is a scene mistake: it is reported, and it does not arm the car.
  LogCapture log;
  Drive(cars[0], "F");
  // The first F used up A's start arming. Had this entry armed it again, the next F would make two
  // laps.
  world().RaiseTriggerEnter(*unnumbered, *cars[0].body);
  Drive(cars[0], "F");
  EXPECT_EQ(cars[0].lap->Laps(), 1);
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning,
                   "RaceGate on 'Unnumbered': checkpoint number 0 is not 1 or more; the entry is ignored"));
}

TEST_F(RaceTrackerTest, RacerCountFollowsTheCarsInPlay) {
  MakeTrack();
  cars = {MakeCar("A"), MakeCar("B"), MakeCar("C"), MakeCar("D")};
  for (const Car& car : cars) {
    tracker->Register(car.object);
  }
  // Neither a second registration nor a null one may add a racer: the count is 3 with D inactive
  // and 4 with it back.
  tracker->Register(cars[0].object);
  tracker->Register(nullptr);
  // Values the tracker would not give to four cars, so that a write to D while it is inactive
  // shows.
  cars[3].position->SetPlace(7, 9);
  cars[3].object->SetActive(false);  // one of the garage's other cars, left in the scene
  Frames(1);
  EXPECT_EQ(tracker->RacerCount(), 3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cars[i].position->RacerCount(), 3);
  }
  EXPECT_EQ(cars[3].position->CurrentPosition(), 7);  // not in play: left alone
  EXPECT_EQ(cars[3].position->RacerCount(), 9);

  cars[3].object->SetActive(true);
  Frames(1);
  EXPECT_EQ(cars[0].position->RacerCount(), 4);
  EXPECT_EQ(cars[3].position->CurrentPosition(), 3);

  Destroy(cars[1].object);
  Frames(2);
  EXPECT_EQ(tracker->RacerCount(), 3);
  EXPECT_EQ(cars[0].position->RacerCount(), 3);
  EXPECT_EQ(cars[0].position->CurrentPosition(), 0);
  EXPECT_EQ(cars[2].position->CurrentPosition(), 1);
  EXPECT_EQ(cars[3].position->CurrentPosition(), 2);
}

TEST_F(RaceTrackerTest, ProgressCountsCheckpointsPassedInOrderAndTellsSkipsFromReentries) {
  struct Row {
    const char* route;
    // Checkpoints entered when they were due, added up over laps: F123F1 gives 4.
    int passed;
    // Entries at a checkpoint that was not due, except a repeat of the last one passed. F1123 has
    // none; in F1213 the second 1 comes when 3 is due and counts as one; F321 has two, 3 and 2
    // before 1.
    int outOfOrder;
  };
  const Row rows[] = {{"", 0, 0},    {"F123", 3, 0},  {"F123F123", 6, 0}, {"F1123", 3, 0},
                      {"F13", 1, 1}, {"F1213", 3, 1}, {"F321", 1, 2},     {"F123F1", 4, 0}};
  MakeTrack();
  Frames(1);
  for (const Row& row : rows) {
    Car car = MakeCar(std::string("car ") + row.route, 10);
    tracker->Register(car.object);
    Drive(car, row.route);
    RaceTracker::Progress p = tracker->ProgressOf(car.object);
    EXPECT_EQ(p.checkpointsPassed, row.passed) << row.route;
    EXPECT_EQ(p.outOfOrder, row.outOfOrder) << row.route;
    EXPECT_EQ(p.laps, car.lap->Laps()) << row.route;
  }
  EXPECT_EQ(tracker->ProgressOf(nullptr).checkpointsPassed, 0);
}

}  // namespace
}  // namespace rv::test
