#include "platform/racing/AiDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/racing/CarRescue.h"

namespace rv {

namespace {

constexpr float kGravity = 9.81f;
// Below this forward speed with the throttle open, the car counts as stuck.
constexpr float kStuckSpeed = 1.0f;
constexpr float kStuckSeconds = 1.2f;
constexpr float kReverseSeconds = 1.4f;
// Stuck or off the line this long in spite of reversing: the car is put back on the road.
constexpr float kGiveUpSeconds = 4.0f;
constexpr float kOffLineMetres = 25.0f;
// Cars this far ahead or nearer are in the way when they are slower; the lane a car needs is about
// its width and a half.
constexpr float kLookForCarsMetres = 30.0f;
constexpr float kLane = 3.2f;
// How fast the driver moves across to pass, and back: metres per second.
constexpr float kSidestepRate = 2.5f;
// A car in the way this close ahead (centre to centre) and this near straight ahead will be touched
// before the driver can get round it: the driver keeps to its speed, coasting rather than shove it
// down the road; but never below a crawl, so that a car standing in the way is nudged, not waited for.
constexpr float kHoldBackMetres = 6.5f;
constexpr float kHoldBackSide = 2.0f;
constexpr float kCrawlSpeed = 2.0f;

}  // namespace

void AiDriver::Start() {
  car_ = GetComponent<CarController>();
  Random& chance = Engine::Current()->random();
  wanderPhase_ = chance.Range(0.0f, 6.2831853f);
  wanderRate_ = chance.Range(0.05f, 0.12f);
}

void AiDriver::OnDisable() {
  if (CarController* car = car_.Get()) {
    car->throttle = 0.0f;
    car->brake = 0.0f;
    car->steer = 0.0f;
  }
}

float AiDriver::TargetSpeed(float speed, float gripAccel, float brakeAccel) const {
  const CarController& car = *car_;
  float target = car.Handling().topSpeed * skill.topSpeedShare;
  // Every bend within braking distance limits the speed now: v^2 = vb^2 + 2 a d.
  const float horizon = std::max(40.0f, speed * speed / (2.0f * brakeAccel) + 20.0f);
  for (float ahead = 0.0f; ahead <= horizon; ahead += 4.0f) {
    const float radius = line->RadiusAt(progress_ + ahead);
    const float bendSpeed = std::sqrt(gripAccel * radius);
    const float allowed = std::sqrt(bendSpeed * bendSpeed + 2.0f * brakeAccel * ahead);
    target = std::min(target, allowed);
  }
  return target;
}

float AiDriver::WayPast(float speed, float& holdBack) const {
  holdBack = std::numeric_limits<float>::infinity();
  const PhysicsWorld* physics = PhysicsWorld::Existing();
  if (physics == nullptr) {
    return 0.0f;
  }
  // A driver that never moves across to pass still holds back behind a car in its way.
  const float room = std::max(skill.overtakeRoom, 0.0f);
  const Transform& me = transform();
  const glm::vec3 forward = me.Forward();
  float wanted = 0.0f;
  float nearest = kLookForCarsMetres;
  for (const CarController* other : physics->Cars()) {
    if (&other->gameObject() == &gameObject()) {
      continue;
    }
    const glm::vec3 local = me.InverseTransformDirection(other->transform().Position() - me.Position());
    if (local.z < 1.0f || local.z > nearest || std::fabs(local.x) > kLane) {
      continue;
    }
    // Only a car it is catching is in the way; one pulling away or alongside at the same speed is not.
    const float otherSpeed =
        glm::dot(other->Body() != nullptr ? other->Body()->Velocity() : glm::vec3(0.0f), forward);
    const float closing = speed - otherSpeed;
    if (closing < 0.5f && local.z > 6.0f) {
      continue;
    }
    if (local.z < kHoldBackMetres && std::fabs(local.x) < kHoldBackSide) {
      holdBack = std::min(holdBack, std::max(otherSpeed, kCrawlSpeed));
    }
    nearest = local.z;
    // Pass on the side where the other car leaves more room; a car dead ahead is passed on the side
    // the driver already leans to.
    const float side = local.x > 0.2f ? -1.0f : local.x < -0.2f ? 1.0f : (sidestep_ >= 0.0f ? 1.0f : -1.0f);
    wanted = std::clamp(sidestep_ + side * (kLane - std::fabs(local.x)), -room, room);
  }
  return wanted;
}

CarRescue* AiDriver::Rescue() {
  CarRescue* rescue = rescue_.Get();
  // A copy of the driver (Instantiate) starts with the original's; it looks its own up.
  if (rescue == nullptr || rescue->Destroyed() || &rescue->gameObject() != &gameObject()) {
    rescue = GetComponent<CarRescue>();
    rescue_ = rescue;
  }
  return rescue;
}

void AiDriver::PutBackOnLine() {
  ++resets_;
  mode_ = Mode::Drive;
  stuckTime_ = 0.0f;
  troubleTime_ = 0.0f;
  if (auto* rescue = Rescue()) {
    rescue->Rescue();
    rescuesSeen_ = rescue->Rescues();
    progress_ = rescue->LineDistance();
    return;
  }
  CarController* car = car_.Get();
  const glm::vec3 at = line->PointAt(progress_) + glm::vec3(0.0f, 0.5f, 0.0f);
  const glm::vec3 along = line->TangentAt(progress_);
  transform().SetPosition(at);
  transform().LookAt(at + along);
  if (Rigidbody* body = car->Body()) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
  }
}

