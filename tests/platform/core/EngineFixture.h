#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Recorder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv::test {

/// An engine with an empty world and a journal that Recorders write to.
class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  EngineTest() { Log::SetStderr(false); }

  GameObject* Make(std::string name, GameObject* parent = nullptr) {
    return engine.world().CreateObject(std::move(name), parent != nullptr ? &parent->transform() : nullptr);
  }
  Recorder* Record(GameObject* object, std::string label) {
    return object->AddComponent<Recorder>(&journal, std::move(label));
  }
  void Frames(int count, double realSeconds = kFrame) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(realSeconds);
    }
  }
  /// The journal written since the last Take.
  std::vector<std::string> Take() { return std::exchange(journal, {}); }

  // Declared before the engine: the engine's destructor still writes OnDisable and OnDestroy lines.
  std::vector<std::string> journal;
  Engine engine;
};

}  // namespace rv::test
