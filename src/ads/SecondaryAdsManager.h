#pragma once

#include <string>

#include "platform/ads/SecondaryAdListeners.h"
#include "platform/ads/SecondaryAdNetwork.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace rv::ads {

/// A self-contained manager for the secondary ad network: one shared instance lives for the whole run,
/// starts the network when nobody else has, keeps an interstitial video and a rewarded video loaded,
/// and offers show, banner and test-mode operations. Copies in later scenes remove themselves.
class SecondaryAdsManager : public Component,
                            public adnet::SecondaryInitializationListener,
                            public adnet::SecondaryLoadListener,
                            public adnet::SecondaryShowListener {
  RV_COMPONENT(SecondaryAdsManager)

 public:
  static constexpr const char* BANNER_PLACEMENT = "banner";
  static constexpr const char* VIDEO_PLACEMENT = "video";
  /// One blank: the placement the network dashboard was set up with.
  static constexpr const char* REWARDED_VIDEO_PLACEMENT = " ";

  /// The shared instance; a destroyed one tests as none.
  inline static Ref<SecondaryAdsManager> Instance;
  /// Told every log line of the manager, before it is written to the log.
  inline static Event<const std::string&> OnDebugLog;

  static void DescribeOperations(Ops<SecondaryAdsManager>& ops);

  /// The game identifier the network is started with.
  std::string GAME_ID = "4410397";
  adnet::SecondaryBannerPosition bannerPosition = adnet::SecondaryBannerPosition::BottomCenter;
  bool testMode = true;
  /// State: what ToggleBanner did last.
  bool showBanner = false;

  void Initialize();
  void ShowBanner();
  void HideBanner();
  void ToggleBanner();
  void LoadRewardedAd();
  void ShowRewardedAd();
  void LoadNonRewardedAd();
  void ShowNonRewardedAd();
  void OnGameIDFieldChanged(const std::string& gameId);
  void ToggleTestMode(bool flag);
  /// Does nothing: a watched rewarded video is handled where the network reports it (OnShowComplete).
  void RewardGiven();

  void OnInitializationComplete() override;
  void OnInitializationFailed(adnet::SecondaryInitializationError error, const std::string& message) override;
  void OnAdLoaded(const std::string& placementId) override;
  void OnAdFailedToLoad(const std::string& placementId, adnet::SecondaryLoadError error,
                        const std::string& message) override;
  void OnShowFailure(const std::string& placementId, adnet::SecondaryShowError error,
                     const std::string& message) override;
  void OnShowStart(const std::string& placementId) override;
  void OnShowClick(const std::string& placementId) override;
  void OnShowComplete(const std::string& placementId, adnet::SecondaryShowCompletionState state) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // Buttons and scripts pass numbers: 0 is off, anything else on.
  void ToggleTestModeByNumber(int flag) { ToggleTestMode(flag != 0); }
  static void DebugLog(const std::string& text);
};

}  // namespace rv::ads
