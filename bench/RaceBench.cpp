#include <benchmark/benchmark.h>

#include "content/RaceScene.h"
#include "content/TrackLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progress/ProgressKeys.h"

namespace rv {
namespace {

/// One whole frame of a running race on the test loop: the tracker, the six active cars' statistics,
/// the standings board, the clock, the finish line, the countdown, the pause menu and the markers.
/// No physics bodies and no drawing exist yet, so this is the game's own per-frame cost.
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
    for (auto _ : state) {
      engine.Frame(1.0 / 60.0);
    }
    engine.world().Clear();
  }
  PlayerPrefs::SetStore(nullptr);
  Log::SetStderr(true);
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rv
