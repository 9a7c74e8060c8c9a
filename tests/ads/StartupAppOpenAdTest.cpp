/*
 * Runs the app-open ad component against the simulated network and a calendar the tests can move:
 * load and show at start, the four-hour limit, failures, replacement and the return to the
 * foreground. The component shows its ad as soon as it has loaded. Tests that need one loaded but
 * not yet shown therefore end or prevent that first show, then hand the component an ad from
 * LoadAdByHand together with an expiry time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "StartupAdsFixture.h"
#include "ads/StartupAppOpenAd.h"
#include "platform/ads/PrimaryAdNetwork.h"

namespace rv::ads {
namespace {

constexpr const char* kUnit = "rushvale/app-open";
// 14400 seconds, written out here instead of taken from APPOPEN_TIMEOUT, so that a change to the
// component's constant makes the expiry checks fail.
constexpr std::int64_t kFourHours = std::int64_t{4} * 60 * 60;

class AppOpenTest : public test::StartupAdsTest {
 protected:
  AppOpenTest() {
    // The builder reads `testMode` when the scene opens, so a test sets it before Open. Each Open
    // makes a new component and points `component` at it.
    Scene("Start", [this](World& world) {
      component = world.CreateObject("AppOpen")->AddComponent<StartupAppOpenAd>();
      component->adUnitId = kUnit;
      component->isTestMode = testMode;
    });
  }

  /// A real app-open ad of the simulated network, loaded for the component's unit.
  std::shared_ptr<adnet::AppOpenAd> LoadAdByHand() {
    // The callback writes to this local by reference, so the answer has to arrive within the
    // Settle below, before the function returns. Without an ad the result is null, which callers
    // assert against.
    std::shared_ptr<adnet::AppOpenAd> loaded;
    adnet::AppOpenAd::Load(kUnit, adnet::ScreenOrientation::LandscapeLeft, {},
                           [&loaded](std::shared_ptr<adnet::AppOpenAd> ad, std::optional<adnet::AdError>) {
                             loaded = std::move(ad);
                           });
    Settle();
    return loaded;
  }

  bool testMode = false;
  StartupAppOpenAd* component = nullptr;
};

TEST_F(AppOpenTest, LoadsAtStartAndShowsAtOnceInLandscapeLeftOnTheConfiguredUnit) {
  Open("Start");
  Frames(1);
  EXPECT_FALSE(Simulator().Showing()) << "nothing can be on screen before the network has answered";
  Settle();

  EXPECT_TRUE(log.Contains(LogLevel::Log, "App Open ad loaded. Please background the app and return."));
  ASSERT_TRUE(Simulator().Showing());
  EXPECT_EQ(Simulator().ShowingUnit(), kUnit);
  ASSERT_NE(component->appOpenAd, nullptr);
  EXPECT_EQ(component->appOpenAd->Orientation(), adnet::ScreenOrientation::LandscapeLeft);
  // Fresh for four hours from the moment it loaded, which is within the last 1.5 s of the calendar.
  ASSERT_TRUE(component->appOpenExpireTime.has_value());
  const std::int64_t expires = component->appOpenExpireTime->SecondsSinceEpoch();
  const std::int64_t now = engine.clock().Now().SecondsSinceEpoch();
  EXPECT_GE(expires, kLaunch.SecondsSinceEpoch() + kFourHours);
  EXPECT_LE(expires, now + kFourHours);
}

TEST_F(AppOpenTest, TestModeUsesThePublishedTestUnitWhateverTheSceneSays) {
  testMode = true;
  Open("Start");
  Settle();
  ASSERT_TRUE(Simulator().Showing());
  EXPECT_EQ(Simulator().ShowingUnit(), adnet::PrimaryAdNetwork::kTestAppOpenUnit);
  EXPECT_EQ(StartupAppOpenAd::UnitFor(true, kUnit), adnet::PrimaryAdNetwork::kTestAppOpenUnit);
  EXPECT_EQ(StartupAppOpenAd::UnitFor(false, kUnit), kUnit);
}

TEST_F(AppOpenTest, ShownAtMostOncePerStartAndNothingReloadedAfterItCloses) {
  Open("Start");
  Settle();
  ASSERT_TRUE(Simulator().Showing());
  // This call must neither disturb the ad on screen nor leave another show waiting for when it
  // closes.
  component->ShowAppOpenAd();  // while on screen
  ASSERT_TRUE(Simulator().EndShowing(adnet::ShowEnd::Completed));
  Settle();
  EXPECT_TRUE(log.Contains(LogLevel::Log, "App open ad opened."));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "App open ad closed."));

  ASSERT_TRUE(component->CallOperation("ShowAppOpenAd"));
  Frames(2);
  EXPECT_FALSE(Simulator().Showing());
  EXPECT_FALSE(component->IsAdAvailable());
  // Ten seconds are 640 frames, far longer than a load takes, so a reload after closing would have
  // logged a second "loaded" line by the count below.
  Seconds(10);
  EXPECT_FALSE(Simulator().Showing());
  EXPECT_EQ(CountOf("App Open ad loaded. Please background the app and return."), 1);
}

TEST_F(AppOpenTest, EventsOfTheShownAdAreLoggedWithThePaidValueAndCurrency) {
  Open("Start");
  Settle();
  ASSERT_TRUE(Simulator().EndShowing(adnet::ShowEnd::Completed));
  Settle();
  // Read from the simulator's settings, so the expected text follows whatever payment is
  // configured there.
  const adnet::AdValue paid = Simulator().Settings().paidPerImpression;
  EXPECT_TRUE(log.Contains(LogLevel::Log, "App open ad recorded an impression."));
  EXPECT_TRUE(
      log.Contains(LogLevel::Log, "App open ad received a paid event. (currency: " + paid.currencyCode +
                                      ", value: " + std::to_string(paid.valueMicros)));
}

TEST_F(AppOpenTest, FreshUntilFourHoursAfterLoadingAndNotAtOrAfterThat) {
  struct Case {
    std::int64_t advance;
    bool shows;
  };
  // The limit itself no longer counts as fresh: 14399 seconds after loading the ad still shows, at
  // 14400 it does not.
  const Case cases[] = {{0, true}, {kFourHours - 1, true}, {kFourHours, false}, {kFourHours + 3600, false}};
  Open("Start");
  Settle();
  // Left on screen, the component's own ad would make Showing() true in every case below, whatever
  // the age of the ad under test.
  ASSERT_TRUE(Simulator().EndShowing(adnet::ShowEnd::Skipped));  // the component's own ad is done with
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.advance);
    // The pass before moved the calendar on by up to five hours, so each case starts again from
    // the same moment.
    engine.clock().Set(kLaunch);
    // An ad loaded but not yet shown, as the component keeps it after its load.
    component->appOpenAd = LoadAdByHand();
    ASSERT_NE(component->appOpenAd, nullptr);
    ASSERT_TRUE(component->appOpenAd->CanShowAd());
    // Set after LoadAdByHand, whose Settle runs 1.5 s of frames, so that the case's advance alone
    // decides. An advance of 14399 stops just short of this time and one of 14400 reaches it.
    component->appOpenExpireTime = LocalDateTime::FromSecondsSinceEpoch(
        engine.clock().Now().SecondsSinceEpoch() + StartupAppOpenAd::APPOPEN_TIMEOUT.count());
    engine.clock().Advance(static_cast<double>(c.advance));

    EXPECT_EQ(component->IsAdAvailable(), c.shows);
    component->ShowAppOpenAd();
    Frames(1);
    EXPECT_EQ(Simulator().Showing(), c.shows);
    if (Simulator().Showing()) {
      ASSERT_TRUE(Simulator().EndShowing(adnet::ShowEnd::Skipped));
      Settle();
    }
  }
}

TEST_F(AppOpenTest, LoadErrorAndNoFillAreLoggedAndNotRetried) {
  struct Case {
    adnet::LoadOutcome outcome;
    std::string line;
  };
  const Case cases[] = {{adnet::LoadOutcome::Error, "App open ad failed to load with error: "},
                        {adnet::LoadOutcome::NoFill, "App open ad failed to load."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    log.Clear();
    // Set before Open, because the component asks for its ad as it starts.
    Simulator().SetOutcome(kUnit, c.outcome);
    Open("Start");
    Seconds(10);
    // The two prefixes part after "load", one with a space and the other with a full stop, so
    // neither case can match the other's line.
    const std::vector<std::string> lines = LinesStartingWith(c.line);
    ASSERT_EQ(lines.size(), 1u) << "one answer, no retry";
    if (c.outcome == adnet::LoadOutcome::Error) {
      EXPECT_GT(lines[0].size(), c.line.size()) << "the network's message follows: " << lines[0];
    }
    EXPECT_FALSE(log.Contains("App Open ad loaded. Please background the app and return."));
    EXPECT_FALSE(Simulator().Showing());
    EXPECT_EQ(component->appOpenAd, nullptr);
    EXPECT_FALSE(component->appOpenExpireTime.has_value());
    Simulator().SetOutcome("all", adnet::LoadOutcome::Fill);
  }
}

TEST_F(AppOpenTest, AnswerAfterTheComponentIsGoneShowsNothing) {
  Open("Start");
  Frames(1);  // the load is on its way
  // The component goes while its request is still open. Neither a show nor the "loaded" line may
  // follow, so the late answer has to be dropped before it is logged.
  Destroy(&component->gameObject());
  Settle();
  EXPECT_FALSE(Simulator().Showing());
  EXPECT_FALSE(log.Contains("App Open ad loaded. Please background the app and return."));
}

TEST_F(AppOpenTest, ANewRequestReleasesTheOldAdAndOnlyTheLatestAnswerCounts) {
  Open("Start");
  Frames(1);
  // Two requests are now open and both can be answered. One "loaded" line shows that the first
  // answer was ignored, and the check after EndShowing catches a second ad that was only waiting
  // for the screen to be free.
  component->RequestAndLoadAppOpenAd();  // overtakes the request made at start
  Settle();
  EXPECT_EQ(CountOf("App Open ad loaded. Please background the app and return."), 1);
  ASSERT_TRUE(Simulator().Showing());
  ASSERT_TRUE(Simulator().EndShowing(adnet::ShowEnd::Completed));
  Settle();
  EXPECT_FALSE(Simulator().Showing()) << "the overtaken answer must not bring a second ad";

  // A closed ad stays with the component until it is destroyed or replaced. This shared copy keeps
  // the object alive after the component lets go of it, so that Destroyed() can still be asked.
  std::shared_ptr<adnet::AppOpenAd> old = component->appOpenAd;
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(component->CallOperation("DestroyAppOpenAd"));
  EXPECT_TRUE(old->Destroyed());
  EXPECT_EQ(component->appOpenAd, nullptr);
}

TEST_F(AppOpenTest, ForegroundHandlerLogsTheStateAndShowsAFreshAdOnReturn) {
  // With no ad for the start-up request, nothing is shown and the component holds no ad. The
  // outcome goes back to Fill afterwards so that the load by hand succeeds.
  Simulator().SetOutcome(kUnit, adnet::LoadOutcome::NoFill);
  Open("Start");
  Settle();
  Simulator().SetOutcome(kUnit, adnet::LoadOutcome::Fill);
  component->appOpenAd = LoadAdByHand();
  ASSERT_NE(component->appOpenAd, nullptr);
  component->appOpenExpireTime =
      LocalDateTime::FromSecondsSinceEpoch(engine.clock().Now().SecondsSinceEpoch() + kFourHours);

  // The handler is called directly with each state. Going to the background is only logged; the
  // same fresh ad is still there to be shown on the return.
  component->OnAppStateChanged(AppState::Background);
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "App State is Background"));
  EXPECT_FALSE(Simulator().Showing());
  component->OnAppStateChanged(AppState::Foreground);
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "App State is Foreground"));
  EXPECT_TRUE(Simulator().Showing());
}

}  // namespace
}  // namespace rv::ads
