#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace rv::race {

/// The race clock, one per race scene. It freezes game time when the race scene starts, holds for
/// 3 seconds of game time once time runs again, then counts the race time up on the race screen. At
/// the end of the race it keeps the six racers' finish times for the completion screen.
///
/// The completion screen reads `Instance` after the race scene has closed. So that it never reaches
/// a destroyed component, the registered clock hands itself over as it is destroyed: a copy of it, with
/// every time of the race just ended, is kept in class-wide storage and `Instance` points at that copy
/// until the next race's clock starts and takes its place. `Instance` is therefore either null, the
/// live clock of the running race, or the kept copy of the last race's clock.
class RaceClock : public Component {
  RV_COMPONENT_NAMED(RaceClock, "GuiManager")

 public:
  static void DescribeOperations(Ops<RaceClock>& ops);
  static void DescribeRequired(Required<RaceClock>& required);

  inline static RaceClock* Instance = nullptr;
  inline static float displayMinutes = 0.0f;
  inline static float displaySeconds = 0.0f;
  inline static float displayFractionSeconds = 0.0f;
  inline static std::string timerText;

  /// The clock display of the race screen.
  Ref<Text> UITimer;
  /// Race time in seconds: 0 until the clock runs, then the game time since it started.
  float RemainingTime = 0.0f;
  /// The hold's remaining seconds as text; nothing shows it.
  std::string countDownText;
  /// Hold before the clock runs, counting down from 4.
  float countDown = 4.0f;
  float player_Timer = 0.0f;
  /// Finish times of opponent slots 1 to 5; 0 while that opponent has not finished.
  float enemy1_Timer = 0.0f;
  float enemy2_Timer = 0.0f;
  float enemy3_Timer = 0.0f;
  float enemy4_Timer = 0.0f;
  float enemy5_Timer = 0.0f;
  /// The results table: finish time to racer label.
  inline static std::map<float, std::string> tempHash;
  /// Finish times by racer slot; entry 0 receives the player's time at the end of the race.
  std::array<float, 6> RacerTime{};
  std::array<float, 6> RacerTime1{};
  /// The racers' names by slot (0 the player), for the completion screen's standings.
  std::array<std::string, 6> RacerNames{};
  int position1 = 0;
  int position2 = 0;
  int position3 = 0;
  int position4 = 0;
  int position5 = 0;
  int position6 = 0;
  /// Numbered checkpoints assumed when estimating an unfinished opponent's time.
  int totalCheckpoints = 0;
  /// True while the race clock runs.
  inline static bool RacerStart = false;

  /// "mm:ss:hh" of t seconds, each part rounded down and at least two digits.
  static std::string setTimeFormatforDisplay(float t);
  /// The registered clock when it belongs to a race scene that is running; nullptr otherwise (no clock
  /// registered, or only the kept copy of a closed race's clock).
  static RaceClock* LiveInstance();

  /// Gives every opponent that has not finished an estimated time from the player's and its distance
  /// in checkpoints.
  void VehicleAssignTime();
  /// Enters the player's time in the results.
  void AssignGamePosition();
  /// Finish time of opponent slot n (1 to 5).
  float& EnemyTimer(int n);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  inline static std::unique_ptr<RaceClock> closedClock_;
};

}  // namespace rv::race
