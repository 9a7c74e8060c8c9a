#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

constexpr int kObjects = 1000;

/// A component with every frame call present and empty, so a frame measures the engine alone.
class Idle : public Component {
  RV_COMPONENT(Idle)

 protected:
  void Update() override {}
};

/// The one component the lookup looks for, on the last object created.
class Target : public Component {
  RV_COMPONENT(Target)

 protected:
  void Update() override {}
};

void BuildScene(Engine& engine, bool targetLast) {
  engine.scenes().Register("Bench", [targetLast](World& w) {
    for (int i = 0; i < kObjects; ++i) {
      GameObject* o = w.CreateObject("Object " + std::to_string(i));
      if (targetLast && i == kObjects - 1) {
        o->AddComponent<Target>();
      } else {
        o->AddComponent<Idle>();
      }
    }
  });
  engine.LoadSceneNow("Bench");
  engine.Frame(1.0 / 60.0);  // the first frame runs every Start; measure the frames after
}

void BM_FindObjectOfTypeIn1000Objects(benchmark::State& state) {
  Log::SetStderr(false);
  Engine engine;
  BuildScene(engine, true);
  for (auto _ : state) {
    Target* found = FindObjectOfType<Target>();
    benchmark::DoNotOptimize(found);
  }
  if (FindObjectOfType<Target>() == nullptr) {
    state.SkipWithError("the target was not found");
  }
}
BENCHMARK(BM_FindObjectOfTypeIn1000Objects);

void BM_EmptyFrame1000Components(benchmark::State& state) {
  Log::SetStderr(false);
  Engine engine;
  BuildScene(engine, false);
  for (auto _ : state) {
    engine.Frame(1.0 / 60.0);
  }
  state.counters["objects"] = static_cast<double>(engine.world().ObjectCount());
}
BENCHMARK(BM_EmptyFrame1000Components);

/// A component whose Update fails on every frame, as one in a scene wired wrongly does.
class Failing : public Component {
  RV_COMPONENT(Failing)

 protected:
  void Update() override { throw std::runtime_error("Failing has no target"); }
};

// The same frame with one of the thousand failing each time: its first failure is logged, the rest
// are counted.
void BM_Frame1000ComponentsOneFailing(benchmark::State& state) {
  Log::SetStderr(false);
  Engine engine;
  BuildScene(engine, false);
  engine.world().CreateObject("Failing")->AddComponent<Failing>();
  engine.Frame(1.0 / 60.0);
  for (auto _ : state) {
    engine.Frame(1.0 / 60.0);
  }
}
BENCHMARK(BM_Frame1000ComponentsOneFailing);

}  // namespace
}  // namespace rv
