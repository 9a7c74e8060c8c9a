/*
 * Runs the main menu: its panels, sound and ghost switches, coin label and the ad that pays coins.
 * Start brings the screen in line with the progress store and subscribes to the ad manager's coin
 * event, which leads to Click_AddCoin; OnDestroy takes the subscription back. Opening settings,
 * closing a panel from its button, asking to quit and starting a game all pass through
 * BehindOverlay, which shows the loading overlay for a set time and then runs the action.
 */
#include "menus/MainMenu.h"

#include "menus/SettingsScreen.h"

#include <utility>

#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Require.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/services/LinkOpener.h"
#include "platform/services/Share.h"
#include "progress/ProgressKeys.h"

namespace rv::menus {

void MainMenu::DescribeOperations(Ops<MainMenu>& ops) {
  ops.Add("WatchAdForCoins", &MainMenu::WatchAdForCoins);
  ops.Add("OnMusicOff", &MainMenu::OnMusicOff);
  ops.Add("OnMusicOn", &MainMenu::OnMusicOn);
  ops.Add("OnGhostsOff", &MainMenu::OnGhostsOff);
  ops.Add("OnGhostsOn", &MainMenu::OnGhostsOn);
  ops.Add("OnSettingsCall", &MainMenu::OnSettingsCall);
  ops.Add("OnSettingBack", &MainMenu::OnSettingBack);
  ops.Add("OnQuitCall", &MainMenu::OnQuitCall);
  ops.Add("OnExitNo", &MainMenu::OnExitNo);
  ops.Add("OnPlayGame", &MainMenu::OnPlayGame);
  ops.Add("Share", &MainMenu::Share);
  ops.Add("MoreGames", &MainMenu::MoreGames);
  ops.Add("Click_AddCoin", &MainMenu::Click_AddCoin);
}

void MainMenu::DescribeRequired(Required<MainMenu>& required) {
  required.Add("Loading", &MainMenu::Loading);
  required.Add("ExitPanel", &MainMenu::ExitPanel);
  required.Add("SettingPanel", &MainMenu::SettingPanel);
  required.Add("MusicOn", &MainMenu::MusicOn);
  required.Add("MusicOff", &MainMenu::MusicOff);
  required.Add("CoinText", &MainMenu::CoinText);
}

void MainMenu::Start() {
  // A Start that failed on a miswired field is run again; it must not add a second handler.
  ads::AdsManager* ads = ads::AdsManager::instance;
  if (ads != nullptr && subscribedTo_.Get() != ads) {
    Ref<MainMenu> self(this);
    // The handler reaches the menu through a Ref and does nothing when that comes back empty,
    // rather than holding a bare pointer to it.
    coinsHandler_ = ads->OnCoinsRewarded.Subscribe([self] {
      if (MainMenu* menu = self.Get()) {
        menu->Click_AddCoin(kCoinAdReward);
      }
    });
    subscribedTo_ = ads;
  }
  // The loading screen sets the scale to 0 while the policy is not accepted and still loads this
  // scene, so the menu has to start time again.
  Time::SetTimeScale(1.0f);
  SetMusicState(progress::kSoundOff.Get() == 1);
  SetGhostState(progress::kGhostOff.Get() == 1);
  Require(CoinText, kTypeName, "CoinText").text = std::to_string(progress::CoinBalance());
  // The saved game is shown, but nothing won now can be kept: the player is told before playing.
  if (const PreferenceStore* store = PlayerPrefs::Store(); store != nullptr && store->IsReadOnly()) {
    if (NoticeLine* line = notice.Get()) {
      line->Show(kReadOnlyNotice);
    }
  }
  if (ads::AdsManager* orchestrator = ads::AdsManager::instance) {
    orchestrator->ShowSmallBanner();
  }
}

// Withdraws from the manager that was subscribed to, not from whichever one is the current
// instance.
void MainMenu::OnDestroy() {
  if (ads::AdsManager* ads = subscribedTo_.Get()) {
    ads->OnCoinsRewarded.Withdraw(coinsHandler_);
  }
  subscribedTo_.Reset();
}

void MainMenu::Update() {
  // Escape is ignored while the settings screen waits for a key, so that press does not also
  // toggle the exit panel. This path skips the overlay.
  if (Input::GetKeyDown(Key::Escape) && !SettingsScreen::WaitingForKey()) {
    GameObject& panel = Require(ExitPanel, kTypeName, "ExitPanel");
    panel.SetActive(!panel.ActiveInHierarchy());
  }
}

// The object shown is the one for the opposite action: while muted, MusicOn is visible and
// MusicOff hidden. SetGhostState follows the same pattern.
void MainMenu::SetMusicState(bool muted) {
  AudioListener::SetVolume(muted ? 0.0f : 1.0f);
  Require(MusicOn, kTypeName, "MusicOn").SetActive(muted);
  Require(MusicOff, kTypeName, "MusicOff").SetActive(!muted);
}

void MainMenu::OnMusicOff() {
  SetMusicState(true);
  progress::kSoundOff.Set(1);
}

void MainMenu::OnMusicOn() {
  SetMusicState(false);
  progress::kSoundOff.Set(0);
}

// Unlike the music pair, these two objects are optional, and a missing one is passed over.
void MainMenu::SetGhostState(bool off) {
  if (GameObject* on = GhostsOn.Get()) {
    on->SetActive(off);
  }
  if (GameObject* offButton = GhostsOff.Get()) {
    offButton->SetActive(!off);
  }
}

void MainMenu::OnGhostsOff() {
  SetGhostState(true);
  progress::kGhostOff.Set(1);
}

void MainMenu::OnGhostsOn() {
  SetGhostState(false);
  progress::kGhostOff.Set(0);
}

void MainMenu::Click_AddCoin(int amount) {
  // Held to 0 ... INT_MAX: a balance near the top stays there instead of wrapping negative.
  const int balance = progress::AddCoins(amount);
  Log::Info("Coins: " + std::to_string(balance));
  if (Text* label = CoinText.Get()) {
    label->text = std::to_string(progress::CoinBalance());
  } else {
    // The coins are saved already; only the label is missing.
    Log::Error("MainManager has no CoinText");
  }
}

void MainMenu::WatchAdForCoins() {
  // The coins come through OnCoinsRewarded once the ad has paid out, never from here.
  ads::AdsManager* ads = ads::AdsManager::instance;
  // A missing manager and an ad that could not be shown end in the same notice; the null test
  // comes first so that ShowAd is not called without a manager.
  if (ads == nullptr || !ads->ShowAd(ads::RewardType::Coins500, std::nullopt)) {
    if (NoticeLine* line = notice.Get()) {
      line->Show(ads::AdsManager::kNoVideoNotice);
    }
  }
}

void MainMenu::BehindOverlay(std::function<void()> callback) {
  Require(Loading, kTypeName, "Loading").SetActive(true);
  StartRoutine(HideLoadingAfterDelay(std::move(callback)), "HideLoadingAfterDelay");
}

// The callback is taken by value so that it lives in the routine's own frame through the wait; a
// reference could outlive what it points to.
Routine MainMenu::HideLoadingAfterDelay(std::function<void()> callback) {
  co_await WaitForSeconds{kLoadingSeconds};
  // The overlay goes before the callback runs, so a callback that throws on an unset panel does
  // not leave it covering the menu.
  Require(Loading, kTypeName, "Loading").SetActive(false);
  if (callback) {
    callback();
  }
}

void MainMenu::OnSettingsCall() {
  BehindOverlay([this] {
    // The panel is made active first, then the optional swing animation starts; without a swing
    // the panel just appears.
    Require(SettingPanel, kTypeName, "SettingPanel").SetActive(true);
    if (PanelSwing* swing = panelAnimation.Get()) {
      swing->OpenSettingsPanel();
    }
  });
}

void MainMenu::OnSettingBack() {
  BehindOverlay([this] { Require(SettingPanel, kTypeName, "SettingPanel").SetActive(false); });
}

// Only opens the confirmation panel; nothing here ends the game.
void MainMenu::OnQuitCall() {
  BehindOverlay([this] {
    Require(ExitPanel, kTypeName, "ExitPanel").SetActive(true);
    if (PanelSwing* swing = panelAnimation.Get()) {
      swing->OpenExitPanel();
    }
  });
}

void MainMenu::OnExitNo() {
  BehindOverlay([this] { Require(ExitPanel, kTypeName, "ExitPanel").SetActive(false); });
}

void MainMenu::OnPlayGame() {
  BehindOverlay([] { LoadScene("CarSelection"); });
}

void MainMenu::Share() {
  ::rv::Share::Text(std::string(kShareMessage) + "\n" + storeLink);
}

void MainMenu::MoreGames() {
  LinkOpener::Open(developerLink);
}

}  // namespace rv::menus