void AiDriver::FixedUpdate() {
  CarController* car = car_.Get();
  if (car == nullptr || line == nullptr || line->Empty()) {
    return;
  }
  const float dt = Time::DeltaTime();
  const glm::vec3 position = transform().Position();
  if (auto* rescue = Rescue(); rescue != nullptr && rescue->Rescues() != rescuesSeen_) {
    // Put back on the road since the last step (the player's key, or a rescue of its own accord):
    // the car is far from where the search along the line would look.
    rescuesSeen_ = rescue->Rescues();
    progress_ = rescue->LineDistance();
    mode_ = Mode::Drive;
    stuckTime_ = 0.0f;
    troubleTime_ = 0.0f;
  }
  if (!placed_) {
    progress_ = line->NearestDistance(position);
  } else if (const CarRescue* rescue = Rescue(); rescue == nullptr) {
    progress_ = line->NearestDistance(position, progress_);
  } else if (std::optional<float> searched = rescue->SearchedThisStep(*line, position, progress_)) {
    progress_ = *searched;
  } else {
    progress_ = line->NearestDistance(position, progress_);
  }
  placed_ = true;
  if (car->IsHeld() && !car->WaitsForDriver()) {
    car->throttle = 0.0f;
    car->brake = 0.0f;
    car->steer = 0.0f;
    return;
  }

  const float speed = car->Speed();
  const float forwardSpeed = car->ForwardSpeed();
  const glm::vec3 forward = transform().Forward();
  const glm::vec3 along = line->TangentAt(progress_);
  const float offLine = glm::distance(position, line->PointAt(progress_));
  const bool turnedRound = glm::dot(glm::vec2(forward.x, forward.z), glm::vec2(along.x, along.z)) < -0.3f;

  // Trouble: not moving although driving, turned round, or far off the line. Reversing out of it
  // counts as still being in trouble, so a car that reverses and drives into the same wall again and
  // again is put back on the line in the end.
  // Crawling far below the speed it asks for (scraping along a wall it cannot steer away from, say)
  // is trouble too, or such a car would crawl round the whole lap.
  const bool slow = std::fabs(forwardSpeed) < kStuckSpeed;
  const bool crawling = lastWanted_ > 10.0f && forwardSpeed < 0.2f * lastWanted_;
  stuckTime_ = (mode_ == Mode::Drive && slow) ? stuckTime_ + dt : 0.0f;
  troubleTime_ = (slow || crawling || turnedRound || offLine > kOffLineMetres) ? troubleTime_ + dt : 0.0f;
  if (troubleTime_ > kGiveUpSeconds) {
    PutBackOnLine();
    return;
  }
  if (mode_ == Mode::Drive && (stuckTime_ > kStuckSeconds || (turnedRound && speed < 4.0f))) {
    mode_ = Mode::Reverse;
    modeTime_ = 0.0f;
  }

  // Aim at a point ahead on the line, shifted sideways by a slow wander and, when a slower car is in
  // the way, far enough to get past it.
  wanderPhase_ += wanderRate_ * dt * 6.2831853f;
  float holdBack = 0.0f;
  const float wayPast = WayPast(speed, holdBack);
  sidestep_ += std::clamp(wayPast - sidestep_, -kSidestepRate * dt, kSidestepRate * dt);
  const float lookAhead = 6.0f + speed * skill.lookAheadSeconds;
  glm::vec3 target = line->PointAt(progress_ + lookAhead);
  const glm::vec3 targetAlong = line->TangentAt(progress_ + lookAhead);
  const glm::vec3 side(targetAlong.z, 0.0f, -targetAlong.x);
  target += side * (skill.lineWander * std::sin(wanderPhase_) + sidestep_);
  const glm::vec3 local = transform().InverseTransformDirection(target - position);
  const float angle = std::atan2(local.x, local.z);  // positive: the target is to the right
  const float lock = std::max(1.0f, car->steerAngle) * 0.017453293f;

  if (mode_ == Mode::Reverse) {
    modeTime_ += dt;
    // Backing up with the wheels turned away from the target swings the nose towards it.
    car->throttle = -1.0f;
    car->brake = 0.0f;
    car->steer = angle > 0.0f ? -1.0f : 1.0f;
    if (modeTime_ > kReverseSeconds) {
      mode_ = Mode::Drive;
      stuckTime_ = 0.0f;
    }
    return;
  }

  car->steer = std::clamp(angle / lock, -1.0f, 1.0f);
  const CarHandling& h = car->Handling();
  const float gripAccel = h.grip * kGravity * skill.cornerGrip * 0.5f;
  const float brakeAccel =
      std::max(2.0f, std::min(h.brakeDeceleration, h.grip * kGravity) * skill.brakeShare);
  const float wanted = std::min(TargetSpeed(speed, gripAccel, brakeAccel), holdBack);
  lastWanted_ = wanted;
  if (forwardSpeed > wanted + 1.5f) {
    car->throttle = 0.0f;
    car->brake = std::clamp((forwardSpeed - wanted) / 6.0f, 0.2f, 1.0f);
  } else if (forwardSpeed > holdBack) {
    // Closing on the car in the way: no leeway, or the two touch.
    car->throttle = 0.0f;
    car->brake = std::clamp((forwardSpeed - holdBack) / 6.0f, 0.2f, 1.0f);
  } else {
    car->brake = 0.0f;
    car->throttle = std::clamp((wanted - forwardSpeed) / 3.0f + 0.3f, 0.0f, 1.0f);
  }
}

}  // namespace rv
