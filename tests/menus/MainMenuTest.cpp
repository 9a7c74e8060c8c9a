// Main menu: coins, music switch, overlay panels, play, the coin ad, the back key, share and links.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>

#include "MainMenuFixture.h"
#include "ads/RunningOrchestrator.h"
#include "platform/ads/AdNetworkSimulator.h"
#include "platform/core/Time.h"
#include "platform/services/LinkOpener.h"
#include "platform/services/Share.h"

namespace rv::menus::test {
namespace {

// Each music button stands for the action it offers, so MusicOff is the one visible while sound is
// on. The time scale check shows that opening the menu unfreezes the game.
TEST_F(MenuTest, FirstStartOnAnEmptyStoreShowsNoCoinsAndPlaysMusic) {
  Time::SetTimeScale(0.0f);  // left frozen by the screen before
  OpenMenu();
  EXPECT_EQ(menu.coinText->text, "0");
  EXPECT_EQ(AudioListener::Volume(), 1.0f);
  EXPECT_TRUE(menu.musicOff->ActiveSelf());
  EXPECT_FALSE(menu.musicOn->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_FALSE(progress::kSoundOff.Exists()) << "starting reads the music switch, it does not write it";
}

// The order of the cases matters: the muted case leaves the volume at 0, so the following case
// with 2 passes only if start-up actively raises it to 1 again.
TEST_F(MenuTest, OnlyASavedOneMutesTheMusic) {
  struct Case {
    int sounds;
    bool muted;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.sounds);
    // Both values must be stored before OpenMenu, since start-up is what reads them.
    progress::kSoundOff.Set(c.sounds);
    progress::kCoins.Set(1250);
    OpenMenu();
    EXPECT_EQ(AudioListener::Volume(), c.muted ? 0.0f : 1.0f);
    EXPECT_EQ(menu.musicOn->ActiveSelf(), c.muted);
    EXPECT_EQ(menu.musicOff->ActiveSelf(), !c.muted);
    EXPECT_EQ(menu.coinText->text, "1250");
  }
}

// The stored flag is inverted: 1 means sound off, 0 means sound on. The second OpenMenu rebuilds
// the scene, so the muted state there can only come from outside the old menu object.
TEST_F(MenuTest, MusicSwitchSetsTheGlobalVolumeAndIsRemembered) {
  OpenMenu();
  menu.menu->OnMusicOff();
  EXPECT_EQ(AudioListener::Volume(), 0.0f);
  EXPECT_EQ(progress::kSoundOff.Get(), 1);
  EXPECT_TRUE(menu.musicOn->ActiveSelf());
  EXPECT_FALSE(menu.musicOff->ActiveSelf());

  OpenMenu();  // a later visit starts muted
  EXPECT_EQ(AudioListener::Volume(), 0.0f);
  menu.menu->OnMusicOn();
  EXPECT_EQ(AudioListener::Volume(), 1.0f);
  EXPECT_EQ(progress::kSoundOff.Get(), 0);
  EXPECT_FALSE(menu.musicOn->ActiveSelf());
  EXPECT_TRUE(menu.musicOff->ActiveSelf());
}

/// The menu with an ad orchestrator that outlives it, as the first scene keeps one.
class CoinAdTest : public MenuTest {
 protected:
  // Runs after the base constructor has cleared the instance and before the test body opens the
  // menu, so the menu's start-up finds this orchestrator. Without DontDestroyOnLoad the first
  // OpenMenu would destroy the keeper with the old scene.
  void SetUp() override {
    GameObject* keeper = engine.world().CreateObject("AdsManager");
    ads_ = keeper->AddComponent<ads::AdsManager>();
    DontDestroyOnLoad(keeper);
    ads::AdsManager::instance = ads_;
  }
  // Owned by the engine's world; the fixture only borrows it.
  ads::AdsManager* ads_ = nullptr;
};

// The test raises the payout event itself, so asking for the ad and being paid for it are checked
// separately: 450 stays 450 until the event, then 450 + 300 = 750.
TEST_F(CoinAdTest, ACompletedCoinAdPaysThreeHundredAndShowsItAtOnce) {
  progress::kCoins.Set(450);
  OpenMenu();
  LogCapture log;
  menu.menu->WatchAdForCoins();
  EXPECT_EQ(progress::kCoins.Get(), 450) << "nothing is paid before the ad has paid out";
  ads_->OnCoinsRewarded.Invoke();
  EXPECT_EQ(progress::kCoins.Get(), 750);
  EXPECT_EQ(menu.coinText->text, "750");
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Coins: 750"));
}

// From kMax - 50 the reward would overshoot by 250 and is cut to kMax, while from kMax - 300 it
// lands on kMax exactly. A balance of -1000 counts as 0 before the reward, giving 300 rather than
// -700.
TEST_F(CoinAdTest, TheCoinAdOnABalanceAtTheTopOfTheIntRangeStopsThere) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int coins;
    int after;
  };
  // The sanitizer build reports a signed overflow should the addition wrap.
  for (const Case& c : {Case{kMax - 50, kMax}, Case{kMax, kMax}, Case{kMax - 300, kMax}, Case{-1000, 300}}) {
    SCOPED_TRACE(c.coins);
    progress::kCoins.Set(c.coins);
    OpenMenu();
    LogCapture log;
    ads_->OnCoinsRewarded.Invoke();
    EXPECT_EQ(progress::kCoins.Get(), c.after);
    EXPECT_EQ(menu.coinText->text, std::to_string(c.after));
    EXPECT_TRUE(log.Contains(LogLevel::Log, "Coins: " + std::to_string(c.after)));
  }
}

