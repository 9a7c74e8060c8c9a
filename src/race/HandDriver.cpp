#include "race/HandDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/CarController.h"
#include "platform/physics/StartHold.h"

namespace rv::race {

namespace {

constexpr float kGravity = 9.81f;
// Below this speed with the accelerator down, the car is getting nowhere.
constexpr float kStuckSpeed = 1.5f;
constexpr float kStuckSeconds = 1.5f;
constexpr float kReverseSeconds = 1.2f;
// Backed out this many times, or off the road's way this long: R.
constexpr int kReversalsBeforeRescue = 3;
constexpr float kLostSeconds = 3.0f;
// The steering is left alone while the road ahead lies this close to straight on, radians.
constexpr float kSteerDeadBand = 0.02f;

float SignedAngle(glm::vec3 from, glm::vec3 to) {
  from.y = 0.0f;
  to.y = 0.0f;
  if (glm::length(from) < 1e-4f || glm::length(to) < 1e-4f) {
    return 0.0f;
  }
  from = glm::normalize(from);
  to = glm::normalize(to);
  // Positive to the right: +Z swinging towards +X.
  return std::atan2(from.z * to.x - from.x * to.z, glm::dot(from, to));
}

}  // namespace

void HandDriver::Start() {
  car_ = GetComponent<CarController>();
}

void HandDriver::OnDisable() {
  for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right}) {
    Press(key, false);
  }
  seen_.clear();
}

void HandDriver::Press(Key key, bool down) {
  bool* held = key == Key::Up ? &up_ : key == Key::Down ? &down_ : key == Key::Left ? &left_ : &right_;
  if (*held == down) {
    return;
  }
  *held = down;
  if (logKeys) {
    // The key takes effect in the next frame.
    Log::Info("HandDriver: " + std::string(KeyName(key)) + (down ? " down" : " up") + " in frame " +
              std::to_string(Time::FrameCount() + 1));
  }
  InputState& input = Engine::Current()->input();
  down ? input.PressKey(key) : input.ReleaseKey(key);
}

void HandDriver::FixedUpdate() {
  CarController* car = car_.Get();
  if (car == nullptr || road == nullptr || road->Empty()) {
    return;
  }
  const double now = Time::GameTime();
  Seen s;
  s.time = now;
  s.position = transform().Position();
  s.forward = transform().Forward();
  s.speed = car->ForwardSpeed();
  roadHint_ = roadHint_ < 0.0f ? road->NearestDistance(s.position) : road->NearestDistance(s.position, roadHint_);
  s.roadAt = roadHint_;
  if (!seen_.empty()) {
    const float dt = static_cast<float>(now - seen_.back().time);
    s.yawRate = dt > 0.0f ? SignedAngle(seen_.back().forward, s.forward) / dt : seen_.back().yawRate;
  }
  seen_.push_back(s);
  while (seen_.size() > 2 && seen_[1].time <= now - reactionSeconds) {
    seen_.pop_front();
  }
  if (now + 1e-6 < nextDecision_) {
    return;
  }
  nextDecision_ = now + decisionSeconds;
  // What the driver saw a reaction time ago: the oldest kept, at or just before it.
  Decide(seen_.front());
}

void HandDriver::Decide(const Seen& seen) {
  CarController& car = *car_;
  const CarHandling& h = car.Handling();
  if (StartHold::Holding()) {
    // On the grid: the accelerator down, ready for the green.
    Press(Key::Up, pedals);
    return;
  }
  const float dt = decisionSeconds;
  const float speed = std::max(seen.speed, 0.0f);
  const glm::vec3 roadWay = road->TangentAt(seen.roadAt);
  const float offWay = std::fabs(SignedAngle(seen.forward, roadWay));

  // Backing out of trouble: reverse with the wheels turned the other way, for a while.
  if (reverseSeconds_ > 0.0f && pedals) {
    reverseSeconds_ -= dt;
    const float aim = SignedAngle(seen.forward, road->PointAt(seen.roadAt + 10.0f) - seen.position);
    Press(Key::Up, false);
    Press(Key::Down, true);
    Press(Key::Left, aim > 0.0f);
    Press(Key::Right, aim < 0.0f);
    return;
  }
  lostSeconds_ = offWay > glm::radians(110.0f) ? lostSeconds_ + dt : 0.0f;
  if (up_ && seen.speed < kStuckSpeed) {
    stuckSeconds_ += dt;
  } else if (seen.speed > 2.0f * kStuckSpeed) {
    stuckSeconds_ = 0.0f;
    if (seen.speed > 8.0f) {
      reversals_ = 0;
    }
  }
  if (pedals && (lostSeconds_ > kLostSeconds || (stuckSeconds_ > kStuckSeconds && reversals_ >= kReversalsBeforeRescue))) {
    Engine::Current()->input().TapKey(Key::R);
    ++rescues_;
    lostSeconds_ = stuckSeconds_ = 0.0f;
    reversals_ = 0;
    return;
  }
  if (pedals && stuckSeconds_ > kStuckSeconds) {
    stuckSeconds_ = 0.0f;
    reverseSeconds_ = kReverseSeconds;
    ++reversals_;
    return;
  }

  // Steering: at a point on the road's middle some way ahead, allowing for how fast the car turns.
  const float lookAhead = 8.0f + 1.0f * speed;
  const glm::vec3 target = road->PointAt(seen.roadAt + lookAhead);
  const float aim = SignedAngle(seen.forward, target - seen.position) - seen.yawRate * 0.25f;
  Press(Key::Right, aim > kSteerDeadBand);
  Press(Key::Left, aim < -kSteerDeadBand);

  // Pedals: no faster than the bends in sight allow, braking for them in time.
  const float grip = cornerGrip * std::max(h.grip, 0.1f) * kGravity;
  const float brake = brakeShare * std::max(h.brakeDeceleration, 1.0f);
  float wanted = std::max(h.topSpeed, 1.0f);
  const float horizon = std::max(40.0f, speed * speed / (2.0f * brake) + 20.0f);
  for (float ahead = 0.0f; ahead <= horizon; ahead += 4.0f) {
    const float bend = std::sqrt(grip * road->RadiusAt(seen.roadAt + ahead));
    wanted = std::min(wanted, std::sqrt(bend * bend + 2.0f * brake * ahead));
  }
  Press(Key::Down, pedals && speed > wanted * 1.05f);
  Press(Key::Up, pedals && speed < wanted * 0.98f);
}

}  // namespace rv::race
