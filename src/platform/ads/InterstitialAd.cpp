/*
 * Loads and shows interstitials through the shared full-screen code; the ad object is made only on
 * a fill, and Present gets no reward callback.
 */
#include "platform/ads/InterstitialAd.h"

#include <utility>

#include "platform/ads/PrimaryLoad.h"

namespace rv::adnet {

InterstitialAd::InterstitialAd(std::string unit) : FullScreenAd(std::move(unit), "Interstitial", false) {}

void InterstitialAd::Load(const std::string& unit, const AdRequest& request, LoadCallback callback) {
  detail::LoadFullScreen<InterstitialAd>(
      unit, request, "interstitial", [unit] { return std::make_shared<InterstitialAd>(unit); },
      std::move(callback));
}

void InterstitialAd::Show() {
  Present(nullptr);
}

}  // namespace rv::adnet
