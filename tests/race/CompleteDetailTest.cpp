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
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"
#include "race/CompleteDetail.h"
#include "race/FinishPlaceAnnouncement.h"
#include "race/RaceClock.h"
#include "race/RaceSession.h"

namespace rv::race::test {
namespace {

/// A race scene holding only its session and clock, and the completion screen as the race end loads
/// it. Without a game session the screen works from the saved level and place alone, as when it is
/// opened without a race; with one, from the result the race's end left there.
class CompleteDetailTest : public ::testing::Test {
 protected:
  // A power of two, so frame times add up without rounding: 64 frames are exactly one second.
  static constexpr double kFrame = 1.0 / 64.0;

  // The store is set before any scene loads, since the screen reads its keys from there.
  // Registering a scene only keeps its builder: the objects and the pointers to them come with
  // each load.
  CompleteDetailTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
    ads::AdsManager::instance = nullptr;
    SceneManager& scenes = engine.scenes();
    // The scenes the buttons can lead to. Each holds one object, as the tests look only at the
    // name of the active scene. The lambda copies `name`, a pointer to a literal, so it stays
    // valid after the loop.
    for (const char* name : {"Menu", "Level", "loadingScene"}) {
      scenes.Register(name, [name](World& world) { world.CreateObject(name); });
    }
    // Each load writes `raceSession` and `clock` anew, so they are to be used only while this
    // scene is the loaded one.
    scenes.Register("Gameplay1", [this](World& world) {
      raceSession = world.CreateObject("RaceSession")->AddComponent<RaceSession>();
      clock = world.CreateObject("GuiManager")->AddComponent<RaceClock>();
      clock->UITimer = world.CreateObject("UITimer")->AddComponent<Text>();
    });
    scenes.Register("Complete", [this](World& world) {
      timeLabel = world.CreateObject("Time")->AddComponent<Text>();
      otherLabel = world.CreateObject("OtherTime")->AddComponent<Text>();
      // A marker text: if the screen wrote to more than the first of its time labels, this would
      // change.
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
  // The world is cleared first, while the store and the game session are still in place for
  // components that use them as they go. The globals are then reset, because they would otherwise
  // point into a destroyed fixture in the next test.
  ~CompleteDetailTest() override {
    engine.world().Clear();
    ads::AdsManager::instance = nullptr;
    progress::GameSession::SetCurrent(nullptr);
    PlayerPrefs::SetStore(nullptr);
  }

  /// A race of level `level` that the player ends in `seconds` in place `place` (0 first), ended as the
  /// finish line ends it, in a game: the completion screen shows the result the race left.
  void FinishRaceInGame(int level, int place, float seconds) {
    // The game has to be current and hold the request before the race scene loads. The level is
    // set after the load, because the load creates the session that carries it.
    progress::GameSession::SetCurrent(&game);
    game.RequestRace({level, 1, 0});
    ASSERT_TRUE(engine.LoadSceneNow("Gameplay1"));
    raceSession->level = level;
    clock->RemainingTime = seconds;
    // A lap counts only when the car is armed, so each pass reports a crossed checkpoint before
    // the finish line. The loop thus ends with exactly `laps` laps for racer 0, the player.
    for (int lap = 0; lap < raceSession->laps; ++lap) {
      raceSession->ReportCheckpoint(0, 1, true);
      raceSession->ReportFinishLine(0);
    }
    // The place goes in before Finish, which makes the result from what has been reported so far.
    raceSession->ReportPlayerPlace(place);
    raceSession->Finish();
    ASSERT_TRUE(engine.LoadSceneNow("Complete"));
  }
  /// The completion screen opened with the level and place saved, and no race result.
  void FinishRace(std::optional<int> level, std::optional<int> place) {
    // An empty optional writes nothing and deletes nothing: a value from an earlier call stays in
    // the store. A test that needs a key to be absent has to start from a store without it.
    ASSERT_TRUE(engine.LoadSceneNow("Gameplay1"));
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
    // The click only asks for the level screen; the scene changes in the frame after it. This
    // holds without a race result, where next leads to level selection.
    ASSERT_TRUE(next->Click());
    Frames(1);
    ASSERT_EQ(engine.scenes().GetActiveScene().name, "Level");
  }
  // The default of -1 tells an absent key from a stored 0. A tag is 1 when the screen first stores
  // it and 0 once cleared.
  static int Tag(int level) { return progress::DisplayLevelUnlockedTagKey(level).Get(-1); }
  // Despite the name, 1 means that the level is open; -1 again means that there is no key.
  static int Lock(int level) { return progress::LevelUnlockedKey(level).Get(-1); }

  PreferenceStore store{""};
  progress::GameSession game;
  RaceSession* raceSession = nullptr;
  RaceClock* clock = nullptr;
  CompleteDetail* screen = nullptr;
  Text* timeLabel = nullptr;
  Text* otherLabel = nullptr;
  Text* result = nullptr;
  Button* home = nullptr;
  Button* next = nullptr;
  // Declared last, so destroyed first: the world goes while the store and the game session, which
  // its components may use, still exist.
  Engine engine;
};

TEST_F(CompleteDetailTest, OnlyAWinBelowTheLastLevelUnlocksTheNextLevel) {
  struct Case {
    const char* what;
    std::optional<int> level;
    std::optional<int> place;
    int unlocked;  // 0: none
  };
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
    // A store for each case, so that a level opened in one case can't pass for the result of the
    // next, and "no level stored" really finds no key.
    PreferenceStore fresh{""};
    PlayerPrefs::SetStore(&fresh);
    FinishRace(c.level, c.place);
    // The loop goes to 11, one past the last level, to catch a win in level 10 that would write a
    // key for a level 11.
    for (int n = 1; n <= 11; ++n) {
      EXPECT_EQ(progress::LevelUnlockedKey(n).Exists(), n == c.unlocked) << "Level" << n << "Unlocked";
    }
    if (c.unlocked != 0) {
      EXPECT_EQ(Lock(c.unlocked), 1);
    }
    // The screen is left while `fresh` is still the store, so whatever it writes on closing lands
    // there. The shared store must be back before the loop body ends, because `fresh` is destroyed
    // then.
    ASSERT_TRUE(engine.LoadSceneNow("Menu"));
    PlayerPrefs::SetStore(&store);
  }
}

// Place 1 is second place, so level 3 opens nothing here: level 2 keeps its stored 1 and level 4
// gets no key at all.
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
  // With no tag stored beforehand there is nothing to find, so no line may start with this text.
  // Searching backwards from position 0 can match only at the very start of the line.
  for (const LogLine& line : log.Lines()) {
    EXPECT_EQ(line.text.rfind("Has key: ", 0), std::string::npos) << line.text;
  }

