#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/racing/RacingLine.h"

namespace rv {

class CarController;
class CarRescue;

/// Drives a car round its racing line through the car controller: steers at a point ahead on the
/// line, brakes for bends so that it reaches each at a speed its tyres can hold, and gets itself out
/// of trouble (reverses when stuck or turned round, and as a last resort is put back on the line).
/// It writes the controller's inputs in FixedUpdate, before every physics step.
class AiDriver : public Component {
  RV_COMPONENT(AiDriver)

 public:
  struct Skill {
    /// Share of the tyres' grip used in bends (0.6 careful to 0.95 on the limit).
    float cornerGrip = 0.85f;
    /// Share of the car's top speed it allows itself.
    float topSpeedShare = 0.95f;
    /// How far ahead it looks to steer, seconds of travel (plus a fixed few metres).
    float lookAheadSeconds = 0.45f;
    /// Metres it drives off the line, varying slowly, so cars do not run nose to tail.
    float lineWander = 1.5f;
    /// How late it brakes: share of the car's brakes it counts on (1 = on the limit).
    float brakeShare = 0.8f;
    /// Metres it moves off the line at most to get round a slower car ahead (0 = never: it keeps
    /// behind it).
    float overtakeRoom = 2.5f;
  };

  std::shared_ptr<const RacingLine> line;
  Skill skill;

  /// Distance along the line where the car is now.
  float Progress() const { return progress_; }
  /// Times this driver had the car put back on the road because nothing else freed it.
  int Resets() const { return resets_; }

 protected:
  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  enum class Mode { Drive, Reverse };
  float TargetSpeed(float speed, float gripAccel, float brakeAccel) const;
  /// Metres to the right of the line (negative: left) that take the car past the cars in its way;
  /// `holdBack` is the speed to keep to behind a car too close ahead to get round (infinite: none).
  float WayPast(float speed, float& holdBack) const;
  void PutBackOnLine();

  Ref<CarController> car_;
  // The car's rescue, found once rather than searched for every step (see Rescue()).
  Ref<CarRescue> rescue_;
  CarRescue* Rescue();
  float progress_ = 0.0f;
  bool placed_ = false;
  Mode mode_ = Mode::Drive;
  float modeTime_ = 0.0f;
  float stuckTime_ = 0.0f;
  float troubleTime_ = 0.0f;
  float lastWanted_ = 0.0f;  // m/s asked for at the last step
  float wanderPhase_ = 0.0f;
  float wanderRate_ = 0.0f;
  float sidestep_ = 0.0f;  // metres off the line to pass a car, eased in and out
  int resets_ = 0;
  int rescuesSeen_ = 0;
};

}  // namespace rv
