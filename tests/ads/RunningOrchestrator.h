#pragma once

#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Engine.h"

namespace rv::ads::test {

/// An orchestrator as the first scene leaves it for every later screen: kept across loads, started,
/// with its first ads loaded from fast simulated networks (answers after 0.1 s, ads 1 s long).
/// `frame` runs one frame of the test's engine.
template <class RunFrame>
AdsManager* RunningOrchestrator(Engine& engine, RunFrame frame) {
  adnet::AdSimulationSettings settings;
  settings.loadDelaySeconds = 0.1f;
  settings.adLengthSeconds = 1.0f;
  adnet::AdNetworkSimulator::Instance()->Configure(settings);
  GameObject* object = engine.world().CreateObject("AdsManager");
  DontDestroyOnLoad(object);
  auto* ads = object->AddComponent<AdsManager>();
  ads->secondaryGameID = "1234567";
  ads->secondaryVideoPlacement = "Video_Test";
  ads->secondaryRewardedPlacement = "Rewarded_Test";
  for (int i = 0; i < 60 && (ads->interstitial == nullptr || ads->_rewardedAd == nullptr); ++i) {
    frame();
  }
  EXPECT_EQ(AdsManager::instance, ads);
  EXPECT_NE(ads->interstitial, nullptr) << "the first interstitial never loaded";
  return ads;
}

}  // namespace rv::ads::test