  Close();
  for (int n = 2; n <= 10; ++n) {
    // Closing clears a tag only where the level's key is exactly 1: level 2 was open before and
    // level 4 was opened by this win. Level 6 holds 2 and keeps its tag.
    EXPECT_EQ(Tag(n), (n == 2 || n == 4) ? 0 : 1) << n;
  }
}

// The first screen opens level 4 and clears its tag on closing. The second shows a third place in
// level 4, which opens nothing, so tag 5 must survive the close and tag 4 must stay 0 instead of
// being stored as 1 again.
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
  // Nine lines are the tags of levels 2 to 10, so opening the screen logs nothing else.
  EXPECT_EQ(log.Lines().size(), 9u);
  EXPECT_EQ(Tag(4), 0);
  EXPECT_EQ(Tag(5), 1);
  Close();
  EXPECT_EQ(Tag(4), 0);
  EXPECT_EQ(Tag(5), 1);
}

TEST_F(CompleteDetailTest, ShowsTheRaceTimeOfTheFinishedRaceWhileTimeStandsStill) {
  FinishRaceInGame(1, 0, 83.5f);
  // Loading alone leaves the label empty: the time is written by a frame, and that has to work at
  // a time scale of 0. 83.5 s is 1 minute, 23 seconds and 50 hundredths, hence "01:23:50".
  EXPECT_EQ(timeLabel->text, "");
  Time::SetTimeScale(0.0f);  // as the race end leaves it
  Frames(1);
  EXPECT_EQ(timeLabel->text, "01:23:50");
  EXPECT_EQ(otherLabel->text, "untouched");
  EXPECT_EQ(result->text, "You Finish 1st");
  Frames(10);
  EXPECT_EQ(timeLabel->text, "01:23:50");
}

TEST_F(CompleteDetailTest, TheRacesEndUnlocksOnceAndNextRacesTheLevelItOpened) {
  progress::kLevelNumber.Set(9);  // saved by another screen: the race's own level is what counts
  FinishRaceInGame(3, 0, 70.0f);
  EXPECT_EQ(Lock(4), 1) << "unlocked by the race's end";
  progress::LevelUnlockedKey(4).Set(0);  // were the screen to write it again, this would not stay
  Frames(1);
  EXPECT_EQ(Lock(4), 0);
  ASSERT_TRUE(next->Click());
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name, "Level") << "level 4 is locked again: the level screen";

