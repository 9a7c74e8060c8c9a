/*
 * Loads and shows app-open ads through the shared full-screen code: LoadFullScreen calls the
 * factory lambda when the outcome is a fill, and Show hands Present an empty reward callback, so
 * nothing is earned.
 */
#include "platform/ads/AppOpenAd.h"

#include <utility>

#include "platform/ads/PrimaryLoad.h"

namespace rv::adnet {

AppOpenAd::AppOpenAd(std::string unit, ScreenOrientation orientation)
    : FullScreenAd(std::move(unit), "App open", false), orientation_(orientation) {}

void AppOpenAd::Load(const std::string& unit, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback callback) {
  detail::LoadFullScreen<AppOpenAd>(
      unit, request, "app open",
      [unit, orientation] { return std::make_shared<AppOpenAd>(unit, orientation); }, std::move(callback));
}

void AppOpenAd::Show() {
  Present(nullptr);
}

}  // namespace rv::adnet
