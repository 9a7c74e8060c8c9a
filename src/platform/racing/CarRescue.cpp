#include "platform/racing/CarRescue.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/CarController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/racing/RaceGate.h"
#include "platform/render/MeshRenderer.h"

namespace rv {

namespace {

// Ground gained by less than this is not progress: a car rocking against a wall moves back and forth.
constexpr float kProgressMetres = 1.0f;
// How far past the gate a rescued car is put: its body clear of the gate's trigger.
constexpr float kPastGate = 6.0f;
// Another car's centre closer than this (level) makes a spot taken.
constexpr float kClearance = 5.0f;
// A car is dropped this far onto its springs, as on the grid.
constexpr float kDrop = 0.3f;
// |throttle| above this counts as being driven: a player who lets go is not rescued for waiting.
constexpr float kDriven = 0.05f;

glm::vec3 Level(glm::vec3 v) {
  v.y = 0.0f;
  const float length = glm::length(v);
  return length > 1e-4f ? v / length : glm::vec3(0.0f);
}

// Upright, turned about +Y so that +Z points along `forward` (level, unit length).
glm::quat Facing(const glm::vec3& forward) {
  return glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

void CarRescue::DescribeOperations(Ops<CarRescue>& ops) {
  ops.Add("Rescue", &CarRescue::Rescue);
}

CarController* CarRescue::Car() {
  if (!car_) {
    car_ = GetComponent<CarController>();
  }
  return car_.Get();
}

void CarRescue::Start() {
  gridPosition_ = transform().Position();
  gridForward_ = Level(transform().Forward());
  if (gridForward_ == glm::vec3(0.0f)) {
    gridForward_ = {0.0f, 0.0f, 1.0f};
  }
}

void CarRescue::OnDisable() {
  if (blinkLeft_ > 0.0f) {
    blinkLeft_ = 0.0f;
    ShowBody(true);
  }
}

void CarRescue::OnTriggerEnter(Collider& other) {
  if (other.GetComponent<RaceGate>() != nullptr) {
    lastGate_ = &other.gameObject();
  }
}

std::optional<float> CarRescue::SearchedThisStep(const RacingLine& onLine, const glm::vec3& position,
                                                 float hint) const {
  if (line.get() != &onLine || searchedTime_ != Time::State().fixedTime || searchedAt_ != position ||
      searchedFrom_ != hint) {
    return std::nullopt;
  }
  return lineDistance_;
}

void CarRescue::FixedUpdate() {
  CarController* car = Car();
  if (car == nullptr) {
    return;
  }
  const float dt = Time::DeltaTime();
  const glm::vec3 position = transform().Position();
  if (line != nullptr && !line->Empty()) {
    const float length = line->Length();
    if (!tracking_) {
      lineDistance_ = line->NearestDistance(position);
      tracking_ = true;
    } else {
      const float now = line->NearestDistance(position, lineDistance_);
      searchedAt_ = position;
      searchedFrom_ = lineDistance_;
      searchedTime_ = Time::State().fixedTime;
      float gained = now - lineDistance_;
      // Across the finish line the distance wraps; a step never covers half a lap.
      if (gained > length * 0.5f) {
        gained -= length;
      } else if (gained < -length * 0.5f) {
        gained += length;
      }
      course_ += gained;
      lineDistance_ = now;
    }
  }
  if (car->IsHeld()) {
    car->rescueRequested = false;
    bestCourse_ = course_;
    sinceProgress_ = 0.0f;
    tippedFor_ = 0.0f;
    return;
  }
  if (car->rescueRequested) {
    car->rescueRequested = false;
    Rescue();
    return;
  }

  const float tilt =
      glm::degrees(std::acos(std::clamp(glm::dot(transform().Up(), glm::vec3(0, 1, 0)), -1.0f, 1.0f)));
  if (tilt > tippedDegrees) {
    rolledSeconds_ += dt;
    tippedFor_ += dt;
    if (tippedFor_ > tippedSeconds) {
      Right();
      return;
    }
  } else {
    tippedFor_ = 0.0f;
  }

  if (course_ > bestCourse_ + kProgressMetres) {
    bestCourse_ = course_;
    sinceProgress_ = 0.0f;
  } else if (std::fabs(car->throttle) > kDriven) {
    sinceProgress_ += dt;
  }
  if (automatic && line != nullptr && sinceProgress_ > stuckSeconds) {
    Rescue();
  }
}

void CarRescue::Update() {
  if (blinkLeft_ <= 0.0f) {
    return;
  }
  blinkLeft_ -= Time::DeltaTime();
  if (blinkLeft_ <= 0.0f) {
    ShowBody(true);
    return;
  }
  // Five blinks a second: off for the first half of every fifth.
  ShowBody(std::fmod(blinkLeft_, 0.2f) < 0.1f);
}

void CarRescue::ShowBody(bool shown) {
  for (MeshRenderer* r : gameObject().GetComponentsInChildren<MeshRenderer>(true)) {
    r->SetEnabled(shown);
  }
}

void CarRescue::Place(const glm::vec3& position, const glm::vec3& forward) {
  if (Rigidbody* body = GetComponent<Rigidbody>()) {
    body->PlaceAtRest(position, Facing(forward));
  } else {
    transform().SetPosition(position);
    transform().SetRotation(Facing(forward));
  }
  if (CarController* car = Car()) {
    car->rescueRequested = false;
  }
  tippedFor_ = 0.0f;
  sinceProgress_ = 0.0f;
}

void CarRescue::Right() {
  glm::vec3 forward = Level(transform().Forward());
  if (forward == glm::vec3(0.0f)) {
    // Standing on its nose or tail: the roof shows which way it was going.
    forward = Level(transform().Up());
  }
  if (forward == glm::vec3(0.0f)) {
    forward = line != nullptr && !line->Empty() ? Level(line->TangentAt(lineDistance_)) : gridForward_;
  }
  glm::vec3 at = transform().Position();
  const float ground = line != nullptr && !line->Empty() ? line->PointAt(lineDistance_).y : at.y;
  at.y = std::max(at.y, ground) + kDrop + 0.3f;
  Place(at, forward);
  ++rightings_;
}

bool CarRescue::Free(const glm::vec3& spot) const {
  for (const CarController* other : world().FindObjectsOfType<CarController>()) {
    if (&other->gameObject() == &gameObject()) {
      continue;
    }
    glm::vec3 gap = other->transform().Position() - spot;
    gap.y = 0.0f;
    if (glm::length(gap) < kClearance) {
      return false;
    }
  }
  return true;
}

glm::vec3 CarRescue::FreeSpotAfter(float distance, glm::vec3& forward) const {
  // Along the line first, then beside it: a car rescued into a queue waits behind it, not in it.
  constexpr std::array<float, 3> kAlong = {0.0f, 7.0f, 14.0f};
  constexpr std::array<float, 3> kAcross = {0.0f, 2.2f, -2.2f};
  for (float along : kAlong) {
    const float d = distance + along;
    const glm::vec3 ahead = Level(line->TangentAt(d));
    const glm::vec3 right(ahead.z, 0.0f, -ahead.x);
    for (float across : kAcross) {
      const glm::vec3 spot = line->PointAt(d) + right * across;
      if (Free(spot)) {
        forward = ahead;
        return spot;
      }
    }
  }
  // Every spot taken: the first, and the physics pushes the cars apart.
  forward = Level(line->TangentAt(distance));
  return line->PointAt(distance);
}

float CarRescue::GateDistance(const GameObject& gate) const {
  // Of the stretches of line near the gate, the one running the gate's way: a track that crosses
  // itself passes near a gate twice.
  const glm::vec3 gatePosition = gate.transform().Position();
  const glm::vec3 gateForward = Level(gate.transform().Forward());
  float best = 0.0f;
  float bestSquared = INFINITY;
  for (float d = 0.0f; d < line->Length(); d += 1.0f) {
    if (glm::dot(Level(line->TangentAt(d)), gateForward) < 0.5f) {
      continue;
    }
    const glm::vec3 gap = line->PointAt(d) - gatePosition;
    const float squared = glm::dot(gap, gap);
    if (squared < bestSquared) {
      bestSquared = squared;
      best = d;
    }
  }
  return best;
}

void CarRescue::Rescue() {
  GameObject* gate = lastGate_.Get();
  const bool onLine = line != nullptr && !line->Empty();
  glm::vec3 at = gridPosition_;
  glm::vec3 forward = gridForward_;
  if (onLine) {
    if (gate != nullptr) {
      at = FreeSpotAfter(GateDistance(*gate) + kPastGate, forward);
    } else if (!Free(gridPosition_)) {
      at = FreeSpotAfter(line->NearestDistance(gridPosition_), forward);
    }
    // The ground lost is lost: progress goes back with the car.
    const float now = line->NearestDistance(at);
    float moved = now - lineDistance_;
    const float length = line->Length();
    moved -= length * std::round(moved / length);
    course_ += moved;
    lineDistance_ = now;
    tracking_ = true;
    at.y = line->PointAt(now).y + kDrop;
  } else if (gate != nullptr) {
    forward = Level(gate->transform().Forward());
    if (forward == glm::vec3(0.0f)) {
      forward = gridForward_;
    }
    at = gate->transform().Position() + forward * kPastGate + glm::vec3(0.0f, kDrop, 0.0f);
  }
  Place(at, forward);
  bestCourse_ = course_;
  ++rescues_;
  blinkLeft_ = blinkSeconds;
}

}  // namespace rv
