// One fixed physics step of a race-sized world: six cars driving on a ground plane through 40 trigger
// gates. A whole race at 300 times real time leaves 55 microseconds for each 1/60 s step, physics and
// everything else together.
//
//   taskset -c 9 build-physics/bench/bench_physics --benchmark_repetitions=10
//     --benchmark_report_aggregates_only=true   (one command line)

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"

namespace rv {
namespace {

/// Counts the cars through its gate, as a checkpoint's reaction would.
class GateCounter : public Component {
  RV_COMPONENT(GateCounter)

 public:
  static inline long entries = 0;

 protected:
  void OnTriggerEnter(Collider& /*other*/) override { ++entries; }
};

/// Six cars of different models circling wide at speed (0.5 to 1 km radius, well inside their grip);
/// 40 gates across their paths, 50 m apart.
struct Race {
  Race() {
    Log::SetStderr(false);
    World& w = engine.world();
    w.CreateObject("Ground")->AddComponent<PlaneCollider>();
    for (int g = 0; g < 40; ++g) {
      GameObject* gate = w.CreateObject(std::to_string(g + 1));
      gate->transform().SetPosition({0, 1.5f, -1000.0f + 50.0f * static_cast<float>(g)});
      auto* box = gate->AddComponent<BoxCollider>();
      box->size = {4000.0f, 3.0f, 0.5f};
      box->isTrigger = true;
      gate->AddComponent<GateCounter>();
    }
    for (int i = 0; i < 6; ++i) {
      CarHandling h = CarHandling::Defaults();
      h.topSpeed = 60.0f + 6.0f * static_cast<float>(i);
      h.acceleration = 8.0f + 0.3f * static_cast<float>(i);
      GameObject* object = w.CreateObject(i == 0 ? "PlayerCar" : "enemyCar" + std::to_string(i));
      object->transform().SetPosition({6.0f * static_cast<float>(i), 0.6f, 0});
      CarController* car = AddCar(*object, h);
      car->throttle = 1.0f;
      car->steer = 0.004f + 0.001f * static_cast<float>(i);
      cars.push_back(car);
    }
    Frames(1800);  // up to speed and round the bend
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(engine.time().fixedDeltaTime);
    }
  }

  Engine engine;
  std::vector<CarController*> cars;
};

/// A whole engine frame holding exactly one physics step: components' FixedUpdate and Update, the
/// step, and the trigger calls it raises.
void BM_FrameWithOnePhysicsStep(benchmark::State& state) {
  Race race;
  PhysicsWorld* physics = PhysicsWorld::Existing();
  const std::uint64_t stepsBefore = physics->StepCount();
  const long entriesBefore = GateCounter::entries;
  for (auto _ : state) {
    race.engine.Frame(race.engine.time().fixedDeltaTime);
  }
  const auto steps = static_cast<double>(physics->StepCount() - stepsBefore);
  state.counters["steps_per_frame"] = steps / static_cast<double>(state.iterations());
  state.counters["gate_entries_per_step"] = static_cast<double>(GateCounter::entries - entriesBefore) / steps;
  double speed = 0.0;
  for (CarController* car : race.cars) {
    speed += car->Speed();
  }
  state.counters["mean_car_speed"] = speed / static_cast<double>(race.cars.size());
}
BENCHMARK(BM_FrameWithOnePhysicsStep)->Unit(benchmark::kMicrosecond);

/// The physics step alone (cars' inputs, Bullet, transforms, triggers), called as the engine calls it.
void BM_PhysicsWorldStep(benchmark::State& state) {
  Race race;
  PhysicsWorld* physics = PhysicsWorld::Existing();
  const float dt = race.engine.time().fixedDeltaTime;
  for (auto _ : state) {
    physics->Step(dt);
  }
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rv
