/*
 * Turns the physics world's contact reports into knocks with sound, sparks and a short history.
 * Start asks the world for contacts and switches the spark objects off; each Update then takes the
 * waiting contacts, passes them to Handle and ages the bursts on show. Handle drops contacts
 * without a car, merges repeats of the same pair, and scales volume and burst size by one strength
 * from 0 to 1.
 */
#include "race/ImpactEffects.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PhysicsCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "race/RacerSlots.h"

namespace rv::race {

namespace {

bool IsCar(const GameObject& object) {
  return object.GetComponent<CarController>() != nullptr;
}

}  // namespace

float ImpactEffects::Strength(float impulse) const {
  // Written as a negated test so that a NaN impulse also gives 0. With the default limits, 8250 N
  // s gives (8250 - 1500) / 13500 = 0.5. The span is at least 1, which avoids dividing by zero
  // when fullImpulse equals the threshold.
  if (!(impulse > threshold)) {
    return 0.0f;
  }
  const float span = std::max(1.0f, fullImpulse - threshold);
  return std::clamp((impulse - threshold) / span, 0.0f, 1.0f);
}

void ImpactEffects::Start() {
  bursts_.assign(sparks.size(), Burst{});
  for (const Ref<GameObject>& spark : sparks) {
    if (GameObject* o = spark.Get()) {
      o->SetActive(false);
    }
  }
  physics_ = PhysicsWorld::For(*this);
  if (physics_ != nullptr) {
    physics_->ReportContacts(true, threshold);
  }
}

void ImpactEffects::OnDestroy() {
  if (physics_ != nullptr) {
    physics_->ReportContacts(false, 0.0f);
  }
}

void ImpactEffects::Update() {
  if (physics_ != nullptr) {
    Handle(physics_->TakeContacts());
  }
  // Each burst swells a little and fades out by shrinking: no see-through material to sort.
  const double now = Time::GameTime();
  // Entry i of bursts_ belongs to entry i of sparks, and bursts_ is sized once in Start, so sparks
  // must not shrink afterwards.
  for (std::size_t i = 0; i < bursts_.size(); ++i) {
    GameObject* o = sparks[i].Get();
    if (o == nullptr || !o->ActiveSelf()) {
      continue;
    }
    const float age = static_cast<float>(now - bursts_[i].shownAt) / std::max(0.01f, burstSeconds);
    if (age >= 1.0f) {
      o->SetActive(false);
      continue;
    }
    // Starts at 0.6 of full size, the scale Show sets, reaches about 1 at 30% of the burst's life
    // and falls to about 0.3 before it is switched off.
    const float grow = age < 0.3f ? 0.6f + age * 1.3f : 1.0f - (age - 0.3f);
    o->transform().SetLocalScale(glm::vec3(bursts_[i].size * std::max(0.05f, grow)));
  }
}

void ImpactEffects::Handle(const std::vector<PhysicsContact>& contacts) {
  // One time serves the whole batch, so several contact points of the same pair count as one
  // knock: the second finds a gap of 0 seconds.
  const double now = Time::GameTime();
  for (const PhysicsContact& contact : contacts) {
    Rigidbody* body = contact.body.Get();
    if (body == nullptr || !IsCar(body->gameObject())) {
      continue;
    }
    Rigidbody* otherBody = contact.otherBody.Get();
    PhysicsCollider* wall = contact.otherCollider.Get();
    // Barriers are the static colliders wheels never stand on; the road and the ground are not hit.
    const bool barrier = wall != nullptr && !wall->wheelsRoll;
    const bool car = otherBody != nullptr && IsCar(otherBody->gameObject());
    if (!barrier && !car) {
      continue;
    }
    // A car is identified by its body and a barrier by its collider; when both tests hold, the car
    // wins, so the knock is logged and stored as car against car.
    const void* other = car ? static_cast<const void*>(otherBody) : static_cast<const void*>(wall);
    // A car-car knock is one knock, whichever car Bullet put first.
    std::pair<const void*, const void*> key(body, other);
    if (car && other < key.first) {
      key = {other, body};
    }
    auto it = lastKnock_.find(key);
    if (it != lastKnock_.end() && now - it->second < repeatSeconds) {
      // Moving the time forward makes the wait run from the latest touch: the pair must be apart
      // for repeatSeconds before it can knock again.
      it->second = now;  // a car held against a wall grinds on; it does not knock again and again
      continue;
    }
    lastKnock_[key] = now;
    const float strength = Strength(contact.impulse);
    if (strength <= 0.0f) {
      continue;
    }
    ++impacts_;
    const bool player = body->gameObject().CompareTag(RacerSlots::kPlayerTag) ||
                        (car && otherBody->gameObject().CompareTag(RacerSlots::kPlayerTag));
    const std::string burst = Show(contact.point, contact.normal, strength);
    if (knocks_.size() >= kKeptKnocks) {
      knocks_.erase(knocks_.begin());
    }
    knocks_.push_back({contact.point, strength, now, Ref<GameObject>(&body->gameObject()),
                       car ? Ref<GameObject>(&otherBody->gameObject()) : Ref<GameObject>()});
    if (AudioSource* source = audio.Get(); source != nullptr && clip != nullptr) {
      // Heard where the cars touched: the distance to the camera makes a far knock quieter.
      source->PlayOneShotAt(clip, contact.point, 0.35f + 0.65f * strength);
    }
    if (player) {
      Log::Info("Impact: " + body->gameObject().Name() + " hit " +
                (car ? otherBody->gameObject().Name() : std::string("barrier")) + ", impulse " +
                std::to_string(std::lround(contact.impulse)) + " N s, sound at " +
                std::to_string(std::lround(100.0f * (0.35f + 0.65f * strength))) + "%" +
                (burst.empty() ? std::string() : ", sparks " + burst));
    }
  }
}

// Searches from the newest knock back. The pointer leads into knocks_, so use it before Handle
// next adds or drops an entry.
const ImpactEffects::Knock* ImpactEffects::LastKnockOf(const GameObject& car) const {
  for (auto it = knocks_.rbegin(); it != knocks_.rend(); ++it) {
    if (it->car.Get() == &car || it->other.Get() == &car) {
      return &*it;
    }
  }
  return nullptr;
}

std::string ImpactEffects::Show(const glm::vec3& at, const glm::vec3& normal, float strength) {
  if (bursts_.empty()) {
    return {};
  }
  const std::size_t i = next_;
  // The turn passes on before the object is checked, so a destroyed spark costs one knock its
  // burst and does not block the pool.
  next_ = (next_ + 1) % bursts_.size();
  GameObject* o = sparks[i].Get();
  if (o == nullptr) {
    return {};
  }
  bursts_[i].shownAt = Time::GameTime();
  bursts_[i].size = BurstSize(strength);
  o->transform().SetPosition(at);
  // The burst's fan (its +y) sprays off the wall and upwards, as sparks thrown from a scrape do.
  glm::vec3 spray = glm::vec3(0.0f, 1.0f, 0.0f) + (std::isfinite(normal.x) ? normal : glm::vec3(0.0f));
  // A normal pointing straight down cancels the upward part and leaves nothing to normalize; the
  // burst then points straight up. A sideways normal gives a spray tilted 45 degrees.
  spray = glm::dot(spray, spray) > 1e-4f ? glm::normalize(spray) : glm::vec3(0.0f, 1.0f, 0.0f);
  o->transform().SetRotation(glm::quat(glm::vec3(0.0f, 1.0f, 0.0f), spray));
  o->transform().SetLocalScale(glm::vec3(bursts_[i].size * 0.6f));
  o->SetActive(true);
  return o->Name();
}

}  // namespace rv::race
