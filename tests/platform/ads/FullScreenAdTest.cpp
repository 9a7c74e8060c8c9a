// Full-screen ads of the primary network: loads per outcome, the ad on screen, how it ends, what it
// tells the game and when, and the input it keeps from the game while it shows.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/RewardedAd.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rv::adnet::test {
namespace {

// Where the close button sits on a 1280x720 screen (the canvas's own size, so scale 1).
constexpr glm::vec2 kClosePoint{1228.0f, 668.0f};
// A point on the ad well away from the close button, so a tap here counts as a click on the ad and
// does not close it.
constexpr glm::vec2 kBodyPoint{640.0f, 200.0f};

// The helpers share the base fixture's journal. A test shows an ad, runs frames so that the events
// are told, and compares what Take returns. Take also empties the journal, so each comparison
// covers only what came since the last one.
class FullScreenAdTest : public AdsTest {
 protected:
  // Each event adds one line, so the order of the lines is the order in which the ad told them.
  // The handlers hold the fixture, not the ad, so they do not keep the ad alive.
  template <class Ad>
  void Journal(Ad& ad) {
    ad.OnAdFullScreenContentOpened.Subscribe([this] { Note("opened"); });
    ad.OnAdImpressionRecorded.Subscribe([this] { Note("impression"); });
    ad.OnAdPaid.Subscribe(
        [this](AdValue v) { Note("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode); });
    ad.OnAdClicked.Subscribe([this] { Note("clicked"); });
    ad.OnAdFullScreenContentClosed.Subscribe([this] { Note("closed"); });
    ad.OnAdFullScreenContentFailed.Subscribe([this](AdError e) { Note("failed " + e.message); });
  }
  // Returns null if the load gave no ad. The callback writes to a local by reference, so the
  // answer has to come before this returns: the 0.5 s run is 32 frames of 1/64 s, which matches
  // the load delay set in AdsTest.
  std::shared_ptr<RewardedAd> LoadRewarded(const std::string& unit = PrimaryAdNetwork::kTestRewardedUnit) {
    std::shared_ptr<RewardedAd> loaded;
    RewardedAd::Load(unit, {}, [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError>) { loaded = ad; });
    RunFor(0.5);
    if (loaded != nullptr) {
      Journal(*loaded);
    }
    return loaded;
  }
  std::shared_ptr<InterstitialAd> LoadInterstitial(const std::string& unit = "house/interstitial") {
    std::shared_ptr<InterstitialAd> loaded;
    InterstitialAd::Load(unit, {},
                         [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) { loaded = ad; });
    RunFor(0.5);
    if (loaded != nullptr) {
      Journal(*loaded);
    }
    return loaded;
  }
  // The cast to int makes the amount print as a whole number, as in "reward 1 Reward".
  void ShowRewarded(RewardedAd& ad) {
    ad.Show(
        [this](Reward r) { Note("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type); });
  }
  // Press and release each get a frame of their own, so the interface sees the button go down and
  // then up. A tap therefore moves the ad on by two frames.
  void Tap(glm::vec2 point) {
    engine.input().SetMousePosition(point);
    engine.input().PressMouse(0);
    Frames(1);
    engine.input().ReleaseMouse(0);
    Frames(1);
  }
  std::string TextOf(const std::string& name) {
    GameObject* o = engine.world().FindByNameIncludingInactive(name);
    Text* t = o != nullptr ? Text::FindOn(*o) : nullptr;
    return t != nullptr ? t->text : std::string("<none>");
  }
};

TEST_F(FullScreenAdTest, LoadsAnswerPerOutcome) {
  struct Case {
    LoadOutcome outcome;
    bool ad;
    bool error;
  };
  // No fill is not an error: the callback gets neither an ad nor an error, so callers have to
  // handle both being empty.
  for (const Case& c : {Case{LoadOutcome::Fill, true, false}, Case{LoadOutcome::NoFill, false, false},
                        Case{LoadOutcome::Error, false, true}}) {
    sim->SetOutcome(PrimaryAdNetwork::kTestInterstitialUnit, c.outcome);
    int answers = 0;
    std::shared_ptr<InterstitialAd> got;
    std::optional<AdError> error;
    InterstitialAd::Load(PrimaryAdNetwork::kTestInterstitialUnit, {},
                         [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
                           // Counted, not just flagged, so that a load answered twice fails as
                           // well.
                           ++answers;
                           got = ad;
                           error = e;
                         });
    RunFor(0.5);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(got != nullptr, c.ad);
    EXPECT_EQ(error.has_value(), c.error);
    if (got != nullptr) {
      EXPECT_TRUE(got->CanShowAd());
      EXPECT_EQ(got->GetResponseInfo().adapter, "HouseAdapter");
      // rfind with position 0 can match only at the start, so this checks the prefix.
      EXPECT_EQ(got->GetResponseInfo().responseId.rfind("sim-", 0), 0u);
    }
    if (error) {
      EXPECT_NE(error->code, 0);
      EXPECT_EQ(error->ToString(), "Code " + std::to_string(error->code) + ": " + error->message);
    }
  }
}

TEST_F(FullScreenAdTest, AllOutcomeReachesTheAppOpenAndRewardedLoadsToo) {
  sim->SetOutcome("all", LoadOutcome::Error);
  int errors = 0;
  // Counts only an answer with no ad and an error. A no-fill answer would leave the sum short of
  // 2.
  RewardedAd::Load("r", {}, [&](auto ad, std::optional<AdError> e) { errors += ad == nullptr && e ? 1 : 0; });
  AppOpenAd::Load("o", ScreenOrientation::LandscapeLeft, {},
                  [&](auto ad, std::optional<AdError> e) { errors += ad == nullptr && e ? 1 : 0; });
  RunFor(0.5);
  EXPECT_EQ(errors, 2);
}

TEST_F(FullScreenAdTest, OpeningTellsOpenedImpressionAndPaidOnALaterFrameAndLabelsTheAd) {
  auto ad = LoadRewarded();
  ASSERT_NE(ad, nullptr);
  ShowRewarded(*ad);
  // Show puts the ad up at once but tells nothing from inside the call; the events wait for the
  // next frame.
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(sim->Showing());
  EXPECT_EQ(sim->ShowingUnit(), PrimaryAdNetwork::kTestRewardedUnit);
  EXPECT_FALSE(ad->CanShowAd());
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"opened", "impression", "paid 1500 USD"}));
  ASSERT_NE(Find("FullScreenAd"), nullptr);
  EXPECT_EQ(TextOf("AdLabel"), "TEST AD");
  EXPECT_EQ(TextOf("AdNetwork"), "Primary network \xC2\xB7 Rewarded");
  EXPECT_EQ(TextOf("AdTitle"), sim->Settings().houseAdTitle);
  EXPECT_EQ(TextOf("AdCountdown"), "Reward in 5");
  // A rewarded ad can be closed at once (forfeiting the reward).
  EXPECT_NE(Find("AdCloseButton"), nullptr);
}

TEST_F(FullScreenAdTest, AHouseAdShowsItsCloseButtonOnlyAfterItsDelay) {
  auto ad = LoadInterstitial();
  ASSERT_NE(ad, nullptr);
  ad->Show();
  Frames(1);
  EXPECT_EQ(TextOf("AdLabel"), "HOUSE AD");
  EXPECT_EQ(Find("AdCloseButton"), nullptr);
  // Escape does nothing before the button shows.
  engine.input().TapKey(Key::Escape);
  // Only three frames, about 0.05 s, have run since Show, far short of the 2 s the button waits
  // for.
  Frames(2);
  EXPECT_TRUE(sim->Showing());
  RunFor(2.0);
  EXPECT_NE(Find("AdCloseButton"), nullptr);
  // 1 + 2 + 128 frames make 2.05 s, so 2.95 s of the 5 are left and the countdown rounds up to 3.
  EXPECT_EQ(TextOf("AdCountdown"), "Ends in 3");
  engine.input().TapKey(Key::Escape);
  Frames(2);
  EXPECT_FALSE(sim->Showing());
  EXPECT_EQ(Take(), (std::vector<std::string>{"opened", "impression", "paid 1500 USD", "closed"}));
}

TEST_F(FullScreenAdTest, WatchedToTheEndItRewardsBeforeItClosesEvenWhenTheGameIsPaused) {
  auto ad = LoadRewarded();
  ASSERT_NE(ad, nullptr);
  engine.time().timeScale = 0.0f;
  ShowRewarded(*ad);
  // 319 frames, one short of the full 5 s. The sums are exact because 1/64 is exact in binary, so
  // the ad ends on frame 320 and not a frame either side.
  RunFor(5.0 - kFrame);
  EXPECT_TRUE(sim->Showing());
  Frames(1);
  EXPECT_FALSE(sim->Showing());
  // The ad has ended, but the reward and the close are told on the frame after that.
  Frames(1);
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"opened", "impression", "paid 1500 USD", "reward 1 Reward", "closed"}));
}

TEST_F(FullScreenAdTest, TheCloseButtonSkipsWithoutRewardByPointerAndByClick) {
  for (bool byPointer : {true, false}) {
    // An ad can be shown only once, so each way of closing needs a freshly loaded one.
    auto ad = LoadRewarded();
    ASSERT_NE(ad, nullptr);
    ShowRewarded(*ad);
    Frames(2);
    // Drops the opening events, so the check below also proves that no reward line came with the
    // close.
    Take();
    if (byPointer) {
      Tap(kClosePoint);
    } else {
      GameObject* close = Find("AdCloseButton");
      ASSERT_NE(close, nullptr);
      EXPECT_TRUE(close->GetComponent<Button>()->Click());
    }
    Frames(1);
    EXPECT_FALSE(sim->Showing());
    EXPECT_EQ(Take(), std::vector<std::string>{"closed"}) << (byPointer ? "pointer" : "click");
  }
}

TEST_F(FullScreenAdTest, APressOnTheBodyTellsClickedAndTheAdStays) {
  auto ad = LoadInterstitial();
  ASSERT_NE(ad, nullptr);
  ad->Show();
  Frames(1);
  Take();
  Tap(kBodyPoint);
  EXPECT_EQ(Take(), std::vector<std::string>{"clicked"});
  EXPECT_TRUE(sim->Showing());
}

TEST_F(FullScreenAdTest, TheGameDoesNotRunWhileTheAdShowsAndSeesInputAfter) {
  std::vector<bool> seen;
  auto* hook = engine.world().CreateObject("Game")->AddComponent<Hook>();
  hook->onUpdate = [&] { seen.push_back(Input::GetKeyDown(Key::Space)); };
  auto ad = LoadInterstitial();
  ASSERT_NE(ad, nullptr);
  ad->Show();
  EXPECT_TRUE(engine.input().Withheld());
  EXPECT_TRUE(engine.Suspended());
  // The hook also ran during the frames that loaded the ad, so those entries are cleared before
  // counting.
  seen.clear();
  engine.input().TapKey(Key::Space);
  Frames(2);
  EXPECT_TRUE(seen.empty()) << "the app stands still beneath the ad";
  ASSERT_TRUE(sim->EndShowing(ShowEnd::Skipped));
  EXPECT_FALSE(engine.input().Withheld());
  seen.clear();
  engine.input().TapKey(Key::Space);
  Frames(2);
  // Two entries for two frames show that the game updates again, and the key counts as down only
  // in the first.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(FullScreenAdTest, TheAppStandsStillBeneathTheAdWhichRunsItsLengthOnTheDevicesClock) {
  auto ad = LoadInterstitial();
  ASSERT_NE(ad, nullptr);
  const TimeState before = engine.time();
  ad->Show();
  // Asked for while the app is held: answered on the device's clock all the same.
  bool answered = false;
  // Due after 32 frames, well inside the 319 run below.
  sim->Post([&] { answered = true; }, 0.5f);
  RunFor(5.0 - kFrame);
  EXPECT_TRUE(sim->Showing());
  EXPECT_TRUE(answered);
  EXPECT_EQ(TextOf("AdCountdown"), "Ends in 1");
  EXPECT_EQ(engine.time().time, before.time);
  EXPECT_EQ(engine.time().unscaledTime, before.unscaledTime);
  Frames(1);
  EXPECT_FALSE(sim->Showing()) << "ended by itself after its length";
  EXPECT_FALSE(engine.Suspended());
  // Clears the opening events. Had the close been told already it would be lost here, and the
  // check below would fail.
  Take();
  Frames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"closed"}) << "told on the app's first frame back";
  // The 5 s under the ad add nothing to the app's clock; only the one frame since it came back
  // does.
  EXPECT_EQ(engine.time().unscaledTime, before.unscaledTime + kFrame);
}

