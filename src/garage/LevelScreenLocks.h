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

  void Level1();
  void Level2();
  void Level3();
  void Level4();
  void Level5();
  /// The back button and the back key: to the garage after the wait.
  void Back();

 protected:
  void Start() override;
  void Update() override;

 private:
  void LevelOperation(int level);
  /// Shows the loading overlay; a screen that lacks one still changes scene.
  void ShowLoading();

  Routine Level1Main();
  Routine Level2Main();
  Routine Level3Main();
  Routine Level4Main();
  Routine Level5Main();
  Routine BackToGarage();

  bool launching_ = false;  // a level (or the way back) is waiting for its scene
};

}  // namespace rv::garage
