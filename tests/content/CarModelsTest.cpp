// The garage cars are worth their price: each is quicker round a real track than the one before,
// and every number the garage shows for it says so.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/CarModels.h"
#include "content/TrackLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/racing/AiDriver.h"
#include "platform/racing/RacingLine.h"

namespace rv::content {
namespace {

// Metres the autopilot gets round a track's line in `seconds`, alone on it, from a standing start.
float Distance(const CarModel& model, const std::shared_ptr<const RacingLine>& line, float seconds) {
  Engine engine;
  engine.world().CreateObject("Ground")->AddComponent<PlaneCollider>();
  GameObject* car = engine.world().CreateObject("Car");
  const glm::vec3 start = line->PointAt(0.0f) + glm::vec3(0.0f, 0.3f, 0.0f);
  car->transform().SetPosition(start);
  car->transform().LookAt(start + line->TangentAt(0.0f));
  AddCar(*car, model.handling);
  auto* driver = car->AddComponent<AiDriver>();
  driver->line = line;
  driver->skill = AutopilotSkill();
  driver->skill.lineWander = 0.0f;
  float covered = 0.0f;
  float last = 0.0f;
  for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
    engine.Frame(1.0 / 60.0);
    float step = driver->Progress() - last;
    step -= line->Length() * std::round(step / line->Length());  // across the line
    covered += step;
    last = driver->Progress();
  }
  return covered;
}

TEST(CarModelsTest, EachGarageCarIsQuickerRoundATrackThanTheOneBeforeAndShowsHigherNumbers) {
  Log::SetStderr(false);
  DataDirectoryResult data = FindDataDirectory();
  ASSERT_TRUE(data.ok()) << data.error;
  // A gentle track and a twisty one: the order must hold on both kinds.
  for (int level : {2, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    TrackLoadResult track = LoadTrack(TrackFile(data.path, level));
    ASSERT_TRUE(track.ok()) << track.error;
    auto line = std::make_shared<const RacingLine>(track.track.racingLine);
    float previous = 0.0f;
    for (std::size_t k = 0; k < GarageCars().size(); ++k) {
      SCOPED_TRACE(std::string(GarageCars()[k].name));
      const float covered = Distance(GarageCars()[k], line, 60.0f);
      EXPECT_GT(covered, previous * 1.01f) << "at least 1 % further than the car before";
      previous = covered;
      if (k > 0) {
        const CarHandling& was = GarageCars()[k - 1].handling;
        const CarHandling& is = GarageCars()[k].handling;
        EXPECT_GT(is.topSpeed, was.topSpeed);
        EXPECT_GT(is.acceleration, was.acceleration);
        EXPECT_GT(is.grip, was.grip);
      }
    }
  }
  Log::SetStderr(true);
}

TEST(CarModelsTest, HarderTracksFieldQuickerOpponentsAndSlotOneIsTheQuickest) {
  for (int difficulty = 2; difficulty <= 10; ++difficulty) {
    SCOPED_TRACE(difficulty);
    // The first three levels are all for the first car; from the fourth on each asks for more.
    if (difficulty >= 4) {
      EXPECT_GT(OpponentRung(difficulty), OpponentRung(3));
    }
    for (int slot = 2; slot <= 5; ++slot) {
      EXPECT_LT(OpponentCar(slot, difficulty).handling.grip, OpponentCar(slot - 1, difficulty).handling.grip);
    }
  }
  EXPECT_LT(OpponentRung(10), 6.0f) << "the last garage car can still win the last level";
}

TEST(CarModelsTest, EasyAndHardMoveEveryLevelsFieldAlikeAndNormalIsTheLevelsOwn) {
  using progress::Difficulty;
  const float easy = OpponentRung(1, Difficulty::Easy) - OpponentRung(1);
  const float hard = OpponentRung(1, Difficulty::Hard) - OpponentRung(1);
  EXPECT_LT(easy, 0.0f);
  EXPECT_GT(hard, 0.0f);
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(OpponentRung(level, Difficulty::Normal), OpponentRung(level));
    EXPECT_FLOAT_EQ(OpponentRung(level, Difficulty::Easy) - OpponentRung(level), easy);
    EXPECT_FLOAT_EQ(OpponentRung(level, Difficulty::Hard) - OpponentRung(level), hard);
    for (int slot = 1; slot <= 5; ++slot) {
      EXPECT_LT(OpponentCar(slot, level, Difficulty::Easy).handling.grip, OpponentCar(slot, level).handling.grip);
      EXPECT_GT(OpponentCar(slot, level, Difficulty::Hard).handling.topSpeed, OpponentCar(slot, level).handling.topSpeed);
    }
  }
}

}  // namespace
}  // namespace rv::content
