/*
 * Runs the secondary ads manager against the simulated network: which copy becomes the instance,
 * who starts the network, and what loads, shows, banners and failures log or change. Scene
 * builders leave the components they make in `first` and `second`; StartFirst brings the first one
 * through its start-up, and ShowAndEnd plays one video from there. Answers arrive over later
 * frames, so tests call Settle (1.5 s, 96 frames) before they read results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartupAdsFixture.h"
#include "ads/AdsInitializer.h"
#include "ads/SecondaryAdsManager.h"
#include "platform/ads/SecondaryAdNetwork.h"

namespace rv::ads {
namespace {

using Manager = SecondaryAdsManager;

/// "Start" holds a manager; "Later" holds another copy, as a later scene of the game would.
class SecondaryAdsManagerTest : public test::StartupAdsTest {
 protected:
  // The builders run only when a test opens their scene, so `first` and `second` stay null until
  // then. They are raw pointers and say nothing about whether the component still exists; tests
  // that need to know wrap them in a Ref.
  SecondaryAdsManagerTest() {
    Scene("Start",
          [this](World& world) { first = world.CreateObject("SecondaryAds")->AddComponent<Manager>(); });
    Scene("Later", [this](World& world) {
      second = world.CreateObject("SecondaryAds")->AddComponent<Manager>();
      // An identifier of its own, so that the game id the network holds tells which copy started
      // it.
      second->GAME_ID = "other-id";
    });
    Scene("Empty", [](World& world) { world.CreateObject("Nothing"); });
    debugSubscription = Manager::OnDebugLog.Subscribe([this](const std::string& text) {
      // Recorded before the comparison below, so `heard` already counts this line. If the log
      // holds fewer copies, this one has not been logged yet. For a second "Load Success: video"
      // that is 1 < 2, true; had the log come first, it would be 2 < 2, false. Counting, rather
      // than asking whether the line is there, keeps repeated lines apart.
      heard.push_back(text);
      // Subscribers are told before the line reaches the log.
      heardBeforeLogged.push_back(CountOf(text) < Count(heard, text));
    });
  }
  // OnDebugLog is static and the handler captures this fixture, so the subscription has to go
  // before the vectors it writes to do.
  ~SecondaryAdsManagerTest() override { Manager::OnDebugLog.Withdraw(debugSubscription); }

  static int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& line : lines) {
      n += line == text ? 1 : 0;
    }
    return n;
  }
  /// Starts the first manager and waits for the network to start and both videos to load.
  void StartFirst() {
    Open("Start");
    Settle();
    ASSERT_TRUE(log.Contains("Init Success"));
  }
  /// Shows `placement`, lets it end as `how`, and waits for the reports.
  void ShowAndEnd(const std::string& placement, adnet::ShowEnd how) {
    if (placement == Manager::REWARDED_VIDEO_PLACEMENT) {
      first->ShowRewardedAd();
    } else {
      first->ShowNonRewardedAd();
    }
    // EndShowing needs a video on screen, and a show takes a frame or so to get there. The unit is
    // checked as well, so that a test cannot end the wrong video and then read its reports as the
    // right ones.
    Frames(2);
    ASSERT_TRUE(Simulator().Showing());
    ASSERT_EQ(Simulator().ShowingUnit(), placement);
    ASSERT_TRUE(Simulator().EndShowing(how));
    Settle();
  }

  Manager* first = nullptr;
  Manager* second = nullptr;
  SubscriptionId debugSubscription = 0;
  std::vector<std::string> heard;
  std::vector<bool> heardBeforeLogged;
};

TEST_F(SecondaryAdsManagerTest, FirstCopyBecomesInstanceStartsTheNetworkAndLoadsBothVideos) {
  first = nullptr;
  Open("Start");
  Frames(1);
  EXPECT_EQ(Manager::Instance.Get(), first);
  // The manager logs this line when it asks the network to start. Later tests take the absence of
  // lines with this beginning as proof that it did not ask.
  EXPECT_TRUE(log.Contains(LogLevel::Log,
                           adnet::SecondaryAdNetwork::PlatformName() + " is supported by the ad network"));
  Settle();
  EXPECT_TRUE(adnet::SecondaryAdNetwork::IsInitialized());
  EXPECT_EQ(Simulator().Secondary().gameId, first->GAME_ID);
  EXPECT_TRUE(Simulator().Secondary().testMode);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Init Success"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Load Success: video"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Load Success:  "));
}

TEST_F(SecondaryAdsManagerTest, SecondCopyInALaterSceneRemovesItselfAndLeavesTheFirstAsInstance) {
  StartFirst();
  Ref<Manager> kept(first);
  log.Clear();
  Open("Later");
  // Wrapped before further frames run. The Ref turns false once the copy is gone, which the raw
  // pointer cannot show.
  Ref<Manager> copy(second);
  Settle();

  EXPECT_TRUE(kept) << "the first survives the scene load";
  EXPECT_EQ(Manager::Instance.Get(), kept.Get());
  EXPECT_FALSE(copy) << "the copy removed itself";
  EXPECT_EQ(Simulator().Secondary().gameId, kept->GAME_ID);
  EXPECT_FALSE(log.Contains("Init Success")) << "nothing started again";
  EXPECT_TRUE(LinesStartingWith("Load Success").empty());
}

TEST_F(SecondaryAdsManagerTest, DestroyedInstanceCountsAsNoneAndTheNextCopyTakesOver) {
  StartFirst();
  Destroy(&first->gameObject());
  // The frame lets the destruction take effect; after it the static Instance gives null instead of
  // a dead manager, which leaves the place free for the copy in "Later".
  Frames(1);
  EXPECT_EQ(Manager::Instance.Get(), nullptr);
  log.Clear();
  Open("Later");
  Frames(1);
  Ref<Manager> copy(second);
  Settle();
  EXPECT_TRUE(copy);
  EXPECT_EQ(Manager::Instance.Get(), copy.Get());
  // The network was already running: the new instance does not start it again.
  EXPECT_TRUE(LinesStartingWith(adnet::SecondaryAdNetwork::PlatformName()).empty());
}

TEST_F(SecondaryAdsManagerTest, NetworkStartedElsewhereIsNotStartedAgain) {
  // Only the initializer is in this scene, and Settle lets its start-up finish before the manager
  // exists. Its identifier marks who started the network.
  Scene("Loading", [](World& world) {
    world.CreateObject("AdsInitializer")->AddComponent<AdsInitializer>()->_androidGameId = "from-initializer";
  });
  Open("Loading");
  Settle();
  ASSERT_TRUE(adnet::SecondaryAdNetwork::IsInitialized());
  log.Clear();
  Open("Start");
  Settle();
  EXPECT_EQ(Manager::Instance.Get(), first);
  EXPECT_EQ(Simulator().Secondary().gameId, "from-initializer");
  EXPECT_FALSE(log.Contains("Init Success")) << "the manager never asked, so it is never told";
  EXPECT_TRUE(LinesStartingWith(adnet::SecondaryAdNetwork::PlatformName()).empty());
  EXPECT_TRUE(LinesStartingWith("Load Success").empty()) << "the videos load only after its own start-up";
}

TEST_F(SecondaryAdsManagerTest, NetworkStillStartingIsAskedAgainAndKeepsTheFirstIdentifier) {
  // Both components start in one scene, so the manager asks while the initializer's request is
  // still unanswered. That second request is not turned away: its success reaches the manager,
  // which then loads its videos, but the network keeps the identifier it was given first.
  Scene("Both", [this](World& world) {
    world.CreateObject("AdsInitializer")->AddComponent<AdsInitializer>()->_androidGameId = "from-initializer";
    first = world.CreateObject("SecondaryAds")->AddComponent<Manager>();
  });
  Open("Both");
  Settle();
  EXPECT_EQ(Simulator().Secondary().gameId, "from-initializer");
  EXPECT_TRUE(log.Contains("Init Success"));
  EXPECT_TRUE(log.Contains("Load Success: video"));
}

TEST_F(SecondaryAdsManagerTest, CompletedRewardedVideoRewardsAndRestoresTimeScaleEvenWhenPaused) {
  StartFirst();
  // With scaled time stopped, the show, its reports and both reloads must still come through, so
  // none of them may wait on scaled time.
  Time::SetTimeScale(0.0f);
  log.Clear();
  ShowAndEnd(Manager::REWARDED_VIDEO_PLACEMENT, adnet::ShowEnd::Completed);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "rewared Player"));
  // ShowAndEnd never touches the time scale, so the change from 0 to 1 comes from the manager's
  // reward.
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_TRUE(log.Contains("OnShowStart:  "));
  EXPECT_TRUE(log.Contains("OnShowComplete: [ ]: COMPLETED"));
  // Both videos are loaded again after every completed show.
  EXPECT_TRUE(log.Contains("Load Success: video"));
  EXPECT_TRUE(log.Contains("Load Success:  "));
}

TEST_F(SecondaryAdsManagerTest, NoRewardForASkippedRewardedVideoOrAnyInterstitialVideo) {
  struct Case {
    std::string placement;
    adnet::ShowEnd how;
    std::string completion;
  };
  // Each case misses one of the two conditions for a reward: the first has the rewarded placement
  // but a skipped ending, the second a completed ending but the other placement.
  const Case cases[] = {
      {Manager::REWARDED_VIDEO_PLACEMENT, adnet::ShowEnd::Skipped, "OnShowComplete: [ ]: SKIPPED"},
      {Manager::VIDEO_PLACEMENT, adnet::ShowEnd::Completed, "OnShowComplete: [video]: COMPLETED"}};
  StartFirst();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.completion);
    Time::SetTimeScale(0.0f);
    // Cleared on each pass, so the "Load Success" lines found below are the reloads after this
    // show and not those from the start or the pass before.
    log.Clear();
    ShowAndEnd(c.placement, c.how);
    EXPECT_TRUE(log.Contains(c.completion));
    EXPECT_FALSE(log.Contains("rewared Player"));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(log.Contains("Load Success: video"));
    EXPECT_TRUE(log.Contains("Load Success:  "));
  }
  // Neither case restores the time scale, so the test does.
  Time::SetTimeScale(1.0f);
}

TEST_F(SecondaryAdsManagerTest, FailuresAreLoggedWithPlacementErrorNameAndMessage) {
  // Set before the scene opens, because the loads follow the manager's start-up at once.
  // StartFirst still passes, since it asserts only "Init Success".
  Simulator().SetOutcome(Manager::VIDEO_PLACEMENT, adnet::LoadOutcome::NoFill);
  StartFirst();
  const std::vector<std::string> loadFailed = LinesStartingWith("Load Failed: [video:NO_FILL] ");
  EXPECT_EQ(loadFailed.size(), 1u);

  // The show fails with its own error, NOT_READY, and not with the NO_FILL of the earlier load. It
  // is reported as a show failure, and nothing reaches the screen.
  first->ShowNonRewardedAd();  // never loaded
  Settle();
  EXPECT_FALSE(Simulator().Showing());
  EXPECT_EQ(LinesStartingWith("OnShowFailure: [video:NOT_READY] ").size(), 1u);
}

TEST_F(SecondaryAdsManagerTest, InitialisationFailureIsLoggedWithTheErrorName) {
  Scene("NoId", [this](World& world) {
    first = world.CreateObject("SecondaryAds")->AddComponent<Manager>();
    first->GAME_ID = "";
  });
  Open("NoId");
  Settle();
  EXPECT_EQ(LinesStartingWith("Init Failed: [INVALID_ARGUMENT]: ").size(), 1u);
  EXPECT_FALSE(log.Contains("Init Success"));
}

TEST_F(SecondaryAdsManagerTest, OperationsByNameSetTheIdentifierAndTestModeUsedToStart) {
  Scene("Idle", [this](World& world) {
    auto* initializer = world.CreateObject("AdsInitializer")->AddComponent<AdsInitializer>();
    initializer->_androidGameId = "";  // fails, so the network stays unstarted
    first = world.CreateObject("SecondaryAds")->AddComponent<Manager>();
    first->GAME_ID = "";
  });
  Open("Idle");
  Settle();
  ASSERT_FALSE(adnet::SecondaryAdNetwork::IsInitialized());
  ASSERT_TRUE(first->CallOperation("OnGameIDFieldChanged", std::string("typed-in-id")));
  ASSERT_TRUE(first->CallOperation("ToggleTestMode", 0));
  EXPECT_EQ(first->GAME_ID, "typed-in-id");
  EXPECT_FALSE(first->testMode);
  // The network takes its identifier and test mode when it is started, so both fields are changed
  // before this call. The checks after it read them back from the network's side: "typed-in-id"
  // and test mode off.
  ASSERT_TRUE(first->CallOperation("Initialize"));
  Settle();
  EXPECT_TRUE(adnet::SecondaryAdNetwork::IsInitialized());
  EXPECT_EQ(Simulator().Secondary().gameId, "typed-in-id");
  EXPECT_FALSE(Simulator().Secondary().testMode);
  ASSERT_TRUE(first->CallOperation("ToggleTestMode", 1));
  EXPECT_TRUE(first->testMode);
  EXPECT_TRUE(first->CallOperation("RewardGiven"));
}

TEST_F(SecondaryAdsManagerTest, ToggleBannerShowsItAtTheScenePositionThenHidesIt) {
  StartFirst();
  first->bannerPosition = adnet::SecondaryBannerPosition::TopRight;
  // A reference to the simulator's live state, so later reads see each change. A negative
  // bannerSlot means that there is no banner.
  adnet::AdNetworkSimulator::SecondaryState& network = Simulator().Secondary();
  ASSERT_LT(network.bannerSlot, 0);

  ASSERT_TRUE(first->CallOperation("ToggleBanner"));
  EXPECT_TRUE(first->showBanner);
  Settle();
  ASSERT_GE(network.bannerSlot, 0);
  EXPECT_TRUE(Simulator().BannerOnScreen(network.bannerSlot));
  EXPECT_EQ(network.bannerPosition, adnet::AdPosition::TopRight) << "positioned before it is shown";

  // Hiding gives the slot up, so its number is kept to ask afterwards whether that same banner has
  // left the screen.
  const int slot = network.bannerSlot;
  ASSERT_TRUE(first->CallOperation("ToggleBanner"));
  EXPECT_FALSE(first->showBanner);
  Frames(1);
  EXPECT_FALSE(Simulator().BannerOnScreen(slot));
}

TEST_F(SecondaryAdsManagerTest, BannerDefaultsToBottomCentre) {
  StartFirst();
  ASSERT_TRUE(first->CallOperation("ShowBanner"));
  Settle();
  EXPECT_EQ(Simulator().Secondary().bannerPosition, adnet::AdPosition::Bottom);
  EXPECT_TRUE(Simulator().BannerOnScreen(Simulator().Secondary().bannerSlot));
  // The slot is already negative when this call returns; no frame is needed, unlike showing, which
  // waits for the network.
  ASSERT_TRUE(first->CallOperation("HideBanner"));
  EXPECT_LT(Simulator().Secondary().bannerSlot, 0);
}

TEST_F(SecondaryAdsManagerTest, DebugLogSubscribersHearEveryLineInOrderBeforeTheLog) {
  StartFirst();
  ShowAndEnd(Manager::REWARDED_VIDEO_PLACEMENT, adnet::ShowEnd::Completed);
  const std::vector<std::string> expectedOrder = {
      adnet::SecondaryAdNetwork::PlatformName() + " is supported by the ad network",
      "Init Success",
      "OnShowStart:  ",
      "OnShowComplete: [ ]: COMPLETED",
      "rewared Player",
  };
  // Walks `heard` once and moves on only when the next expected line turns up, so other lines may
  // stand between them. After "Init Success" `next` is 2; a "Load Success: video" leaves it at 2,
  // and the show's start line makes it 3. Reaching 5 means that the five lines came in this order.
  std::size_t next = 0;
  for (const std::string& line : heard) {
    if (next < expectedOrder.size() && line == expectedOrder[next]) {
      ++next;
    }
    EXPECT_TRUE(log.Contains(line)) << line;
  }
  EXPECT_EQ(next, expectedOrder.size()) << "heard " << heard.size() << " lines";
  for (std::size_t i = 0; i < heardBeforeLogged.size(); ++i) {
    EXPECT_TRUE(heardBeforeLogged[i]) << heard[i];
  }
  // Every line the manager logged was heard: the log holds none the subscribers missed.
  for (const char* prefix : {"Init", "Load Success", "OnShow", "rewared"}) {
    for (const std::string& line : LinesStartingWith(prefix)) {
      EXPECT_GE(Count(heard, line), 1) << line;
    }
  }
}

}  // namespace
}  // namespace rv::ads
