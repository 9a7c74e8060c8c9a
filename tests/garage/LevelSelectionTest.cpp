// Level selection: level buttons, the four-page carousel and its play button, and the way back.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "LevelScreenFixture.h"
#include "garage/LevelSelection.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

namespace rv::garage::test {
namespace {

// Runs the level selection screen in a simulated engine, starting levels either by their own
// buttons or through the carousel's play button. Both routes end in the same outcome, so the tests
// share two checks: ExpectNothingStarted for a refusal and ExpectLevelStarts for a start. The
// active flags of the page objects are the carousel's position, which is why tests move it simply
// by switching pages. The pointers are refilled whenever the Level scene is built, so a test must
// open the screen before using them, and again after a level has started.
class PreferenceManagerTest : public LevelScreenTest {
 protected:
  PreferenceManagerTest() {
    buildLevel = [this](World& world) {
      screen = world.CreateObject("PreferenceManager")->AddComponent<LevelSelection>();
      for (std::size_t i = 0; i < pages.size(); ++i) {
        // The array has a fixed size, so a rebuilt scene overwrites its entries and nothing needs
        // clearing first.
        pages[i] = world.CreateObject("LevelsMain[" + std::to_string(i) + "]");
        pages[i]->SetActive(i == 0);
        screen->LevelsMain.emplace_back(pages[i]);
      }
      levelPanel = world.CreateObject("LevelPanel");
      levelPanel->SetActive(false);
      loading = world.CreateObject("Loading");
      loading->SetActive(false);
      screen->LevelPanel = levelPanel;
      screen->Loading = loading;
    };
  }

  /// Presses the level button of level n, wired the way the scene wires it.
  void PressLevelButton(int n) {
    // For level 3 this calls "Level3OnClick".
    ASSERT_TRUE(screen->CallOperation("Level" + std::to_string(n) + "OnClick"));
  }
  void ShowOnly(int page) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // A page of -1 matches no index and hides all four.
      pages[i]->SetActive(static_cast<int>(i) == page);
    }
  }
  /// The active pages as a string of 0/1, page 0 first.
  std::string ActivePages() const {
    std::string shown;
    for (GameObject* page : pages) {
      shown += page->ActiveSelf() ? '1' : '0';
    }
    return shown;
  }
  /// The level was refused: nothing written, no overlay, and no scene change even well after the delay.
  void ExpectNothingStarted(const std::string& what) {
    // This holds only if no level was recorded earlier, so tests that start one first delete the
    // key before checking a refusal.
    EXPECT_FALSE(progress::kLevelNumber.Exists()) << what;
    EXPECT_FALSE(levelPanel->ActiveSelf()) << what;
    EXPECT_FALSE(loading->ActiveSelf()) << what;
    // Twice the one-second delay, so a load that was wrongly started would have happened.
    Seconds(2.0);
    EXPECT_EQ(ActiveScene(), "Level") << what;
  }
  /// The level was started: recorded, overlays up at once, and its race scene loads one second later.
  void ExpectLevelStarts(int level) {
    EXPECT_EQ(progress::kLevelNumber.Get(), level);
    EXPECT_TRUE(levelPanel->ActiveSelf());
    EXPECT_TRUE(loading->ActiveSelf());
    // 63 frames of 1/64 second are just short of one second; the 64th completes it.
    Frames(63);
    EXPECT_EQ(ActiveScene(), "Level") << "not before a second has passed";
    Frames(1);
    EXPECT_EQ(ActiveScene(), "Gameplay" + std::to_string(level));
  }

  LevelSelection* screen = nullptr;
  std::array<GameObject*, 4> pages{};
  GameObject* levelPanel = nullptr;
  GameObject* loading = nullptr;
};

