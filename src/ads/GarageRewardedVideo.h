#pragma once

#include <string>

#include "platform/ads/SecondaryAdListeners.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace rv::ads {

/// The garage's rewarded video on the secondary network: each video watched to its end adds one to
/// the ad counter of the car on display. It loads its placement shortly after the garage opens, arms
/// the watch button once the video is ready, and credits at most once per load.
class GarageRewardedVideo : public Component,
                            public adnet::SecondaryLoadListener,
                            public adnet::SecondaryShowListener {
  RV_COMPONENT_NAMED(GarageRewardedVideo, "Rewarded")

 public:
  static void DescribeOperations(Ops<GarageRewardedVideo>& ops);

  /// Seconds of game time from the garage's start to the first load.
  static constexpr float kFirstLoadDelay = 1.5f;

  /// The shared instance: the first one made while no live one exists.
  inline static GarageRewardedVideo* instance = nullptr;

  /// The watch button.
  Ref<Button> _showAdButton;
  std::string _androidAdUnitId = "Rewarded_Android";
  std::string _iOSAdUnitId = "Rewarded_iOS";
  /// The placement in use.
  std::string _adUnitId;
  /// A credit may be given: cleared by a credit, set again by every successful load.
  bool once = true;

  void LoadAd();
  void ShowAd();
  void CarRewarded();
  void loadrewared();

  void OnAdLoaded(const std::string& placementId) override;
  void OnAdFailedToLoad(const std::string& placementId, adnet::SecondaryLoadError error,
                        const std::string& message) override;
  void OnShowFailure(const std::string& placementId, adnet::SecondaryShowError error,
                     const std::string& message) override;
  void OnShowStart(const std::string& /*placementId*/) override {}
  void OnShowClick(const std::string& /*placementId*/) override {}
  void OnShowComplete(const std::string& placementId, adnet::SecondaryShowCompletionState state) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The click handler is added on the first successful load only: one click, one show.
  SubscriptionId clickHandler_ = 0;
};

}  // namespace rv::ads
