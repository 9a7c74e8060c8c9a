/*
 * Declares the app-open kind of full-screen ad, which adds a screen orientation to the base class.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/FullScreenAd.h"

namespace rv::adnet {

/// A full-screen ad shown while the game opens.
class AppOpenAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
  static void Load(const std::string& unit, ScreenOrientation orientation, const AdRequest& request,
                   LoadCallback callback);

  void Show();

  // Public because std::make_shared, used by Load, cannot call a private constructor.
  AppOpenAd(std::string unit, ScreenOrientation orientation);
  ScreenOrientation Orientation() const { return orientation_; }

 private:
  ScreenOrientation orientation_;
};

}  // namespace rv::adnet
