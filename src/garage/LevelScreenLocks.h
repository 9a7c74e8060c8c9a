#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/NoticeLine.h"

namespace rv::garage {

/// The level screen's lock icons, its answer to the device's back key, and a launcher of its own for
/// the first five levels. Everything it shows follows the preference store every frame, so a level
/// unlocked elsewhere loses its lock on the next frame. Its scene changes wait 4 seconds of game time.
class LevelScreenLocks : public Component {
  RV_COMPONENT_NAMED(LevelScreenLocks, "LevelManager")

 public:
  static void DescribeOperations(Ops<LevelScreenLocks>& ops);

  /// The lock icons of levels 2 to 10; entry N - 2 belongs to level N.
  std::vector<Ref<GameObject>> LevelLocks;
  /// Shown while a scene change waits.
  Ref<GameObject> Loading;
  /// More lock icons that follow the store the same way (on the carousel, on the launcher's buttons).
  struct OtherLock {
    int level = 0;
    Ref<GameObject> icon;
  };
  std::vector<OtherLock> otherLocks;
  /// Optional: the screen's notice line, which says how a locked level opens.
  Ref<NoticeLine> notice;
  /// Optional: the dimmed panel that shows once a level has been chosen on this screen. While it is
  /// up a level is on its way, and the launcher's buttons do nothing.
  Ref<GameObject> LevelPanel;

  /// "WIN LEVEL N TO UNLOCK", N the level before `level`.
  static std::string LockedNotice(int level);

  /// The launcher's button of `level` (operations "Level1" to "Level5"): an open level is recorded
  /// and the loading screen follows after the wait; a locked one shows how it opens.
  void LevelOperation(int level);
  /// The back button and the back key: to the garage after the wait.
  void Back();

 protected:
  void Start() override;
  void Update() override;

 private:
  /// Shows the loading overlay; a screen that lacks one still changes scene.
  void ShowLoading();

  /// The wait after a level was chosen (routines "Level1Main" to "Level5Main"), then the loading screen.
  Routine ToLoadingScreen();
  Routine BackToGarage();

  bool launching_ = false;  // a level (or the way back) is waiting for its scene
};

}  // namespace rv::garage
