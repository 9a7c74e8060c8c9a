/*
 * Offers a rewarded video on the secondary ad network and adds one to a stored counter for the car
 * on display when it is watched to the end. Control moves through the network's callbacks: a
 * delayed first load, a button enabled by the load, a show started by the click, then the credit
 * and a new load. `once` is opened by a load and closed by a credit, while `clickHandler_`
 * remembers whether the button is already wired.
 */
#include "ads/Rewarded.h"

#include "ads/CarOnDisplay.h"
#include "platform/ads/SecondaryAdNetwork.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"

namespace rv::ads {

// "loadrewared" is also the string Start hands to Invoke, and "ShowAd" the one given to the
// button, so the names must stay equal.
void Rewarded::DescribeOperations(Ops<Rewarded>& ops) {
  ops.Add("LoadAd", &Rewarded::LoadAd);
  ops.Add("ShowAd", &Rewarded::ShowAd);
  ops.Add("CarRewarded", &Rewarded::CarRewarded);
  ops.Add("loadrewared", &Rewarded::loadrewared);
}

void Rewarded::Awake() {
  // Only the shared pointer depends on this test; a component that does not become the instance
  // still runs its own cycle.
  if (instance == nullptr || instance->Destroyed()) {
    instance = this;
  }
  _adUnitId = _androidAdUnitId;
  if (Button* button = _showAdButton.Get()) {
    button->interactable = false;
  }
}

void Rewarded::Start() {
  Invoke("loadrewared", kFirstLoadDelay);
}

void Rewarded::OnDestroy() {
  if (Button* button = _showAdButton.Get()) {
    button->onClick.RemoveAllListeners();
  }
  clickHandler_ = 0;
  // A component that never became the instance must not clear the pointer to the one that did.
  if (instance == this) {
    instance = nullptr;
  }
}

void Rewarded::loadrewared() {
  LoadAd();
}

void Rewarded::LoadAd() {
  Log::Info("Loading Ad: " + _adUnitId);
  adnet::SecondaryAdNetwork::Load(_adUnitId, this);
}

void Rewarded::ShowAd() {
  if (Button* button = _showAdButton.Get()) {
    button->interactable = false;
  }
  // Not checked for a loaded video: the network reports a show failure, which is logged.
  adnet::SecondaryAdNetwork::Show(_adUnitId, this);
}

void Rewarded::OnAdLoaded(const std::string& placementId) {
  Log::Info("Ad Loaded: " + placementId);
  if (placementId == _adUnitId) {
    if (Button* button = _showAdButton.Get()) {
      // The handler stays attached between videos and only `interactable` changes, so later loads
      // must not attach it again.
      if (clickHandler_ == 0) {
        clickHandler_ = button->onClick.AddListener(*this, "ShowAd");
      }
      button->interactable = true;
    }
  }
  once = true;
}

void Rewarded::OnAdFailedToLoad(const std::string& placementId, adnet::SecondaryLoadError error,
                                const std::string& message) {
  Log::Info("Error loading Ad Unit " + placementId + ": " + adnet::ErrorName(error) + " - " + message);
}

void Rewarded::OnShowFailure(const std::string& placementId, adnet::SecondaryShowError error,
                             const std::string& message) {
  Log::Info("Error showing Ad Unit " + placementId + ": " + adnet::ErrorName(error) + " - " + message);
}

void Rewarded::OnShowComplete(const std::string& placementId, adnet::SecondaryShowCompletionState state) {
  // A skipped video or another placement ends here, with neither a credit nor a reload.
  if (placementId != _adUnitId || state != adnet::SecondaryShowCompletionState::Completed) {
    return;
  }
  const int watched = progress::kWatched.Get(0);
  Log::Info("Rewarded ad watched to the end; watched " + std::to_string(watched));
  CarRewarded();
  // Loading comes after CarRewarded, which needs `once` as the finished video's load left it; the
  // new load opens it for the next video.
  adnet::SecondaryAdNetwork::Load(_adUnitId, this);
}

void Rewarded::CarRewarded() {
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
  // Counters are numbered one below the garage position: position 3 uses CarKey(2), so a stored 0
  // becomes 1. Position 1 has no counter here, but it still reaches the line that clears `once`.
  if (position >= 2 && position <= 6) {
    const progress::IntKey counter = progress::CarKey(position - 1);
    counter.Set(counter.Get(0) + 1);
  }
  once = false;
}

}  // namespace rv::ads
