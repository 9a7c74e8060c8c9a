#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace rv::race {

/// The start countdown: a number counting down on screen, the three-lamp start light stepping from red
/// through yellow to green, cuts between up to three intro cameras, then "LET'S GO", after which the
/// intro cameras go off (the race camera takes over), `canvas` comes on and `starter` goes off.
/// It runs on game time, so it waits while time stands still.
class StartCountdown : public Component {
  RV_COMPONENT_NAMED(StartCountdown, "Camerseta")

 public:
  static void DescribeOperations(Ops<StartCountdown>& ops);
  static void DescribeRequired(Required<StartCountdown>& required);

  /// Intro cameras; entries 0 to 2 are used by the count.
  std::vector<Ref<GameObject>> Cameras;
  /// Seconds of game time the count lasts.
  float countdownDuration = 4.0f;
  Ref<Text> startText;
  /// Switched on when the count ends.
  Ref<GameObject> canvas;
  Ref<GameObject> R;
  Ref<GameObject> Y;
  Ref<GameObject> G;
  /// Switched off when the count ends.
  Ref<GameObject> starter;
  float countdownTimer = 0.0f;
  int lastCountdownInt = -1;
  bool finished = false;

  /// Hides the object that carries `startText` (a delayed call, 1 s after "LET'S GO").
  void HideCountdownText();

 protected:
  void Start() override;
  void Update() override;

 private:
  void UpdateCountdownVisual(int count);
  void SetCameraActive(int index);
  void SetAllCamerasInactive();
};

}  // namespace rv::race