TEST_F(FullScreenAdTest, TheKeyThatClosesTheAdDoesNotReachTheGameInThatFrame) {
  bool escapeSeen = false;
  auto* hook = engine.world().CreateObject("Game")->AddComponent<Hook>();
  hook->onUpdate = [&] { escapeSeen = escapeSeen || Input::GetKeyDown(Key::Escape); };
  auto ad = LoadRewarded();
  ASSERT_NE(ad, nullptr);
  ShowRewarded(*ad);
  Frames(1);
  engine.input().TapKey(Key::Escape);
  Frames(1);
  EXPECT_FALSE(sim->Showing());
  EXPECT_FALSE(escapeSeen);
  EXPECT_FALSE(engine.input().Withheld());
}

TEST_F(FullScreenAdTest, EndShowingFailedTellsTheFailure) {
  auto ad = LoadInterstitial();
  ASSERT_NE(ad, nullptr);
  // With nothing on screen there is no showing to end, so the call returns false.
  EXPECT_FALSE(sim->EndShowing(ShowEnd::Failed));
  ad->Show();
  Frames(1);
  Take();
  ASSERT_TRUE(sim->EndShowing(ShowEnd::Failed));
  EXPECT_TRUE(Take().empty());
  Frames(1);
  // Exactly one line: a failed showing tells the failure and no close after it.
  ASSERT_EQ(Take().size(), 1u);
}

