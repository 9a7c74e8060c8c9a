#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CarControllerSettings.h"
#include "platform/physics/CarHandling.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WallCollider.h"

namespace rv::test {

/// Writes every trigger entry its object hears into a shared journal: "<this object> <- <other object>".
class EntryLog : public Component {
  RV_COMPONENT(EntryLog)

 public:
  explicit EntryLog(std::vector<std::string>* journal = nullptr) : journal_(journal) {}
  int count = 0;

 protected:
  void OnTriggerEnter(Collider& other) override {
    ++count;
    if (journal_ != nullptr) {
      journal_->push_back(gameObject().Name() + " <- " + other.gameObject().Name());
    }
  }

 private:
  std::vector<std::string>* journal_;
};

/// The fastest car the game is built for: 90 m/s, 1.5 m per physics step.
inline CarHandling FastestHandling() {
  CarHandling h = CarHandling::Defaults();
  h.topSpeed = 90.0f;
  h.acceleration = 9.0f;
  return h;
}

/// An engine stepped one fixed physics step per frame, with helpers to build small physics scenes.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    Log::SetStderr(false);
    CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  }
  ~PhysicsTest() override {
    CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  }

  World& world() { return engine.world(); }
  PhysicsWorld* physics() { return PhysicsWorld::Existing(); }
  float Dt() const { return engine.time().fixedDeltaTime; }

  /// Frames of exactly one fixed step each (none while the time scale is 0).
  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(engine.time().fixedDeltaTime);
    }
  }
  void Seconds(float seconds) { Steps(static_cast<int>(std::lround(seconds / Dt()))); }

  GameObject* Ground(float height = 0.0f) {
    GameObject* g = world().CreateObject("Ground");
    g->transform().SetPosition({0, height, 0});
    g->AddComponent<PlaneCollider>();
    return g;
  }
  Rigidbody* Ball(const std::string& name, glm::vec3 at, float radius = 0.5f, float mass = 1.0f) {
    GameObject* o = world().CreateObject(name);
    o->transform().SetPosition(at);
    o->AddComponent<SphereCollider>()->radius = radius;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  /// A trigger box across the +Z direction of travel: `thickness` along Z, wide and tall.
  GameObject* Gate(const std::string& name, float z, float thickness = 0.05f, float x = 0.0f) {
    GameObject* o = world().CreateObject(name);
    o->transform().SetPosition({x, 1.5f, z});
    auto* box = o->AddComponent<BoxCollider>();
    box->size = {20.0f, 3.0f, thickness};
    box->isTrigger = true;
    o->AddComponent<EntryLog>(&journal);
    return o;
  }
  CarController* Car(const std::string& name, const CarHandling& handling, glm::vec3 at = {0, 0.5f, 0}) {
    GameObject* o = world().CreateObject(name);
    o->transform().SetPosition(at);
    return AddCar(*o, handling);
  }
  /// Drives a car flat out until it stops gaining speed (or `maxSeconds` pass); returns the speed.
  float DriveToTopSpeed(CarController& car, float maxSeconds = 40.0f) {
    car.throttle = 1.0f;
    float last = -1.0f;
    for (float t = 0.0f; t < maxSeconds; t += 1.0f) {
      Seconds(1.0f);
      if (car.ForwardSpeed() - last < 0.05f) {
        break;
      }
      last = car.ForwardSpeed();
    }
    return car.ForwardSpeed();
  }
  int GateEntries(GameObject* gate) { return gate->GetComponent<EntryLog>()->count; }

  // Declared before the engine: trigger calls made while the engine tears down still write here.
  std::vector<std::string> journal;
  Engine engine;
};

inline ::testing::AssertionResult Near(const glm::vec3& got, const glm::vec3& want, float tolerance) {
  if (glm::length(got - want) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x << ", " << want.y
         << ", " << want.z << ") within " << tolerance;
}

}  // namespace rv::test