// Were the handlers of earlier visits still subscribed, one payout would give 4 x 300 = 1200
// instead of 300.
TEST_F(CoinAdTest, EveryVisitHoldsExactlyOneHandlerAndLeavingWithdrawsIt) {
  for (int visit = 0; visit < 4; ++visit) {
    OpenMenu();
    Frames(2);
  }
  EXPECT_EQ(ads_->OnCoinsRewarded.Count(), 1u);
  ads_->OnCoinsRewarded.Invoke();
  EXPECT_EQ(progress::kCoins.Get(), 300);

  ASSERT_TRUE(engine.LoadSceneNow("CarSelection"));
  EXPECT_EQ(ads_->OnCoinsRewarded.Count(), 0u);
  ads_->OnCoinsRewarded.Invoke();
  EXPECT_EQ(progress::kCoins.Get(), 300) << "a menu that is gone pays nothing";
}

// A Start that fails is run again on the next frame. The handler count must be 1 after the retry,
// however far the failed attempt got.
TEST_F(CoinAdTest, AStartRetriedAfterAMiswiredSceneSubscribesOnce) {
  OpenMenu();
  ASSERT_EQ(ads_->OnCoinsRewarded.Count(), 1u);
  // Unlike LoadSceneNow this only queues the load, which leaves a frame in which the wiring can be
  // broken before Start.
  ASSERT_TRUE(LoadScene("Menu"));
  Frames(1);  // built at the end of this frame; its Start comes on the next
  menu.menu->CoinText = nullptr;
  {
    LogCapture log;
    Frames(1);
    EXPECT_GT(log.Count(LogLevel::Error), 0);
  }
  // The fixture still holds the label, so the link can be restored before the retry in the next
  // frame.
  menu.menu->CoinText = menu.coinText;
  Frames(1);
  EXPECT_EQ(menu.coinText->text, "0");
  EXPECT_EQ(ads_->OnCoinsRewarded.Count(), 1u);
}

