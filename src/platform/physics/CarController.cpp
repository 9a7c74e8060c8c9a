#include "platform/physics/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld_local.h"
#include "platform/physics/StartHold.h"

namespace rv {

using physics::ToBt;
using physics::ToGlm;

namespace {

constexpr float kGravity = 9.81f;
constexpr float kMaxLock = 89.0f;
// Below this speed against the throttle the car is taken as stopped: the throttle drives it instead
// of braking.
constexpr float kStoppedSpeed = 0.5f;
constexpr RigidbodyConstraints kHold = RigidbodyConstraints::FreezePositionX |
                                       RigidbodyConstraints::FreezePositionZ |
                                       RigidbodyConstraints::FreezeRotationY;

float Sane(float v, float lo, float hi) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

/// The torque curve at `fraction` of the speed limit: linear between its five points, none beyond.
float Curve(const std::array<float, 5>& curve, float fraction) {
  if (!(fraction < 1.0f)) {
    return 0.0f;
  }
  float x = std::max(fraction, 0.0f) * 4.0f;
  auto i = static_cast<std::size_t>(x);
  float t = x - static_cast<float>(i);
  return std::max(0.0f, curve[i] + (curve[i + 1] - curve[i]) * t);
}

}  // namespace

CarController::CarController() = default;
CarController::CarController(const CarController& other) = default;
CarController::~CarController() = default;

void CarController::OnEnable() {
  driven_ = false;
  physics_.value = PhysicsWorld::For(*this);
  if (physics_.value) {
    physics_.value->AddCar(*this);
  }
}

void CarController::OnDisable() {
  if (Rigidbody* rb = Body()) {
    rb->SetHoldConstraints(RigidbodyConstraints::None);
  }
  if (physics_.value) {
    physics_.value->RemoveCar(*this);
    physics_.value.reset();
  }
  ReleaseVehicle();
}

void CarController::SetHandling(const CarHandling& handling) {
  handling_ = handling;
  steerAngle = handling.steerAngle;
  if (Rigidbody* rb = Body()) {
    rb->mass = handling.mass;
  }
  rebuild_ = true;
  restiffen_ = true;
}

Rigidbody* CarController::Body() const {
  if (Rigidbody* cached = body_.value.Get(); cached != nullptr && !cached->Destroyed()) {
    return cached;
  }
  Rigidbody* found = GetComponent<Rigidbody>();
  body_.value = Ref<Rigidbody>(found);
  return found;
}

float CarController::Speed() const {
  Rigidbody* rb = Body();
  return rb != nullptr ? rb->Speed() : 0.0f;
}

float CarController::ForwardSpeed() const {
  Rigidbody* rb = Body();
  if (rb == nullptr) {
    return 0.0f;
  }
  return glm::dot(rb->Velocity(), rb->Rotation() * glm::vec3(0, 0, 1));
}

bool CarController::StartHoldActive() {
  return StartHold::Holding();
}

bool CarController::IsHeld() const {
  return held || StartHold::Holding() || (holdUntilDriven && !driven_);
}

float CarController::WheelSteerAngle(int wheel) const {
  const physics::VehicleState* v = vehicle_.value.get();
  if (v == nullptr || wheel < 0 || wheel >= v->vehicle->getNumWheels()) {
    return 0.0f;
  }
  return glm::degrees(v->vehicle->getSteeringValue(wheel));
}

bool CarController::WheelGrounded(int wheel) const {
  const physics::VehicleState* v = vehicle_.value.get();
  if (v == nullptr || wheel < 0 || wheel >= v->vehicle->getNumWheels()) {
    return false;
  }
  return v->vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

glm::vec3 CarController::WheelPosition(int wheel) const {
  const physics::VehicleState* v = vehicle_.value.get();
  if (v == nullptr || wheel < 0 || wheel >= v->vehicle->getNumWheels()) {
    return transform().Position();
  }
  return ToGlm(v->vehicle->getWheelTransformWS(wheel).getOrigin());
}

void CarController::ReleaseVehicle(const btRigidBody* chassis) {
  if (vehicle_.value && (chassis == nullptr || vehicle_.value->chassis == chassis)) {
    vehicle_.value.reset();
  }
}

void CarController::BuildVehicle(Rigidbody& body) {
  btRigidBody* chassis = body.BulletBody();
  const CarHandling& h = handling_;
  auto state = std::make_unique<physics::VehicleState>();
  state->chassis = chassis;
  state->raycaster = std::make_unique<physics::VehicleRaycaster>(physics_.value->impl(), *chassis);

  const float k = std::max(h.suspensionStiffness, 1.0f);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = k;
  // Four springs of k per kilogram carry the car: sqrt(k) per wheel is critical damping.
  tuning.m_suspensionCompression = h.suspensionCompression * std::sqrt(k);
  tuning.m_suspensionDamping = h.suspensionRelaxation * std::sqrt(k);
  tuning.m_maxSuspensionTravelCm = h.maxSuspensionTravel * 100.0f;
  tuning.m_frictionSlip = h.grip;
  tuning.m_maxSuspensionForce = std::max(h.mass, 1.0f) * kGravity * 3.0f;
  state->vehicle = std::make_unique<physics::RaycastVehicle>(tuning, chassis, state->raycaster.get());
  chassis->setFriction(std::clamp(h.bodyFriction, 0.0f, 1.0f));
  btRaycastVehicle& vehicle = *state->vehicle;
  vehicle.setCoordinateSystem(0, 1, 2);

  const float x = h.trackWidth * 0.5f;
  const float z = h.wheelBase * 0.5f;
  const btVector3 mounts[kWheels] = {
      {-x, h.mountHeight, z}, {x, h.mountHeight, z}, {-x, h.mountHeight, -z}, {x, h.mountHeight, -z}};
  for (int i = 0; i < kWheels; ++i) {
    // Axle along -X so that positive engine force drives along +Z and positive steering turns right.
    btWheelInfo& wheel = vehicle.addWheel(mounts[i], btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                          h.suspensionRestLength, h.wheelRadius, tuning, i < 2);
    wheel.m_suspensionStiffness = tuning.m_suspensionStiffness;
    wheel.m_wheelsDampingCompression = tuning.m_suspensionCompression;
    wheel.m_wheelsDampingRelaxation = tuning.m_suspensionDamping;
    wheel.m_frictionSlip = h.grip;
    wheel.m_rollInfluence = h.rollInfluence;
  }
  // A wheel ray runs from its mount down by the rest length and the radius (as the vehicle casts it).
  btScalar reach = 0;
  for (const btVector3& mount : mounts) {
    reach = std::max(reach, mount.length() + h.suspensionRestLength + h.wheelRadius);
  }
  static_cast<physics::VehicleRaycaster*>(state->raycaster.get())->SetReach(reach);
  vehicle_.value = std::move(state);
}

void CarController::KeepUpright(btRigidBody& chassis, float dt) const {
  const CarHandling& h = handling_;
  const btVector3 worldUp(0, 1, 0);
  const btVector3 spin = chassis.getAngularVelocity();
  float yawRate = spin.dot(worldUp);
  // Only roll and pitch are undone here; the yaw below is only trimmed to what the wheels ask for.
  btVector3 tip = spin - worldUp * yawRate;
  tip *= std::max(0.0f, 1.0f - std::max(h.uprightDamping, 0.0f) * dt);
  const btMatrix3x3& basis = chassis.getWorldTransform().getBasis();
  const btVector3 up = basis.getColumn(1);
  tip += up.cross(worldUp) * (std::max(h.uprightStiffness, 0.0f) * dt);

  if (h.yawStability > 0.0f && up.dot(worldUp) > 0.5f) {
    // Turning right is a positive rate about +Y (+Z swings towards +X). The front wheels' angle asks
    // for v tan(a) / wheelbase;
    // a little more is the car's own, beyond that it is a slide.
    const btVector3 forward = basis.getColumn(2);
    const float forwardSpeed = chassis.getLinearVelocity().dot(forward);
    const float asked = forwardSpeed * std::tan(glm::radians(steerNow_ * Sane(steerAngle, 0.0f, kMaxLock))) /
                        std::max(h.wheelBase, 0.5f);
    const float slack = 0.25f + 0.25f * std::fabs(asked);
    const float allowed = std::clamp(yawRate, asked - slack, asked + slack);
    yawRate += (allowed - yawRate) * std::min(1.0f, h.yawStability * dt);
  }
  chassis.setAngularVelocity(worldUp * yawRate + tip);
}

void CarController::StiffenAgainstTipping(btRigidBody& chassis) {
  const glm::vec3 now = ToGlm(chassis.getInvInertiaDiagLocal());
  if (now != stiffenedInverseInertia_) {
    shapeInverseInertia_ = now;
  } else if (!restiffen_) {
    return;
  }
  restiffen_ = false;
  const float k = std::isfinite(handling_.tipInertia) ? std::clamp(handling_.tipInertia, 1.0f, 100.0f) : 1.0f;
  const glm::vec3& shape = shapeInverseInertia_;
  const glm::vec3 stiff(shape.x / k, shape.y, shape.z / k);
  chassis.setInvInertiaDiagLocal(ToBt(stiff));
  chassis.updateInertiaTensor();
  stiffenedInverseInertia_ = ToGlm(chassis.getInvInertiaDiagLocal());
}

float CarController::DriveForce(float forwardSpeed, float throttleIn) const {
  const CarHandling& h = handling_;
  const float pull = std::max(h.mass, 1.0f) * std::max(h.acceleration, 0.0f);
  if (throttleIn > 0.0f) {
    float limit = std::max(h.topSpeed, 0.1f);
    return throttleIn * pull * Curve(h.torqueCurve, std::max(forwardSpeed, 0.0f) / limit);
  }
  float limit = std::max(h.reverseSpeed, 0.1f);
  return throttleIn * 0.5f * pull * Curve(h.torqueCurve, std::max(-forwardSpeed, 0.0f) / limit);
}

void CarController::PreStep(float dt) {
  Rigidbody* rb = Body();
  btRigidBody* chassis = rb != nullptr ? rb->BulletBody() : nullptr;
  if (vehicle_.value && (vehicle_.value->chassis != chassis || rebuild_)) {
    ReleaseVehicle();
  }
  rebuild_ = false;
  if (chassis == nullptr) {
    appliedEngineForce_ = 0.0f;
    appliedBrake_ = 0.0f;
    return;
  }
  if (!vehicle_.value) {
    BuildVehicle(*rb);
  }
  btRaycastVehicle& vehicle = *vehicle_.value->vehicle;
  const CarHandling& h = handling_;
  StiffenAgainstTipping(*chassis);

  // Drivers may write anything; what reaches Bullet is always a number in range.
  const float throttleIn = Sane(throttle, -1.0f, 1.0f);
  // Only once the start has let go: pedals pressed during the countdown do not count.
  if (!driven_ && !StartHold::Holding() && std::fabs(throttleIn) > 0.05f) {
    driven_ = true;
  }
  float brakeIn = Sane(brake, 0.0f, 1.0f);
  const float steerIn = Sane(steer, -1.0f, 1.0f);
  const float lock = Sane(steerAngle, 0.0f, kMaxLock);
  const bool hold = IsHeld();
  rb->SetHoldConstraints(hold ? kHold : RigidbodyConstraints::None);

  const float forward = ForwardSpeed();
  float engine = 0.0f;
  if (hold) {
    brakeIn = 1.0f;
  } else if (throttleIn > 0.0f) {
    if (forward < -kStoppedSpeed) {
      brakeIn = std::max(brakeIn, throttleIn);
    } else {
      engine = DriveForce(forward, throttleIn);
    }
  } else if (throttleIn < 0.0f) {
    if (forward > kStoppedSpeed) {
      brakeIn = std::max(brakeIn, -throttleIn);
    } else {
      engine = DriveForce(forward, throttleIn);
    }
  }
  // The brake always wins over the engine, so that a car can be stopped whatever else is held.
  engine *= 1.0f - brakeIn;
  const float mass = std::max(h.mass, 1.0f);
  float brakeForce = mass * std::max(h.brakeDeceleration, 0.0f) * brakeIn;
  if (engine == 0.0f && brakeIn == 0.0f) {
    brakeForce = mass * std::max(h.coastDeceleration, 0.0f);
  }
  const bool driven[kWheels] = {h.drive != DriveWheels::Rear, h.drive != DriveWheels::Rear,
                                h.drive != DriveWheels::Front, h.drive != DriveWheels::Front};
  const int drivenCount = h.drive == DriveWheels::All ? 4 : 2;
  for (int i = 0; i < kWheels; ++i) {
    vehicle.applyEngineForce(driven[i] ? engine / static_cast<float>(drivenCount) : 0.0f, i);
    // Bullet takes the brake as the largest impulse a wheel may spend in one step.
    vehicle.setBrake(brakeForce / static_cast<float>(kWheels) * dt, i);
  }
  appliedEngineForce_ = engine;
  appliedBrake_ = brakeIn;

  if (h.steerSpeed > 0.0f) {
    const float travel = h.steerSpeed * dt;
    steerNow_ += std::clamp(steerIn - steerNow_, -travel, travel);
  } else {
    steerNow_ = steerIn;
  }
  steerNow_ = std::clamp(steerNow_, -1.0f, 1.0f);
  const float wheelAngle = glm::radians(steerNow_ * lock);
  vehicle.setSteeringValue(wheelAngle, 0);
  vehicle.setSteeringValue(wheelAngle, 1);
}

void CarController::Drive(float dt) {
  if (physics::VehicleState* v = vehicle_.value.get()) {
    KeepUpright(*v->chassis, dt);
    // Run by the world before Bullet steps rather than as one of its actions after: the suspension's
    // push then meets this step's gravity, and a car at rest reads a velocity of 0, not g * dt upward.
    v->vehicle->updateVehicle(dt);
  }
}

void CarController::PostStep(bool poseWheelVisuals) {
  physics::VehicleState* v = vehicle_.value.get();
  if (v == nullptr || !poseWheelVisuals) {
    return;
  }
  for (int i = 0; i < kWheels; ++i) {
    GameObject* visual = wheelVisuals[static_cast<std::size_t>(i)].Get();
    if (visual == nullptr) {
      continue;
    }
    v->vehicle->updateWheelTransform(i, false);
    const btTransform& pose = v->vehicle->getWheelTransformWS(i);
    visual->transform().SetPosition(ToGlm(pose.getOrigin()));
    visual->transform().SetRotation(ToGlm(pose.getRotation()));
  }
}

CarController* AddCar(GameObject& object, const CarHandling& handling) {
  auto* rb = object.GetComponent<Rigidbody>();
  if (rb == nullptr) {
    rb = object.AddComponent<Rigidbody>();
  }
  rb->mass = handling.mass;
  auto* body = object.AddComponent<BoxCollider>();
  body->size = handling.bodySize;
  body->center = handling.bodyCenter;
  auto* car = object.AddComponent<CarController>();
  car->SetHandling(handling);
  return car;
}

}  // namespace rv
