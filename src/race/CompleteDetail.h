#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv::race {

/// The completion screen: it shows the last race's result (the player's time, the level its win
/// opened), moves the per-level tag flags on, and its buttons lead to the main menu, the next level
/// or the level selection, the same level again, or the race's replay.
/// The screen runs with game time stopped, as the race end leaves it; nothing here waits on game time.
class CompleteDetail : public Component {
  RV_COMPONENT(CompleteDetail)

 public:
  static void DescribeOperations(Ops<CompleteDetail>& ops);
  static void DescribeRequired(Required<CompleteDetail>& required);

  /// Entry 0 shows the player's race time; the other entries are left alone.
  std::vector<Ref<Text>> timesLabels;
  /// "LEVEL N UNLOCKED", shown only when this screen's win opened level N (switched off otherwise).
  Ref<Text> UnlockNotice;
  /// What stands under the unlock notice on the card: moved up into the notice's room when there is
  /// no notice, so a lost race leaves no empty line. Optional.
  Ref<RectTransform> BelowUnlockNotice;
  /// The WATCH REPLAY button, shown only when the race just run was kept as a recording.
  Ref<GameObject> WatchReplay;
  /// No level after the last one is unlocked.
  static constexpr int maxLevels = 10;

  /// Unlocks the next level when the player won the level recorded as played.
  void UnlockLevels();
  void OnHomeClick();
  /// Races the next level when the race just run opened it (or it was open), else the level selection.
  void OnNextClick();
  /// Races the same level again, through the level loading screen.
  void OnRetryClick();
  /// Plays the race just run back, in the window (logged as "Watch replay: FILE").
  void OnWatchReplayClick();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Leave(const char* scene);
  bool toldNoResult_ = false;
  bool closedUp_ = false;
};

}  // namespace rv::race
