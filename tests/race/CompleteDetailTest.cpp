// The completion screen: the next level unlocked after a win, the tag flags, the race time, the buttons.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ads/AdsManager.h"
#include "ads/RunningOrchestrator.h"
#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"
#include "race/CompleteDetail.h"
#include "race/FinishPlaceAnnouncement.h"
#include "race/RaceClock.h"

namespace rv::race::test {
namespace {

/// A race scene holding only its clock, and the completion screen as the race end loads it.
class CompleteDetailTest : public ::testing::Test {
 protected:
  // A power of two, so the frame times add up exactly: 64 frames are one second.
  static constexpr double kFrame = 1.0 / 64.0;

  CompleteDetailTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
    // These two pointers are static and outlive a test, so they are cleared both before and after
    // it; otherwise a test could start with the clock or ad manager of the one before.
    RaceClock::Instance = nullptr;
    ads::AdsManager::instance = nullptr;
    SceneManager& scenes = engine.scenes();
    for (const char* name : {"Menu", "Level"}) {
      scenes.Register(name, [name](World& world) { world.CreateObject(name); });
    }
    // Each load runs its builder again and repoints the fixture's members at the new objects, so a
    // test has to read the members after the load, not keep copies from before it.
    scenes.Register("Gameplay1", [this](World& world) {
      clock = world.CreateObject("GuiManager")->AddComponent<RaceClock>();
      clock->UITimer = world.CreateObject("UITimer")->AddComponent<Text>();
    });
    scenes.Register("Complete", [this](World& world) {
      timeLabel = world.CreateObject("Time")->AddComponent<Text>();
      otherLabel = world.CreateObject("OtherTime")->AddComponent<Text>();
      otherLabel->text = "untouched";
      result = world.CreateObject("Result")->AddComponent<Text>();
      world.CreateObject("finishwe")->AddComponent<FinishPlaceAnnouncement>()->Result = result;
      screen = world.CreateObject("CompleteDetail")->AddComponent<CompleteDetail>();
      screen->timesLabels.emplace_back(timeLabel);
      screen->timesLabels.emplace_back(otherLabel);
      home = world.CreateObject("Home")->AddComponent<Button>();
      home->onClick.AddListener(*screen, "OnHomeClick");
      next = world.CreateObject("Next")->AddComponent<Button>();
      next->onClick.AddListener(*screen, "OnNextClick");
    });
  }
  // The statics are cleared before the members go. The engine is declared last, so it is destroyed
  // first, while the store still exists.
  ~CompleteDetailTest() override {
    ads::AdsManager::instance = nullptr;
    RaceClock::Instance = nullptr;
    PlayerPrefs::SetStore(nullptr);
  }

