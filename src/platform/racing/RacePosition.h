#pragma once

#include "platform/core/Component.h"

namespace rv {

/// The race positioning package's per-car place: which place the car holds now among the racers
/// registered with the scene's RaceTracker. The tracker writes it; the game only reads it.
class RacePosition : public Component {
  RV_COMPONENT(RacePosition)

 public:
  /// 0-based current place (0 for the leader).
  int CurrentPosition() const { return place_; }
  /// How many racers are registered with the race's tracker.
  int RacerCount() const { return racerCount_; }
  /// What the tracker writes every frame; with no tracker in the scene the values stay as set (tests).
  void SetPlace(int place, int racerCount) {
    place_ = place;
    racerCount_ = racerCount;
  }

 private:
  int place_ = 0;
  int racerCount_ = 0;
};

}  // namespace rv
