// The loading screen, the privacy announcement and the loading indicators, on a real engine with an
// in-memory preference store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "menus/ArcSpinner.h"
#include "menus/ClockwiseSpinner.h"
#include "menus/ColorfulLoopingFillBar.h"
#include "menus/CounterClockwiseSpinner.h"
#include "menus/LoadingScreen.h"
#include "menus/LoopingFillBar.h"
#include "menus/PercentageFillBar.h"
#include "menus/PrivacyNoticeButtons.h"
#include "menus/SteppingSpinner.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/LinkOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {
namespace {

// A power of two is exact in binary, so the sums carry no rounding: 512 frames are exactly 8 s and
// 100%.
constexpr double kFrame = 1.0 / 64.0;  // 12.5% a second is exactly 0.1953125% a frame

// Turns an angle in 0 to 360 into one in -180 to 180, so that a clockwise turn reads as negative:
// 310 becomes -50, while 180 itself stays.
float Signed(float degrees) {
  return degrees > 180.0f ? degrees - 360.0f : degrees;
}

/// What one build of the first scene holds; good until the next scene load.
struct LoadingObjects {
  LoadingScreen* script = nullptr;
  PrivacyNoticeButtons* check = nullptr;
  GameObject* menu = nullptr;
  GameObject* spinner = nullptr;
  GameObject* announcement = nullptr;
  Text* percent = nullptr;
  Button* accept = nullptr;
  Button* policy = nullptr;
};

// Runs the loading scene on an engine of its own. Build wires the scene by hand on each load and
// refreshes the pointers in s, so a test must read them through s after a Launch and not keep
// copies from an earlier one.
class LoadingScreenTest : public ::testing::Test {
 protected:
  LoadingScreenTest() {
    Log::SetStderr(false);
    // The preferences are reached through a static pointer, so the destructor has to detach it
    // before the store member is destroyed.
    PlayerPrefs::SetStore(&store);
    engine.scenes().Register("Loading", [this](World& w) { Build(w); });
  }
  ~LoadingScreenTest() override {
    PlayerPrefs::SetStore(nullptr);
    // A test's link handler captures its local variables, which are gone by now.
    LinkOpener::SetHandler({});
  }

  /// The main menu as far as these tests need it: something to tell it was reached.
  void RegisterMenu() {
    engine.scenes().Register("Menu", [](World& w) { w.CreateObject("MainMenuRoot"); });
  }
  // ASSERT_TRUE inside a helper leaves only the helper; the test itself goes on after a failed
  // load.
  void Launch() { ASSERT_TRUE(engine.LoadSceneNow("Loading")); }
  void Frames(int n, double seconds = kFrame) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(seconds);
    }
  }
  std::string Scene() { return engine.scenes().GetActiveScene().name; }

  void Build(World& w) {
    // Drops the pointers of the previous load, whose objects no longer exist.
    s = {};
    s.menu = w.CreateObject("LoadingMenu");
    s.percent = w.CreateObject("Percent", &s.menu->transform())->AddComponent<Text>();
    s.spinner = w.CreateObject("Spinner", &s.menu->transform());
    s.announcement = w.CreateObject("PrivacyAnnouncement");
    s.accept = w.CreateObject("Accept", &s.announcement->transform())->AddComponent<Button>();
    s.policy = w.CreateObject("Policy", &s.announcement->transform())->AddComponent<Button>();
    s.script = w.CreateObject("LoadingScript")->AddComponent<LoadingScreen>();
    s.script->LoadingMenu = s.menu;
    s.script->loadingPercent = s.percent;
    s.script->Spinner = s.spinner;
    s.script->anouncement = s.announcement;
    s.check = s.announcement->AddComponent<PrivacyNoticeButtons>();
    s.check->policyanouncement = s.announcement;
    // The buttons name the operation as text and go through the same click path as in the game, so
    // the names must match what the component offers.
    s.accept->onClick.AddListener(*s.check, "accept");
    s.policy->onClick.AddListener(*s.check, "policy");
  }

  PreferenceStore store{""};
  Engine engine;
  LoadingObjects s;
};