  /// A race of level `level` that the player ends in `seconds`, then the completion screen.
  void FinishRace(std::optional<int> level, std::optional<int> place, float seconds = 60.0f) {
    // The clock is set while the race scene is loaded, and level and place are stored before the
    // completion scene loads, because the screen acts on them as it opens. An empty optional
    // leaves the key as it is and does not erase an earlier value. A failed ASSERT returns from
    // this helper alone, so the calling test goes on.
    ASSERT_TRUE(engine.LoadSceneNow("Gameplay1"));
    clock->RacerTime[0] = seconds;
    if (level) {
      progress::kLevelNumber.Set(*level);
    }
    if (place) {
      progress::kPlayerPosition.Set(*place);
    }
    ASSERT_TRUE(engine.LoadSceneNow("Complete"));
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  /// Closes the screen through its next button.
  void Close() {
    ASSERT_TRUE(next->Click());
    Frames(1);
    ASSERT_EQ(engine.scenes().GetActiveScene().name, "Level");
  }
  // -1 stands for a missing key, which keeps it apart from a stored 0, the cleared tag.
  static int Tag(int level) { return progress::DisplayLevelUnlockedTagKey(level).Get(-1); }
  static int Lock(int level) { return progress::LevelUnlockedKey(level).Get(-1); }

  PreferenceStore store{""};
  RaceClock* clock = nullptr;
  CompleteDetail* screen = nullptr;
  Text* timeLabel = nullptr;
  Text* otherLabel = nullptr;
  Text* result = nullptr;
  Button* home = nullptr;
  Button* next = nullptr;
  Engine engine;
};

TEST_F(CompleteDetailTest, OnlyAWinBelowTheLastLevelUnlocksTheNextLevel) {
  struct Case {
    const char* what;
    std::optional<int> level;
    std::optional<int> place;
    int unlocked;  // 0: none
  };
  // Place 0 is first. A win in level L opens L + 1 for L from 1 to 9, so level 3 gives
  // Level4Unlocked and nothing else. Levels 10 and 0 would give 11 and 1, which is why the loop
  // below looks from 1 to 11.
  const Case cases[] = {
      {"first place in level 3", 3, 0, 4},
      {"first place in level 1", 1, 0, 2},
      {"first place in level 9", 9, 0, 10},
      {"no place stored counts as first", 3, std::nullopt, 4},
      {"second place in level 3", 3, 1, 0},
      {"sixth place in level 3", 3, 5, 0},
      {"first place in level 10", 10, 0, 0},
      {"no level stored", std::nullopt, 0, 0},
      {"a level of 0", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PreferenceStore fresh{""};
    PlayerPrefs::SetStore(&fresh);
    FinishRace(c.level, c.place);
    for (int n = 1; n <= 11; ++n) {
      EXPECT_EQ(progress::LevelUnlockedKey(n).Exists(), n == c.unlocked) << "Level" << n << "Unlocked";
    }
    if (c.unlocked != 0) {
      EXPECT_EQ(Lock(c.unlocked), 1);
    }
    // The completion screen writes tags as it closes, so it is closed while the fresh store is
    // still set and alive. The shared store has to be back before the loop body ends and destroys
    // the fresh one.
    ASSERT_TRUE(engine.LoadSceneNow("Menu"));
    PlayerPrefs::SetStore(&store);
  }
}

TEST_F(CompleteDetailTest, AWinKeepsLevelsAlreadyOpen) {
  progress::LevelUnlockedKey(2).Set(1);
  FinishRace(3, 1);
  EXPECT_EQ(Lock(2), 1);
  EXPECT_EQ(Lock(4), -1);
}

TEST_F(CompleteDetailTest, FirstScreenStoresEveryTagAndClosingClearsTheTagsOfOpenLevels) {
  progress::LevelUnlockedKey(2).Set(1);
  progress::LevelUnlockedKey(6).Set(2);  // not open: its tag stays
  LogCapture log;
  FinishRace(3, 0);
  for (int n = 2; n <= 10; ++n) {
    EXPECT_EQ(Tag(n), 1) << n;
  }
  // The message is for tags found already stored. Here none existed before, so each is created and
  // none may be logged.
  for (const LogLine& line : log.Lines()) {
    EXPECT_EQ(line.text.rfind("Has key: ", 0), std::string::npos) << line.text;
  }

  Close();
  for (int n = 2; n <= 10; ++n) {
    // Level 2 was open beforehand and level 4 was opened by this win, so both tags drop to 0.
    // Level 6 holds 2, which does not count as open.
    EXPECT_EQ(Tag(n), (n == 2 || n == 4) ? 0 : 1) << n;
  }
}

TEST_F(CompleteDetailTest, LaterScreensLogEachPresentTagAndNeverSetACleared) {
  FinishRace(3, 0);
  Close();
  ASSERT_EQ(Tag(4), 0);

  LogCapture log;
  FinishRace(4, 2);
  for (int n = 2; n <= 10; ++n) {
    EXPECT_TRUE(log.Contains(LogLevel::Log, "Has key: displayLevel" + std::to_string(n) + "UnlockedTag"))
        << n;
  }
  // One line for each level from 2 to 10 and nothing more. Third place unlocks nothing, so level 5
  // keeps its tag of 1 through the closing too.
  EXPECT_EQ(log.Lines().size(), 9u);
  EXPECT_EQ(Tag(4), 0);
  EXPECT_EQ(Tag(5), 1);
  Close();
  EXPECT_EQ(Tag(4), 0);
  EXPECT_EQ(Tag(5), 1);
}

TEST_F(CompleteDetailTest, ShowsTheRaceTimeOfTheClosedRaceWhileTimeStandsStill) {
  FinishRace(1, 0, 83.5f);
  EXPECT_EQ(timeLabel->text, "");
  Time::SetTimeScale(0.0f);  // as the race end leaves it
  Frames(1);
  // 83.5 s is 1 minute, 23 seconds and 50 hundredths. The label is filled by the screen's Update,
  // which runs even at time scale 0; before the first frame it was empty.
  EXPECT_EQ(timeLabel->text, "01:23:50");
  EXPECT_EQ(otherLabel->text, "untouched");
  EXPECT_EQ(result->text, "You Finish 1st");
  Frames(10);
  EXPECT_EQ(timeLabel->text, "01:23:50");
}

TEST_F(CompleteDetailTest, WithoutARaceClockTheLabelFailsLoudlyOnceAndTheButtonsStillWork) {
  ASSERT_TRUE(engine.LoadSceneNow("Complete"));
  LogCapture log;
  Frames(2);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the second frame's failure is counted, not logged again";
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Update of CompleteDetail on 'CompleteDetail' failed: CompleteDetail has no race "
                           "clock to read the race time from"));
  // The first failure is in frame 1 and the next report in frame 65, exactly 1 s later. It covers
  // frames 2 to 65, hence 64 more.
  Frames(63);  // a second after the first failure
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "Update of CompleteDetail on 'CompleteDetail' failed 64 more times: CompleteDetail "
                   "has no race clock to read the race time from"));
  ASSERT_TRUE(home->Click());
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name, "Menu");
}

