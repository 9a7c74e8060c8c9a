// Race standings: the board, the lap and wrong-way indicators, the race start, SortArray, and the
// per-car statistics that feed the board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "race/FixedArrays.h"

namespace rv::race::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// GreenRows compares with this exactly, so it must match the colour the board paints on rows
// carrying the player's name.
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// The label texts from the top row down, so that one matcher checks a whole column and its order
// together.
std::vector<std::string> Column(const std::array<Text*, 6>& labels) {
  std::vector<std::string> out;
  for (const Text* label : labels) {
    out.push_back(label->text);
  }
  return out;
}

// True for a row whose name label is green. The position label must have the same colour; a
// mismatch is reported with its row but does not stop the loop, so the caller still gets six
// entries.
std::vector<bool> GreenRows(const RaceObjects& race) {
  std::vector<bool> out;
  for (std::size_t r = 0; r < 6; ++r) {
    EXPECT_EQ(race.names[r]->color, race.positions[r]->color) << "row " << r;
    out.push_back(race.names[r]->color == kGreen);
  }
  return out;
}

class StandingsTest : public RaceTest {
 protected:
  /// 1-based ranks of slots 0 to 5, as the positioning package would place the cars.
  void SetRanks(const std::array<int, 6>& ranks) {
    // SetPlace counts from zero, so rank 1 is passed as place 0. Slot 0 is the player and slot n +
    // 1 is opponents[n], hence the shifted index in the loop below.
    Player()->GetComponent<RacePosition>()->SetPlace(ranks[0] - 1, 6);
    for (std::size_t n = 0; n < 5; ++n) {
      race.opponents[n]->GetComponent<RacePosition>()->SetPlace(ranks[n + 1] - 1, 6);
    }
  }
};

// Ranks by slot are 2, 1, 1, 4, 3, 6. S1 and S2 share rank 1 and keep slot order, the player
// follows with 2, then slot 4 with 3, slot 3 with 4 and slot 5 with 6.
TEST_F(StandingsTest, BoardOrdersByRankWithTiesInSlotOrderAndShowsTheRanksThemselves) {
  options.playerNames.fill("P");
  options.opponentNames = {"S1", "S2", "S3", "S4", "S5"};
  SelectCar(2);
  LoadRace();
  SetRanks({2, 1, 1, 4, 3, 6});
  Frames(1);

  EXPECT_THAT(Column(race.names), ElementsAre("S1", "S2", "P", "S4", "S3", "S5"));
  // The labels show ranks, not row numbers: 1 appears twice, 5 is absent and the bottom row says
  // 6.
  EXPECT_THAT(Column(race.positions), ElementsAre("1", "1", "2", "3", "4", "6"));
  EXPECT_THAT(GreenRows(race), ElementsAre(false, false, true, false, false, false));
  // Board rows count from 1: the player's rank is 2, but two cars stand above him, so his row is
  // 3.
  EXPECT_EQ(race.manager->boardRows[RacerSlots::kPlayer], 3);
  EXPECT_EQ(race.names[0]->color, Color::White());
}

// The player and slots 1 and 3 all have rank 3. The player is slot 0, the lowest, so slot order
// alone puts him first of the three, below Rival2 (rank 1) and Rival4 (rank 2).
TEST_F(StandingsTest, PlayerTiedWithOpponentsStandsAboveThem) {
  options.playerNames.fill("P");
  LoadRace();
  SetRanks({3, 3, 1, 3, 2, 6});
  Frames(1);
  EXPECT_THAT(Column(race.names), ElementsAre("Rival2", "Rival4", "P", "Rival1", "Rival3", "Rival5"));
  EXPECT_EQ(race.manager->boardRows[RacerSlots::kPlayer], 3);
}

