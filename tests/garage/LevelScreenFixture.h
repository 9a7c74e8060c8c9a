#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/AdsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "progress/ProgressKeys.h"

namespace rv::garage::test {

/// An engine with the scenes the level screen leads to, an in-memory preference store, and a "Level"
/// scene that each test builds its own way through `buildLevel`.
class LevelScreenTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so waits end on known frames

  LevelScreenTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
    ads::AdsManager::instance = nullptr;
    SceneManager& scenes = engine.scenes();
    for (const char* name : {"Menu", "CarSelection", "loadingScene"}) {
      scenes.Register(name, [name](World& world) { world.CreateObject(name); });
    }
    scenes.Register("Level", [this](World& world) { buildLevel(world); });
    for (int n = 1; n <= progress::kLastLevel; ++n) {
      const std::string name = "Gameplay" + std::to_string(n);
      scenes.Register(name, [name](World& world) { world.CreateObject(name); });
    }
  }
  ~LevelScreenTest() override {
    ads::AdsManager::instance = nullptr;
    PlayerPrefs::SetStore(nullptr);
  }

  void OpenLevelScreen() { ASSERT_TRUE(engine.LoadSceneNow("Level")); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame)); }
  std::string ActiveScene() { return engine.scenes().GetActiveScene().name; }
  static void Unlock(int level, int value = 1) { progress::LevelUnlockedKey(level).Set(value); }

  PreferenceStore store{""};
  std::function<void(World&)> buildLevel = [](World&) {};
  Engine engine;
};

}  // namespace rv::garage::test
