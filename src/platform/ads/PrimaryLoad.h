#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdNetworkSimulator.h"
#include "platform/ads/AdTypes.h"
#include "platform/core/Log.h"

namespace rv::adnet::detail {

/// The error code the primary network gives for a failed request, and for a show it refuses.
inline constexpr int kNetworkErrorCode = 2;
inline constexpr int kShowErrorCode = 3;

/// "{keywords: a, b}" for the log, or nothing.
inline std::string KeywordsText(const AdRequest& request) {
  if (request.keywords.empty()) {
    return {};
  }
  std::string text = " (keywords:";
  for (const std::string& k : request.keywords) {
    text += " " + k;
  }
  return text + ")";
}

/// Answers a load of a full-screen ad of the primary network after the load delay, per the unit's
/// outcome: an ad, nothing (no fill) or an error.
template <class Ad>
void LoadFullScreen(const std::string& unit, const AdRequest& request, const char* kind,
                    std::function<std::shared_ptr<Ad>()> make,
                    std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> callback) {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  if (sim == nullptr) {
    Log::Warning("[ads] load " + unit + ": no engine running, not answered");
    return;
  }
  Log::Info("[ads] load " + std::string(kind) + " " + unit + KeywordsText(request));
  sim->PostAnswer([sim, unit, make = std::move(make), callback = std::move(callback)] {
    const LoadOutcome outcome = sim->OutcomeFor(unit);
    if (outcome == LoadOutcome::Fill) {
      std::shared_ptr<Ad> ad = make();
      Log::Info("[ads] load " + unit + ": fill " + ad->GetResponseInfo().ToString());
      if (callback) {
        callback(std::move(ad), std::nullopt);
      }
    } else if (outcome == LoadOutcome::NoFill) {
      Log::Info("[ads] load " + unit + ": no fill");
      if (callback) {
        callback(nullptr, std::nullopt);
      }
    } else {
      Log::Info("[ads] load " + unit + ": error");
      if (callback) {
        callback(nullptr, AdError{kNetworkErrorCode, "Network error."});
      }
    }
  });
}

}  // namespace rv::adnet::detail