  // The second win writes 1 over the 0 from above, so level 4 is open when next is clicked.
  FinishRaceInGame(3, 0, 70.0f);
  Frames(1);
  ASSERT_TRUE(next->Click());
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name, "loadingScene");
  // Next leaves the level to race in two places, the game's request and the saved level number,
  // and both must name level 4.
  ASSERT_TRUE(game.Request().has_value());
  EXPECT_EQ(game.Request()->level, 4);
  EXPECT_EQ(progress::kLevelNumber.Get(), 4);

  FinishRaceInGame(3, 2, 70.0f);  // a loss opens nothing; level 4 is open from before
  EXPECT_EQ(Lock(4), 1) << "opened before";
  Frames(1);
  ASSERT_TRUE(next->Click());
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name, "loadingScene") << "level 4 was open";
  FinishRaceInGame(10, 0, 70.0f);
  Frames(1);
  ASSERT_TRUE(next->Click());
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name, "Level") << "no level after the last";
}

TEST_F(CompleteDetailTest, WithoutARaceResultTheTimeShowsZeroWithOneWarningAndTheButtonsStillWork) {
  ASSERT_TRUE(engine.LoadSceneNow("Complete"));
  LogCapture log;
  // More than a second of frames, so a warning repeated per frame or per second would be counted
  // more than once.
  Frames(70);
  EXPECT_EQ(timeLabel->text, "00:00:00");
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "CompleteDetail: no race has finished in this run; the race time shows 00:00:00"));
  ASSERT_TRUE(home->Click());
  Frames(1);
  EXPECT_EQ(engine.scenes().GetActiveScene().name, "Menu");
}

TEST_F(CompleteDetailTest, OpeningShowsAnInterstitialAndTheLargeBannerAndBothButtonsHideTheBanner) {
  ads::AdsManager* ads = ads::test::RunningOrchestrator(engine, [this] { Frames(1); });
  adnet::AdNetworkSimulator& networks = *adnet::AdNetworkSimulator::Instance();
  for (bool viaHome : {true, false}) {
    SCOPED_TRACE(viaHome ? "home" : "next");
    // Each pass opens the screen afresh and uses up an interstitial, so another has to load before
    // the next opening can show one.
    Frames(12);  // the next interstitial has loaded
    FinishRace(2, 0);
    Frames(1);
    EXPECT_TRUE(networks.Showing());
    EXPECT_TRUE(ads->largeBannerView->OnScreen());
    ASSERT_TRUE(networks.EndShowing(adnet::ShowEnd::Completed));
    Frames(2);
    ASSERT_TRUE((viaHome ? home : next)->Click());
    // Checked before the next frame runs, so it is the click itself that hides the banner and not
    // the change of scene.
    EXPECT_FALSE(ads->largeBannerView->Visible());
    Frames(1);
  }
}

TEST_F(CompleteDetailTest, ButtonsLeadHomeAndToLevelSelectionWithOrWithoutTheAdOrchestrator) {
  for (bool withAds : {false, true}) {
    SCOPED_TRACE(withAds ? "with the ad orchestrator" : "without it");
    if (withAds) {
      GameObject* ads = engine.world().CreateObject("AdsManager");
      // FinishRace loads two scenes; without this the component would go with the old scene and
      // `instance` would point to a destroyed object. It is only added, not started, so the
      // buttons must also work with an orchestrator that isn't running.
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
