/*
 * Answers the primary network's start as ready after the simulator's delay, and recognises test
 * units. No started state is recorded here, so nothing in this code makes loads wait for it.
 */
#include "platform/ads/PrimaryAdNetwork.h"

#include <utility>

#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Log.h"

namespace rv::adnet {

void PrimaryAdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  if (sim == nullptr) {
    Log::Warning("[ads] primary network start: no engine running, not answered");
    return;
  }
  Log::Info("[ads] primary network start");
  sim->PostAnswer([onComplete = std::move(onComplete)] {
    Log::Info("[ads] primary network start: ready");
    if (onComplete) {
      onComplete(InitializationStatus{true});
    }
  });
}

// Compares the whole text, case included: "Test/banner" is not a test unit.
bool PrimaryAdNetwork::IsTestUnit(const std::string& unit) {
  return unit == kTestBannerUnit || unit == kTestInterstitialUnit || unit == kTestRewardedUnit ||
         unit == kTestAppOpenUnit;
}

}  // namespace rv::adnet