TEST_F(FullScreenAdTest, ShowsThatCannotBeMadeFailOnALaterFrame) {
  auto first = LoadInterstitial();
  auto second = LoadInterstitial();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->Show();
  Frames(1);
  Take();
  // Another ad on screen: the second fails, the first goes on; the second can be shown later.
  std::vector<std::string> secondJournal;
  // A list of its own keeps the second ad's failure apart from what the first ad writes to the
  // journal.
  second->OnAdFullScreenContentFailed.Subscribe([&](AdError) { secondJournal.push_back("failed"); });
  second->Show();
  EXPECT_TRUE(secondJournal.empty());
  Frames(1);
  EXPECT_EQ(secondJournal, std::vector<std::string>{"failed"});
  EXPECT_EQ(sim->ShowingUnit(), first->Unit());
  sim->EndShowing(ShowEnd::Completed);
  Frames(1);
  Take();
  // Already shown: a failure, nothing on screen.
  first->Show();
  EXPECT_FALSE(sim->Showing());
  Frames(1);
  const std::vector<std::string> told = Take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("failed", 0), 0u);
  // Being refused because another ad was up does not use an ad up, while having been on screen
  // does.
  EXPECT_TRUE(second->CanShowAd());
}

TEST_F(FullScreenAdTest, ADestroyedAdTellsNothingMoreWhileItsViewPlaysOut) {
  auto ad = LoadRewarded();
  ASSERT_NE(ad, nullptr);
  ShowRewarded(*ad);
  // Destroyed before any frame has run, so not even the opening events may be told.
  ad->Destroy();
  EXPECT_FALSE(ad->CanShowAd());
  RunFor(5.0);
  Frames(1);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(sim->Showing());
}

