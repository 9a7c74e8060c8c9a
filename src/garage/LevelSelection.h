#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/NoticeLine.h"

namespace rv::garage {

/// The level selection screen: ten level buttons and a carousel of the first four levels. A chosen
/// level that is open is recorded as the level being played, the loading overlay shows and its race
/// scene loads a second later. Locked levels are refused without a word; showing the locks is the
/// level launcher's job.
class LevelSelection : public Component {
  RV_COMPONENT_NAMED(LevelSelection, "PreferenceManager")

 public:
  static void DescribeOperations(Ops<LevelSelection>& ops);

  /// The carousel pages; page i shows level i + 1. One of the first four is expected to be active.
  std::vector<Ref<GameObject>> LevelsMain;
  /// Shown once a level has been chosen.
  Ref<GameObject> LevelPanel;
  /// Shown while a scene change waits.
  Ref<GameObject> Loading;
  /// Optional: the screen's notice line, which says how a locked level opens.
  Ref<NoticeLine> notice;

  /// The button of `level` (operations "Level1OnClick" to "Level10OnClick"): an open level is
  /// recorded and its race scene loads a second later; a locked one is refused.
  void LevelButton(int level);
  void OnNextClick();
  void OnPreviousClick();
  void OnLevelsSelect();
  void OnBackGarage();

  // Run a second after a level or the back button was chosen; each loads its scene. `LoadLevel` is
  // the operations "OnLevel1Click" to "OnLevel10Click", the race scene of that level.
  void LoadLevel(int level);
  void CallGarage();

 protected:
  void Start() override;

 private:
  /// Records the level, shows the overlays and schedules the level's race scene.
  void BeginLevel(int level);
  /// Whether a level has been chosen already and its scene is on its way.
  bool Chosen() const;
  /// Starts `level` unless one is already chosen or it is locked (then says so); whether it started.
  bool BeginIfOpen(int level);
  void TellLocked(int level);
  /// Index of the first active page among the first four, walking forward or backward; -1 when none.
  int FirstActivePage(bool forward) const;
  /// Hides every page and shows `page`.
  void ShowPage(int page);
};

}  // namespace rv::garage