// Rows are matched to the player by name, not by slot. Both "Ace" rows turn green, and the later
// match overwrites the player's board row: he leads in row 1, yet the value ends as 5.
TEST_F(StandingsTest, AnOpponentNamedLikeThePlayerIsGreenAndTheLowerRowCounts) {
  options.playerNames.fill("Ace");
  options.opponentNames[3] = "Ace";  // slot 4
  LoadRace();
  SetRanks({1, 2, 3, 4, 5, 6});
  Frames(1);
  EXPECT_THAT(GreenRows(race), ElementsAre(true, false, false, false, true, false));
  EXPECT_EQ(race.manager->boardRows[RacerSlots::kPlayer], 5);
}

TEST_F(StandingsTest, EveryRaceStartsFromNothingAndActivatesOnlyTheChosenCar) {
  LoadRace();
  // Leaves laps and checkpoints behind for the player and two opponents, so that the zeros checked
  // after the second load can only come from a reset.
  Report(RacerSlots::kPlayer, 3, 0);
  Report(4, 2, 0);
  Report(5, 0, 9);
  Report(RacerSlots::kPlayer, 0, 7);
  SelectCar(3);
  LoadRace("Gameplay2");
  for (int slot = 0; slot < 6; ++slot) {
    EXPECT_EQ(Session().LapsOf(slot), 0) << "slot " << slot;
    EXPECT_EQ(Session().CheckpointOf(slot), 0) << "slot " << slot;
  }
  for (std::size_t i = 0; i < 6; ++i) {
    // Garage positions count from 1 and the list from 0: position 3 is entry 2.
    EXPECT_EQ(race.playerCars[i]->ActiveSelf(), i == 2) << "VehiclePlayers entry " << i;
  }
}

TEST_F(StandingsTest, EveryCarGetsAMarkerFollowingIt) {
  SelectCar(4);
  LoadRace();
  std::vector<GameObject*> targets;
  for (MapMarker* marker : engine.world().FindObjectsOfType<MapMarker>()) {
    targets.push_back(marker->Target());
  }
  ASSERT_EQ(targets.size(), 6u) << "the inactive templates are not markers";
  // The player's marker comes first, on the chosen car (position 4, entry 3), and the opponents'
  // markers follow in slot order.
  EXPECT_EQ(targets[0], race.playerCars[3]);
  EXPECT_THAT(std::vector<GameObject*>(targets.begin() + 1, targets.end()), ElementsAreArray(race.opponents));
}

TEST_F(StandingsTest, LapIndicatorShowsCountedCrossingsOverMaxLaps) {
  LoadRace();
  Frames(1);
  EXPECT_EQ(race.lapIndicator->text, "0/2");
  Enter(race.finish, Player());  // the line starts armed
  Frames(1);
  EXPECT_EQ(race.lapIndicator->text, "1/2");
  PlayerLap();
  PlayerLap();
  Frames(1);
  // The count is not capped at the maximum: one crossing from the grid and two more laps give 3
  // over 2.
  EXPECT_EQ(race.lapIndicator->text, "3/2") << "between the last crossing and the completion screen";
}

TEST_F(StandingsTest, LapCheckValuesFollowTheLapCounts) {
  LoadRace();
  race.manager->checkpointsPerLap = 7;
  Report(3, 2, 0);
  Frames(1);
  // 2 laps times 7 checkpoints times 100 gives 1400; the player, with no laps, stays at 0.
  EXPECT_EQ(race.manager->lapChecks[3], 1400);
  EXPECT_EQ(race.manager->lapChecks[RacerSlots::kPlayer], 0);
}

