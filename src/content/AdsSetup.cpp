/*
 * Hands the loaded settings to the simulated ad networks and to three new objects in the world,
 * one component each. The networks are configured first, so that a component asking for an ad
 * finds them set up.
 */
#include "content/AdsSetup.h"

#include "ads/AdsManager.h"
#include "ads/InitializeOnlineServices.h"
#include "ads/StartupAppOpenAd.h"
#include "platform/ads/AdNetworkSimulator.h"

namespace rv::content {

void AddAdsStartUp(World& world, const AdsSettings& settings) {
  // Without a simulator the settings for it are skipped, but the three objects are still created.
  if (adnet::AdNetworkSimulator* networks = adnet::AdNetworkSimulator::Instance()) {
    networks->Configure(settings.simulation);
  }

  // The fields are filled in after AddComponent has returned, so code that runs inside that call
  // cannot see them yet.
  auto* orchestrator = world.CreateObject("AdsManager")->AddComponent<ads::AdsManager>();
  orchestrator->largeBannerId = settings.largeBannerId;
  orchestrator->smallBannerId = settings.smallBannerId;
  orchestrator->interstitialId = settings.interstitialId;
  orchestrator->Rewarded_Id = settings.rewardedId;
  orchestrator->staticinterstitialId = settings.staticInterstitialId;
  orchestrator->secondaryGameID = settings.secondaryGameId;
  orchestrator->secondaryVideoPlacement = settings.videoPlacement;
  orchestrator->secondaryRewardedPlacement = settings.rewardedPlacement;
  orchestrator->isTestMode = settings.testMode;
  orchestrator->secondaryTestMode = settings.secondaryTestMode;

  auto* appOpen = world.CreateObject("appopenHere")->AddComponent<ads::StartupAppOpenAd>();
  appOpen->adUnitId = settings.appOpenId;
  // The app-open ad has a test switch of its own, separate from the orchestrator's.
  appOpen->isTestMode = settings.appOpenTestMode;

  world.CreateObject("InitializeOnlineServices")->AddComponent<ads::InitializeOnlineServices>()->environment =
      settings.onlineServicesEnvironment;
}

}  // namespace rv::content
