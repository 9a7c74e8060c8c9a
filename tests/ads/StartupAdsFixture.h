#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LogSearch.h"
#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace rv::ads::test {

/// A real engine with the simulated ad networks behind it, a calendar that starts at a fixed moment,
/// and every log line captured. Scenes are registered by the tests with what they hold.
class StartupAdsTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so waits end on known frames
  static constexpr int kPerSecond = 64;
  inline static const LocalDateTime kLaunch{2026, 6, 1, 9, 0, 0};

  StartupAdsTest() {
    Log::SetStderr(false);
    engine.clock().Set(kLaunch);
  }

  /// Registers a scene whose objects `build` makes.
  void Scene(const std::string& name, std::function<void(World&)> build) {
    engine.scenes().Register(name, std::move(build));
  }
  void Open(const std::string& name) { ASSERT_TRUE(engine.LoadSceneNow(name)); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  /// Long enough for any load or initialisation to have been answered.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * kPerSecond)); }
  void Settle() { Seconds(1.5); }

  adnet::AdNetworkSimulator& Simulator() {
    adnet::AdNetworkSimulator* simulator = adnet::AdNetworkSimulator::Instance();
    EXPECT_NE(simulator, nullptr);
    return *simulator;
  }

  /// The captured lines (any level) that start with `prefix`.
  std::vector<std::string> LinesStartingWith(std::string_view prefix) const {
    return test::LinesStartingWith(log, prefix);
  }
  int CountOf(std::string_view text) const { return test::CountOf(log, text); }

  LogCapture log;
  Engine engine;
};

}  // namespace rv::ads::test