TEST_F(StandingsTest, WrongWayIndicatorComparesTheCarWithTheLastCheckpointPassed) {
  options.checkpointNames = {"2", "1", "3"};
  LoadRace();
  Checkpoint("1")->transform().SetEulerAngles({0, 0, 0});
  Checkpoint("2")->transform().SetEulerAngles({0, 180, 0});
  // Turned so that its forward is exactly +X: a car heading along +Z is exactly at right angles to it.
  Checkpoint("3")->transform().SetRotation(glm::quat(0.5f, 0.5f, 0.5f, 0.5f));
  struct Case {
    int lastCheckpoint;
    float carHeading;
    bool wrongWay;
  };
  // More than 90 degrees between the car's heading and the checkpoint's forward is the wrong way:
  // 135 against checkpoint 1 is, 180 against checkpoint 2 is not. The rows with checkpoint 0 must
  // stay first, because a reported checkpoint persists into the later rows. They use checkpoint
  // "1", first after sorting although it was created second.
  const Case cases[] = {
      {0, 0, false},    // before any checkpoint: the first of the ordered list
      {0, 180, true},   //
      {1, 135, true},   //
      {2, 0, true},     //
      {2, 180, false},  //
      {3, 0, false},    // at right angles counts as the right way
      {3, 270, true},   //
  };
  for (const Case& c : cases) {
    if (c.lastCheckpoint > 0) {  // the first cases are before any checkpoint
      Report(RacerSlots::kPlayer, 0, c.lastCheckpoint);
    }
    Player()->transform().SetEulerAngles({0, c.carHeading, 0});
    Frames(1);
    EXPECT_EQ(race.wrongwayIndicator->ActiveSelf(), c.wrongWay)
        << "checkpoint " << c.lastCheckpoint << ", heading " << c.carHeading;
  }
}

TEST_F(StandingsTest, AMissingOpponentSkipsTheRestOfTheFrameAndTheNextFrameTriesAgain) {
  LoadRace();
  SetRanks({1, 2, 3, 4, 5, 6});
  Frames(1);
  ASSERT_EQ(race.names[0]->text, "You");
  // Holds the car while it is out of the list. Only the list entry goes, so putting it back at the
  // end restores its old index.
  Ref<GameObject> missing = race.manager->VehicleEnemies[4];
  race.manager->VehicleEnemies.pop_back();
  // Both the order and the lap count change while the opponent is missing, so a partial redraw
  // would show up in the labels checked below.
  SetRanks({6, 1, 2, 3, 4, 5});
  Report(RacerSlots::kPlayer, 1, 0);
  LogCapture log;
  Frames(1);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(race.names[0]->text, "You") << "the board is not redrawn";
  EXPECT_EQ(race.lapIndicator->text, "0/2") << "nor the lap indicator";

  race.manager->VehicleEnemies.push_back(missing);
  Frames(1);
  EXPECT_EQ(race.names[0]->text, "Rival1");
  EXPECT_EQ(race.lapIndicator->text, "1/2");
}

// The sort swaps "3" and "1", then meets "x" while comparing it with the first entry and stops,
// leaving 1, 3, x, 2. The retry sorts on from that order once the name is mended.
TEST_F(StandingsTest, AFailedStartIsRetriedWithoutLosingCountedLapsOrDoublingMarkers) {
  options.checkpointNames = {"3", "1", "x", "2"};
  LogCapture log;
  LoadRace();
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Start of RaceManger on 'RaceManger' failed: SortArray: object name "
                           "'x' is not a decimal number"));
  EXPECT_TRUE(engine.world().FindObjectsOfType<MapMarker>().empty())
      << "no markers before the failure is mended";
  ASSERT_EQ(race.manager->RaceCheckpoints.size(), 4u);
  EXPECT_EQ(race.manager->RaceCheckpoints[0]->Name(), "1") << "ordered only as far as the sort got";
  EXPECT_EQ(race.manager->RaceCheckpoints[1]->Name(), "3");

  // The session counts this crossing although the manager has not started yet; the later
  // successful start has to leave it alone.
  Enter(race.finish, Player());
  ASSERT_EQ(Session().LapsOf(RacerSlots::kPlayer), 1);
  Checkpoint("x")->SetName("4");
  Frames(2);
  EXPECT_TRUE(race.manager->Started());
  EXPECT_EQ(Session().LapsOf(RacerSlots::kPlayer), 1)
      << "the retried start must not zero a lap already counted";
  // One marker for each of the six cars: the failed attempts added none that the retry would
  // double.
  EXPECT_EQ(engine.world().FindObjectsOfType<MapMarker>().size(), 6u);
  std::vector<std::string> order;
  for (const Ref<GameObject>& c : race.manager->RaceCheckpoints) {
    order.push_back(c->Name());
  }
  EXPECT_THAT(order, ElementsAre("1", "2", "3", "4"));
}

