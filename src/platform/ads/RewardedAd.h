#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/FullScreenAd.h"

namespace rv::adnet {

/// A full-screen ad that pays the player once it has been watched to its end.
class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
  static void Load(const std::string& unit, const AdRequest& request, LoadCallback callback);

  /// Shows the ad; `onUserEarnedReward` is told (on a later frame) once it has been watched, before
  /// the ad reports itself closed. Closing it early earns nothing.
  void Show(std::function<void(Reward)> onUserEarnedReward);

  explicit RewardedAd(std::string unit);
};

}  // namespace rv::adnet