TEST_F(PreferenceManagerTest, StartingSetsGameTimeRunningAgain) {
  Time::SetTimeScale(0.0f);  // as the completion screen leaves it
  OpenLevelScreen();
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(PreferenceManagerTest, FreshStoreRefusesEveryLevelButtonButTheFirst) {
  OpenLevelScreen();
  for (int n = 2; n <= progress::kLastLevel; ++n) {
    PressLevelButton(n);
    ExpectNothingStarted("level " + std::to_string(n));
  }
  // Pressed last because it leaves the scene; the refusals before it can share one opened screen.
  PressLevelButton(1);
  ExpectLevelStarts(1);
}

TEST_F(PreferenceManagerTest, EveryUnlockedLevelButtonLoadsItsOwnRaceScene) {
  for (int n = 2; n <= progress::kLastLevel; ++n) {
    Unlock(n);
  }
  for (int n = 1; n <= progress::kLastLevel; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    // The previous round ended in a race scene, so the screen has to be built afresh.
    OpenLevelScreen();
    PressLevelButton(n);
    ExpectLevelStarts(n);
    progress::kLevelNumber.Delete();
  }
}

TEST_F(PreferenceManagerTest, OnlyALockKeyOfExactlyOneOpensTheLevel) {
  Unlock(9);
  Unlock(5, 2);
  Unlock(4, -1);
  OpenLevelScreen();
  PressLevelButton(5);
  ExpectNothingStarted("a lock key of 2");
  PressLevelButton(4);
  ExpectNothingStarted("a lock key of -1");
  // The accepted level comes last, showing that the refusals came from the key values 2 and -1 and
  // not from a screen that no longer responds.
  PressLevelButton(9);
  ExpectLevelStarts(9);
}

TEST_F(PreferenceManagerTest, ALockedLevelButtonStillSetsGameTimeRunning) {
  OpenLevelScreen();
  // Stopped after opening, because opening the screen already sets the scale to 1 and would hide
  // what the press does.
  Time::SetTimeScale(0.0f);
  PressLevelButton(3);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  ExpectNothingStarted("level 3");
}

TEST_F(PreferenceManagerTest, CarouselWrapsBothWays) {
  OpenLevelScreen();
  // Starting from page 0, the fourth step is the one that wraps; going back, it is the first.
  for (const char* expected : {"0100", "0010", "0001", "1000"}) {
    screen->OnNextClick();
    EXPECT_EQ(ActivePages(), expected) << "next";
  }
  for (const char* expected : {"0001", "0010", "0100", "1000"}) {
    screen->OnPreviousClick();
    EXPECT_EQ(ActivePages(), expected) << "previous";
  }
}

TEST_F(PreferenceManagerTest, CarouselStepsFromTheFirstActivePageInItsDirection) {
  OpenLevelScreen();
  // Two pages left active by the scene: next starts from the lower, previous from the higher, and
  // either way exactly one page is left showing.
  ShowOnly(1);
  // Pages 1 and 2 are now active. Next steps from 1 to 2 and must also switch page 1 off.
  pages[2]->SetActive(true);
  screen->OnNextClick();
  EXPECT_EQ(ActivePages(), "0010");
  // With pages 0 and 2 active, previous steps from 2 to 1; stepping from page 0 would have wrapped
  // to page 3.
  pages[0]->SetActive(true);
  screen->OnPreviousClick();
  EXPECT_EQ(ActivePages(), "0100");

  ShowOnly(-1);
  screen->OnNextClick();
  screen->OnPreviousClick();
  EXPECT_EQ(ActivePages(), "0000") << "no active page: nothing changes";
}

TEST_F(PreferenceManagerTest, CarouselPlayStartsThePageShownWhenItsLevelIsOpen) {
  OpenLevelScreen();
  screen->OnLevelsSelect();
  ExpectLevelStarts(1);
  progress::kLevelNumber.Delete();

  for (int page = 1; page < 4; ++page) {
    // Page p stands for level p + 1, so these are levels 2 to 4, all locked in a fresh store.
    OpenLevelScreen();
    ShowOnly(page);
    screen->OnLevelsSelect();
    ExpectNothingStarted("carousel page " + std::to_string(page) + " on a fresh store");
  }

  Unlock(3);
  OpenLevelScreen();
  // Page 2 is level 3, the only level unlocked here.
  ShowOnly(2);
  screen->OnLevelsSelect();
  ExpectLevelStarts(3);
}

TEST_F(PreferenceManagerTest, CarouselPlayRefusesALockKeyOfTwoAndDoesNothingWithoutAPage) {
  Unlock(4, 2);
  OpenLevelScreen();
  ShowOnly(3);
  screen->OnLevelsSelect();
  ExpectNothingStarted("page 3 with a lock key of 2");

  ShowOnly(-1);
  screen->OnLevelsSelect();
  ExpectNothingStarted("no page shown");
}

TEST_F(PreferenceManagerTest, CarouselReachesOnlyTheFirstFourLevels) {
  // With every level open, a lock cannot be the reason that level 5 is not reached.
  for (int n = 2; n <= progress::kLastLevel; ++n) {
    Unlock(n);
  }
  // Stepping past the last page comes back to level 1, never on to level 5.
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    OpenLevelScreen();
    for (int i = 0; i < step; ++i) {
      screen->OnNextClick();
    }
    screen->OnLevelsSelect();
    // Steps 0 to 4 give levels 1, 2, 3, 4 and 1 again.
    ExpectLevelStarts(step % 4 + 1);
  }
}

TEST_F(PreferenceManagerTest, BackShowsLoadingAndReturnsToTheGarageASecondLater) {
  OpenLevelScreen();
  auto* back = engine.world().CreateObject("Back")->AddComponent<Button>();
  // Wired by operation name, so the click works only if the screen answers to exactly this name.
  back->onClick.AddListener(*screen, "OnBackGarage");
  ASSERT_TRUE(back->Click());
  EXPECT_TRUE(loading->ActiveSelf());
  // The level panel belongs to starting a level; going back raises the loading overlay alone.
  EXPECT_FALSE(levelPanel->ActiveSelf());
  Frames(63);
  EXPECT_EQ(ActiveScene(), "Level");
  Frames(1);
  EXPECT_EQ(ActiveScene(), "CarSelection");
}

TEST_F(PreferenceManagerTest, WithAnAdOrchestratorLevelsStillStart) {
  OpenLevelScreen();
  ads::AdsManager::instance = engine.world().CreateObject("AdsManager")->AddComponent<ads::AdsManager>();
  screen->OnLevelsSelect();
  ExpectLevelStarts(1);
}

TEST_F(PreferenceManagerTest, MissingOverlaysAreLoggedAndTheRaceStillLoads) {
  OpenLevelScreen();
  screen->LevelPanel = nullptr;
  screen->Loading = nullptr;
  LogCapture log;
  PressLevelButton(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PreferenceManager has no LevelPanel to show"));
  // Both lines are expected from one press, so the first missing overlay must not stop the second
  // from being tried, nor the load.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PreferenceManager has no Loading overlay to show"));
  Seconds(1.0);
  EXPECT_EQ(ActiveScene(), "Gameplay1");
}

TEST_F(PreferenceManagerTest, AShortCarouselIsLoggedAndChangesNothing) {
  OpenLevelScreen();
  // Removes page 3 from the component's list only; the page object still exists and is still
  // checked below.
  screen->LevelsMain.pop_back();
  auto* next = engine.world().CreateObject("Next")->AddComponent<Button>();
  next->onClick.AddListener(*screen, "OnNextClick");
  LogCapture log;
  // Clicking through the button means the failure ends up as a single logged error and the test
  // carries on.
  next->Click();
  EXPECT_EQ(ActivePages(), "1000");
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace rv::garage::test