// --- SelectedPlayerCar out of range --------------------------------------------------------------

class SelectedCarTest : public RaceTest, public ::testing::WithParamInterface<int> {};

TEST_P(SelectedCarTest, RacesWithGaragePositionOneAndWarns) {
  if (GetParam() == 0) {
    progress::kSelectedPlayerCar.Delete();
  } else {
    SelectCar(GetParam());
  }
  // Capture begins before the load, so that warnings raised while the race starts are counted too.
  LogCapture log;
  LoadRace();
  Frames(2);
  EXPECT_TRUE(race.playerCars[0]->ActiveSelf());
  for (std::size_t i = 1; i < 6; ++i) {
    EXPECT_FALSE(race.playerCars[i]->ActiveSelf());
  }
  // The finish line picks the player's car for itself, so it must fall back to the same car as the
  // manager, or laps would be counted for an inactive one.
  EXPECT_EQ(race.finishLine->lapscript.Get(), race.playerCars[0]->GetComponent<RaceLap>());
  int warnings = 0;
  for (const LogLine& line : log.Lines()) {
    // Both phrases must appear in one line, so that an unrelated warning does not alter the count.
    if (line.level == LogLevel::Warning && line.text.find("SelectedPlayerCar") != std::string::npos &&
        line.text.find("racing with garage position 1") != std::string::npos) {
      ++warnings;
    }
  }
  EXPECT_EQ(warnings, 2) << "one from RaceManger, one from FinishLine, once each";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // The board and the wrong-way test work with that car.
  race.playerCars[0]->GetComponent<RacePosition>()->SetPlace(0, 6);
  Frames(1);
  EXPECT_EQ(race.manager->boardRows[RacerSlots::kPlayer], 1);
}

// 0 stands for the key being absent.
INSTANTIATE_TEST_SUITE_P(OutOfRange, SelectedCarTest, ::testing::Values(0, -1, 7, 100));

// Position 6 is within the garage's range, so there is no warning and no fallback to position 1.
// The fault lies in the scene's list, which has no entry 5 once it is cut to five cars.
TEST_F(StandingsTest, AGaragePositionBeyondTheSceneCarListIsASceneFault) {
  SelectCar(6);
  // Builds the race without starting it, which leaves time to shorten the list; the start then
  // runs, and fails, in the single frame below.
  BuildRaceOnly();
  race.manager->VehiclePlayers.resize(5);
  LogCapture log;
  Frames(1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_FALSE(race.manager->Started());
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "Start of RaceManger on 'RaceManger' failed: RaceManger: VehiclePlayers has 5 cars, "
                   "none for garage position 6"));
}

// --- SortArray ----------------------------------------------------------------------------------

class SortArrayTest : public RaceTest {
 protected:
  // Creates one object per name, sorts them and returns the resulting names. The address check
  // shows that SortArray works in place and returns the caller's own vector, not a copy.
  std::vector<std::string> Sorted(const std::vector<std::string>& names) {
    std::vector<Ref<GameObject>> arr;
    for (const std::string& name : names) {
      arr.emplace_back(engine.world().CreateObject(name));
    }
    std::vector<Ref<GameObject>>& result = FixedArrays::SortArray(arr);
    EXPECT_EQ(&result, &arr);
    std::vector<std::string> out;
    for (const Ref<GameObject>& o : arr) {
      out.push_back(o->Name());
    }
    return out;
  }
};

