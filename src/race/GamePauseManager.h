#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::race {

/// The race's pause menu: the pause button and the device's back key freeze game time and open the
/// pause panel; resume, restart and home are the panel's buttons. A race whose app loses the
/// player's attention (the window's focus, a hidden page) pauses the same way, in that frame, so the
/// player comes back to the pause card and carries on with RESUME. The panel follows the shared flag,
/// so it opens and closes the same way whichever button or key changed it.
class GamePauseManager : public Component {
  RV_COMPONENT(GamePauseManager)

 public:
  static void DescribeOperations(Ops<GamePauseManager>& ops);
  static void DescribeRequired(Required<GamePauseManager>& required);

  /// Loading overlay, shown when leaving for the main menu.
  Ref<GameObject> Loading;
  /// The pause button of the race screen; nothing here touches it.
  Ref<GameObject> pauseButton;
  Ref<GameObject> PausePanel;
  /// True while the game is paused.
  bool pausebool = false;
  /// The flag value last applied to the panel.
  bool lastPauseState = false;

  void OnPauseGame();
  void OnResumeGame();
  void OnRestartGame();
  void OnHomeClick();

 protected:
  void Start() override;
  void Update() override;

 private:
  static void HideLargeBanner();
  /// The pause when the app loses the player's attention mid-race.
  void PauseUnseen();

  bool wasFocused_ = true;
  bool padPauseWas_ = false;
};

}  // namespace rv::race
