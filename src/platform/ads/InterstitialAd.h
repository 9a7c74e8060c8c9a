#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/FullScreenAd.h"

namespace rv::adnet {

/// A full-screen ad shown between screens.
class InterstitialAd : public FullScreenAd {
 public:
  /// Told on a later frame with the ad, or with neither ad nor error (no fill), or with an error.
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback callback);

  void Show();

  explicit InterstitialAd(std::string unit);
};

}  // namespace rv::adnet