TEST_F(SortArrayTest, OrdersByNumericValueAsAnExchangeSort) {
  // Sorting as text would put "10" before "9".
  EXPECT_THAT(Sorted({"10", "9", "1"}), ElementsAre("1", "9", "10"));
  // Signs are read as part of the number, and 9000000000 needs more than 32 bits.
  EXPECT_THAT(Sorted({"-3", "+7", "0", "9000000000"}), ElementsAre("-3", "0", "+7", "9000000000"));
  // Equal values are never swapped, but an exchange sort still moves them past each other: a plain
  // stable sort would give 1, 5, 05.
  EXPECT_THAT(Sorted({"5", "05", "1"}), ElementsAre("1", "05", "5"));
  EXPECT_THAT(Sorted({}), ElementsAre());
}

TEST_F(SortArrayTest, AnUnreadableNameStopsTheSortWhereItIs) {
  // Among these are a fraction, a trailing space and a number too large for 64 bits: a name must
  // be a whole number from end to end.
  for (const char* bad : {"x", "", "1.5", "2 ", "99999999999999999999"}) {
    std::vector<Ref<GameObject>> arr = {engine.world().CreateObject("3"), engine.world().CreateObject("2"),
                                        engine.world().CreateObject(bad), engine.world().CreateObject("1")};
    EXPECT_THROW(FixedArrays::SortArray(arr), std::runtime_error) << "'" << bad << "'";
    // "3" and "2" are exchanged first, then "2" is compared with the bad name and the sort throws.
    // The exchange is not undone, so callers get a partly sorted list back.
    EXPECT_EQ(arr[0]->Name(), "2") << "the first exchange happened before the bad name was met";
  }
}

// --- Racer statistics ---------------------------------------------------------------------------

using RacerStatisticsTest = RaceTest;

TEST_F(RacerStatisticsTest, RankIsThePositionComponentsPlacePlusOne) {
  LoadRace();
  // Place 2 counts from zero, so the rank is 3.
  race.opponents[2]->GetComponent<RacePosition>()->SetPlace(2, 6);
  Frames(1);
  EXPECT_EQ(race.opponents[2]->GetComponent<RacerStatistics>()->rank, 3);
}

TEST_F(RacerStatisticsTest, WrongWayImageFollowsOnlyThePlayersFlag) {
  LoadRace();
  Frames(1);
  auto* player = Player()->GetComponent<RacerStatistics>();
  player->PlayerOnWrongWay = true;
  Frames(1);
  // The opponents' statistics run after the player's in every frame and must not hide it again.
  EXPECT_TRUE(race.wrongWayImage->ActiveSelf());
  // The flags are swapped between player and opponent: if any car's flag could show the image, it
  // would stay visible here.
  player->PlayerOnWrongWay = false;
  race.opponents[0]->GetComponent<RacerStatistics>()->PlayerOnWrongWay = true;
  Frames(1);
  EXPECT_FALSE(race.wrongWayImage->ActiveSelf()) << "an opponent's flag never shows it";
}

TEST_F(RacerStatisticsTest, MissingPositionComponentOrStandingsAreLogged) {
  LoadRace();
  Frames(1);
  LogCapture log;
  // Removes the component from a running car, so the error comes from its update and recurs in the
  // three frames, yet is logged a single time.
  Destroy(race.opponents[0]->GetComponent<RacePosition>());
  Frames(3);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "logged once, the repeats counted; the board goes on";
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "Update of StatisticsTest on 'enemyCar1' failed: StatisticsTest on 'enemyCar1' has no "
                   "RacePosition"));

  log.Clear();
  // The wrong-way image is reached through the manager, so without it the player's statistics fail
  // in their update.
  Destroy(&race.manager->gameObject());
  Frames(2);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Update of StatisticsTest on 'PlayerCar' failed: no RaceManger in the "
                           "scene for the wrong-way image"));
}

}  // namespace
}  // namespace rv::race::test
