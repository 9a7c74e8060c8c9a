#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/racing/RacingLine.h"

namespace rv {
class CarController;
class CarInput;
}  // namespace rv

namespace rv::race {

/// The player's driving assists, on a garage car next to its CarInput and made after it, so that it
/// reworks what the input has just written for the car, and only while the player drives (the
/// autopilot switches the input off, and with it these).
///
/// Auto-accelerate: full throttle unless the player brakes or reverses, for one thumb on a phone.
/// Steering assist: while the car drifts across the road towards an edge, looks where that drift
/// takes it `lookAheadSeconds` on, and when that is within `edgeMargin` of the edge, adds steering
/// away from it, growing from nothing at the margin to `maxCorrection` of full lock at the edge. A car
/// running along the road, a bend still ahead and a car heading back to the middle it leaves alone,
/// so the player still takes every bend; it only keeps a car that runs wide off the barrier.
class DrivingAssists : public Component {
  RV_COMPONENT(DrivingAssists)

 public:
  bool autoAccelerate = false;
  bool steeringAssist = false;

  /// The middle of the road in driving order, and the road's width edge to edge every
  /// `widthSpacing` metres along it from the finish line.
  std::shared_ptr<const RacingLine> road;
  std::shared_ptr<const std::vector<float>> roadWidths;
  float widthSpacing = 2.0f;

  float lookAheadSeconds = 0.7f;
  /// Metres inside the edge where the assist starts to steer (a car is about 2 m wide).
  float edgeMargin = 3.0f;
  /// Share of full lock the assist adds at most.
  float maxCorrection = 0.8f;
  /// Brake the assist applies at most, at the edge.
  float maxBrake = 0.5f;
  /// Below this speed (m/s) it leaves the steering alone: backing out, crawling off the grid.
  float minSpeed = 4.0f;

  /// The steering the assist added last frame (-1 to 1), 0 when it added none.
  float Correction() const { return correction_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  float WidthAt(float distance) const;

  Ref<CarController> car_;
  Ref<CarInput> input_;
  float roadHint_ = -1.0f;
  float correction_ = 0.0f;
};

}  // namespace rv::race
