#pragma once

#include <array>
#include <glm/glm.hpp>

namespace rv {

/// Which wheels the engine drives.
enum class DriveWheels { Front, Rear, All };

/// How one car drives: made once per car model, handed to CarController. Start from Defaults() and
/// change what differs, so that every car keeps sound values for the rest.
struct CarHandling {
  // --- performance ---
  /// Kilograms, usually 900 to 1800.
  float mass = 1200.0f;
  /// Forward speed the engine pulls to on the flat, m/s (usually 50 to 90).
  float topSpeed = 60.0f;
  /// Backward speed limit, m/s.
  float reverseSpeed = 12.0f;
  /// Pull of the engine from standstill on full throttle, m/s^2 (the tyres may give less).
  float acceleration = 8.0f;
  /// Engine pull as a share of `acceleration` at 0, 1/4, 1/2, 3/4 and all of the top speed; nothing
  /// above it. Linear in between.
  std::array<float, 5> torqueCurve{1.0f, 1.0f, 0.95f, 0.8f, 0.0f};
  /// Deceleration of the brakes fully down, m/s^2 (the tyres may give less).
  float brakeDeceleration = 14.0f;
  /// Gentle slowing while coasting (no throttle, no brake), m/s^2.
  float coastDeceleration = 0.4f;
  DriveWheels drive = DriveWheels::All;

  // --- tyres and steering ---
  /// Tyre friction: the share of the load a tyre can turn into pull, braking or cornering (1 to 3).
  float grip = 1.8f;
  /// Steering lock at the wheels, degrees; what CarController::steerAngle starts with.
  float steerAngle = 35.0f;
  /// How fast the wheel turns toward the asked steering, in full locks per second (0 = at once).
  float steerSpeed = 6.0f;
  /// Share of the cornering force that rolls the body (0 = none, 1 = all); low values keep it upright.
  float rollInfluence = 0.08f;

  // --- staying on its wheels (an arcade car's aid: a real one would roll in a hard side impact) ---
  /// How hard the body is turned back upright when tilted, 1/s^2 (0 = never): the share of the tilt
  /// undone per second squared. 20 to 40 keep a car on its wheels against barriers and other cars.
  float uprightStiffness = 30.0f;
  /// How fast roll and pitch spin dies away, 1/s (0 = not at all); yaw is left alone.
  float uprightDamping = 10.0f;
  /// Stability control, 1/s (0 = none): a car turning faster than its front wheels ask for (a slide,
  /// or a knock from another car) has the extra yaw taken out at this rate, so it does not spin.
  float yawStability = 6.0f;
  /// How many times harder the body is to roll or pitch than its box shape alone would be (1 = as the
  /// box). A knock on the body's side high above the wheels, from a wall or another car, then turns
  /// the car about its upright axis, as it slides on, instead of tipping it onto its side.
  float tipInertia = 4.0f;
  /// Friction of the body against walls and other cars (0 to 1; the tyres have their own grip).
  /// Low, so that a car scraping a barrier slides along it instead of being levered over.
  float bodyFriction = 0.1f;

  // --- body and wheels (metres, in the car's axes: +X right, +Y up, +Z forward) ---
  /// The body collider's edge lengths and centre.
  glm::vec3 bodySize{1.8f, 0.7f, 4.2f};
  glm::vec3 bodyCenter{0.0f, 0.55f, 0.0f};
  /// Distance between front and rear axles, and between left and right wheels.
  float wheelBase = 2.6f;
  float trackWidth = 1.6f;
  float wheelRadius = 0.36f;
  /// Height of the suspension mounts above the car's origin.
  float mountHeight = 0.3f;

  // --- suspension ---
  float suspensionRestLength = 0.3f;
  /// Spring rate per kilogram of car, 1/s^2 (10 to 60: soft to stiff).
  float suspensionStiffness = 35.0f;
  /// Share of critical damping when the spring compresses and when it extends.
  float suspensionCompression = 0.35f;
  float suspensionRelaxation = 0.55f;
  float maxSuspensionTravel = 0.25f;

  /// The values above.
  static CarHandling Defaults() { return CarHandling{}; }
};

}  // namespace rv
