// The menu's animated panels, blinking and spinning buttons and the settings icon, on a real engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "menus/BlinkButton.h"
#include "menus/LoopRotateButton.h"
#include "menus/PanelSwing.h"
#include "menus/SettingsButtonRotator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace rv::menus {
namespace {

// A power of two, so frame times add up without rounding and half a second is exactly 32 frames.
constexpr double kFrame = 1.0 / 64.0;

/// An angle in degrees read as -180..180, so that an overshoot past 0 shows as negative.
float Signed(float degrees) {
  // An angle of 350 becomes -10, while 180 itself stays 180.
  return degrees > 180.0f ? degrees - 360.0f : degrees;
}

// Tests place just the objects they need straight into the engine's world, without loading a
// scene.
class MenuAnimationsTest : public ::testing::Test {
 protected:
  MenuAnimationsTest() { Log::SetStderr(false); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(kFrame);
    }
  }
  // Adding 0.5 before the cast rounds to the nearest frame instead of cutting the fraction off.
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

  RectTransform* Panel(const char* name) {
    GameObject* o = engine.world().CreateObject(name);
    return o->AddComponent<RectTransform>();
  }
  /// Panels made, the component started (its Start runs in the first frame).
  PanelSwing* MakePanels() {
    settings = Panel("SettingsPanel");
    exit = Panel("ExitPanel");
    // The panel references must be set before the first frame, because Start uses them to put the
    // panels in their closed pose.
    auto* anim = engine.world().CreateObject("Animator")->AddComponent<PanelSwing>();
    anim->settingsPanel = settings;
    anim->exitPanel = exit;
    Frames(1);
    return anim;
  }
  static float Yaw(const RectTransform* panel) { return Signed(panel->transform().LocalEulerAngles().y); }
  /// Runs `seconds` and returns the lowest and highest yaw seen on the way.
  std::pair<float, float> Sweep(const RectTransform* panel, double seconds) {
    // The pose before the first frame counts towards the range. After that the yaw is sampled once
    // per frame, so a peak between two frames is missed.
    float lo = Yaw(panel);
    float hi = lo;
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
      Frames(1);
      lo = std::min(lo, Yaw(panel));
      hi = std::max(hi, Yaw(panel));
    }
    return {lo, hi};
  }

  Engine engine;
  // Both stay null until MakePanels is called; the engine's world owns the panels.
  RectTransform* settings = nullptr;
  RectTransform* exit = nullptr;
};

// The panels are created without any rotation, so a yaw of 90 can only come from the component's
// Start.
TEST_F(MenuAnimationsTest, PanelsStartEdgeOnWhateverTheirScenePose) {
  PanelSwing* anim = MakePanels();
  EXPECT_NEAR(Yaw(settings), 90.0f, 1e-3f);
  EXPECT_NEAR(Yaw(exit), 90.0f, 1e-3f);
  EXPECT_FALSE(anim->IsSettingsOpen());
  EXPECT_FALSE(anim->IsExitOpen());
}

// The open flag changes at the call, while the panel needs up to half a second to follow. Opening
// goes from 90 past 0 into negative yaw and back; closing dips below 0 first and then travels to
// 90.
TEST_F(MenuAnimationsTest, ToggleOpensWithAnOvershootThenClosesWithAPullBack) {
  PanelSwing* anim = MakePanels();
  anim->ToggleSettingsPanel();
  EXPECT_TRUE(anim->IsSettingsOpen());
  auto [openLow, openHigh] = Sweep(settings, 0.5);
  EXPECT_LT(openLow, -5.0f) << "swings past the open pose";
  EXPECT_LE(openHigh, 90.0f + 1e-3f);
  EXPECT_NEAR(Yaw(settings), 0.0f, 1e-3f);

  anim->ToggleSettingsPanel();
  EXPECT_FALSE(anim->IsSettingsOpen());
  auto [closeLow, closeHigh] = Sweep(settings, 0.5);
  EXPECT_LT(closeLow, -5.0f) << "pulls back before swinging shut";
  EXPECT_LE(closeHigh, 90.0f + 1e-3f);
  EXPECT_NEAR(Yaw(settings), 90.0f, 1e-3f);
  EXPECT_NEAR(Yaw(exit), 90.0f, 1e-3f) << "the other panel is left alone";
}

