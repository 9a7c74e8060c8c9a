/*
 * Keeps one paused flag that the buttons, the pause key, a gamepad button and loss of focus all
 * change, and freezes or releases game time with it. The handlers set the flag, the time scale,
 * the music and the ads but leave the panel alone; Update compares the flag with the value last
 * applied and switches the panel. Update therefore has to keep running at time scale 0, or the
 * panel would not open and the pause key could not resume.
 */
#include "race/GamePauseManager.h"

#include <stdexcept>

#include "ads/AdsManager.h"
#include "menus/MusicPlayer.h"
#include "menus/SettingsScreen.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Require.h"
#include "platform/core/Time.h"
#include "progress/ControlBindings.h"
#include "race/PlayerControls.h"

namespace rv::race {
namespace {

GameObject& Panel(const Ref<GameObject>& field) {
  return Require(field, GamePauseManager::kTypeName, "PausePanel");
}

}  // namespace

void GamePauseManager::DescribeOperations(Ops<GamePauseManager>& ops) {
  ops.Add("OnPauseGame", &GamePauseManager::OnPauseGame);
  ops.Add("OnResumeGame", &GamePauseManager::OnResumeGame);
  ops.Add("OnRestartGame", &GamePauseManager::OnRestartGame);
  ops.Add("OnHomeClick", &GamePauseManager::OnHomeClick);
}

void GamePauseManager::DescribeRequired(Required<GamePauseManager>& required) {
  required.Add("PausePanel", &GamePauseManager::PausePanel);
}

void GamePauseManager::Start() {
  pausebool = false;
  if (ads::AdsManager* ads = ads::AdsManager::instance) {
    ads->ShowSmallBanner();
  }
}

void GamePauseManager::Update() {
  const bool focused = Input::Focused();
  // Acts only on the frame where focus goes from held to lost. wasFocused_ begins as true, so a
  // race whose first frame is already unfocused pauses too.
  if (wasFocused_ && !focused && !pausebool) {
    PauseUnseen();
  }
  wasFocused_ = focused;
  // A gamepad button the player bound to the pause asks once per press, as the key does.
  const bool padPause = progress::ControlBindings::Current().ButtonHeld(progress::DriverAction::Pause);
  const bool padAsked = padPause && !padPauseWas_;
  // Recorded even while the settings screen waits for a key, so a button held through that wait
  // does not count as a new press afterwards.
  padPauseWas_ = padPause;
  if ((PlayerControls::PauseAsked(progress::ControlBindings::Current()) || padAsked) &&
      !menus::SettingsScreen::WaitingForKey()) {
    // The panel itself decides the direction, not pausebool: the flag may already have changed
    // this frame while the panel still shows the old state.
    if (Panel(PausePanel).ActiveInHierarchy()) {
      OnResumeGame();
    } else {
      OnPauseGame();
    }
  }
  // Comes after the input handling, so a pause or resume asked for above reaches the panel in the
  // same frame.
  if (pausebool != lastPauseState) {
    Panel(PausePanel).SetActive(pausebool);
    lastPauseState = pausebool;
  }
}

void GamePauseManager::OnPauseGame() {
  Time::SetTimeScale(0.0f);
  pausebool = true;
  if (menus::MusicPlayer* music = menus::MusicPlayer::instanceOfAudioScript) {
    music->StopMusic_background();
  }
  if (ads::AdsManager* ads = ads::AdsManager::instance) {
    ads->ShowInterstitialAd();
  }
  if (ads::AdsManager* ads = ads::AdsManager::instance) {
    ads->ShowLargeBanner();
  }
}

void GamePauseManager::PauseUnseen() {
  Log::Info("The game lost the focus mid-race: paused");
  // As OnPauseGame, but with no interstitial: nobody is there to see it.
  Time::SetTimeScale(0.0f);
  pausebool = true;
  if (menus::MusicPlayer* music = menus::MusicPlayer::instanceOfAudioScript) {
    music->StopMusic_background();
  }
  if (ads::AdsManager* ads = ads::AdsManager::instance) {
    ads->ShowLargeBanner();
  }
}

void GamePauseManager::OnResumeGame() {
  Time::SetTimeScale(1.0f);
  pausebool = false;
  if (menus::MusicPlayer* music = menus::MusicPlayer::instanceOfAudioScript) {
    music->playMusic_background();
  }
  HideLargeBanner();
}

void GamePauseManager::OnRestartGame() {
  // The time scale is set through a static call and not held by this component, so each way out of
  // the pause puts it back to 1 itself.
  Time::SetTimeScale(1.0f);
  LoadScene(GetActiveScene().buildIndex);
  HideLargeBanner();
}

void GamePauseManager::OnHomeClick() {
  if (GameObject* loading = Loading.Get()) {
    loading->SetActive(true);
  } else {
    // The overlay is only a picture; the way home must not depend on it.
    Log::Error("GamePauseManager has no Loading overlay to show");
  }
  Time::SetTimeScale(1.0f);
  LoadScene("Menu");
  pausebool = false;
  HideLargeBanner();
}

void GamePauseManager::HideLargeBanner() {
  if (ads::AdsManager* ads = ads::AdsManager::instance) {
    ads->HideLargeBanner();
  }
}

}  // namespace rv::race