TEST_F(LoadingScreenTest, FirstLaunchStopsGameTimeButLoadsTheMenuAfterEightRealSeconds) {
  RegisterMenu();
  Launch();
  EXPECT_TRUE(s.announcement->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 0.0f);

  // 256 frames of 0.1953125% make exactly 50%.
  Frames(256);  // 4 s
  EXPECT_EQ(s.percent->text, "50%");
  // Four seconds at 50 degrees a second give 200 degrees, which Signed turns into -160.
  EXPECT_NEAR(Signed(s.spinner->transform().EulerAngles().z), 200.0f - 360.0f, 1e-2f)
      << "50 degrees a second";
  EXPECT_EQ(Time::GameTime(), 0.0) << "game time stood still";

  // 511 frames make 99.8%, shown as 99% because the fraction is cut off. The next frame reaches
  // 100% and loads the menu.
  Frames(255);
  EXPECT_EQ(s.percent->text, "99%");
  EXPECT_EQ(Scene(), "Loading");
  Frames(1);
  EXPECT_EQ(Scene(), "Menu");
  EXPECT_NE(engine.world().FindByName("MainMenuRoot"), nullptr);
  EXPECT_FALSE(progress::kPolicyAccepted.Exists()) << "not accepted, nothing written";

  // The next launch shows the announcement again.
  Launch();
  EXPECT_TRUE(s.announcement->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(LoadingScreenTest, AcceptingDuringLoadingHidesTheAnnouncementAndIsRemembered) {
  RegisterMenu();
  Launch();
  Frames(100);
  ASSERT_TRUE(s.accept->Click());
  EXPECT_FALSE(s.announcement->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(progress::kPolicyAccepted.Get(), 1);
  // 100 and 412 frames add up to the same 512 as without accepting.
  Frames(412);
  EXPECT_EQ(Scene(), "Menu") << "accepting neither hurries nor holds the loading";

  // Stopped by hand, so that a scale of 1 after the launch proves that the start itself sets it.
  Time::SetTimeScale(0.0f);
  Launch();
  EXPECT_FALSE(s.announcement->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(LoadingScreenTest, AnyAcceptedValueOtherThanZeroCounts) {
  // A negative value counts as accepted too; the test is for zero, not for a positive number.
  for (int stored : {1, 7, -1}) {
    progress::kPolicyAccepted.Set(stored);
    Time::SetTimeScale(0.0f);
    Launch();
    EXPECT_FALSE(s.announcement->ActiveSelf()) << stored;
    EXPECT_EQ(Time::TimeScale(), 1.0f) << stored;
  }
  progress::kPolicyAccepted.Set(0);
  Launch();
  EXPECT_TRUE(s.announcement->ActiveSelf());
}

TEST_F(LoadingScreenTest, ALongLastFrameShowsMoreThanAHundredAndLoadingEndsOnce) {
  // Without a "Menu" scene the load is refused (logged) and the screen stays to be looked at.
  Launch();
  Frames(505);  // 98.63%
  EXPECT_EQ(s.percent->text, "98%");
  // Half a second adds 6.25% to 98.63%, which gives 104.88%. The display is not limited to 100.
  Frames(1, 0.5);
  EXPECT_EQ(s.percent->text, "104%");
  EXPECT_TRUE(s.script->IsLoadingComplete());
  EXPECT_FALSE(s.menu->ActiveSelf());
  // Kept to show that the spinner stops along with the percentage once loading is complete.
  const float spun = s.spinner->transform().EulerAngles().z;
  Frames(64);
  EXPECT_EQ(s.percent->text, "104%") << "nothing more once complete";
  EXPECT_EQ(s.spinner->transform().EulerAngles().z, spun);
}

TEST_F(LoadingScreenTest, MissingPicturesDoNotHoldTheLoadingBack) {
  RegisterMenu();
  engine.scenes().Register("Bare",
                           [](World& w) { w.CreateObject("LoadingScript")->AddComponent<LoadingScreen>(); });
  int errors = 0;
  const int sink =
      Log::AddSink([&](const LogLine& line) { errors += line.level == LogLevel::Error ? 1 : 0; });
  ASSERT_TRUE(engine.LoadSceneNow("Bare"));
  Frames(512);
  // The sink refers to the local counter, so it is removed before the counter goes out of scope.
  Log::RemoveSink(sink);
  EXPECT_EQ(Scene(), "Menu");
  EXPECT_EQ(errors, 2) << "the missing announcement at start, the missing pictures once";
}

TEST_F(LoadingScreenTest, PolicyButtonOpensThePolicyPage) {
  std::string opened;
  // Takes the place of the real opener, so no browser starts, and records the address that was
  // asked for.
  LinkOpener::SetHandler([&](const std::string& url) {
    opened = url;
    return true;
  });
  Launch();
  ASSERT_TRUE(s.policy->Click());
  EXPECT_EQ(opened, s.check->privacyPolicyUrl);
  EXPECT_TRUE(LinkOpener::IsAcceptable(opened));
  EXPECT_TRUE(s.announcement->ActiveSelf()) << "reading the policy is not accepting it";
  EXPECT_FALSE(progress::kPolicyAccepted.Exists());
}

// --- the loading indicators -------------------------------------------------------------------------

class IndicatorTest : public ::testing::Test {
 protected:
  IndicatorTest() { Log::SetStderr(false); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(kFrame);
    }
  }
  // Builds an indicator on an object that already has its rectangle and image, since the indicator
  // looks for both on its own object. The image member always points to the newest one, so a test
  // with several indicators must keep the earlier ones itself.
  template <class T>
  T* Make(float fill = 1.0f) {
    GameObject* o = engine.world().CreateObject(T::kTypeName);
    o->AddComponent<RectTransform>();
    image = o->AddComponent<Image>();
    image->type = ImageType::Filled;
    image->SetFillAmount(fill);
    return o->AddComponent<T>();
  }
  static float Z(const Component* c) { return c->gameObject().transform().EulerAngles().z; }

  Engine engine;
  Image* image = nullptr;
};

TEST_F(IndicatorTest, TheyTakeTheirOwnRectangleAndImage) {
  // Filled to 0.7 beforehand, so the 0 read later must come from the bar's own start.
  auto* bar = Make<LoopingFillBar>(0.7f);
  Frames(1);
  EXPECT_EQ(bar->imageComp.Get(), image);
  EXPECT_EQ(bar->rectComponent.Get(), bar->GetComponent<RectTransform>());
  EXPECT_EQ(image->FillAmount(), 0.0f) << "a bar starts empty (speed 0 keeps it there)";
}

TEST_F(IndicatorTest, SpinnersTurnTheirWayAtTheirSpeed) {
  auto* ccw = Make<CounterClockwiseSpinner>();
  auto* cw = Make<ClockwiseSpinner>();
  auto* steps = Make<SteppingSpinner>();
  // Two steps a second, each of 72 degrees clockwise. After 0.25 s half a step is due and nothing
  // moves, after 0.5 s one step shows, and after 1.25 s two whole steps make -144.
  steps->rotateSpeed = 2.0f;
  Frames(16);  // 0.25 s: the first frame both starts and moves them
  EXPECT_NEAR(Signed(Z(ccw)), 50.0f, 1e-2f);
  EXPECT_NEAR(Signed(Z(cw)), -50.0f, 1e-2f);
  EXPECT_NEAR(Signed(Z(steps)), 0.0f, 1e-3f) << "half a step: not yet moved";
  Frames(16);
  EXPECT_NEAR(Signed(Z(steps)), -72.0f, 1e-2f);
  Frames(48);  // 1.25 s: 2.5 steps
  EXPECT_NEAR(Signed(Z(steps)), -144.0f, 1e-2f);
}

TEST_F(IndicatorTest, BarsFillAtTheirSpeedAndStartOverOnceFull) {
  auto* bar = Make<LoopingFillBar>();
  auto* colourful = Make<ColorfulLoopingFillBar>();
  Image* colourfulImage = image;
  bar->speed = 0.5f;
  colourful->speed = 4.0f;
  // At speed 4, a quarter of a second fills the bar exactly. The full state is shown for one
  // frame, and the next one empties it.
  Frames(16);
  EXPECT_EQ(colourfulImage->FillAmount(), 1.0f) << "capped at exactly full";
  Frames(1);
  EXPECT_EQ(colourfulImage->FillAmount(), 0.0f) << "and started over";
  // 64 frames in all, or 1 s, so the bar at speed 0.5 is half full; another 64 fill it.
  Frames(47);
  EXPECT_NEAR(bar->imageComp->FillAmount(), 0.5f, 1e-4f);
  Frames(64);
  EXPECT_EQ(bar->imageComp->FillAmount(), 1.0f);
  Frames(1);
  EXPECT_EQ(bar->imageComp->FillAmount(), 0.0f);
}

TEST_F(IndicatorTest, TheArcGrowsAndShrinksByFixedStepsWhileSpinning) {
  auto* arc = Make<ArcSpinner>(0.0f);
  // Lets the arc start before its direction is read, so the start itself is not counted as a turn.
  Frames(1);
  float lowest = 1.0f;
  float highest = 0.0f;
  int turnsUp = 0;
  bool wasUp = arc->up;
  for (int i = 0; i < 400; ++i) {
    Frames(1);
    lowest = std::min(lowest, image->FillAmount());
    highest = std::max(highest, image->FillAmount());
    // Counts changes from shrinking to growing, one for each completed cycle.
    turnsUp += (arc->up && !wasUp) ? 1 : 0;
    wasUp = arc->up;
  }
  EXPECT_GE(highest, 0.3f);
  // The arc turns around only after passing a limit, so it may overshoot by one step: 0.005 when
  // growing, 0.01 when shrinking.
  EXPECT_LT(highest, 0.3f + 0.005f + 1e-4f);
  EXPECT_LT(lowest, 0.02f);
  EXPECT_GE(lowest, 0.02f - 0.01f - 1e-4f);
  // Up 0.3 in 60 frames, down in about 29, and a frame at each end: some four cycles in 400 frames.
  EXPECT_GE(turnsUp, 3);
  EXPECT_LE(turnsUp, 5);
  // 401 frames at 200 degrees a second turn it by 1253.125 degrees, which is 173.125 past three
  // full turns.
  EXPECT_NEAR(Signed(Z(arc)), Signed(std::fmod(401.0f * 200.0f / 64.0f, 360.0f)), 1e-1f);
}

TEST_F(IndicatorTest, LoadingTextNamesTheThirds) {
  struct Case {
    float fill;
    const char* status;  // "" keeps the status word it had
    const char* percent;
  };
  const Case cases[] = {
      {0.0f, "", "0%"},
      {0.2f, "Loading...", "20%"},
      {0.33f, "Loading...", "33%"},
      {0.34f, "Downloading...", "34%"},
      {0.5f, "Downloading...", "50%"},
      {0.67f, "Downloading...", "67%"},
      {0.68f, "Please wait...", "68%"},
      {0.99f, "Please wait...", "99%"},
  };
  auto* t = Make<PercentageFillBar>();
  // No movement of its own, so each fill set below is the fill that is judged.
  t->speed = 0.0f;
  t->text = engine.world().CreateObject("Percent")->AddComponent<Text>();
  t->textNormal = engine.world().CreateObject("Status")->AddComponent<Text>();
  // Gets the start out of the way, so that it cannot disturb the first fill from the table.
  Frames(1);
  for (const Case& c : cases) {
    // Cleared before each case, so a word left from the previous one cannot pass for a new one. At
    // fill 0 nothing is written and it stays empty.
    t->textNormal->text = "";
    image->SetFillAmount(c.fill);
    Frames(1);
    EXPECT_EQ(t->textNormal->text, c.status) << c.fill;
    EXPECT_EQ(t->text->text, c.percent) << c.fill;
  }
  // Full: emptied, and the status word left as it was.
  t->textNormal->text = "Please wait...";
  t->text->text = "100%";
  image->SetFillAmount(1.0f);
  Frames(1);
  EXPECT_EQ(image->FillAmount(), 0.0f);
  EXPECT_EQ(t->text->text, "0%");
  EXPECT_EQ(t->textNormal->text, "Please wait...");
}

TEST_F(IndicatorTest, AnIndicatorWithoutItsImageIsLoggedAndRetried) {
  GameObject* o = engine.world().CreateObject("Bar");
  auto* bar = o->AddComponent<LoopingFillBar>();
  bar->speed = 1.0f;
  int errors = 0;
  const int sink =
      Log::AddSink([&](const LogLine& line) { errors += line.level == LogLevel::Error ? 1 : 0; });
  Frames(3);
  EXPECT_GE(errors, 1);
  // Added after the bar has already failed to find one; the search is repeated, so one frame is
  // enough to pick it up.
  Image* late = o->AddComponent<Image>();
  Frames(1);
  Log::RemoveSink(sink);
  EXPECT_EQ(bar->imageComp.Get(), late);
}

TEST_F(LoadingScreenTest, WhileTheAnnouncementStopsTimeTheIndicatorsFreezeAndTheSpinnerTurns) {
  Launch();
  GameObject* o = engine.world().CreateObject("Arc");
  o->AddComponent<RectTransform>();
  Image* arcImage = o->AddComponent<Image>();
  arcImage->SetFillAmount(0.1f);
  o->AddComponent<ArcSpinner>();
  auto* spinner = engine.world().CreateObject("Spin")->AddComponent<CounterClockwiseSpinner>();
  // One real second with game time stopped: the loading spinner turns its 50 degrees on real time,
  // while the arc and the other spinner follow game time and stay put. At 64 of 512 frames the
  // loading is far from done, so no menu scene is needed.
  Frames(64);
  EXPECT_EQ(arcImage->FillAmount(), 0.1f);
  EXPECT_NEAR(Signed(spinner->gameObject().transform().EulerAngles().z), 0.0f, 1e-4f);
  EXPECT_NEAR(Signed(s.spinner->transform().EulerAngles().z), 50.0f, 1e-2f);
  ASSERT_TRUE(s.accept->Click());
  // Accepting restores the time scale, and a single frame is enough to set both indicators moving.
  Frames(1);
  EXPECT_GT(arcImage->FillAmount(), 0.1f);
  EXPECT_GT(Signed(spinner->gameObject().transform().EulerAngles().z), 0.0f);
}

}  // namespace
}  // namespace rv::menus
