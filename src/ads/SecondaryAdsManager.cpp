/*
 * Keeps one component alive across scenes as the front of the secondary ad network. Start settles
 * which copy survives and initializes the network if that has not been done; the success callback
 * then requests the first two videos, and each finished show requests both again. The show and
 * banner methods pass straight through to the network, whose answers come back through the
 * listener callbacks. Those callbacks report through DebugLog, which tells the OnDebugLog
 * subscribers before it writes to the log.
 */
#include "ads/SecondaryAdsManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace rv::ads {

using adnet::SecondaryAdNetwork;

void SecondaryAdsManager::DescribeOperations(Ops<SecondaryAdsManager>& ops) {
  ops.Add("Initialize", &SecondaryAdsManager::Initialize);
  ops.Add("ShowBanner", &SecondaryAdsManager::ShowBanner);
  ops.Add("HideBanner", &SecondaryAdsManager::HideBanner);
  ops.Add("ToggleBanner", &SecondaryAdsManager::ToggleBanner);
  ops.Add("LoadRewardedAd", &SecondaryAdsManager::LoadRewardedAd);
  ops.Add("ShowRewardedAd", &SecondaryAdsManager::ShowRewardedAd);
  ops.Add("LoadNonRewardedAd", &SecondaryAdsManager::LoadNonRewardedAd);
  ops.Add("ShowNonRewardedAd", &SecondaryAdsManager::ShowNonRewardedAd);
  ops.Add("OnGameIDFieldChanged", &SecondaryAdsManager::OnGameIDFieldChanged);
  // This name leads to the version taking a number, which turns it into the bool that
  // ToggleTestMode expects.
  ops.Add("ToggleTestMode", &SecondaryAdsManager::ToggleTestModeByNumber);
  ops.Add("RewardGiven", &SecondaryAdsManager::RewardGiven);
}

void SecondaryAdsManager::Start() {
  SecondaryAdsManager* live = Instance.Get();
  // A surplus copy destroys its whole game object and returns before it touches Instance or the
  // network, so the first copy's state stays as it was.
  if (live != nullptr && live != this && !live->Destroyed()) {
    Destroy(&gameObject());
    return;
  }
  Instance = this;
  // Without this the object would go away with its scene, and the next scene's copy would take
  // over with its own settings.
  DontDestroyOnLoad(&gameObject());
  if (!SecondaryAdNetwork::IsInitialized()) {
    Initialize();
  }
}

void SecondaryAdsManager::OnDestroy() {
  // The surplus copies removed by Start also pass through here; the comparison keeps them from
  // clearing the surviving instance.
  if (Instance.Get() == this) {
    Instance.Reset();
  }
}

void SecondaryAdsManager::DebugLog(const std::string& text) {
  OnDebugLog.Invoke(text);
  Log::Info(text);
}

void SecondaryAdsManager::Initialize() {
  // Support only decides whether this line is logged; the network is initialized either way.
  if (SecondaryAdNetwork::IsSupported()) {
    DebugLog(SecondaryAdNetwork::PlatformName() + " is supported by the ad network");
  }
  // GAME_ID and testMode are handed over at this moment, so a change made through
  // OnGameIDFieldChanged or ToggleTestMode is passed on only by another Initialize call.
  SecondaryAdNetwork::Initialize(GAME_ID, testMode, this);
}

void SecondaryAdsManager::ShowBanner() {
  // The position is set before each show, so a changed `bannerPosition` is picked up by the next
  // ShowBanner.
  SecondaryAdNetwork::SetBannerPosition(bannerPosition);
  SecondaryAdNetwork::ShowBanner(BANNER_PLACEMENT);
}

void SecondaryAdsManager::HideBanner() {
  SecondaryAdNetwork::HideBanner();
}

void SecondaryAdsManager::ToggleBanner() {
  // Starting from false, the first call shows the banner and the second hides it. ShowBanner and
  // HideBanner called directly do not move this flag.
  showBanner = !showBanner;
  if (showBanner) {
    ShowBanner();
  } else {
    HideBanner();
  }
}

void SecondaryAdsManager::LoadRewardedAd() {
  SecondaryAdNetwork::Load(REWARDED_VIDEO_PLACEMENT, this);
}

void SecondaryAdsManager::ShowRewardedAd() {
  SecondaryAdNetwork::Show(REWARDED_VIDEO_PLACEMENT, this);
}

void SecondaryAdsManager::LoadNonRewardedAd() {
  SecondaryAdNetwork::Load(VIDEO_PLACEMENT, this);
}

void SecondaryAdsManager::ShowNonRewardedAd() {
  SecondaryAdNetwork::Show(VIDEO_PLACEMENT, this);
}

void SecondaryAdsManager::OnGameIDFieldChanged(const std::string& gameId) {
  GAME_ID = gameId;
}

void SecondaryAdsManager::ToggleTestMode(bool flag) {
  testMode = flag;
}

void SecondaryAdsManager::RewardGiven() {}

// The first loads are requested here rather than in Start, because the network has to finish
// initializing first.
void SecondaryAdsManager::OnInitializationComplete() {
  DebugLog("Init Success");
  LoadNonRewardedAd();
  LoadRewardedAd();
}

void SecondaryAdsManager::OnInitializationFailed(adnet::SecondaryInitializationError error,
                                                 const std::string& message) {
  DebugLog(std::string("Init Failed: [") + adnet::ErrorName(error) + "]: " + message);
}

void SecondaryAdsManager::OnAdLoaded(const std::string& placementId) {
  DebugLog("Load Success: " + placementId);
}

void SecondaryAdsManager::OnAdFailedToLoad(const std::string& placementId, adnet::SecondaryLoadError error,
                                           const std::string& message) {
  DebugLog("Load Failed: [" + placementId + ":" + adnet::ErrorName(error) + "] " + message);
}

void SecondaryAdsManager::OnShowFailure(const std::string& placementId, adnet::SecondaryShowError error,
                                        const std::string& message) {
  DebugLog("OnShowFailure: [" + placementId + ":" + adnet::ErrorName(error) + "] " + message);
}

void SecondaryAdsManager::OnShowStart(const std::string& placementId) {
  DebugLog("OnShowStart: " + placementId);
}

void SecondaryAdsManager::OnShowClick(const std::string& placementId) {
  DebugLog("OnShowClick: " + placementId);
}

void SecondaryAdsManager::OnShowComplete(const std::string& placementId,
                                         adnet::SecondaryShowCompletionState state) {
  DebugLog("OnShowComplete: [" + placementId + "]: " + adnet::StateName(state));
  // Both videos are requested again whichever placement ended and however it ended, so a skipped
  // show is followed by a reload too.
  LoadNonRewardedAd();
  LoadRewardedAd();
  // An interstitial, or a rewarded video closed early, leaves the time scale as it is.
  if (placementId == REWARDED_VIDEO_PLACEMENT && state == adnet::SecondaryShowCompletionState::Completed) {
    DebugLog("rewared Player");
    // The game may have been paused behind the video; the reward brings it back to speed.
    Time::SetTimeScale(1.0f);
  }
}

}  // namespace rv::ads
