#include "ads/AdsManager.h"

namespace rv::ads {

// The networks, the consent steps and the dispatch come with the ads issue's orchestrator; no scene
// holds one before that, so nothing reaches these.
void AdsManager::ShowSmallBanner() {}
void AdsManager::HideSmallBanner() {}
void AdsManager::ShowLargeBanner() {}
void AdsManager::HideLargeBanner() {}
void AdsManager::ShowInterstitialAd() {}
void AdsManager::ShowAd(RewardType /*rewardType*/, const std::string& /*carId*/) {}

}  // namespace rv::ads
