#pragma once

#include <functional>
#include <string>

namespace rv::adnet {

/// The primary network's start-up answer.
struct InitializationStatus {
  bool ready = false;
};

/// The primary ad network: banners, interstitials, rewarded and app-open ads (see BannerView,
/// InterstitialAd, RewardedAd, AppOpenAd) and the consent service (ConsentService).
class PrimaryAdNetwork {
 public:
  /// The network's published test units: requests to them answer with ads marked as tests.
  static constexpr const char* kTestBannerUnit = "test/banner";
  static constexpr const char* kTestInterstitialUnit = "test/interstitial";
  static constexpr const char* kTestRewardedUnit = "test/rewarded";
  static constexpr const char* kTestAppOpenUnit = "test/app-open";

  /// Starts the network; `onComplete` (may be empty) is told on a later frame. Loads made before
  /// it has answered are served all the same.
  static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  static bool IsTestUnit(const std::string& unit);
};

}  // namespace rv::adnet
