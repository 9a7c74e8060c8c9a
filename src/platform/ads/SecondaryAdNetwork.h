#pragma once

#include <string>

#include "platform/ads/SecondaryAdListeners.h"

namespace rv::adnet {

/// Where the secondary network's banner sits.
enum class SecondaryBannerPosition {
  TopLeft,
  TopCenter,
  TopRight,
  BottomLeft,
  BottomCenter,
  BottomRight,
  Center
};

/// The secondary ad network: placements (named ad slots) that are loaded, then shown once.
/// Every report reaches its listener on the main thread, on a later frame than the request.
class SecondaryAdNetwork {
 public:
  /// Whether the network runs on this platform (a setting of the simulation).
  static bool IsSupported();
  static bool IsInitialized();
  /// The platform's name as the network reports it ("Desktop").
  static std::string PlatformName();

  /// Starts the network with the game's identifier. An empty identifier fails (INVALID_ARGUMENT);
  /// a second call while started, or starting, only reports completion to its listener.
  static void Initialize(const std::string& gameId, bool testMode, SecondaryInitializationListener* listener);
  /// Loads a placement. Before the network has started (or after it failed to) the load fails
  /// with INITIALIZE_FAILED; while it is starting the load waits for it.
  static void Load(const std::string& placementId, SecondaryLoadListener* listener);
  /// Shows a loaded placement (which is then no longer loaded); one that is not loaded fails with
  /// NOT_READY.
  static void Show(const std::string& placementId, SecondaryShowListener* listener);

  /// The network's banner, drawn over every screen while shown.
  static void SetBannerPosition(SecondaryBannerPosition position);
  static void ShowBanner(const std::string& placementId);
  static void HideBanner();
};

}  // namespace rv::adnet
