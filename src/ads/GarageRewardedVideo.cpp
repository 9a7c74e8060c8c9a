/*
 * Runs a cycle of load, show, credit and reload for one placement of the secondary ad network.
 * Start schedules the first load by operation name, a load of that placement enables the button,
 * and a click on it runs ShowAd. A show watched to its end goes to CarRewarded and then straight
 * to the next load. The flag `once` ties credits to loads, so the order of those two steps
 * matters. Awake has to set `_adUnitId` first, because the loads, the shows and the callback
 * checks depend on it.
 */
#include "ads/GarageRewardedVideo.h"

#include "ads/CarOnDisplay.h"
#include "platform/ads/SecondaryAdNetwork.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"

namespace rv::ads {

// Start and OnAdLoaded refer to "loadrewared" and "ShowAd" by these strings, so a rename has to be
// made in both places.
void GarageRewardedVideo::DescribeOperations(Ops<GarageRewardedVideo>& ops) {
  ops.Add("LoadAd", &GarageRewardedVideo::LoadAd);
  ops.Add("ShowAd", &GarageRewardedVideo::ShowAd);
  ops.Add("CarRewarded", &GarageRewardedVideo::CarRewarded);
  ops.Add("loadrewared", &GarageRewardedVideo::loadrewared);
}

void GarageRewardedVideo::Awake() {
  // A second component leaves a live instance in place but still sets up its own placement and
  // button below.
  if (instance == nullptr || instance->Destroyed()) {
    instance = this;
  }
  _adUnitId = _androidAdUnitId;
  if (Button* button = _showAdButton.Get()) {
    button->interactable = false;
  }
}

void GarageRewardedVideo::Start() {
  Invoke("loadrewared", kFirstLoadDelay);
}

void GarageRewardedVideo::OnDestroy() {
  if (Button* button = _showAdButton.Get()) {
    button->onClick.RemoveAllListeners();
  }
  // Zero is what OnAdLoaded takes to mean that no handler is attached, so it is reset together
  // with the removal above.
  clickHandler_ = 0;
  if (instance == this) {
    instance = nullptr;
  }
}

void GarageRewardedVideo::loadrewared() {
  LoadAd();
}

void GarageRewardedVideo::LoadAd() {
  Log::Info("Loading Ad: " + _adUnitId);
  adnet::SecondaryAdNetwork::Load(_adUnitId, this);
}

void GarageRewardedVideo::ShowAd() {
  if (Button* button = _showAdButton.Get()) {
    button->interactable = false;
  }
  // Not checked for a loaded video: the network reports a show failure, which is logged.
  adnet::SecondaryAdNetwork::Show(_adUnitId, this);
}

void GarageRewardedVideo::OnAdLoaded(const std::string& placementId) {
  Log::Info("Ad Loaded: " + placementId);
  if (placementId == _adUnitId) {
    if (Button* button = _showAdButton.Get()) {
      // Every reload passes here too; without this check a second load would add a second handler,
      // and one click would run ShowAd twice.
      if (clickHandler_ == 0) {
        clickHandler_ = button->onClick.AddListener(*this, "ShowAd");
      }
      button->interactable = true;
    }
  }
  once = true;
}

void GarageRewardedVideo::OnAdFailedToLoad(const std::string& placementId, adnet::SecondaryLoadError error,
                                           const std::string& message) {
  Log::Info("Error loading Ad Unit " + placementId + ": " + adnet::ErrorName(error) + " - " + message);
}

void GarageRewardedVideo::OnShowFailure(const std::string& placementId, adnet::SecondaryShowError error,
                                        const std::string& message) {
  Log::Info("Error showing Ad Unit " + placementId + ": " + adnet::ErrorName(error) + " - " + message);
}

void GarageRewardedVideo::OnShowComplete(const std::string& placementId,
                                         adnet::SecondaryShowCompletionState state) {
  if (placementId != _adUnitId || state != adnet::SecondaryShowCompletionState::Completed) {
    return;
  }
  const int watched = progress::kWatched.Get(0);
  Log::Info("Rewarded ad watched to the end; watched " + std::to_string(watched));
  // The credit comes before the reload: a successful load sets `once` to true, and crediting after
  // it would use up the new video's gate.
  CarRewarded();
  adnet::SecondaryAdNetwork::Load(_adUnitId, this);
}

void GarageRewardedVideo::CarRewarded() {
  if (!once) {
    return;
  }
  const CarOnDisplay* garage = CarOnDisplay::garage;
  if (garage == nullptr) {
    // Nothing to credit without the garage; the gate stays open for a video watched in it.
    Log::Warning("A rewarded car video finished with no garage open: nothing credited.");
    return;
  }
  const int position = garage->GaragePositionOnDisplay();
  // Position 2 maps to CarKey(1) and position 6 to CarKey(5). With position 4 and a stored count
  // of 2, CarKey(3) becomes 3. Position 1 adds nothing, yet the gate below still closes.
  if (position >= 2 && position <= 6) {
    const progress::IntKey counter = progress::CarKey(position - 1);
    counter.Set(counter.Get(0) + 1);
  }
  once = false;
}

}  // namespace rv::ads
