#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/core/Event.h"

namespace rv::adnet {

/// A loaded full-screen ad of the primary network (interstitial, rewarded or app-open). It can be
/// shown once. Its events are told on the main thread, on a later frame than what caused them;
/// after Destroy it tells nothing more, even if it is still on screen.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  /// Loaded, not yet shown and not destroyed.
  bool CanShowAd() const;
  /// Releases the ad: it cannot be shown and tells nothing more.
  void Destroy();
  bool Destroyed() const { return destroyed_; }
  const std::string& Unit() const { return unit_; }
  ResponseInfo GetResponseInfo() const { return response_; }

  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;
  Event<AdError> OnAdFullScreenContentFailed;

 protected:
  FullScreenAd(std::string unit, std::string kind, bool rewarded);
  /// Puts the ad on screen; `rewardEarned` (rewarded ads) is told when it has been watched.
  void Present(std::function<void()> rewardEarned);

 private:
  std::string unit_;
  std::string kind_;
  bool rewarded_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
  ResponseInfo response_;
};

}  // namespace rv::adnet
