// Banners of both networks: on screen only while shown and loaded, over every scene, and pressed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/PrimaryAdNetwork.h"
#include "platform/ads/SecondaryAdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv::adnet::test {
namespace {

// Adds a banner whose events go to the journal, so tests can compare what was told and in what
// order.
class BannerViewTest : public AdsTest {
 protected:
  // Returns a banner that is visible but not yet loaded; the test calls LoadAd itself. The
  // handlers capture the fixture, so the banner must not outlive it, which holds while a test
  // keeps it in a local variable.
  std::unique_ptr<BannerView> Banner(AdPosition position = AdPosition::Bottom) {
    auto banner = std::make_unique<BannerView>(PrimaryAdNetwork::kTestBannerUnit, AdSize::Banner(), position);
    banner->OnBannerAdLoaded.Subscribe([this] { Note("loaded"); });
    banner->OnBannerAdLoadFailed.Subscribe([this](AdError) { Note("failed"); });
    banner->OnAdClicked.Subscribe([this] { Note("clicked"); });
    return banner;
  }
};

// Visible() is true from the start, but OnScreen() also needs a loaded ad, and the slot object can
// be found just while both hold.
TEST_F(BannerViewTest, OnScreenOnlyWhileVisibleAndLoaded) {
  auto banner = Banner(AdPosition::TopRight);
  EXPECT_TRUE(banner->Visible());
  EXPECT_FALSE(banner->OnScreen());
  EXPECT_EQ(Find("Banner-TopRight"), nullptr);
  banner->LoadAd({});
  RunFor(0.5 - kFrame);
  EXPECT_FALSE(banner->Loaded());
  Frames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"loaded"});
  EXPECT_TRUE(banner->OnScreen());
  GameObject* slot = Find("Banner-TopRight");
  ASSERT_NE(slot, nullptr);
  // The two escaped bytes are the UTF-8 form of a middle dot.
  EXPECT_EQ(Text::FindOn(*slot)->text, "TEST AD \xC2\xB7 " + sim->Settings().houseAdTitle);
  EXPECT_EQ(slot->GetComponent<RectTransform>()->sizeDelta, glm::vec2(320.0f, 50.0f));
  // Hiding keeps the loaded ad, so Show() brings the slot back at once, without another load or a
  // frame in between.
  banner->Hide();
  EXPECT_FALSE(banner->OnScreen());
  EXPECT_EQ(Find("Banner-TopRight"), nullptr);
  banner->Show();
  EXPECT_NE(Find("Banner-TopRight"), nullptr);
  // Gone with the view.
  banner.reset();
  Frames(1);
  // The search includes inactive objects, so a slot that was merely switched off would fail here.
  EXPECT_EQ(engine.world().FindByNameIncludingInactive("Banner-TopRight"), nullptr);
}

TEST_F(BannerViewTest, AFailedLoadLeavesTheSlotEmpty) {
  // Both outcomes reach the failed event, unlike interstitial loads, where no fill comes without
  // an error.
  for (LoadOutcome outcome : {LoadOutcome::NoFill, LoadOutcome::Error}) {
    sim->SetOutcome(PrimaryAdNetwork::kTestBannerUnit, outcome);
    auto banner = Banner();
    banner->LoadAd({});
    RunFor(0.5);
    EXPECT_EQ(Take(), std::vector<std::string>{"failed"});
    EXPECT_FALSE(banner->OnScreen());
  }
}

TEST_F(BannerViewTest, ABannerStaysOnScreenAcrossASceneLoad) {
  engine.scenes().Register("Next", [](World& w) { w.CreateObject("InNext"); });
  auto banner = Banner();
  banner->LoadAd({});
  RunFor(0.5);
  ASSERT_TRUE(engine.LoadSceneNow("Next"));
  Frames(1);
  EXPECT_TRUE(banner->OnScreen());
  EXPECT_NE(Find("Banner-Bottom"), nullptr);
}

TEST_F(BannerViewTest, APressOnTheBannerTellsClickedAndNeverReachesAButtonUnderIt) {
  // A game button right under the bottom banner.
  GameObject* canvas = engine.world().CreateObject("Game");
  canvas->AddComponent<Canvas>();
  GameObject* buttonObject = engine.world().CreateObject("Under", &canvas->transform());
  auto* rect = buttonObject->AddComponent<RectTransform>();
  // Anchored at the bottom centre, the button spans x 440 to 840 and y 0 to 100 on a 1280x720
  // screen. The 320x50 banner covers x 480 to 800 and y 0 to 50, so the press at (640, 20) lies on
  // both.
  rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.0f};
  rect->sizeDelta = {400.0f, 100.0f};
  buttonObject->AddComponent<Image>();
  auto* under = buttonObject->AddComponent<Button>();
  int underClicks = 0;
  under->onClick.AddListener([&] { ++underClicks; });
  engine.world().CreateObject("EventSystem")->AddComponent<EventSystem>();

  auto banner = Banner();
  banner->LoadAd({});
  RunFor(0.5);
  // Drops the "loaded" note so that the check below sees the press alone.
  Take();
  engine.input().SetMousePosition({640.0f, 20.0f});
  engine.input().PressMouse(0);
  Frames(1);
  engine.input().ReleaseMouse(0);
  Frames(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"clicked"});
  EXPECT_EQ(underClicks, 0);
  // Unlike a full-screen ad, a banner takes just the presses that land on it and leaves the rest
  // of the input to the game.
  EXPECT_FALSE(engine.input().Withheld());
  // Hidden, the banner lets the press through.
  banner->Hide();
  engine.input().PressMouse(0);
  Frames(1);
  engine.input().ReleaseMouse(0);
  Frames(1);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(underClicks, 1);
}

TEST_F(BannerViewTest, TheSecondaryBannerFollowsItsPlacementOutcomeAndPosition) {
  SecondaryAdNetwork::SetBannerPosition(SecondaryBannerPosition::TopCenter);
  SecondaryAdNetwork::ShowBanner("Banner");
  RunFor(0.5);
  EXPECT_NE(Find("Banner-Top"), nullptr);
  // Moving a shown banner takes effect without a new load or a frame.
  SecondaryAdNetwork::SetBannerPosition(SecondaryBannerPosition::BottomLeft);
  EXPECT_NE(Find("Banner-BottomLeft"), nullptr);
  SecondaryAdNetwork::HideBanner();
  Frames(1);
  EXPECT_EQ(Find("Banner-BottomLeft"), nullptr);
  // The placement name serves as the unit name for outcomes. The position stays BottomLeft, so
  // that is the slot that must remain empty.
  sim->SetOutcome("Banner", LoadOutcome::NoFill);
  SecondaryAdNetwork::ShowBanner("Banner");
  RunFor(0.5);
  EXPECT_EQ(Find("Banner-BottomLeft"), nullptr);
}

}  // namespace
}  // namespace rv::adnet::test
