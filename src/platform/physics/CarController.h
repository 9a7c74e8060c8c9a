#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/CarHandling.h"
#include "platform/physics/NotCopied.h"

class btRigidBody;

namespace rv {

class GameObject;
class PhysicsWorld;
class Rigidbody;

namespace physics {
struct VehicleState;
}  // namespace physics

/// The vehicle package's car: a raycast vehicle (four wheels on spring-damper suspension, front-wheel
/// steering, engine and brakes) on the Rigidbody of its object. Whoever drives it writes `throttle`,
/// `brake` and `steer`: the player's CarInput or an AI driver; the handling aids write `steerAngle`.
/// Inputs are read at every physics step, after every component's FixedUpdate, so a driver may write
/// them in FixedUpdate or in Update.
///
/// Throttle against the direction of travel brakes first: full reverse throttle on a car rolling
/// forward faster than 0.5 m/s brakes it, and only drives it backward below that (and the same for
/// forward throttle on a car rolling backward). The brake always wins: braking at full cuts the engine.
class CarController : public Component {
  RV_COMPONENT(CarController)

 public:
  /// -1 (full reverse) to 1 (full forward).
  float throttle = 0.0f;
  /// 0 to 1.
  float brake = 0.0f;
  /// -1 (full left) to 1 (full right).
  float steer = 0.0f;
  /// Steering lock at the wheels in degrees (0 to 89), rewritten every frame by SpeedBasedSteering.
  float steerAngle = 35.0f;
  /// The driver asks to be put back on the road (a rescue key): set by the player's input, taken by
  /// the race's rescue on the same car, which clears it.
  bool rescueRequested = false;
  /// Holds the car where it stands (a moving car stops dead): no engine, brakes on, no sliding or
  /// turning on the ground; it still settles on its springs.
  bool held = false;
  /// Optional wheel models, front left, front right, rear left, rear right: posed after every step.
  std::array<Ref<GameObject>, 4> wheelVisuals;

  /// Replaces the car model; steerAngle takes its lock. Rebuilds the wheels at the next step.
  void SetHandling(const CarHandling& handling);
  const CarHandling& Handling() const { return handling_; }

  /// The car's Rigidbody (on the same object); nullptr when there is none.
  Rigidbody* Body() const;
  /// |velocity| in m/s.
  float Speed() const;
  /// Velocity along the car's forward axis, m/s: negative when rolling backward.
  float ForwardSpeed() const;
  /// Stands still until its driver first asks for throttle: a player who waits on the grid is not
  /// shoved over the line by the cars behind. Set on the player's cars.
  bool holdUntilDriven = false;
  /// Whether the driver has asked for throttle since the car was enabled.
  bool Driven() const { return driven_; }
  /// Held only because its driver has not driven yet: the driver's throttle is what frees it.
  bool WaitsForDriver() const { return holdUntilDriven && !driven_ && !held && !StartHoldActive(); }

  /// Held by `held`, by an active StartHold, or waiting to be driven (`holdUntilDriven`).
  bool IsHeld() const;

  static constexpr int kWheels = 4;
  /// Steering angle of a wheel now, degrees (positive to the right); 0 for the rear wheels.
  float WheelSteerAngle(int wheel) const;
  bool WheelGrounded(int wheel) const;
  glm::vec3 WheelPosition(int wheel) const;
  /// Engine force (newtons, all wheels together) and brake applied in the last step.
  float EngineForce() const { return appliedEngineForce_; }
  float AppliedBrake() const { return appliedBrake_; }

  // --- used by the physics world ---
  /// Turns the inputs into engine force, brakes and steering.
  void PreStep(float dt);
  /// Casts the wheels and applies suspension and tyre forces, once the bodies are set for the step.
  void Drive(float dt);
  /// Poses the wheel models, when anything draws them.
  void PostStep(bool poseWheelVisuals = true);
  /// The body it drives is going: drop the vehicle made on it (on `chassis` only, when given).
  void ReleaseVehicle(const btRigidBody* chassis = nullptr);

  CarController();
  CarController(const CarController& other);
  CarController& operator=(const CarController&) = delete;
  ~CarController() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void BuildVehicle(Rigidbody& body);
  float DriveForce(float forwardSpeed, float throttleIn) const;
  void KeepUpright(btRigidBody& chassis, float dt) const;
  void StiffenAgainstTipping(btRigidBody& chassis);
  static bool StartHoldActive();

  CarHandling handling_;
  float steerNow_ = 0.0f;  // smoothed steering, -1 to 1
  // The body's inverse inertia as this controller last set it: anything else was set by the physics
  // world (a new mass, a new shape) and is stiffened again.
  glm::vec3 stiffenedInverseInertia_{-1.0f};
  glm::vec3 shapeInverseInertia_{0.0f};
  bool restiffen_ = false;  // a new handling may ask for another stiffness
  float appliedEngineForce_ = 0.0f;
  float appliedBrake_ = 0.0f;
  bool rebuild_ = false;
  bool driven_ = false;
  NotCopied<std::shared_ptr<PhysicsWorld>> physics_;
  NotCopied<std::unique_ptr<physics::VehicleState>> vehicle_;
  // The body found last time: asked for many times a step, and a search of the object's components
  // is costly. Looked up again once it is destroyed.
  mutable NotCopied<Ref<Rigidbody>> body_;
};

/// Makes `object` a car of that model: a Rigidbody of its mass, a BoxCollider for the body, and the
/// CarController. Returns the controller.
CarController* AddCar(GameObject& object, const CarHandling& handling);

}  // namespace rv
