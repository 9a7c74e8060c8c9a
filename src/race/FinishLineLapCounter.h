#pragma once

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "race/RacerSlots.h"

namespace rv::race {

class RaceClock;

/// The finish line: counts the laps of all six racers (the player's only while armed), records each
/// racer's finish time on the race clock at its third counted crossing, stores the player's time per
/// track, and on the player's third counted crossing ends the race and opens "Complete".
class FinishLineLapCounter : public Component {
  RV_COMPONENT_NAMED(FinishLineLapCounter, "FinishLiner")

 public:
  static void DescribeOperations(Ops<FinishLineLapCounter>& ops);

  /// The on-screen driving controls, hidden when the player finishes.
  Ref<GameObject> controlsCanvas;
  /// The race's level, handed over by the scene builder; 0 takes it from the scene's build position
  /// (the race scenes start at build position 3).
  int level = 0;
  bool Laps2 = false;
  /// Set once the race end has begun, so that it begins only once.
  bool Laps3 = false;
  /// Armed: the player's next entry counts a lap. Set at start-up and by the numbered checkpoints
  /// with `Crossed`; cleared when a lap is counted.
  inline static bool RaceNow = false;
  /// The same for each opponent slot (entry 0, the player's, is unused): set at start-up and when the
  /// opponent passes a numbered checkpoint with `Crossed`, cleared when its lap is counted.
  inline static std::array<bool, RacerSlots::kCount> OpponentArmed{};

  /// Completes the results on the race clock, opens "Complete" and stops game time.
  void LevelComplete();

 protected:
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine OnGameComplete();
  static RaceClock& Clock();
};

}  // namespace rv::race
