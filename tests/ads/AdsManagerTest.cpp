/*
 * Runs the ad orchestrator against the simulated networks and checks what it requests, shows, pays
 * out and logs. A test typically boots the first scene, lets the load answers arrive, calls a show
 * method, runs a frame so that the ad appears, and ends it with a chosen outcome. Loads and shows
 * are answered over later frames, so the frame steps between calls decide what has already
 * happened. The log is often cleared just before the step under test, so that a search finds only
 * that step's lines. A test that boots repeatedly must first free the shared instance, because an
 * orchestrator that finds another one registered removes itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "progress/ProgressKeys.h"
#include "LogSearch.h"
#include "platform/ads/PrimaryAdNetwork.h"

namespace rv::ads::test {
namespace {

using adnet::LoadOutcome;
using adnet::ShowEnd;

// Where in the log a line first appears at or after `from`; -1 when it does not.
int LineIndex(const LogCapture& log, const std::string& text, int from = 0) {
  const auto& lines = log.Lines();
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    // Compares the whole line, not a part of it. Passing the index of one line as `from` when
    // searching for another is how a caller proves their order.
    if (lines[static_cast<std::size_t>(i)].text == text) {
      return i;
    }
  }
  return -1;
}

// An error line with some text after `prefix`.
bool HasErrorStartingWith(const LogCapture& log, const std::string& prefix) {
  for (const std::string& line : LinesStartingWith(log, prefix, LogLevel::Error)) {
    // A line equal to the bare prefix does not count: the error text must really have been
    // appended.
    if (line.size() > prefix.size()) {
      return true;
    }
  }
  return false;
}

// What the subscribers of the three notifications heard.
struct Heard {
  int coins = 0;
  std::vector<std::string> cars;
  int doubles = 0;
  // The handlers hold a pointer to this object, so it has to stay alive and in place for as long
  // as the orchestrator may notify.
  void Listen(AdsManager& ads) {
    ads.OnCoinsRewarded.Subscribe([this] { ++coins; });
    ads.OnCarUnlocked.Subscribe([this](const std::string& car) { cars.push_back(car); });
    ads.OnDoubleReward.Subscribe([this] { ++doubles; });
  }
};

TEST_F(AdsTest, StartRequestsEveryAdAtOnceAndKeepsTheOrchestratorAcrossLoads) {
  // Boot runs a single frame of 1/64 s, far short of the 0.25 s load delay, so the checks up to
  // the wait see requests made but no answers yet.
  Boot();
  AdsManager* ads = AdsManager::instance;
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(log.Contains("Loading rewarded ad..."));
  ASSERT_NE(ads->largeBannerView, nullptr);
  ASSERT_NE(ads->smallBannerView, nullptr);
  // Banners are made hidden and stay so until a screen asks.
  EXPECT_FALSE(ads->largeBannerView->Visible());
  EXPECT_FALSE(ads->smallBannerView->Visible());
  EXPECT_EQ(ads->largeBannerView->Size().width, 300);
  EXPECT_EQ(ads->largeBannerView->Size().height, 250);
  EXPECT_EQ(ads->largeBannerView->Position(), adnet::AdPosition::BottomRight);
  EXPECT_EQ(ads->smallBannerView->Size().width, 320);
  EXPECT_EQ(ads->smallBannerView->Size().height, 50);
  EXPECT_EQ(ads->smallBannerView->Position(), adnet::AdPosition::TopRight);
  EXPECT_TRUE(ads->isSecondaryVideoReady) << "counts as ready before any load";
  EXPECT_FALSE(ads->isSecondaryRewardedReady);

  // Three load delays are 0.75 s, or 48 frames, enough for the first answers to arrive.
  Seconds(kLoadDelay * 3);
  EXPECT_TRUE(log.Contains("Rewarded ad loaded."));
  EXPECT_NE(ads->interstitial, nullptr);
  EXPECT_NE(ads->staticinterstitial, nullptr);
  EXPECT_NE(ads->_rewardedAd, nullptr);
  EXPECT_TRUE(ads->isSecondaryRewardedReady);
  // One line is expected for the regular interstitial and one for the static one. Each text is
  // built from that ad's own response, so the two counts add up to 2.
  EXPECT_EQ(CountOf(log, "Interstitial ad loaded with response : " +
                             ads->interstitial->GetResponseInfo().ToString()) +
                CountOf(log, "Interstitial ad loaded with response : " +
                                 ads->staticinterstitial->GetResponseInfo().ToString()),
            2);

  ads->ShowSmallBanner();
  Frames(1);
  EXPECT_TRUE(ads->smallBannerView->OnScreen());
  // "Next" holds no orchestrator in this test, so the instance found afterwards can only be the
  // one from "Boot".
  ASSERT_TRUE(engine.LoadSceneNow("Next"));
  Frames(1);
  EXPECT_EQ(AdsManager::instance, ads);
  EXPECT_TRUE(ads->smallBannerView->OnScreen()) << "a shown banner stays on screen across loads";
}

TEST_F(AdsTest, ASecondOrchestratorRemovesItselfAndRequestsNothing) {
  // Read by the scene builder when "Next" is loaded, so it must be set before that load.
  nextHasOrchestrator = true;
  BootAndSettle();
  AdsManager* first = AdsManager::instance;
  // The first orchestrator has already logged both rewarded lines while settling. Without this
  // clear the checks below would find those instead of proving that the copy stayed silent.
  log.Clear();
  ASSERT_TRUE(engine.LoadSceneNow("Next"));
  // The copy needs frames to start, find the registered instance and be removed before the search
  // by name.
  Frames(2);
  EXPECT_EQ(AdsManager::instance, first);
  EXPECT_EQ(engine.world().FindByName("AdsManager (copy)"), nullptr);
  Seconds(kLoadDelay * 3);
  EXPECT_FALSE(log.Contains("Loading rewarded ad..."));
  EXPECT_FALSE(log.Contains("Rewarded ad loaded."));
  EXPECT_FALSE(Networks().ConsentDialogShowing());
}

TEST_F(AdsTest, TestModeSendsEveryPrimaryRequestToTheTestUnits) {
  struct Case {
    bool testMode;
    std::string banner, interstitial, staticInterstitial, rewarded;
  };
  const std::vector<Case> cases = {
      {true, adnet::PrimaryAdNetwork::kTestBannerUnit, adnet::PrimaryAdNetwork::kTestInterstitialUnit,
       adnet::PrimaryAdNetwork::kTestInterstitialUnit, adnet::PrimaryAdNetwork::kTestRewardedUnit},
      {false, "cfg/banner", "cfg/interstitial", "cfg/interstitial-static", "cfg/rewarded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.testMode ? "test mode" : "configured units");
    // Cleared so that the orchestrator built by this boot registers itself instead of leaving as a
    // copy.
    AdsManager::instance = nullptr;
    // Copied into the orchestrator while the scene is being built, so a change after the boot
    // would have no effect on its requests.
    testMode = c.testMode;
    BootAndSettle();
    AdsManager* ads = AdsManager::instance;
    ASSERT_NE(ads, nullptr);
    ASSERT_NE(ads->interstitial, nullptr);
    ASSERT_NE(ads->staticinterstitial, nullptr);
    ASSERT_NE(ads->_rewardedAd, nullptr);
    // In test mode both banner sizes share one test unit; otherwise each size has its own
    // configured identifier.
    EXPECT_EQ(ads->largeBannerView->Unit(), c.testMode ? c.banner : "cfg/banner-large");
    EXPECT_EQ(ads->smallBannerView->Unit(), c.testMode ? c.banner : "cfg/banner-small");
    EXPECT_EQ(ads->interstitial->Unit(), c.interstitial);
    EXPECT_EQ(ads->staticinterstitial->Unit(), c.staticInterstitial);
    EXPECT_EQ(ads->_rewardedAd->Unit(), c.rewarded);
    // The orchestrator outlives scene loads, so it is destroyed by hand, and the frame after it
    // carries the destruction out before the next round boots.
    Destroy(&ads->gameObject());
    Frames(1);
  }
}

TEST_F(AdsTest, Coins500FromThePrimaryRewardedAdTellsTheCoinSubscribersOnceAndLoadsTheNext) {
  BootAndSettle();
  AdsManager& ads = *AdsManager::instance;
  Heard heard;
  heard.Listen(ads);
  log.Clear();
  ads.ShowAd(RewardType::Coins500, std::nullopt);
  EXPECT_TRUE(log.Contains("Showing ad for: Coins500"));
  EXPECT_EQ(ads._currentRewardType, RewardType::Coins500);
  // ShowAd only asks for the ad; it is on screen once a frame has run.
  Frames(1);
  EXPECT_TRUE(Networks().Showing());
  EXPECT_EQ(heard.coins, 0) << "nothing before the ad has been watched";
  EXPECT_FALSE(ads._rewardedAd->CanShowAd()) << "an ad on screen cannot be shown again";

  // The simulated ad lasts 1 s, so 1.1 s (70 frames) lets it run out by itself and its reports
  // arrive, with no call to EndAd.
  Seconds(kAdLength + 0.1);
  EXPECT_FALSE(Networks().Showing());
  EXPECT_EQ(heard.coins, 1);
  EXPECT_TRUE(heard.cars.empty());
  EXPECT_EQ(heard.doubles, 0);
  const int reward = LineIndex(log, "Ad completed. Reward: 1 Reward");
  ASSERT_GE(reward, 0);
  // Searching from the reward line onwards proves the order: a load request logged before the
  // payout would not be found.
  EXPECT_GT(LineIndex(log, "Loading rewarded ad...", reward), reward)
      << "the next ad is asked for after the payout";
  EXPECT_EQ(ads._currentRewardType, RewardType::None);
  EXPECT_FALSE(ads._pendingCarId.has_value());
  // Two load delays give the replacement time to arrive. The coin count is checked again
  // afterwards because loading an ad must not pay anything.
  Seconds(kLoadDelay * 2);
  ASSERT_NE(ads._rewardedAd, nullptr);
  EXPECT_TRUE(ads._rewardedAd->CanShowAd());
  EXPECT_EQ(heard.coins, 1);
}

TEST_F(AdsTest, UnlockCarPaysTheCarItWasAskedForAndWarnsWithoutOne) {
  struct Case {
    std::optional<std::string> carId;
    std::vector<std::string> told;
    bool warned;
  };
  // An empty identifier and an absent one behave alike: the ad is shown and watched, no subscriber
  // hears of a car, and a warning is logged.
  const std::vector<Case> cases = {
      {std::string("car3"), {"car3"}, false},
      {std::string(), {}, true},
      {std::nullopt, {}, true},
  };
  BootAndSettle();
  AdsManager& ads = *AdsManager::instance;
  Heard heard;
  heard.Listen(ads);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carId ? "car id '" + *c.carId + "'" : "no car id");
    // One orchestrator and one set of subscriptions serve all the rows, so the recorded cars and
    // the log are emptied for each. The coin count is left to run on, since it must stay 0
    // throughout.
    heard.cars.clear();
    log.Clear();
    Seconds(kLoadDelay * 2);  // the ad loaded after the previous payout
    ads.ShowAd(RewardType::UnlockCar, c.carId);
    ASSERT_TRUE(log.Contains("Showing ad for: UnlockCar"));
    Frames(1);
    EndAd(ShowEnd::Completed);
    EXPECT_EQ(heard.cars, c.told);
    EXPECT_EQ(log.Contains(LogLevel::Warning, "No car ID provided for UnlockCar."), c.warned);
    EXPECT_EQ(heard.coins, 0);
  }
}

TEST_F(AdsTest, ShowAdWithNeitherSourceReadyOnlyWarns) {
  // Both sources have to fail. With only the primary one out, ShowAd would fall back to the
  // secondary placement. The outcomes are set before the boot because they decide the loads
  // requested at start-up.
  Networks().SetOutcome("cfg/rewarded", LoadOutcome::NoFill);
  Networks().SetOutcome(kRewardedPlacement, LoadOutcome::Error);
  BootAndSettle();
  AdsManager& ads = *AdsManager::instance;
  // A no-fill reaches the orchestrator as a missing ad and has its own log line; an error outcome
  // is logged as "Rewarded ad failed to load: " instead.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Rewarded ad returned null."));
  Heard heard;
  heard.Listen(ads);
  ads._currentRewardType = RewardType::DoubleReward;  // left from an earlier show that paid nothing
  log.Clear();
  ads.ShowAd(RewardType::Coins500, std::nullopt);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Ad not ready."));
  EXPECT_FALSE(log.Contains("Showing ad for: Coins500"));
  // A refused request must not touch the stored reward type. Had ShowAd stored it before checking
  // for an ad, this would be Coins500.
  EXPECT_EQ(ads._currentRewardType, RewardType::DoubleReward);
  Seconds(kAdLength);
  EXPECT_FALSE(Networks().Showing());
  EXPECT_EQ(heard.coins, 0);
}

TEST_F(AdsTest, ThePrimaryNotReadyFallsBackToTheSecondaryRewardedPlacement) {
  struct Case {
    ShowEnd end;
    int coins;
    bool warned;
  };
  for (const Case& c : {Case{ShowEnd::Completed, 1, false}, Case{ShowEnd::Skipped, 0, true}}) {
    SCOPED_TRACE(c.end == ShowEnd::Completed ? "completed" : "skipped");
    AdsManager::instance = nullptr;
    // The failed load leaves _rewardedAd null, which is what sends ShowAd to the secondary
    // placement.
    Networks().SetOutcome("cfg/rewarded", LoadOutcome::Error);
    BootAndSettle();
    AdsManager& ads = *AdsManager::instance;
    EXPECT_TRUE(HasErrorStartingWith(log, "Rewarded ad failed to load: "));
    EXPECT_EQ(ads._rewardedAd, nullptr);
    ASSERT_TRUE(ads.isSecondaryRewardedReady);
    Heard heard;
    heard.Listen(ads);
    log.Clear();
    ads.ShowAd(RewardType::Coins500, std::nullopt);
    Frames(1);
    ASSERT_TRUE(Networks().Showing());
    // Checking the unit, and not just that something is on screen, proves which source was used.
    EXPECT_EQ(Networks().ShowingUnit(), kRewardedPlacement);
    EndAd(c.end);
    EXPECT_EQ(heard.coins, c.coins);
    EXPECT_FALSE(ads.isSecondaryRewardedReady) << "shown once";
    EXPECT_EQ(log.Contains(LogLevel::Warning, "Secondary rewarded ad did not complete: SKIPPED"), c.warned);
    EXPECT_FALSE(log.Contains("Loading rewarded ad...")) << "the secondary payout loads no primary ad";
    Seconds(kLoadDelay * 2);
    EXPECT_TRUE(ads.isSecondaryRewardedReady) << "loaded again either way";
    Destroy(&ads.gameObject());
    Frames(1);
  }
}

TEST_F(AdsTest, AClosedPrimaryRewardedAdIsNotReplaced) {
  BootAndSettle();
  AdsManager& ads = *AdsManager::instance;
  Heard heard;
  heard.Listen(ads);
  ads.ShowAd(RewardType::Coins500, std::nullopt);
  Frames(1);
  // Cleared while the ad is on screen, which removes the load request logged at start-up. A
  // "Loading rewarded ad..." line found later would therefore be a replacement request.
  log.Clear();
  EndAd(ShowEnd::Skipped);
  EXPECT_TRUE(log.Contains("Ad closed."));
  EXPECT_EQ(heard.coins, 0);
  EXPECT_EQ(ads._currentRewardType, RewardType::Coins500) << "pending until the next ShowAd";
  Seconds(kLoadDelay * 2);
  EXPECT_FALSE(log.Contains("Loading rewarded ad..."));
  // The next request falls back to the secondary placement.
  ads.ShowAd(RewardType::Coins500, std::nullopt);
  Frames(1);
  ASSERT_TRUE(Networks().Showing());
  EXPECT_EQ(Networks().ShowingUnit(), kRewardedPlacement);
  EndAd(ShowEnd::Completed);
  // The skipped primary ad paid nothing, so the single coin notification comes from the secondary
  // one.
  EXPECT_EQ(heard.coins, 1);
}

TEST_F(AdsTest, InterstitialsBeforeTheirFirstLoad) {
  // Boots without settling: only one frame has passed, so no interstitial has arrived yet.
  Boot();
  AdsManager& ads = *AdsManager::instance;
  log.Clear();
  ads.ShowInterstitialAd();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Interstitial ad is not ready yet."));
  Frames(2);
  EXPECT_FALSE(Networks().Showing());

  // The video placement counts as ready from the start, so it is tried at once (and, not loaded yet,
  // the network refuses it); either way its load is asked for.
  EXPECT_TRUE(ads.isSecondaryVideoReady);
  ads.ShowInterstitialOrVideo();
  Frames(2);
  EXPECT_FALSE(Networks().Showing());
  Seconds(kLoadDelay * 3);
  EXPECT_NE(std::find(Networks().Secondary().loaded.begin(), Networks().Secondary().loaded.end(), kVideo),
            Networks().Secondary().loaded.end());
  // Loaded now: the same call shows the primary interstitial and asks for the next one.
  log.Clear();
  ads.ShowInterstitialOrVideo();
  // Both the interstitial and the video are loaded by now, so this line also shows that the
  // primary interstitial is preferred.
  EXPECT_TRUE(log.Contains("Showing interstitial ad."));
  Frames(1);
  EXPECT_TRUE(Networks().Showing());
  EXPECT_EQ(ads.interstitial, nullptr) << "released at once; the next one is on its way";
  EndAd(ShowEnd::Completed);
  Seconds(kLoadDelay * 2);
  EXPECT_NE(ads.interstitial, nullptr);
}

TEST_F(AdsTest, AFailedInterstitialLoadIsNotRetried) {
  Networks().SetOutcome("cfg/interstitial", LoadOutcome::Error);
  BootAndSettle();
  AdsManager& ads = *AdsManager::instance;
  EXPECT_TRUE(HasErrorStartingWith(log, "interstitial ad failed to load an ad with error : "));
  // From here on the unit would fill, so a retry during the wait would leave an interstitial
  // behind and the calls below would no longer report that it is not ready.
  Networks().SetOutcome("cfg/interstitial", LoadOutcome::Fill);
  Seconds(kLoadDelay * 3);
  for (int i = 0; i < 3; ++i) {
    log.Clear();
    ads.ShowInterstitialAd();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Interstitial ad is not ready yet."));
  }
  EXPECT_EQ(ads.interstitial, nullptr);
  EXPECT_NE(ads.staticinterstitial, nullptr) << "the static one has its own unit";
}

TEST_F(AdsTest, ConsentIsAskedAgainWhileItStaysRequired) {
  adnet::AdSimulationSettings settings = Networks().Settings();
  settings.consentStatusAtStart = adnet::ConsentStatus::Required;
  // With this set, an answer does not settle the status, so the orchestrator has to fetch and show
  // another form after each one.
  settings.consentStaysRequired = true;
  Networks().Configure(settings);
  BootAndSettle();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("answer " + std::to_string(round + 1));
    ASSERT_TRUE(Networks().ConsentDialogShowing());
    // Passes true, false and true in turn, so both kinds of answer are seen to bring up a new
    // form.
    ASSERT_TRUE(Networks().AnswerConsentDialog(round % 2 == 0));
    Seconds(kLoadDelay * 3);
  }
  ASSERT_TRUE(Networks().ConsentDialogShowing()) << "a fresh form after every answer";
  EXPECT_NE(AdsManager::instance->_consentForm, nullptr);
  // Once an answer settles it, the loop ends.
  settings.consentStaysRequired = false;
  // `settings` is a local copy, so the change reaches the simulator only through Configure. It
  // must be in place before the next answer, which is the one that settles the status.
  Networks().Configure(settings);
  ASSERT_TRUE(Networks().AnswerConsentDialog(true));
  Seconds(kLoadDelay * 3);
  EXPECT_FALSE(Networks().ConsentDialogShowing());
  EXPECT_EQ(adnet::ConsentService::Status(), adnet::ConsentStatus::Obtained);
  // Asking again is part of the normal flow, so the whole loop must leave no error in the log.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AdsTest, AConsentAnswerIsKeptForTheNextLaunchUntilTheServiceIsReset) {
  adnet::AdSimulationSettings settings = Networks().Settings();
  settings.consentStatusAtStart = adnet::ConsentStatus::Required;
  Networks().Configure(settings);
  // A launch: the consent service knows nothing yet, as in a new process, and the orchestrator starts.
  auto launch = [&] {
    // The orchestrator survives scene loads. The one from the previous launch has to be gone
    // before the boot, or the new one would remove itself as a copy.
    if (AdsManager::instance != nullptr) {
      Destroy(&AdsManager::instance->gameObject());
      Frames(1);
    }
    // Only the consent service's state is reset. The preference store keeps its contents, and so
    // carries the answer from one launch to the next.
    Networks().Consent() = adnet::AdNetworkSimulator::ConsentState{};
    BootAndSettle();
  };
  launch();
  ASSERT_TRUE(Networks().ConsentDialogShowing());
  ASSERT_TRUE(Networks().AnswerConsentDialog(false));  // either answer is an answer
  Seconds(kLoadDelay * 3);
  EXPECT_TRUE(progress::kAdConsent.Exists());
  launch();
  EXPECT_FALSE(Networks().ConsentDialogShowing()) << "asked again although answered at the last launch";
  AdsManager::instance->ResetConsent();
  EXPECT_FALSE(progress::kAdConsent.Exists());
  launch();
  EXPECT_TRUE(Networks().ConsentDialogShowing()) << "after a reset the question comes back";
}

TEST_F(AdsTest, AConsentErrorEndsTheConsentStepsButNotTheAds) {
  adnet::AdSimulationSettings settings = Networks().Settings();
  settings.consentStatusAtStart = adnet::ConsentStatus::Required;
  Networks().Configure(settings);
  // The consent steps are made to fail under the name "consent", in the same way as an ad unit is
  // under its identifier.
  Networks().SetOutcome("consent", LoadOutcome::Error);
  BootAndSettle();
  EXPECT_FALSE(Networks().ConsentDialogShowing());
  EXPECT_GE(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("Rewarded ad loaded."));
}

TEST_F(AdsTest, AnswersThatArriveAfterTheOrchestratorIsGoneAreDropped) {
  Boot();
  // One frame after the boot the load requests are out but unanswered, so their answers arrive
  // when nobody is left to take them.
  Destroy(&AdsManager::instance->gameObject());
  Frames(1);
  // Destruction also clears the shared instance, which lets a later boot register a new
  // orchestrator.
  EXPECT_EQ(AdsManager::instance, nullptr);
  log.Clear();
  Seconds(kLoadDelay * 3);
  EXPECT_FALSE(log.Contains("Rewarded ad loaded."));
}

}  // namespace
}  // namespace rv::ads::test
