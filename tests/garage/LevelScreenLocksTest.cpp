// Level launcher: lock icons that follow the store, the first five levels, the back key and button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelScreenFixture.h"
#include "garage/LevelScreenLocks.h"
#include "platform/core/Time.h"

namespace rv::garage::test {
namespace {

// Runs the level launcher in a simulated engine: each test sets lock keys in the store, opens the
// Level scene, presses operations by name and advances frames until a scene change is due. Opening
// the screen runs buildLevel, which refills the pointers this class holds, so they are valid only
// after OpenLevelScreen and change when it is called again. A press acts on the store and the
// overlay at once, whereas the icons catch up with the store on the next frame.
class LevelManagerTest : public LevelScreenTest {
 protected:
  LevelManagerTest() {
    buildLevel = [this](World& world) {
      launcher = world.CreateObject("LevelManager")->AddComponent<LevelScreenLocks>();
      // Some tests open the screen several times; without this, pointers to icons of the earlier
      // scene would stay in front of the new ones.
      locks.clear();
      for (int n = 2; n <= progress::kLastLevel; ++n) {
        // The icon of level n lands at index n - 2, so level 4 is entry 2 and level 10 is entry 8.
        locks.push_back(world.CreateObject("Lock" + std::to_string(n)));
        launcher->LevelLocks.emplace_back(locks.back());
      }
      loading = world.CreateObject("Loading");
      loading->SetActive(false);
      launcher->Loading = loading;
    };
  }

  void Press(const std::string& operation) { ASSERT_TRUE(launcher->CallOperation(operation)); }
  void BackKey() {
    // The tap is noticed only when a frame runs, so the wait it starts begins in the frame below.
    engine.input().TapKey(Key::Escape);
    Frames(1);
  }
  /// The shown lock icons as a string of 0/1, level 2 first.
  std::string ShownLocks() const {
    std::string shown;
    for (GameObject* lock : locks) {
      shown += lock->ActiveSelf() ? '1' : '0';
    }
    return shown;
  }

