#pragma once

#include <string>

#include "platform/ads/AdNetworkSimulator.h"

namespace rv::content {

/// The game's ad units, placements and test switches, and how the simulated networks behave, as
/// data/ads.json sets them. The defaults are what the file ships with: everything in test mode.
struct AdsSettings {
  // The primary network.
  bool testMode = true;
  std::string largeBannerId = "rushvale/banner-large";
  std::string smallBannerId = "rushvale/banner-small";
  std::string interstitialId = "rushvale/interstitial";
  std::string staticInterstitialId = "rushvale/interstitial-static";
  std::string rewardedId = "rushvale/rewarded";
  std::string appOpenId = "rushvale/app-open";
  bool appOpenTestMode = true;
  // The secondary network.
  std::string secondaryGameId = "5555501";
  std::string secondaryOtherPlatformGameId = "5555502";
  bool secondaryTestMode = true;
  std::string videoPlacement = "Interstitial_Android";
  std::string rewardedPlacement = "Rewarded_Android";
  /// The garage's rewarded car video.
  std::string carVideoPlacement = "CarVideo_Android";
  std::string onlineServicesEnvironment = "production";
  adnet::AdSimulationSettings simulation = DefaultSimulation();

  static adnet::AdSimulationSettings DefaultSimulation();
};

/// Reads the settings from `path`. Returns "" when all is well, else "FILE: FIELD: what is wrong";
/// fields the file leaves out keep their defaults.
std::string LoadAdsSettings(const std::string& path, AdsSettings& settings);

}  // namespace rv::content