// Opening a panel that is already open replays the swing from 90 instead of doing nothing. The
// flag stays true throughout, which is why the toggle that follows closes it.
TEST_F(MenuAnimationsTest, OpeningAlwaysStartsFromTheClosedPose) {
  PanelSwing* anim = MakePanels();
  anim->OpenExitPanel();
  Seconds(0.5);
  ASSERT_NEAR(Yaw(exit), 0.0f, 1e-3f);
  anim->OpenExitPanel();
  EXPECT_NEAR(Yaw(exit), 90.0f, 1e-3f) << "snapped edge-on at once";
  Seconds(0.5);
  EXPECT_NEAR(Yaw(exit), 0.0f, 1e-3f);
  EXPECT_TRUE(anim->IsExitOpen());
  anim->ToggleExitPanel();
  Seconds(0.5);
  EXPECT_NEAR(Yaw(exit), 90.0f, 1e-3f);
  EXPECT_FALSE(anim->IsExitOpen());
}

// Start and target are both 90, so the distance is zero and not even the pull-back moves the
// panel.
TEST_F(MenuAnimationsTest, ClosingAPanelNeverOpenedKeepsItShut) {
  PanelSwing* anim = MakePanels();
  anim->CloseSettingsPanel();
  auto [low, high] = Sweep(settings, 0.5);
  EXPECT_NEAR(low, 90.0f, 1e-3f);
  EXPECT_NEAR(high, 90.0f, 1e-3f);
  EXPECT_FALSE(anim->IsSettingsOpen());
}

// Each of the two requests logs one error and Start adds none, which makes exactly two. The flags
// stay false, so a failed request does not count as open.
TEST_F(MenuAnimationsTest, AMissingPanelIsLoggedAndChangesNothing) {
  auto* anim = engine.world().CreateObject("Animator")->AddComponent<PanelSwing>();
  int errors = 0;
  // The sink refers to the local counter, so it has to be removed before the test returns.
  const int sink =
      Log::AddSink([&](const LogLine& line) { errors += line.level == LogLevel::Error ? 1 : 0; });
  Frames(1);
  anim->ToggleSettingsPanel();
  anim->OpenExitPanel();
  Frames(1);
  Log::RemoveSink(sink);
  EXPECT_EQ(errors, 2);
  EXPECT_FALSE(anim->IsSettingsOpen());
  EXPECT_FALSE(anim->IsExitOpen());
}

TEST_F(MenuAnimationsTest, BlinkAddsAGroupAndFadesToAndFroForever) {
  GameObject* buttonObject = engine.world().CreateObject("PlayButton");
  auto* button = buttonObject->AddComponent<Button>();
  // The blinker lives on a separate object, yet the group it adds must end up on the button's
  // object.
  auto* blink = engine.world().CreateObject("Blinker")->AddComponent<BlinkButton>();
  blink->targetButton = button;
  Frames(1);
  CanvasGroup* group = buttonObject->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(blink->Group(), group);
  Seconds(0.25);
  EXPECT_NEAR(group->Alpha(), 0.65f, 1e-3f) << "half-way down, in-out sine";
  Seconds(0.25);
  EXPECT_NEAR(group->Alpha(), 0.3f, 1e-3f);
  Seconds(0.5);
  EXPECT_NEAR(group->Alpha(), 1.0f, 1e-3f);
  Seconds(50.25);
  EXPECT_NEAR(group->Alpha(), 0.65f, 1e-3f);
}

