#include <benchmark/benchmark.h>

#include "ads/AdsManager.h"
#include "app/Game.h"
#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// One frame of the main menu as the player sits in it: with the ad orchestrator of the first scene
// (its banners, loaded ads and the simulated networks' per-frame work) or opened straight, with no ads
// at all. The difference is what the ads cost a frame.
void MenuFrame(benchmark::State& state, bool withAds) {
  Log::SetStderr(false);
  app::Game game(app::Game::Config{});
  Engine& engine = game.engine();
  if (withAds) {
    game.Start();
    for (int i = 0; i < 60 * 10; ++i) {  // the loading screen's 8 s, and the app-open ad closed
      if (adnet::AdNetworkSimulator* networks = adnet::AdNetworkSimulator::Instance(); networks->Showing()) {
        networks->EndShowing(adnet::ShowEnd::Skipped);
      }
      engine.Frame(kFrame);
    }
  } else {
    game.Start("Menu");
  }
  for (int i = 0; i < 120; ++i) {
    engine.Frame(kFrame);
  }
  if (engine.scenes().GetActiveScene().name != "Menu" || (ads::AdsManager::instance != nullptr) != withAds) {
    state.SkipWithError("not in the menu as asked");
    return;
  }
  for (auto _ : state) {
    engine.Frame(kFrame);
  }
}

void BM_MenuFrameWithoutAds(benchmark::State& state) {
  MenuFrame(state, false);
}
BENCHMARK(BM_MenuFrameWithoutAds);

void BM_MenuFrameWithAds(benchmark::State& state) {
  MenuFrame(state, true);
}
BENCHMARK(BM_MenuFrameWithAds);

}  // namespace
}  // namespace rv