// Runs the whole path through the simulated network instead of raising the event by hand. Six
// earlier visits would show up as extra multiples of 300 if their handlers lingered.
TEST_F(MenuTest, AWatchedCoinAdPaysThreeHundredExactlyOnceAfterManyMenuVisits) {
  ads::test::RunningOrchestrator(engine, [this] { Frames(1); });
  adnet::AdNetworkSimulator& networks = *adnet::AdNetworkSimulator::Instance();
  for (int visit = 0; visit < 6; ++visit) {
    OpenMenu();
    Frames(2);
    ASSERT_TRUE(engine.LoadSceneNow("CarSelection"));
    Frames(2);
  }
  OpenMenu();
  Frames(2);
  menu.menu->WatchAdForCoins();
  Frames(1);
  ASSERT_TRUE(networks.Showing());
  ASSERT_TRUE(networks.EndShowing(adnet::ShowEnd::Completed));
  // A full second of frames gives a late or repeated payout time to show itself.
  Frames(kPerSecond);
  EXPECT_EQ(progress::kCoins.Get(), MainMenu::kCoinAdReward);
  EXPECT_EQ(menu.coinText->text, "300");
}

// The fixture's constructor left the orchestrator pointer null, and the request must cope with
// that.
TEST_F(MenuTest, WithoutAnOrchestratorTheCoinAdDoesNothing) {
  OpenMenu();
  menu.menu->WatchAdForCoins();
  Frames(5);
  EXPECT_EQ(progress::kCoins.Get(), 0);
  EXPECT_EQ(menu.coinText->text, "0");
}

// Back runs two frames, so the key is released again before the next press and each call counts as
// one toggle.
TEST_F(MenuTest, BackKeyTogglesTheExitPanelAtOnce) {
  OpenMenu();
  Back();
  EXPECT_TRUE(menu.exitPanel->ActiveSelf());
  EXPECT_FALSE(menu.loading->ActiveSelf()) << "the key does not go through the overlay";
  Back();
  EXPECT_FALSE(menu.exitPanel->ActiveSelf());
  Back();
  EXPECT_TRUE(menu.exitPanel->ActiveSelf());
}

