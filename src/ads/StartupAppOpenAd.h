#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AppOpenAd.h"
#include "platform/core/Component.h"
#include "platform/core/LocalClock.h"
#include "platform/core/Ref.h"

namespace rv::ads {

/// Whether the application is in front of the player or behind another one.
enum class AppState { Foreground, Background };
const char* AppStateName(AppState state);

/// Loads one full-screen app-open ad from the primary network when it starts and shows it the moment
/// it has loaded, while it is still fresh. After the ad closes nothing is reloaded: one app-open ad per
/// start of the component.
class StartupAppOpenAd : public Component {
  RV_COMPONENT_NAMED(StartupAppOpenAd, "appopenHere")

 public:
  /// How long a loaded ad may still be shown, on the game's calendar.
  static constexpr std::chrono::seconds APPOPEN_TIMEOUT = std::chrono::hours(4);
  /// The one keyword every request carries.
  static constexpr const char* kRequestKeyword = "racing game";

  static void DescribeOperations(Ops<StartupAppOpenAd>& ops);

  /// The app-open ad unit.
  std::string adUnitId;
  /// Use the primary network's published test unit instead of `adUnitId`.
  bool isTestMode = false;

  /// State: load time + APPOPEN_TIMEOUT, set when an ad has loaded.
  std::optional<LocalDateTime> appOpenExpireTime;
  /// Optional: a notice the player must answer first (the first launch's privacy announcement).
  /// While it is active a loaded ad waits; it shows once the notice has gone, if it is still fresh.
  Ref<GameObject> waitFor;
  /// State: the loaded ad.
  std::shared_ptr<adnet::AppOpenAd> appOpenAd;

  /// Releases any loaded ad and asks the network for a new one, in landscape-left orientation.
  void RequestAndLoadAppOpenAd();
  /// Shows the ad when it is available; otherwise does nothing.
  void ShowAppOpenAd();
  void DestroyAppOpenAd();
  /// An ad is loaded, the network says it can be shown, and its freshness has not run out.
  bool IsAdAvailable() const;
  void PrintStatus(const std::string& message);

  /// For the application's foreground and background changes: logs the state and, on coming back to
  /// the front, shows a loaded and still fresh ad. The desktop build has no such notification, so
  /// nothing subscribes it.
  void OnAppStateChanged(AppState state);

  /// The unit a request goes to, given the two scene settings.
  static std::string UnitFor(bool testMode, const std::string& adUnitId);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool Waiting() const;
  bool showWhenFree_ = false;
  void OnLoaded(std::shared_ptr<adnet::AppOpenAd> ad, const std::optional<adnet::AdError>& error);

  // Which request an answer belongs to: one that was overtaken by a newer request is dropped, so two
  // loads in flight never put two ads on screen.
  int request_ = 0;
};

}  // namespace rv::ads
