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

  void Level1OnClick();
  void Level2OnClick();
  void Level3OnClick();
  void Level4OnClick();
  void Level5OnClick();
  void Level6OnClick();
  void Level7OnClick();
  void Level8OnClick();
  void Level9OnClick();
  void Level10OnClick();
  void OnNextClick();
  void OnPreviousClick();
  void OnLevelsSelect();
  void OnBackGarage();

  // Run a second after a level or the back button was chosen; each loads its scene.
  void OnLevel1Click();
  void OnLevel2Click();
  void OnLevel3Click();
  void OnLevel4Click();
  void OnLevel5Click();
  void OnLevel6Click();
  void OnLevel7Click();
  void OnLevel8Click();
  void OnLevel9Click();
  void OnLevel10Click();
  void CallGarage();

 protected:
  void Start() override;

 private:
  void LevelButton(int level);
  /// Records the level, shows the overlays and schedules the level's race scene.
  void BeginLevel(int level);
  /// Whether a level has been chosen already and its scene is on its way.
  bool Chosen() const;
  void TellLocked(int level);
  /// Index of the first active page among the first four, walking forward or backward; -1 when none.
  int FirstActivePage(bool forward) const;
  /// Hides every page and shows `page`.
  void ShowPage(int page);
};

}  // namespace rv::garage
