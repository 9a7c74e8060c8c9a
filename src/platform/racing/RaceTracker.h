#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {

class Collider;
class RaceLap;
class RacePosition;

/// The race positioning package's referee, one per race scene. It keeps each registered car's
/// progress (counted laps, last numbered checkpoint, whether the finish line would count its next
/// crossing, finishing order), which the scene's RaceGates feed, and every frame writes each car's
/// place into its RacePosition.
///
/// Order of places: finished cars first, in the order they finished; then the others by counted laps
/// (more is ahead), then by the last numbered checkpoint passed this lap (higher is ahead), then by the
/// distance still to go to the next checkpoint (smaller is ahead; after the last checkpoint the target
/// is the finish line, or checkpoint 1 when no finish line is given), and last by registration order.
///
/// Scene wiring: create this object before the cars, so that its Update runs before anything that
/// reads the places in the same frame; fill `checkpoints` (and `finishLine`) and Register every car.
class RaceTracker : public Component {
  RV_COMPONENT(RaceTracker)

 public:
  /// The track's numbered checkpoints in driving order: checkpoint c stands at index c - 1.
  std::vector<Ref<GameObject>> checkpoints;
  /// Where the finish line stands, the target after the last checkpoint. When unset at Start, the
  /// object of the scene's first finish RaceGate is taken; with none, the target is checkpoint 1.
  Ref<GameObject> finishLine;

  /// Enters a car in the race: the object carrying its RacePosition and RaceLap (looked up on first
  /// use, so they may be added after this call). It starts armed, with no lap and no checkpoint.
  /// Cars may be registered while inactive (the garage's other cars): only cars active in the scene
  /// are placed and counted. Registering a car twice, or nothing, changes nothing.
  void Register(GameObject* car);
  bool IsRegistered(const GameObject* car) const;
  /// Registered cars now in play (alive and active in the scene); what RacePosition::RacerCount shows.
  int RacerCount() const;
  /// Places every car in play now and writes their RacePositions; Update does this every frame.
  void RefreshPlaces();

  /// What a race report needs of one car.
  struct Progress {
    int laps = 0;               ///< counted laps
    int checkpointsPassed = 0;  ///< numbered checkpoints passed in driving order, over the whole race
    int outOfOrder = 0;         ///< entries into a checkpoint other than the next one (not re-entries)
    bool finished = false;
  };
  /// Progress of a registered car; all zero for a car the tracker does not know.
  Progress ProgressOf(const GameObject* car) const;

 protected:
  void Start() override;
  void Update() override;

 private:
  friend class RaceGate;

  struct Racer {
    Ref<GameObject> car;
    Ref<RacePosition> position;
    Ref<RaceLap> lap;
    int laps = 0;
    int lastCheckpoint = 0;  // this lap's; 0 before the first one and again after a counted lap
    int nextInOrder = 1;     // the checkpoint the car should pass next
    int lastEntered = 0;     // for telling a re-entry (reversing) from a skipped checkpoint
    int checkpointsPassed = 0;
    int outOfOrder = 0;
    bool armed = true;
    bool finished = false;
    std::uint64_t finishOrder = 0;
    float distanceToGo = 0.0f;  // scratch, filled while placing
  };

  // What the gates report.
  void CheckpointEntered(const Collider& other, int number, bool armsLap);
  void FinishEntered(const Collider& other);

  Racer* RacerOf(const Collider& other);
  RacePosition* PositionOf(Racer& racer);
  RaceLap* LapOf(Racer& racer);
  float DistanceToGo(const Racer& racer) const;
  /// Indices into racers_ of the cars in play, leader first.
  const std::vector<std::size_t>& Order();

  std::vector<Racer> racers_;
  std::vector<std::size_t> order_;  // kept between frames so placing allocates nothing
  std::uint64_t finishedCount_ = 0;
};

}  // namespace rv
