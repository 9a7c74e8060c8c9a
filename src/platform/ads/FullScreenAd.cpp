#include "platform/ads/FullScreenAd.h"

#include <utility>

#include "platform/ads/AdNetworkSimulator.h"
#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/PrimaryLoad.h"
#include "platform/core/Log.h"

namespace rv::adnet {
namespace {

std::uint64_t g_nextResponse = 1;

// The ad, while it may still tell its events: not released by the game and not destroyed.
std::shared_ptr<FullScreenAd> Live(const std::weak_ptr<FullScreenAd>& weak) {
  std::shared_ptr<FullScreenAd> ad = weak.lock();
  return ad != nullptr && !ad->Destroyed() ? ad : nullptr;
}

}  // namespace

FullScreenAd::FullScreenAd(std::string unit, std::string kind, bool rewarded)
    : unit_(std::move(unit)),
      kind_(std::move(kind)),
      rewarded_(rewarded),
      response_{"sim-" + std::to_string(g_nextResponse++), "HouseAdapter"} {}

bool FullScreenAd::CanShowAd() const {
  return !shown_ && !destroyed_;
}

void FullScreenAd::Destroy() {
  if (!destroyed_) {
    Log::Info("[ads] " + unit_ + ": destroyed");
  }
  destroyed_ = true;
}

void FullScreenAd::Present(std::function<void()> rewardEarned) {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  if (sim == nullptr) {
    Log::Warning("[ads] show " + unit_ + ": no engine running, not shown");
    return;
  }
  const std::weak_ptr<FullScreenAd> weak = weak_from_this();
  // A refused show is told even for a destroyed ad: the game asked for it and waits for an answer.
  auto refuse = [sim, weak, this](const std::string& why) {
    Log::Info("[ads] show " + unit_ + ": failed, " + why);
    sim->Post(
        [weak, why] {
          if (std::shared_ptr<FullScreenAd> ad = weak.lock()) {
            ad->OnAdFullScreenContentFailed.Invoke(AdError{detail::kShowErrorCode, why});
          }
        },
        0.0f);
  };
  if (destroyed_) {
    refuse("The ad was destroyed.");
    return;
  }
  if (shown_) {
    refuse("The ad has already been shown.");
    return;
  }

  Presentation p;
  p.network = "Primary network";
  p.unit = unit_;
  p.kind = kind_;
  p.rewarded = rewarded_;
  p.testAd = PrimaryAdNetwork::IsTestUnit(unit_);
  p.opened = [weak, paid = sim->Settings().paidPerImpression] {
    // Each step looks again: a handler may destroy the ad, after which it tells nothing more.
    if (auto ad = Live(weak)) {
      ad->OnAdFullScreenContentOpened.Invoke();
    }
    if (auto ad = Live(weak)) {
      ad->OnAdImpressionRecorded.Invoke();
    }
    if (auto ad = Live(weak)) {
      ad->OnAdPaid.Invoke(paid);
    }
  };
  p.clicked = [weak] {
    if (auto ad = Live(weak)) {
      ad->OnAdClicked.Invoke();
    }
  };
  if (rewardEarned) {
    p.rewardEarned = [weak, rewardEarned = std::move(rewardEarned)] {
      if (Live(weak)) {
        rewardEarned();
      }
    };
  }
  p.ended = [weak](ShowEnd how, const AdError& error) {
    auto ad = Live(weak);
    if (ad == nullptr) {
      return;
    }
    if (how == ShowEnd::Failed) {
      ad->OnAdFullScreenContentFailed.Invoke(error);
    } else {
      ad->OnAdFullScreenContentClosed.Invoke();
    }
  };
  if (!sim->Present(std::move(p))) {
    refuse("Another ad is on screen.");
    return;
  }
  shown_ = true;
}

}  // namespace rv::adnet