  LevelScreenLocks* launcher = nullptr;
  std::vector<GameObject*> locks;
  GameObject* loading = nullptr;
};

TEST_F(LevelManagerTest, FreshStoreCreatesTheLockKeysOfLevelsTwoToNineAndShowsEveryLock) {
  OpenLevelScreen();
  for (int n = 2; n <= 9; ++n) {
    EXPECT_TRUE(progress::LevelUnlockedKey(n).Exists()) << n;
    // The fallback of -7 differs from 0, so reading 0 proves the value was stored.
    EXPECT_EQ(progress::LevelUnlockedKey(n).Get(-7), 0) << n;
  }
  EXPECT_FALSE(progress::LevelUnlockedKey(10).Exists());
  Frames(1);
  // Level 10 has no key, yet its icon shows: a missing key counts as locked.
  EXPECT_EQ(ShownLocks(), "111111111");
}

TEST_F(LevelManagerTest, PresentLockKeysKeepTheirValues) {
  Unlock(3);
  Unlock(7, 5);
  Unlock(10);
  OpenLevelScreen();
  EXPECT_EQ(progress::LevelUnlockedKey(3).Get(), 1);
  EXPECT_EQ(progress::LevelUnlockedKey(7).Get(), 5);
  Frames(1);
  // Levels 3, 7 and 10 give the zeros at places 1, 5 and 8; the value 5 hides an icon just as 1
  // does.
  EXPECT_EQ(ShownLocks(), "101110110");
}

TEST_F(LevelManagerTest, LockIconsFollowTheStoreEveryFrame) {
  OpenLevelScreen();
  Frames(1);
  Unlock(2);
  Unlock(10);
  Frames(1);
  EXPECT_EQ(ShownLocks(), "011111110");
  Unlock(2, 0);
  Frames(1);
  EXPECT_EQ(ShownLocks(), "111111110");
}

TEST_F(LevelManagerTest, ALockKeyOfTwoHidesTheIconButStillRefusesTheLevel) {
  Unlock(4, 2);
  OpenLevelScreen();
  Frames(1);
  EXPECT_FALSE(locks[2]->ActiveSelf());
  Press("Level4");
  EXPECT_FALSE(progress::kLevelNumber.Exists());
  EXPECT_FALSE(loading->ActiveSelf());
  // Five seconds outlasts the four-second delay, so a load started by mistake would have shown by
  // now.
  Seconds(5.0);
  EXPECT_EQ(ActiveScene(), "Level");
}

TEST_F(LevelManagerTest, LevelOneAlwaysGoesToTheLoadingSceneAfterFourSeconds) {
  OpenLevelScreen();
  Press("Level1");
  EXPECT_EQ(progress::kLevelNumber.Get(), 1);
  EXPECT_TRUE(loading->ActiveSelf());
  // At 64 frames a second this is 255 frames, one short of four seconds; the next frame completes
  // the wait.
  Frames(4 * 64 - 1);
  EXPECT_EQ(ActiveScene(), "Level");
  Frames(1);
  EXPECT_EQ(ActiveScene(), "loadingScene");
}

TEST_F(LevelManagerTest, LevelsTwoToFiveStartOnlyOnceUnlocked) {
  for (int n = 2; n <= 5; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const std::string operation = "Level" + std::to_string(n);
    OpenLevelScreen();
    Press(operation);
    EXPECT_FALSE(progress::kLevelNumber.Exists());
    EXPECT_FALSE(loading->ActiveSelf());
    Seconds(5.0);
    EXPECT_EQ(ActiveScene(), "Level");

    // The screen stays open here, so the second press succeeds only because the lock key is read
    // at the press.
    Unlock(n);
    Press(operation);
    EXPECT_EQ(progress::kLevelNumber.Get(), n);
    EXPECT_TRUE(loading->ActiveSelf());
    Seconds(4.0);
    EXPECT_EQ(ActiveScene(), "loadingScene");
    // The next round expects the key to be absent before its level is unlocked.
    progress::kLevelNumber.Delete();
  }
}

TEST_F(LevelManagerTest, BackKeyAndBackButtonReturnToTheGarageAfterFourSeconds) {
  for (bool key : {true, false}) {
    SCOPED_TRACE(key ? "back key" : "back button");
    OpenLevelScreen();
    Frames(1);
    if (key) {
      BackKey();
    } else {
      Press("Back");
    }
    EXPECT_TRUE(loading->ActiveSelf());
    Seconds(3.5);
    EXPECT_EQ(ActiveScene(), "Level");
    Seconds(0.5);
    EXPECT_EQ(ActiveScene(), "CarSelection");
  }
}

TEST_F(LevelManagerTest, OfTwoOverlayWaitsTheOneStartedFirstDecidesTheScene) {
  // A level, then the back key a second later: the level's wait ends first.
  OpenLevelScreen();
  Frames(1);
  Press("Level1");
  Seconds(1.0);
  // The garage's wait starts about a second in and ends near five seconds, while the level's ends
  // at four, just before the check.
  BackKey();
  Seconds(3.0);
  EXPECT_EQ(ActiveScene(), "loadingScene");

  // The back key, then a level: the garage's wait ends first.
  OpenLevelScreen();
  Frames(1);
  BackKey();
  Seconds(1.0);
  Press("Level1");
  Seconds(3.0);
  EXPECT_EQ(ActiveScene(), "CarSelection");
}

TEST_F(LevelManagerTest, WaitsStartedInTheSameFrameAlsoGoByWhichStartedFirst) {
  OpenLevelScreen();
  Frames(1);
  Press("Level1");
  Press("Back");
  // Both waits fall due in the same frame, so only their starting order can settle the scene.
  Seconds(4.0);
  EXPECT_EQ(ActiveScene(), "loadingScene");

  OpenLevelScreen();
  Frames(1);
  Press("Back");
  Press("Level1");
  Seconds(4.0);
  EXPECT_EQ(ActiveScene(), "CarSelection");
}

TEST_F(LevelManagerTest, TheWaitsUseGameTime) {
  OpenLevelScreen();
  Press("Level1");
  Time::SetTimeScale(0.0f);
  Seconds(6.0);
  EXPECT_EQ(ActiveScene(), "Level");
  Time::SetTimeScale(1.0f);
  // The full four seconds are still needed, because none of the six seconds at scale zero counted.
  Seconds(4.0);
  EXPECT_EQ(ActiveScene(), "loadingScene");
}

TEST_F(LevelManagerTest, AShortLockListIsLoggedOnceThoughItFailsEveryFrameAndTheBackKeyStillWorks) {
  OpenLevelScreen();
  // Shortened after opening, leaving eight of the nine entries the per-frame update requires.
  launcher->LevelLocks.resize(8);
  LogCapture log;
  Frames(2);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Update of LevelManager on 'LevelManager' failed: "
                           "LevelManager needs nine LevelLocks"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  // The failing lock update must not cut off the key handling, or the player could not leave this
  // screen.
  BackKey();
  Seconds(4.0);
  EXPECT_EQ(ActiveScene(), "CarSelection");
}

TEST_F(LevelManagerTest, WithoutALoadingOverlayTheLevelStillLoads) {
  OpenLevelScreen();
  launcher->Loading = nullptr;
  LogCapture log;
  Press("Level1");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "LevelManager has no Loading overlay to show"));
  // The missing overlay costs only a log line; the wait has to start regardless.
  Seconds(4.0);
  EXPECT_EQ(ActiveScene(), "loadingScene");
}

}  // namespace
}  // namespace rv::garage::test
