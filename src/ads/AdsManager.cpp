/*
 * Keeps banners, interstitials and a rewarded ad loaded from the primary network, uses the
 * secondary network's placements as fallback, and turns a finished rewarded ad into one of three
 * events. Start claims the single instance, begins the consent steps and requests the first ads;
 * later answers fill the slots that the Show methods read. ShowAd records the reward type and car
 * before showing, because both networks' completion paths end in DispatchReward, which reads those
 * fields before they are cleared. The secondary network's ready flags are raised in OnAdLoaded and
 * lowered in OnShowComplete.
 */
#include "ads/AdsManager.h"

#include <sstream>
#include <utility>

#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/SecondaryAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "progress/ProgressKeys.h"

namespace rv::ads {

namespace {

// Gives empty text when there is no error, since an interstitial load also counts as failed when
// only the ad is null and its log line still needs a string.
std::string ErrorText(const std::optional<adnet::AdError>& error) {
  return error ? error->ToString() : std::string();
}

// A real number as the network's own reports print it: 1, 2.5, 0.25.
std::string RealText(double value) {
  // Default stream formatting drops trailing zeros, where std::to_string would turn 2.5 into
  // 2.500000.
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

const char* RewardTypeName(RewardType type) {
  switch (type) {
    case RewardType::None:
      return "None";
    case RewardType::Coins500:
      return "Coins500";
    case RewardType::UnlockCar:
      return "UnlockCar";
    case RewardType::DoubleReward:
      return "DoubleReward";
  }
  // Reached only by a value outside the four enumerators, all of which return above.
  return "None";
}

// The methods registered here take no arguments. ShowAd, which needs a reward type and perhaps a
// car, is not among them.
void AdsManager::DescribeOperations(Ops<AdsManager>& ops) {
  ops.Add("ShowSmallBanner", &AdsManager::ShowSmallBanner);
  ops.Add("HideSmallBanner", &AdsManager::HideSmallBanner);
  ops.Add("ShowLargeBanner", &AdsManager::ShowLargeBanner);
  ops.Add("HideLargeBanner", &AdsManager::HideLargeBanner);
  ops.Add("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
  ops.Add("ShowStaticInterstitialAd", &AdsManager::ShowStaticInterstitialAd);
  ops.Add("ShowInterstitialOrVideo", &AdsManager::ShowInterstitialOrVideo);
  ops.Add("ShowSecondaryInterstitial", &AdsManager::ShowSecondaryInterstitial);
  ops.Add("ShowSecondaryRewarded", &AdsManager::ShowSecondaryRewarded);
  ops.Add("CreateLargeBannerView", &AdsManager::CreateLargeBannerView);
  ops.Add("CreateSmallBannerView", &AdsManager::CreateSmallBannerView);
  ops.Add("LoadInterstitialAd", &AdsManager::LoadInterstitialAd);
  ops.Add("LoadInterstitialStaticAd", &AdsManager::LoadInterstitialStaticAd);
  ops.Add("LoadRewardedAd", &AdsManager::LoadRewardedAd);
  ops.Add("Initialize", &AdsManager::Initialize);
  ops.Add("ResetConsent", &AdsManager::ResetConsent);
}

void AdsManager::Start() {
  // One orchestrator per run: a copy in a later scene initialises nothing and goes.
  if (instance != nullptr && instance != this && !instance->Destroyed()) {
    // The whole game object goes, not just this component. Returning before any request leaves the
    // live instance as the one that talks to the networks.
    Destroy(&gameObject());
    return;
  }
  instance = this;
  DontDestroyOnLoad(&gameObject());

  Ref<AdsManager> self(this);
  adnet::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  adnet::ConsentService::Update(parameters, [self](std::optional<adnet::FormError> error) {
    if (self) {
      self->OnConsentInfoUpdated(error);
    }
  });
  // Ads are requested at once; nothing waits for the network to say it is ready.
  adnet::PrimaryAdNetwork::Initialize({});

  CreateLargeBannerView();
  CreateSmallBannerView();
  LoadInterstitialAd();
  LoadInterstitialStaticAd();
  LoadRewardedAd();

  // The network may already be running, since AdsInitializer starts it too. This component is then
  // not passed as initialization listener, which loses nothing because both of its initialization
  // callbacks are empty.
  if (!adnet::SecondaryAdNetwork::IsInitialized()) {
    adnet::SecondaryAdNetwork::Initialize(secondaryGameID, secondaryTestMode, this);
  }
  // Of the secondary placements only the rewarded one is requested here. The video placement
  // follows once a normal interstitial has loaded, or when one of the methods that show it asks
  // again.
  adnet::SecondaryAdNetwork::Load(secondaryRewardedPlacement, this);
}

void AdsManager::OnDestroy() {
  // A duplicate turned away in Start is destroyed while another instance is live, and must not
  // clear the pointer to that one.
  if (instance == this) {
    instance = nullptr;
  }
}

// Primary units are chosen here; secondary placements are used as configured, whatever
// `isTestMode` says.
std::string AdsManager::Unit(const std::string& configured, const char* testUnit) const {
  return isTestMode ? std::string(testUnit) : configured;
}

// --- consent -------------------------------------------------------------------------------------

void AdsManager::OnConsentInfoUpdated(const std::optional<adnet::FormError>& error) {
  if (error) {
    Log::Error("Consent information could not be updated: " + error->message);
    return;
  }
  // An answer given at an earlier launch stands: the player is not asked at every start.
  if (progress::kAdConsent.Exists()) {
    return;
  }
  Ref<AdsManager> self(this);
  adnet::ConsentService::LoadAndShowConsentFormIfRequired([self](std::optional<adnet::FormError> formError) {
    if (self) {
      self->OnConsentFormDismissed(formError);
    }
  });
}

void AdsManager::OnConsentFormDismissed(const std::optional<adnet::FormError>& error) {
  if (error) {
    Log::Error("Consent form error: " + error->message);
    return;
  }
  // Answered (either way): the service's status says it has what it needs, and that is kept.
  if (adnet::ConsentService::Status() == adnet::ConsentStatus::Obtained) {
    // OnConsentInfoUpdated tests only whether the key exists, so its presence matters there and
    // not the 1. With any other status nothing is stored, and a later launch goes on to the form
    // step again.
    progress::kAdConsent.Set(1);
  }
  if (adnet::ConsentService::IsConsentFormAvailable()) {
    LoadConsentForm();
  }
}

// Loading and showing form a loop through callbacks: a form that closes without an error calls
// this again. The loop ends when the status is no longer Required, when no form arrives, or when
// either step reports an error.
void AdsManager::LoadConsentForm() {
  Ref<AdsManager> self(this);
  adnet::ConsentService::LoadConsentForm(
      [self](std::shared_ptr<adnet::ConsentForm> form, std::optional<adnet::FormError> error) {
        if (!self) {
          return;
        }
        if (error) {
          Log::Error("Consent form could not be loaded: " + error->message);
          return;
        }
        // The member shares ownership, so the form outlives this callback while its Show is still
        // unanswered. The next successful load replaces it.
        self->_consentForm = form;
        if (adnet::ConsentService::Status() != adnet::ConsentStatus::Required || form == nullptr) {
          return;
        }
        // While consent stays required every answer brings a fresh form.
        form->Show([self](std::optional<adnet::FormError> showError) {
          if (!self) {
            return;
          }
          if (showError) {
            Log::Error("Consent form could not be shown: " + showError->message);
            return;
          }
          self->LoadConsentForm();
        });
      });
}

// Both records have to go. With only the service reset, the stored key would still make
// OnConsentInfoUpdated return before the form step.
void AdsManager::ResetConsent() {
  adnet::ConsentService::Reset();
  progress::kAdConsent.Delete();
}

// --- banners -------------------------------------------------------------------------------------

std::unique_ptr<adnet::BannerView> AdsManager::CreateBannerView(std::unique_ptr<adnet::BannerView> old,
                                                                const std::string& unit, adnet::AdSize size,
                                                                adnet::AdPosition position) {
  // The old view is destroyed before its successor is built, so the two never compete for one
  // screen position. It is null on the first call.
  if (old != nullptr) {
    old->Destroy();
  }
  auto view = std::make_unique<adnet::BannerView>(unit, size, position);
  view->LoadAd(adnet::AdRequest{});
  // Hidden until a screen asks for it.
  view->Hide();
  return view;
}

// Moving the member out hands the old view to CreateBannerView, which owns it from then on; the
// assignment installs the new one.
void AdsManager::CreateLargeBannerView() {
  largeBannerView = CreateBannerView(std::move(largeBannerView),
                                     Unit(largeBannerId, adnet::PrimaryAdNetwork::kTestBannerUnit),
                                     adnet::AdSize::MediumRectangle(), adnet::AdPosition::BottomRight);
}

void AdsManager::CreateSmallBannerView() {
  smallBannerView = CreateBannerView(std::move(smallBannerView),
                                     Unit(smallBannerId, adnet::PrimaryAdNetwork::kTestBannerUnit),
                                     adnet::AdSize::Banner(), adnet::AdPosition::TopRight);
}

// Does nothing until a small banner exists. Showing requests no ad, because CreateBannerView
// already did that.
void AdsManager::ShowSmallBanner() {
  if (smallBannerView != nullptr) {
    smallBannerView->Show();
  }
}

void AdsManager::HideSmallBanner() {
  if (smallBannerView != nullptr) {
    smallBannerView->Hide();
  }
}

void AdsManager::ShowLargeBanner() {
  if (largeBannerView != nullptr) {
    largeBannerView->Show();
  }
}

void AdsManager::HideLargeBanner() {
  if (largeBannerView != nullptr) {
    largeBannerView->Hide();
  }
}

// --- interstitials -------------------------------------------------------------------------------

void AdsManager::LoadInterstitialAd() {
  RequestInterstitial(false);
}

void AdsManager::LoadInterstitialStaticAd() {
  RequestInterstitial(true);
}

// The normal and the static interstitial load alike; only a normal one also asks for the secondary
// video placement.
void AdsManager::RequestInterstitial(bool isStatic) {
  adnet::AdRequest request;
  std::shared_ptr<adnet::InterstitialAd>& slot = isStatic ? staticinterstitial : interstitial;
  if (slot != nullptr) {
    // The old ad is released before the new request goes out, so the slot is empty while loading.
    // A failed load leaves it empty, and the Show methods then report or fall back until a later
    // request succeeds.
    slot->Destroy();
    slot.reset();
  }
  Ref<AdsManager> self(this);
  adnet::InterstitialAd::Load(
      isStatic ? Unit(staticinterstitialId, adnet::PrimaryAdNetwork::kTestInterstitialUnit)
               : Unit(interstitialId, adnet::PrimaryAdNetwork::kTestInterstitialUnit),
      request,
      [self, isStatic](std::shared_ptr<adnet::InterstitialAd> ad, std::optional<adnet::AdError> error) {
        if (!self) {
          return;
        }
        if (ad == nullptr || error) {
          Log::Error("interstitial ad failed to load an ad with error : " + ErrorText(error));
          return;
        }
        // Has to come before the move below, which leaves `ad` null.
        Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
        (isStatic ? self->staticinterstitial : self->interstitial) = std::move(ad);
        if (!isStatic) {
          adnet::SecondaryAdNetwork::Load(self->secondaryVideoPlacement, self.Get());
        }
      });
}

void AdsManager::ShowInterstitialAd() {
  ShowInterstitial(false);
}

void AdsManager::ShowStaticInterstitialAd() {
  ShowInterstitial(true);
}

void AdsManager::ShowInterstitial(bool isStatic) {
  const std::shared_ptr<adnet::InterstitialAd>& ad = isStatic ? staticinterstitial : interstitial;
  if (ad == nullptr || !ad->CanShowAd()) {
    Log::Error("Interstitial ad is not ready yet.");
    return;
  }
  Log::Info("Showing interstitial ad.");
  ad->Show();
  // `ad` is a reference to the slot, and this call empties the slot, so `ad` must not be used
  // after it. Passing `isStatic` on puts the replacement in the same slot.
  RequestInterstitial(isStatic);
}

// Tries the normal interstitial first, then the secondary video. With no interstitial and the
// video flag true, the video is shown and requested again; with the flag false nothing is shown,
// but both networks are asked to load so that a later call can succeed.
void AdsManager::ShowInterstitialOrVideo() {
  if (interstitial != nullptr && interstitial->CanShowAd()) {
    Log::Info("Showing interstitial ad.");
    interstitial->Show();
    LoadInterstitialAd();
    return;
  }
  if (isSecondaryVideoReady) {
    adnet::SecondaryAdNetwork::Show(secondaryVideoPlacement, this);
  } else {
    LoadInterstitialAd();
  }
  adnet::SecondaryAdNetwork::Load(secondaryVideoPlacement, this);
}

void AdsManager::ShowSecondaryInterstitial() {
  // The flag starts out true, so the first call passes even before a load has been reported. It is
  // not lowered here but in OnShowComplete, when the network reports the end of the show.
  if (!isSecondaryVideoReady) {
    return;
  }
  adnet::SecondaryAdNetwork::Show(secondaryVideoPlacement, this);
  adnet::SecondaryAdNetwork::Load(secondaryVideoPlacement, this);
}

// --- rewarded ads --------------------------------------------------------------------------------

void AdsManager::LoadRewardedAd() {
  if (_rewardedAd != nullptr) {
    _rewardedAd->Destroy();
    _rewardedAd.reset();
  }
  Log::Info("Loading rewarded ad...");
  Ref<AdsManager> self(this);
  adnet::RewardedAd::Load(
      Unit(Rewarded_Id, adnet::PrimaryAdNetwork::kTestRewardedUnit), adnet::AdRequest{},
      [self](std::shared_ptr<adnet::RewardedAd> ad, std::optional<adnet::AdError> error) {
        if (!self) {
          return;
        }
        // Error and null ad are tested apart to give each its own message; after either one
        // `_rewardedAd` is not set.
        if (error) {
          Log::Error("Rewarded ad failed to load: " + error->ToString());
          return;
        }
        if (ad == nullptr) {
          Log::Error("Rewarded ad returned null.");
          return;
        }
        Log::Info("Rewarded ad loaded.");
        // The handlers only log, so they hold nothing of the orchestrator.
        ad->OnAdPaid.Subscribe([](adnet::AdValue value) {
          Log::Info("Ad paid: " + std::to_string(value.valueMicros) + " " + value.currencyCode);
        });
        ad->OnAdImpressionRecorded.Subscribe([] { Log::Info("Ad impression recorded."); });
        ad->OnAdClicked.Subscribe([] { Log::Info("Ad clicked."); });
        ad->OnAdFullScreenContentOpened.Subscribe([] { Log::Info("Ad opened."); });
        ad->OnAdFullScreenContentClosed.Subscribe([] { Log::Info("Ad closed."); });
        ad->OnAdFullScreenContentFailed.Subscribe(
            [](adnet::AdError showError) { Log::Error("Ad failed to show: " + showError.ToString()); });
        // Stored last, with the handlers already subscribed, so an ad that ShowAd finds here has
        // its logging in place.
        self->_rewardedAd = std::move(ad);
      });
}

// The primary ad wins when both networks are ready. True means that a show was requested, not that
// a reward was earned: the payout comes later, through OnUserEarnedReward or OnShowComplete.
bool AdsManager::ShowAd(RewardType rewardType, const std::optional<std::string>& carId) {
  // A car is kept for UnlockCar alone. A call with Coins500 and a car stores nothing, and also
  // wipes a car left by an earlier request.
  _pendingCarId = rewardType == RewardType::UnlockCar ? carId : std::nullopt;
  if (_rewardedAd != nullptr && _rewardedAd->CanShowAd()) {
    // Set before Show because the network's reward does not carry our RewardType; DispatchReward
    // finds it in this field.
    _currentRewardType = rewardType;
    Log::Info(std::string("Showing ad for: ") + RewardTypeName(rewardType));
    Ref<AdsManager> self(this);
    _rewardedAd->Show([self](adnet::Reward reward) {
      if (self) {
        self->OnUserEarnedReward(reward);
      }
    });
    return true;
  }
  if (isSecondaryRewardedReady) {
    _currentRewardType = rewardType;
    // No callback is passed here, unlike the primary path: the outcome arrives at OnShowComplete.
    adnet::SecondaryAdNetwork::Show(secondaryRewardedPlacement, this);
    return true;
  }
  Log::Warning("Ad not ready.");
  return false;
}

void AdsManager::ShowSecondaryRewarded() {
  if (isSecondaryRewardedReady) {
    adnet::SecondaryAdNetwork::Show(secondaryRewardedPlacement, this);
  }
}

// The network's amount and type are only logged; which event is raised depends on
// `_currentRewardType`. The fields are cleared after DispatchReward because it reads them, and
// then a new ad is requested to replace the used one.
void AdsManager::OnUserEarnedReward(const adnet::Reward& reward) {
  Log::Info("Ad completed. Reward: " + RealText(reward.amount) + " " + reward.type);
  DispatchReward();
  _currentRewardType = RewardType::None;
  _pendingCarId.reset();
  LoadRewardedAd();
}

void AdsManager::DispatchReward() {
  switch (_currentRewardType) {
    case RewardType::DoubleReward:
      OnDoubleReward.Invoke();
      break;
    case RewardType::UnlockCar:
      // The unset case is tested first, which keeps the dereference valid. An unset or empty car
      // raises no event, so subscribers of OnCarUnlocked get a non-empty identifier from here.
      if (!_pendingCarId || _pendingCarId->empty()) {
        Log::Warning("No car ID provided for UnlockCar.");
      } else {
        OnCarUnlocked.Invoke(*_pendingCarId);
      }
      break;
    case RewardType::Coins500:
      OnCoinsRewarded.Invoke();
      break;
    // Both completion paths return the type to None after paying, so a repeated completion with no
    // new ShowAd between raises no second event.
    case RewardType::None:
      break;
  }
}

// Pays and clears as the primary path does, but requests no ad, since OnShowComplete reloads the
// placement once this returns.
void AdsManager::OnAdRewarded_Secondary() {
  DispatchReward();
  _pendingCarId.reset();
  _currentRewardType = RewardType::None;
}

// --- the secondary network -----------------------------------------------------------------------

void AdsManager::Initialize() {
  adnet::SecondaryAdNetwork::Initialize(secondaryGameID, isTestMode, this);
}

void AdsManager::OnAdLoaded(const std::string& placementId) {
  // Reports for other placements are ignored. Should both settings hold the same identifier, the
  // rewarded branch takes it.
  if (placementId == secondaryRewardedPlacement) {
    isSecondaryRewardedReady = true;
  } else if (placementId == secondaryVideoPlacement) {
    isSecondaryVideoReady = true;
  }
}

void AdsManager::OnShowComplete(const std::string& placementId, adnet::SecondaryShowCompletionState state) {
  if (placementId == secondaryRewardedPlacement) {
    // Lowered before the payout, so a subscriber that calls ShowAd from its handler does not find
    // the finished ad marked ready. OnAdLoaded raises it again after the reload.
    isSecondaryRewardedReady = false;
    // Only Completed pays. Any other state is logged, and the placement is reloaded either way.
    if (state == adnet::SecondaryShowCompletionState::Completed) {
      Log::Info("Secondary rewarded ad completed.");
      OnAdRewarded_Secondary();
    } else {
      Log::Warning(std::string("Secondary rewarded ad did not complete: ") + adnet::StateName(state));
    }
    adnet::SecondaryAdNetwork::Load(secondaryRewardedPlacement, this);
  } else if (placementId == secondaryVideoPlacement) {
    // The video placement carries no reward, so `state` is not looked at.
    isSecondaryVideoReady = false;
    adnet::SecondaryAdNetwork::Load(secondaryVideoPlacement, this);
  }
}

}  // namespace rv::ads
