/*
 * Ties one banner view to one simulator slot. The constructor reserves the slot, LoadAd asks for
 * an answer that marks it loaded, and Show and Hide switch its visibility until Destroy gives it
 * back. Callbacks capture this together with a weak reference to life_, and test that reference
 * before touching any member.
 */
#include "platform/ads/BannerView.h"

#include <utility>

#include "platform/ads/AdNetworkSimulator.h"
#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/PrimaryLoad.h"
#include "platform/ads/SimulatorLookup.h"
#include "platform/core/Log.h"

namespace rv::adnet {

BannerView::BannerView(std::string unit, AdSize size, AdPosition position)
    : unit_(std::move(unit)), size_(size), position_(position) {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  if (sim == nullptr) {
    Log::Warning("[ads] banner " + unit_ + ": no engine running, not placed");
    return;
  }
  slot_ = sim->AddBanner(unit_, size_, position_, PrimaryAdNetwork::IsTestUnit(unit_));
  std::weak_ptr<char> life = life_;
  sim->SetBannerClickHandler(slot_, [this, life] {
    if (!life.expired() && !destroyed_) {
      OnAdClicked.Invoke();
    }
  });
}

BannerView::~BannerView() {
  Destroy();
}

void BannerView::LoadAd(const AdRequest& request) {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  // A view built without an engine keeps slot_ at -1, so its loads stay refused even if an engine
  // starts later.
  if (destroyed_ || sim == nullptr || slot_ < 0) {
    Log::Warning("[ads] banner " + unit_ + ": load refused, the banner is gone");
    return;
  }
  Log::Info("[ads] load banner " + unit_ + detail::KeywordsText(request));
  std::weak_ptr<char> life = life_;
  sim->PostAnswer([this, life, sim] {
    if (life.expired() || destroyed_) {
      return;
    }
    // The outcome is read when the answer arrives, so a change made after the request still
    // counts.
    const LoadOutcome outcome = sim->OutcomeFor(unit_);
    if (outcome == LoadOutcome::Fill) {
      Log::Info("[ads] load " + unit_ + ": fill");
      loaded_ = true;
      sim->SetBannerLoaded(slot_, true);
      OnBannerAdLoaded.Invoke();
      return;
    }
    const bool noFill = outcome == LoadOutcome::NoFill;
    Log::Info("[ads] load " + unit_ + (noFill ? ": no fill" : ": error"));
    // A failed refresh keeps the ad the slot already shows, as the network does.
    OnBannerAdLoadFailed.Invoke(noFill ? AdError{3, "No fill."}
                                       : AdError{detail::kNetworkErrorCode, "Network error."});
  });
}

void BannerView::Show() {
  visible_ = true;
  if (AdNetworkSimulator* sim = detail::ExistingSimulator(); sim != nullptr && !destroyed_ && slot_ >= 0) {
    sim->SetBannerVisible(slot_, true);
  }
}

void BannerView::Hide() {
  visible_ = false;
  if (AdNetworkSimulator* sim = detail::ExistingSimulator(); sim != nullptr && !destroyed_ && slot_ >= 0) {
    sim->SetBannerVisible(slot_, false);
  }
}

void BannerView::Destroy() {
  // The destructor calls this too, so a second call must not remove the slot again.
  if (destroyed_) {
    return;
  }
  destroyed_ = true;
  visible_ = false;
  if (AdNetworkSimulator* sim = detail::ExistingSimulator(); sim != nullptr && slot_ >= 0) {
    sim->RemoveBanner(slot_);
  }
  slot_ = -1;
}

bool BannerView::OnScreen() const {
  // Show still sets visible_ after Destroy, and loaded_ is not cleared there, so destroyed_ has to
  // be tested as well.
  return !destroyed_ && visible_ && loaded_;
}

}  // namespace rv::adnet
