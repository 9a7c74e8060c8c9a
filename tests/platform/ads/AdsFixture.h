#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rv::adnet::test {

/// A scene component that runs a hook in its Update: how a test acts from inside a frame, as the
/// game's own code does.
class Hook : public Component {
  RV_COMPONENT(Hook)

 public:
  Hook() = default;
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    if (onUpdate) {
      onUpdate();
    }
  }
};

/// A real engine with its ad simulator, frames of a length exact in binary, and a journal the
/// answers write to.
class AdsTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;

  AdsTest() {
    Log::SetStderr(false);
    sim = AdNetworkSimulator::Instance();
    AdSimulationSettings s;
    s.loadDelaySeconds = 0.5f;
    s.adLengthSeconds = 5.0f;
    s.closeButtonAfterSeconds = 2.0f;
    sim->Configure(s);
  }

  void Frames(int n, double seconds = kFrame) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(seconds);
    }
  }
  /// Frames of kFrame that add up to `seconds`.
  void RunFor(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  /// Runs `action` once from the Update of a scene component in the next frame.
  void InFrame(std::function<void()> action) {
    auto* hook = engine.world().CreateObject("Hook")->AddComponent<Hook>();
    hook->onUpdate = [hook, action = std::move(action)] {
      action();
      hook->onUpdate = nullptr;
    };
    engine.Frame(kFrame);
  }

  void Note(std::string line) { journal.push_back(std::move(line)); }
  std::vector<std::string> Take() { return std::exchange(journal, {}); }

  GameObject* Find(const std::string& name) { return engine.world().FindByName(name); }

  std::vector<std::string> journal;
  Engine engine;
  AdNetworkSimulator* sim = nullptr;
};

}  // namespace rv::adnet::test
