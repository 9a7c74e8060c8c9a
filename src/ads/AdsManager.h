#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ads/BannerView.h"
#include "platform/ads/ConsentService.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/ads/SecondaryAdListeners.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace rv::ads {

/// The reward a rewarded ad pays out.
enum class RewardType { None = 0, Coins500 = 1, UnlockCar = 2, DoubleReward = 3 };
/// "None", "Coins500", "UnlockCar", "DoubleReward".
const char* RewardTypeName(RewardType type);

/// The game's one ad orchestrator, kept across scene loads and reached by every screen through
/// `instance` (callers check it first). It keeps the primary network's banners, interstitials and
/// rewarded ad loaded, falls back to the secondary network's placements, runs the consent steps, and
/// tells the subscribers of one of its three notifications when a rewarded ad pays out. It never
/// writes the store and never pays anything itself: paying is the subscribers' business.
///
/// Every network answer arrives on the main thread on a later frame; the answers hold a Ref to the
/// orchestrator, so one that arrives after it is gone is dropped.
class AdsManager : public Component,
                   public adnet::SecondaryInitializationListener,
                   public adnet::SecondaryLoadListener,
                   public adnet::SecondaryShowListener {
  RV_COMPONENT(AdsManager)

 public:
  static void DescribeOperations(Ops<AdsManager>& ops);

  /// The live orchestrator, or nullptr.
  inline static AdsManager* instance = nullptr;

  // Primary network units (configuration).
  std::string largeBannerId;
  std::string smallBannerId;
  std::string interstitialId;
  std::string Rewarded_Id;
  std::string staticinterstitialId;
  // Secondary network (configuration).
  std::string secondaryGameID;
  std::string secondaryVideoPlacement;
  std::string secondaryRewardedPlacement;

  std::unique_ptr<adnet::BannerView> largeBannerView;
  std::unique_ptr<adnet::BannerView> smallBannerView;
  std::shared_ptr<adnet::InterstitialAd> interstitial;
  std::shared_ptr<adnet::InterstitialAd> staticinterstitial;
  std::shared_ptr<adnet::RewardedAd> _rewardedAd;
  bool isSecondaryRewardedReady = false;
  /// The video placement counts as ready before any load has finished.
  bool isSecondaryVideoReady = true;
  /// Primary requests go to the network's published test units.
  bool isTestMode = true;
  std::shared_ptr<adnet::ConsentForm> _consentForm;
  /// Test mode passed to the secondary network at start.
  bool secondaryTestMode = true;
  RewardType _currentRewardType = RewardType::None;

  Event<> OnCoinsRewarded;
  Event<std::string> OnCarUnlocked;
  Event<> OnDoubleReward;

  /// The car of a pending UnlockCar reward.
  std::optional<std::string> _pendingCarId;

  void ShowSmallBanner();
  void HideSmallBanner();
  void ShowLargeBanner();
  void HideLargeBanner();
  void ShowInterstitialAd();
  void ShowStaticInterstitialAd();
  void ShowInterstitialOrVideo();
  void ShowSecondaryInterstitial();
  void ShowSecondaryRewarded();
  /// What a screen tells the player when no rewarded video can be shown.
  static constexpr const char* kNoVideoNotice = "NO VIDEO AVAILABLE RIGHT NOW";

  /// Shows a rewarded ad whose payout raises the notification of `rewardType`; `carId` is the car of
  /// an UnlockCar reward. False when no network had one ready (logged "Ad not ready.").
  bool ShowAd(RewardType rewardType, const std::optional<std::string>& carId);
  void CreateLargeBannerView();
  void CreateSmallBannerView();
  void LoadInterstitialAd();
  void LoadInterstitialStaticAd();
  void LoadRewardedAd();
  /// Starts the secondary network with `secondaryGameID` and `isTestMode`.
  void Initialize();
  void ResetConsent();
  /// The payout of a completed secondary rewarded placement.
  void OnAdRewarded_Secondary();

  // The secondary network's reports: only placement-loaded and show-complete matter here.
  void OnInitializationComplete() override {}
  void OnInitializationFailed(adnet::SecondaryInitializationError /*error*/,
                              const std::string& /*message*/) override {}
  void OnAdLoaded(const std::string& placementId) override;
  void OnAdFailedToLoad(const std::string& /*placementId*/, adnet::SecondaryLoadError /*error*/,
                        const std::string& /*message*/) override {}
  void OnShowFailure(const std::string& /*placementId*/, adnet::SecondaryShowError /*error*/,
                     const std::string& /*message*/) override {}
  void OnShowStart(const std::string& /*placementId*/) override {}
  void OnShowClick(const std::string& /*placementId*/) override {}
  void OnShowComplete(const std::string& placementId, adnet::SecondaryShowCompletionState state) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::string Unit(const std::string& configured, const char* testUnit) const;
  void OnConsentInfoUpdated(const std::optional<adnet::FormError>& error);
  void OnConsentFormDismissed(const std::optional<adnet::FormError>& error);
  void LoadConsentForm();
  void RequestInterstitial(bool isStatic);
  void ShowInterstitial(bool isStatic);
  void OnUserEarnedReward(const adnet::Reward& reward);
  void DispatchReward();
  std::unique_ptr<adnet::BannerView> CreateBannerView(std::unique_ptr<adnet::BannerView> old,
                                                      const std::string& unit, adnet::AdSize size,
                                                      adnet::AdPosition position);
};

}  // namespace rv::ads
