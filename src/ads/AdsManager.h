#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace rv::ads {

/// The reward a rewarded ad pays out.
enum class RewardType { None = 0, Coins500 = 1, UnlockCar = 2, DoubleReward = 3 };

/// The ad orchestrator as the screens see it: reached through `instance`, which every caller checks
/// first. Until the ad networks are built no scene holds one, so `instance` stays empty and the
/// screens skip their ad calls; the operations below are the ones they make.
class AdsManager : public Component {
  RV_COMPONENT(AdsManager)

 public:
  inline static AdsManager* instance = nullptr;

  Event<> OnCoinsRewarded;
  Event<std::string> OnCarUnlocked;
  Event<> OnDoubleReward;

  void ShowSmallBanner();
  void HideSmallBanner();
  void ShowLargeBanner();
  void HideLargeBanner();
  void ShowInterstitialAd();
  void ShowAd(RewardType rewardType, const std::string& carId);
};

}  // namespace rv::ads