// The group exists before either blinker starts, so both must find it rather than add one. Their
// fades have equal timing and target, so after half a second both leave the alpha at 0.5.
TEST_F(MenuAnimationsTest, ASecondBlinkOnTheSameButtonReusesItsGroup) {
  GameObject* buttonObject = engine.world().CreateObject("PlayButton");
  auto* button = buttonObject->AddComponent<Button>();
  CanvasGroup* own = buttonObject->AddComponent<CanvasGroup>();
  for (int i = 0; i < 2; ++i) {
    auto* blink = engine.world().CreateObject("Blinker")->AddComponent<BlinkButton>();
    blink->targetButton = button;
    blink->fadeToAlpha = 0.5f;
  }
  Frames(1);
  EXPECT_EQ(buttonObject->GetComponents<CanvasGroup>().size(), 1u);
  Seconds(0.5);
  EXPECT_NEAR(own->Alpha(), 0.5f, 1e-3f);
}

// A turn in two seconds is 180 degrees per second: 90 after half a second and 270 after one and a
// half. A further 100 seconds is fifty whole turns, so the angle is 270 again.
TEST_F(MenuAnimationsTest, LoopRotateTurnsOnceEveryTwoSecondsWithoutEnd) {
  RectTransform* spinner = Panel("Spinner");
  engine.world().CreateObject("Looper")->AddComponent<LoopRotateButton>()->rotatingButton = spinner;
  Frames(1);
  Seconds(0.5);
  EXPECT_NEAR(spinner->transform().EulerAngles().z, 90.0f, 1e-2f);
  Seconds(1.0);
  EXPECT_NEAR(spinner->transform().EulerAngles().z, 270.0f, 1e-2f);
  Seconds(100.0);
  // The tolerance is ten times wider here, to allow for rounding built up over 6400 frames.
  EXPECT_NEAR(spinner->transform().EulerAngles().z, 270.0f, 1e-1f);
  // A single tween loops; starting one per turn without ending the last would raise this count.
  EXPECT_EQ(TweenRunner::Instance()->ActiveCount(), 1u);
}

// Each click must add its half turn to the turns already under way. Were the target taken from the
// angle of the moment, quick clicks would leave the icon at a crooked angle.
TEST_F(MenuAnimationsTest, EveryClickAddsAHalfTurnEvenDuringATurn) {
  auto* button = engine.world().CreateObject("SettingsButton")->AddComponent<Button>();
  GameObject* icon = engine.world().CreateObject("Icon");
  auto* rotator = engine.world().CreateObject("Rotator")->AddComponent<SettingsButtonRotator>();
  rotator->settingsButton = button;
  rotator->iconTransform = icon;
  Frames(1);
  ASSERT_TRUE(button->Click());
  Seconds(0.25);
  EXPECT_NEAR(icon->transform().EulerAngles().z, 90.0f, 1e-2f) << "half-way through the first, in-out sine";
  Seconds(0.25);
  EXPECT_NEAR(icon->transform().EulerAngles().z, 180.0f, 1e-2f);

  // Three quick clicks: 540 degrees more in all, ending where one half turn would.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(button->Click());
    // Three frames are about 0.05 seconds, so the next click arrives well inside the half-second
    // turn.
    Frames(3);
  }
  Seconds(1.0);
  // The total is 180 + 540 = 720 degrees, two whole turns. Signed keeps a result such as 359.99
  // close to 0.
  EXPECT_NEAR(Signed(icon->transform().EulerAngles().z), 0.0f, 1e-2f);
  EXPECT_EQ(TweenRunner::Instance()->ActiveCount(), 0u);
}

// The frozen second adds nothing to the swing, so the panel still needs the full half second after
// the thaw.
TEST_F(MenuAnimationsTest, PanelsWaitWhileGameTimeStandsStill) {
  PanelSwing* anim = MakePanels();
  Time::SetTimeScale(0.0f);
  anim->OpenSettingsPanel();
  Seconds(1.0);
  EXPECT_NEAR(Yaw(settings), 90.0f, 1e-3f);
  Time::SetTimeScale(1.0f);
  Seconds(0.5);
  EXPECT_NEAR(Yaw(settings), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace rv::menus
