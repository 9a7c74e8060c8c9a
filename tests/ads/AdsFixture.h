#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/AdsManager.h"
#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"

namespace rv::ads::test {

/// An engine whose first scene ("Boot") holds the orchestrator as the game's first scene does, a
/// second scene ("Next") that may hold another copy, fast simulated networks and an in-memory store.
class AdsTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;  // exact in binary
  static constexpr float kLoadDelay = 0.25f;
  static constexpr float kAdLength = 1.0f;

  AdsTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
    AdsManager::instance = nullptr;
    engine.scenes().Register("Boot", [this](World& world) {
      if (bootHasOrchestrator) {
        MakeOrchestrator(world, "AdsManager");
      }
      if (buildBoot) {
        buildBoot(world);
      }
    });
    engine.scenes().Register("Next", [this](World& world) {
      world.CreateObject("Next");
      if (nextHasOrchestrator) {
        MakeOrchestrator(world, "AdsManager (copy)");
      }
    });
    adnet::AdSimulationSettings settings;
    settings.loadDelaySeconds = kLoadDelay;
    settings.adLengthSeconds = kAdLength;
    settings.closeButtonAfterSeconds = 0.25f;
    Networks().Configure(settings);
  }
  ~AdsTest() override {
    engine.world().Clear();
    AdsManager::instance = nullptr;
    PlayerPrefs::SetStore(nullptr);
  }

  adnet::AdNetworkSimulator& Networks() { return *adnet::AdNetworkSimulator::Instance(); }

  AdsManager* MakeOrchestrator(World& world, const std::string& name) {
    auto* ads = world.CreateObject(name)->AddComponent<AdsManager>();
    ads->largeBannerId = "cfg/banner-large";
    ads->smallBannerId = "cfg/banner-small";
    ads->interstitialId = "cfg/interstitial";
    ads->Rewarded_Id = "cfg/rewarded";
    ads->staticinterstitialId = "cfg/interstitial-static";
    ads->secondaryGameID = "1234567";
    ads->secondaryVideoPlacement = kVideo;
    ads->secondaryRewardedPlacement = kRewardedPlacement;
    ads->isTestMode = testMode;
    return ads;
  }

  /// Loads "Boot" and runs its first frame (the orchestrator's start).
  void Boot() {
    ASSERT_TRUE(engine.LoadSceneNow("Boot"));
    Frames(1);
  }
  /// Boots and waits until every first answer has come.
  void BootAndSettle() {
    Boot();
    Seconds(kLoadDelay * 3);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  /// Ends the ad on screen and lets its reports arrive.
  void EndAd(adnet::ShowEnd how) {
    ASSERT_TRUE(Networks().EndShowing(how)) << "no ad on screen";
    Frames(2);
  }

  static constexpr const char* kVideo = "Video_Test";
  static constexpr const char* kRewardedPlacement = "Rewarded_Test";

  Engine engine;
  PreferenceStore store{""};
  LogCapture log;
  bool bootHasOrchestrator = true;
  bool nextHasOrchestrator = false;
  bool testMode = false;
  std::function<void(World&)> buildBoot;
};

}  // namespace rv::ads::test