TEST_F(FullScreenAdTest, AnAdReleasedByTheGameWhileOnScreenIsNotTold) {
  auto ad = LoadInterstitial();
  ASSERT_NE(ad, nullptr);
  ad->Show();
  // Drops the test's reference while the ad is up. The showing must still run its 5 s and give the
  // input back.
  ad.reset();
  RunFor(5.0);
  Frames(1);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(sim->Showing());
  EXPECT_FALSE(engine.input().Withheld());
}

// Does not use AdsTest, whose constructor fetches the simulator before the test body could create
// the game's object.
TEST(FullScreenAdShowFrame, TheKeyThatAskedForTheAdDoesNotCloseIt) {
  Log::SetStderr(false);
  Engine engine;
  // The game's component updates before the simulator, as when the game made it first.
  auto* game = engine.world().CreateObject("Game")->AddComponent<Hook>();
  AdNetworkSimulator* sim = AdNetworkSimulator::Instance();
  std::shared_ptr<RewardedAd> ad;
  RewardedAd::Load("r", {}, [&](std::shared_ptr<RewardedAd> loaded, std::optional<AdError>) { ad = loaded; });
  // 40 frames are 0.625 s, which gives the load time to answer; the assertion below stops the test
  // if it has not.
  for (int i = 0; i < 40; ++i) {
    engine.Frame(1.0 / 64.0);
  }
  ASSERT_NE(ad, nullptr);
  game->onUpdate = [&] {
    if (Input::GetKeyDown(Key::Return)) {
      ad->Show(nullptr);
    }
  };
  engine.input().TapKey(Key::Return);
  // Return is down in this frame: the game's Update shows the ad, and the simulator, updating
  // later in the same frame, must not take that press as a close. The second frame would reveal a
  // close that came late.
  engine.Frame(1.0 / 64.0);
  engine.Frame(1.0 / 64.0);
  EXPECT_TRUE(sim->Showing());
}

}  // namespace
}  // namespace rv::adnet::test
