#include <benchmark/benchmark.h>

#include "app/Game.h"
#include "app/QuickRace.h"
#include "content/RaceScene.h"
#include "content/TrackLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CarInput.h"
#include "platform/physics/PhysicsCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/racing/AiDriver.h"
#include "progress/ProgressKeys.h"
#include "race/DownForce.h"
#include "race/HighSpeedForces.h"
#include "race/SpeedBasedSteering.h"

namespace rv {
namespace {

/// One whole frame of a running race on the test loop without its physics (and there is no drawing
/// yet): the tracker, the six active cars' statistics, the standings board, the clock, the finish
/// line, the countdown, the pause menu and the markers. The game's own per-frame cost.
void BM_RaceFrame(benchmark::State& state) {
  Log::SetStderr(false);
  PreferenceStore store("");
  PlayerPrefs::SetStore(&store);
  progress::kSelectedPlayerCar.Set(3);
  {
    Engine engine;
    engine.scenes().Register("Gameplay1", [](World& w) { content::BuildRaceScene(w, content::TestTrack()); });
    engine.LoadSceneNow("Gameplay1");
    // Past the countdown and the clock's hold, so every component does its running-race work.
    for (int i = 0; i < 400; ++i) {
      engine.Frame(1.0 / 60.0);
    }
    // The cars stay where they are and keep their race parts; their bodies, drivers and aids go.
    for (GameObject* object : engine.world().Objects()) {
      for (const auto& c : object->Components()) {
        Component* part = c.get();
        if (dynamic_cast<PhysicsCollider*>(part) != nullptr || dynamic_cast<Rigidbody*>(part) != nullptr ||
            dynamic_cast<CarController*>(part) != nullptr || dynamic_cast<CarInput*>(part) != nullptr ||
            dynamic_cast<AiDriver*>(part) != nullptr || dynamic_cast<race::DownForce*>(part) != nullptr ||
            dynamic_cast<race::HighSpeedForces*>(part) != nullptr ||
            dynamic_cast<race::SpeedBasedSteering*>(part) != nullptr) {
          engine.world().Destroy(part);
        }
      }
    }
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) {
      engine.Frame(1.0 / 60.0);
    }
    engine.world().Clear();
  }
  PlayerPrefs::SetStore(nullptr);
  Log::SetStderr(true);
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

/// A whole headless race of one level, grid to completion screen, with six cars on the AI at the
/// fixed physics step: how many seconds of race one second of this machine simulates.
void BM_WholeRace(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  double simulated = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    Log::SetStderr(false);
    app::Game::Config config;
    config.seed = 7;
    config.onlyLevel = level;  // as `--race-now` starts: only the raced track is read
    app::Game game(config);
    app::QuickRaceResult r = app::RunQuickRace(game, level, 1, 7, /*autopilot=*/true, 60, 900.0);
    Log::SetStderr(true);
    if (!r.finished) {
      state.SkipWithError("the race did not finish");
      return;
    }
    simulated += r.simulatedSeconds;
    wall += r.wallSeconds;
  }
  state.counters["race_seconds"] = simulated / static_cast<double>(state.iterations());
  state.counters["times_real_time"] = simulated / wall;
}
BENCHMARK(BM_WholeRace)->DenseRange(1, 10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rv