// The overlay wait lasts three seconds. The first stretch runs 185 frames (2.89 s) and the second
// 12 more (3.08 s in all), so the checks fall on either side of its end.
TEST_F(MenuTest, PanelOperationsWaitBehindTheOverlay) {
  // Operations by name, as the buttons call them (a table of member pointers trips the alignment
  // sanitizer of this compiler).
  struct Case {
    const char* operation;
    bool settings;  // the settings panel, else the exit panel
    bool shownBefore;
    bool shownAfter;
  };
  const Case cases[] = {
      {"OnSettingsCall", true, false, true},
      {"OnSettingBack", true, true, false},
      {"OnQuitCall", false, false, true},
      {"OnExitNo", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    OpenMenu();
    // Picked only after OpenMenu, because each load replaces the panels.
    GameObject* panel = c.settings ? menu.settingPanel : menu.exitPanel;
    panel->SetActive(c.shownBefore);
    ASSERT_TRUE(menu.menu->CallOperation(c.operation));
    EXPECT_TRUE(menu.loading->ActiveSelf());
    Seconds(2.9);
    EXPECT_TRUE(menu.loading->ActiveSelf());
    EXPECT_EQ(panel->ActiveSelf(), c.shownBefore) << panel->Name();
    Seconds(0.2);
    EXPECT_FALSE(menu.loading->ActiveSelf());
    EXPECT_EQ(panel->ActiveSelf(), c.shownAfter) << panel->Name();
  }
}

// 320 frames pass with the time scale at 0 and none count towards the wait. After the thaw it
// still needs its three seconds, and 198 frames give 3.09.
TEST_F(MenuTest, TheWaitRunsInGameTime) {
  OpenMenu();
  menu.menu->OnSettingsCall();
  Time::SetTimeScale(0.0f);
  Seconds(5);
  EXPECT_TRUE(menu.loading->ActiveSelf());
  EXPECT_FALSE(menu.settingPanel->ActiveSelf());
  Time::SetTimeScale(1.0f);
  Seconds(3.1);
  EXPECT_TRUE(menu.settingPanel->ActiveSelf());
}

// The end of the wait sets the panel to shown rather than toggling it; a toggle would hide what
// the key had just opened. The frames add up to 64 + 2 + 134 = 200, or 3.125 seconds.
TEST_F(MenuTest, QuitThenBackKeyKeepsTheExitPanelShown) {
  OpenMenu();
  menu.menu->OnQuitCall();
  Seconds(1);
  Back();
  EXPECT_TRUE(menu.exitPanel->ActiveSelf()) << "the key shows it at once";
  Seconds(2.1);
  EXPECT_TRUE(menu.exitPanel->ActiveSelf()) << "and the end of the wait shows it again";
  EXPECT_FALSE(menu.loading->ActiveSelf());
}

TEST_F(MenuTest, OverlappingWaitsEachRunTheirCallbackInTheOrderTheyEnd) {
  OpenMenu();
  menu.menu->OnSettingsCall();
  Seconds(1);
  menu.menu->OnQuitCall();
  Seconds(2.05);
  EXPECT_FALSE(menu.loading->ActiveSelf()) << "the first wait hides the overlay";
  EXPECT_TRUE(menu.settingPanel->ActiveSelf());
  EXPECT_FALSE(menu.exitPanel->ActiveSelf()) << "the second is still pending";
  Seconds(1);
  EXPECT_TRUE(menu.exitPanel->ActiveSelf());
  EXPECT_TRUE(menu.settingPanel->ActiveSelf());
}

// The scene is checked after 188 frames (2.94 s) and again after 194 (3.03 s).
TEST_F(MenuTest, PlayLoadsTheGarageThreeSecondsLater) {
  OpenMenu();
  menu.menu->OnPlayGame();
  EXPECT_TRUE(menu.loading->ActiveSelf());
  Seconds(2.95);
  EXPECT_EQ(ActiveScene(), "Menu");
  Seconds(0.1);
  EXPECT_EQ(ActiveScene(), "CarSelection");
}

TEST_F(MenuTest, ExitPanelButtonsCloseThePanelOrQuitWithTheStoreSaved) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rushvale_menu_exit_test";
  // The folder name is fixed, so leftovers of an aborted run must go first or old coins would be
  // read.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "prefs.db").string();
  {
    // The inner scope closes both stores before the folder is deleted, as some platforms refuse to
    // remove open files.
    PreferenceStore saved(path);
    PlayerPrefs::SetStore(&saved);
    OpenMenu();
    menu.exitPanel->SetActive(true);
    ASSERT_TRUE(menu.exitNo->Click());
    Seconds(3.1);
    EXPECT_FALSE(menu.exitPanel->ActiveSelf());
    EXPECT_FALSE(engine.QuitRequested());

    menu.menu->Click_AddCoin(40);
    menu.exitPanel->SetActive(true);
    ASSERT_TRUE(menu.exitYes->Click());
    EXPECT_TRUE(engine.QuitRequested());
    // Must happen before saved goes out of scope, or PlayerPrefs would keep a pointer to a
    // destroyed store.
    PlayerPrefs::SetStore(&store);
    // What the session wrote is on disk when the game goes.
    PreferenceStore reader(path);
    // The default of -1 tells a missing key from a stored value. The first store is still open
    // here, so the 40 coins were written by the exit and not by its destructor.
    EXPECT_EQ(reader.GetInt("Coins", -1), 40);
  }
  std::filesystem::remove_all(dir);
}

// The links are set after opening, so they are read when the button is used. The shared text is
// the message and the link, joined by a line break.
TEST_F(MenuTest, ShareSendsTheMessageAndTheStoreLinkAndMoreGamesOpensTheMakersPage) {
  OpenMenu();
  menu.menu->storeLink = "https://rushvale.example/app";
  menu.menu->developerLink = "https://rushvale.example/maker";
  menu.menu->Share();
  EXPECT_EQ(::rv::Share::LastShared(), "hey lets play\nhttps://rushvale.example/app");
  menu.menu->MoreGames();
  EXPECT_EQ(LinkOpener::LastRequested(), "https://rushvale.example/maker");
}

}  // namespace
}  // namespace rv::menus::test
