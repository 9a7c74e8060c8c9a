#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/racing/RacingLine.h"

namespace rv {

class CarController;

/// Gets a car out of trouble, the same way for the player and the AI drivers. On every car.
///
/// - Righting: a car tipped past `tippedDegrees` (on its side, on its roof) for `tippedSeconds` is
///   set back on its wheels where it lies, keeping its heading.
/// - Rescue: the car is put back on the road, at rest and facing the way the race goes, a few metres
///   past the last race gate it went through (a numbered checkpoint or the finish line), or on its
///   grid place before the first. It happens when the driver asks (CarController::rescueRequested),
///   or by itself when a car that is being driven has gained no ground along `line` for
///   `stuckSeconds`. The car blinks for `blinkSeconds` after it.
///
/// Neither ever counts as passing a gate: the car is placed with Rigidbody::PlaceAtRest, so the
/// checkpoints and the line it lands in or near are not entered. Nothing happens while the car is
/// held at the start.
class CarRescue : public Component {
  RV_COMPONENT(CarRescue)

 public:
  static void DescribeOperations(Ops<CarRescue>& ops);

  /// The line the car's progress is measured along, and where a rescued car is put; without one,
  /// the car goes to its last gate's own position and no automatic rescue happens.
  std::shared_ptr<const RacingLine> line;
  float stuckSeconds = 5.0f;
  float tippedSeconds = 2.0f;
  float tippedDegrees = 60.0f;
  float blinkSeconds = 1.0f;
  /// Rescue a car that gains no ground by itself; off, only a request rescues it.
  bool automatic = true;

  /// Puts the car back on the road now (what the rescue key does).
  void Rescue();

  /// Times the car was put back on the road, and times it was righted where it lay.
  int Rescues() const { return rescues_; }
  int Rightings() const { return rightings_; }
  /// Seconds of the race spent tipped past `tippedDegrees`.
  float RolledSeconds() const { return rolledSeconds_; }
  /// Metres gained along the line since the start (less after a rescue puts the car back).
  float CourseMetres() const { return course_; }
  /// The distance along the line where the car is now.
  float LineDistance() const { return lineDistance_; }
  /// The answer `line.NearestDistance(position, hint)` would give, when this step's search here already
  /// asked exactly that (the rescue runs before the car's driver); otherwise nothing. Saves the driver
  /// the same search along the line every step.
  std::optional<float> SearchedThisStep(const RacingLine& onLine, const glm::vec3& position,
                                        float hint) const;
  bool Blinking() const { return blinkLeft_ > 0.0f; }
  /// Where the car stood when the race started: where it goes back to before the first gate.
  const glm::vec3& GridPosition() const { return gridPosition_; }

 protected:
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnDisable() override;

 private:
  CarController* Car();
  void Right();
  void Place(const glm::vec3& position, const glm::vec3& forward);
  /// No other car's centre near `spot`.
  bool Free(const glm::vec3& spot) const;
  /// A free spot on the line at or a little past `distance`; `forward` gets the line's direction there.
  glm::vec3 FreeSpotAfter(float distance, glm::vec3& forward) const;
  float GateDistance(const GameObject& gate) const;
  void ShowBody(bool shown);

  Ref<CarController> car_;
  Ref<GameObject> lastGate_;
  glm::vec3 gridPosition_{0.0f};
  glm::vec3 gridForward_{0.0f, 0.0f, 1.0f};
  bool tracking_ = false;
  float lineDistance_ = 0.0f;
  // This step's search: where, from which hint, and when.
  glm::vec3 searchedAt_{0.0f};
  float searchedFrom_ = 0.0f;
  double searchedTime_ = -1.0;
  float course_ = 0.0f;
  float bestCourse_ = 0.0f;
  float sinceProgress_ = 0.0f;
  float tippedFor_ = 0.0f;
  float rolledSeconds_ = 0.0f;
  float blinkLeft_ = 0.0f;
  int rescues_ = 0;
  int rightings_ = 0;
};

}  // namespace rv