TEST_F(CompleteDetailTest, OpeningShowsAnInterstitialAndTheLargeBannerAndBothButtonsHideTheBanner) {
  ads::AdsManager* ads = ads::test::RunningOrchestrator(engine, [this] { Frames(1); });
  adnet::AdNetworkSimulator& networks = *adnet::AdNetworkSimulator::Instance();
  for (bool viaHome : {true, false}) {
    SCOPED_TRACE(viaHome ? "home" : "next");
    Frames(12);  // the next interstitial has loaded
    FinishRace(2, 0);
    Frames(1);
    EXPECT_TRUE(networks.Showing());
    EXPECT_TRUE(ads->largeBannerView->OnScreen());
    ASSERT_TRUE(networks.EndShowing(adnet::ShowEnd::Completed));
    Frames(2);
    // The buttons are read after FinishRace has loaded the scene anew. The banner must be hidden
    // by the click itself, since it is checked before the frame that changes scene.
    ASSERT_TRUE((viaHome ? home : next)->Click());
    EXPECT_FALSE(ads->largeBannerView->Visible());
    Frames(1);
  }
}

TEST_F(CompleteDetailTest, ButtonsLeadHomeAndToLevelSelectionWithOrWithoutTheAdOrchestrator) {
  // The pass without ads comes first, because the manager made in the second pass is kept across
  // scene loads and stays set from then on.
  for (bool withAds : {false, true}) {
    SCOPED_TRACE(withAds ? "with the ad orchestrator" : "without it");
    if (withAds) {
      GameObject* ads = engine.world().CreateObject("AdsManager");
      DontDestroyOnLoad(ads);
      ads::AdsManager::instance = ads->AddComponent<ads::AdsManager>();
    }
    FinishRace(2, 0);
    Frames(1);
    ASSERT_TRUE(home->Click());
    Frames(1);
    EXPECT_EQ(engine.scenes().GetActiveScene().name, "Menu");
    FinishRace(2, 0);
    Frames(1);
    ASSERT_TRUE(next->Click());
    Frames(1);
    EXPECT_EQ(engine.scenes().GetActiveScene().name, "Level");
  }
}

}  // namespace
}  // namespace rv::race::test
