#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/racing/RaceGate.h"
#include "platform/racing/RaceLap.h"
#include "platform/racing/RacePosition.h"
#include "platform/racing/RaceTracker.h"

namespace rv::test {

/// A square test track wired as a race scene wires it: the tracker first, then the finish line at
/// the origin and three numbered checkpoints around the square (only the last one arms the lap),
/// then the cars. Driving is done by moving cars and entering triggers by hand.
class RacingTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  RacingTest() { Log::SetStderr(false); }

  World& world() { return engine.world(); }

  GameObject* MakeTracker() {
    tracker = world().CreateObject("RaceTracker")->AddComponent<RaceTracker>();
    return &tracker->gameObject();
  }
  Collider* MakeGate(const std::string& name, glm::vec3 at, RaceGate::Kind kind, int number, bool armsLap) {
    GameObject* object = world().CreateObject(name);
    object->transform().SetPosition(at);
    auto* trigger = object->AddComponent<Collider>();
    trigger->isTrigger = true;
    auto* gate = object->AddComponent<RaceGate>();
    gate->kind = kind;
    gate->number = number;
    gate->armsLap = armsLap;
    return trigger;
  }
  /// Finish at the origin, then checkpoints 1 to 3 at the other corners of a 50-unit square.
  void MakeTrack(bool withFinish = true) {
    checkpoint.clear();
    finish = nullptr;
    MakeTracker();
    if (withFinish) {
      finish = MakeGate("FinishLine", {0, 0, 0}, RaceGate::Kind::Finish, 0, false);
    }
    const glm::vec3 corners[] = {{50, 0, 0}, {50, 0, 50}, {0, 0, 50}};
    for (int c = 1; c <= 3; ++c) {
      checkpoint.push_back(
          MakeGate(std::to_string(c), corners[c - 1], RaceGate::Kind::Checkpoint, c, c == 3));
      tracker->checkpoints.emplace_back(&checkpoint.back()->gameObject());
    }
  }

  struct Car {
    GameObject* object = nullptr;
    Collider* body = nullptr;  // on a child, as a car's body collider sits under its root
    RacePosition* position = nullptr;
    RaceLap* lap = nullptr;
  };
  Car MakeCar(const std::string& name, int lastLap = 3) {
    Car car;
    car.object = world().CreateObject(name);
    car.position = car.object->AddComponent<RacePosition>();
    car.lap = car.object->AddComponent<RaceLap>();
    car.lap->lastLap = lastLap;
    car.body = world().CreateObject(name + "Body", &car.object->transform())->AddComponent<Collider>();
    return car;
  }

  /// Enters the gates in `route`: 'F' the finish line, '1' to '3' the checkpoints.
  void Drive(const Car& car, std::string_view route) {
    for (char step : route) {
      Collider* gate = step == 'F' ? finish : checkpoint.at(static_cast<std::size_t>(step - '1'));
      world().RaiseTriggerEnter(*gate, *car.body);
    }
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }

  Engine engine;
  RaceTracker* tracker = nullptr;
  Collider* finish = nullptr;
  std::vector<Collider*> checkpoint;
};

}  // namespace rv::test
