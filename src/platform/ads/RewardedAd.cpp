#include "platform/ads/RewardedAd.h"

#include <sstream>
#include <utility>

#include "platform/ads/AdNetworkSimulator.h"
#include "platform/ads/PrimaryLoad.h"

namespace rv::adnet {

RewardedAd::RewardedAd(std::string unit) : FullScreenAd(std::move(unit), "Rewarded", true) {}

void RewardedAd::Load(const std::string& unit, const AdRequest& request, LoadCallback callback) {
  detail::LoadFullScreen<RewardedAd>(
      unit, request, "rewarded", [unit] { return std::make_shared<RewardedAd>(unit); }, std::move(callback));
}

void RewardedAd::Show(std::function<void(Reward)> onUserEarnedReward) {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  const Reward reward = sim != nullptr ? sim->Settings().reward : Reward{};
  // The reward is told even without a handler for it, so the log shows it was earned.
  Present([unit = Unit(), reward, onUserEarnedReward = std::move(onUserEarnedReward)] {
    std::ostringstream amount;
    amount << reward.amount;  // 1, 2.5: as the game prints it too
    Log::Info("[ads] " + unit + ": reward earned, " + amount.str() + " " + reward.type);
    if (onUserEarnedReward) {
      onUserEarnedReward(reward);
    }
  });
}

}  // namespace rv::adnet
