#pragma once

#include <functional>
#include <string>

#include "ads/AdsManager.h"
#include "menus/PanelSwing.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/NoticeLine.h"
#include "platform/ui/Text.h"

namespace rv::menus {

/// The main menu, the hub every screen returns to: the coin balance, the music switch, the settings
/// and exit panels (each behind the loading overlay), play, the coin ad, sharing and the maker's page.
class MainMenu : public Component {
  RV_COMPONENT_NAMED(MainMenu, "MainManager")

 public:
  /// What a completed coin ad pays. Less than the reward type's name says; players' balances were
  /// earned at this rate.
  static constexpr int kCoinAdReward = 300;
  /// How long the loading overlay stands in front of a panel change or play, in game seconds.
  static constexpr float kLoadingSeconds = 3.0f;
  static constexpr const char* kShareMessage = "hey lets play";
  /// On the notice line when the saved game can only be read (a read-only data directory).
  static constexpr const char* kReadOnlyNotice = "PROGRESS WILL NOT BE SAVED";

  static void DescribeOperations(Ops<MainMenu>& ops);
  static void DescribeRequired(Required<MainMenu>& required);

  Ref<GameObject> Loading;
  Ref<GameObject> ExitPanel;
  Ref<GameObject> SettingPanel;
  /// Turns music back on; shown only while music is muted.
  Ref<GameObject> MusicOn;
  /// Mutes music; shown only while music plays.
  Ref<GameObject> MusicOff;
  /// Optional: brings the ghost car back into races; shown only while ghosts are off.
  Ref<GameObject> GhostsOn;
  /// Optional: keeps the ghost car out of races; shown only while ghosts are on.
  Ref<GameObject> GhostsOff;
  /// The coin balance as a plain number; the daily rewards write it too.
  Ref<Text> CoinText;
  /// Optional: swings the settings and exit panels open as they show.
  Ref<PanelSwing> panelAnimation;
  /// Optional: the screen's notice line, which says when no video can be shown, and that progress
  /// will not be kept when the saved game can only be read.
  Ref<NoticeLine> notice;
  /// The game's page on the store, shared with the message.
  std::string storeLink = "https://rushvale.example/store";
  /// The maker's page on the store, opened by MoreGames.
  std::string developerLink = "https://rushvale.example/developer";

  void WatchAdForCoins();
  void OnMusicOff();
  void OnMusicOn();
  void OnGhostsOff();
  void OnGhostsOn();
  void OnSettingsCall();
  void OnSettingBack();
  void OnQuitCall();
  void OnExitNo();
  void OnPlayGame();
  void Share();
  void MoreGames();

  void Click_AddCoin(int amount);
  void SetMusicState(bool muted);
  void SetGhostState(bool off);
  /// Waits kLoadingSeconds of game time, hides the overlay, then runs `callback` if there is one.
  Routine HideLoadingAfterDelay(std::function<void()> callback = {});

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BehindOverlay(std::function<void()> callback);

  // The orchestrator outlives the menu, so the handler must go when the menu does.
  Ref<ads::AdsManager> subscribedTo_;
  SubscriptionId coinsHandler_ = 0;
};

}  // namespace rv::menus
