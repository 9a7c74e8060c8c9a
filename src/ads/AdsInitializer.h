#pragma once

#include <string>

#include "platform/ads/SecondaryAdListeners.h"
#include "platform/core/Component.h"

namespace rv::ads {

/// The platforms the game could run on, as far as the secondary network's game identifier goes.
enum class GamePlatform { Android, OtherMobile, Desktop };

/// Starts the secondary ad network, when it is created, with the game identifier of the running
/// platform. Completion and failure are only logged.
class AdsInitializer : public Component, public adnet::SecondaryInitializationListener {
  RV_COMPONENT(AdsInitializer)

 public:
  /// The secondary network's game identifier on Android.
  std::string _androidGameId;
  /// The identifier on the other mobile platform.
  std::string _iOSGameId;
  bool _testMode = true;
  /// State: the identifier actually used.
  std::string _gameId;

  /// Starts the secondary network with `_gameId` and `_testMode`, this component listening.
  void InitializeAds();

  /// This is a desktop build: never the other mobile platform.
  static constexpr GamePlatform RunningPlatform() { return GamePlatform::Desktop; }
  /// The other mobile platform has an identifier of its own; every other platform uses Android's.
  static const std::string& GameIdFor(GamePlatform platform, const std::string& androidGameId,
                                      const std::string& iOSGameId);

  void OnInitializationComplete() override;
  void OnInitializationFailed(adnet::SecondaryInitializationError error, const std::string& message) override;

 protected:
  void Awake() override;
};

}  // namespace rv::ads
