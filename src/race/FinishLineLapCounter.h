#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace rv::race {

/// The finish line: reports every racer's entry to the race's session, which counts the laps (the
/// player's only while armed) and stamps each racer's finish time at its last counted crossing; it
/// stores the player's time per track, and once the player's laps are done ends the race and opens
/// "Complete".
class FinishLineLapCounter : public Component {
  RV_COMPONENT_NAMED(FinishLineLapCounter, "FinishLiner")

 public:
  static void DescribeOperations(Ops<FinishLineLapCounter>& ops);

  /// The on-screen driving controls, hidden when the player finishes.
  Ref<GameObject> controlsCanvas;
  /// The race's level, handed over by the scene builder; 0 takes the race session's.
  int level = 0;
  /// Set once the race end has begun, so that it begins only once.
  bool Laps3 = false;

  /// Completes the results, makes the race's result, opens "Complete" and stops game time.
  void LevelComplete();

 protected:
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine OnGameComplete();
};

}  // namespace rv::race
