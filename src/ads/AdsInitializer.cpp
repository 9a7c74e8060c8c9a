/*
 * Picks the secondary network's game identifier for the running platform and starts that network
 * with this component as its listener. Awake sets off the whole path, and the two result callbacks
 * write a log line without changing any state.
 */
#include "ads/AdsInitializer.h"

#include "platform/ads/SecondaryAdNetwork.h"
#include "platform/core/Log.h"

namespace rv::ads {

const std::string& AdsInitializer::GameIdFor(GamePlatform platform, const std::string& androidGameId,
                                             const std::string& iOSGameId) {
  // RunningPlatform() returns Desktop, so InitializeAds gets `_androidGameId` from here.
  return platform == GamePlatform::OtherMobile ? iOSGameId : androidGameId;
}

void AdsInitializer::Awake() {
  InitializeAds();
}

void AdsInitializer::InitializeAds() {
  _gameId = GameIdFor(RunningPlatform(), _androidGameId, _iOSGameId);
  adnet::SecondaryAdNetwork::Initialize(_gameId, _testMode, this);
}

void AdsInitializer::OnInitializationComplete() {
  Log::Info("Secondary ad network initialization complete.");
}

void AdsInitializer::OnInitializationFailed(adnet::SecondaryInitializationError error,
                                            const std::string& message) {
  Log::Info(std::string("Secondary ad network initialization failed: ") + adnet::ErrorName(error) + " - " +
            message);
}

}  // namespace rv::ads
