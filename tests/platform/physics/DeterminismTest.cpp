/*
 * Runs the same scripted race twice, each time in an Engine of its own, and requires the two
 * results to match bit for bit. A run records where each object ended and the order in which the
 * gates were entered, so a difference along the way can show even if the end looks alike. Inputs
 * come from the step number and the car's index alone; a clock or an unseeded random value
 * anywhere in the run would break the comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace rv::test {
namespace {

// Positions and rotations share an index, the object's place in the world's list; entries is
// filled while the race runs.
struct Snapshot {
  std::vector<glm::vec3> positions;
  std::vector<glm::quat> rotations;
  std::vector<std::string> entries;
};

/// Six cars of different handling on a ground plane with gates and a loose crate, driven by inputs
/// that depend only on the step number, for `steps` fixed steps in a fresh engine.
Snapshot Race(int steps) {
  // Declared before the engine and so destroyed after it, because the gate loggers keep a pointer
  // to its entries.
  Snapshot out;
  Engine engine;
  World& w = engine.world();
  w.CreateObject("Ground")->AddComponent<PlaneCollider>();
  for (int g = 0; g < 8; ++g) {
    GameObject* gate = w.CreateObject(std::to_string(g + 1));
    gate->transform().SetPosition({0, 1, 15.0f + 25.0f * static_cast<float>(g)});
    auto* box = gate->AddComponent<BoxCollider>();
    box->size = {60, 2, 0.2f};
    box->isTrigger = true;
    gate->AddComponent<EntryLog>(&out.entries);
  }
  GameObject* crate = w.CreateObject("Crate");
  crate->transform().SetPosition({2, 0.5f, 40});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>()->mass = 50.0f;
  std::vector<CarController*> cars;
  for (int i = 0; i < 6; ++i) {
    CarHandling h = CarHandling::Defaults();
    h.topSpeed = 55.0f + 6.0f * static_cast<float>(i);
    h.grip = 1.5f + 0.1f * static_cast<float>(i);
    h.mass = 1000.0f + 80.0f * static_cast<float>(i);
    GameObject* object = w.CreateObject(i == 0 ? "PlayerCar" : "enemyCar" + std::to_string(i));
    object->transform().SetPosition({-12.5f + 5.0f * static_cast<float>(i), 0.6f, 0});
    cars.push_back(AddCar(*object, h));
  }
  for (int s = 0; s < steps; ++s) {
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const float phase = static_cast<float>(s) * 0.013f + static_cast<float>(i);
      // Forward for 80 steps, then reverse for 17; the brake comes on for 10 steps in every 211.
      // As 97 and 211 share no factor, the combination does not repeat within 900 steps.
      cars[i]->throttle = s % 97 < 80 ? 1.0f : -0.5f;
      cars[i]->brake = s % 211 > 200 ? 0.6f : 0.0f;
      cars[i]->steer = 0.35f * std::sin(phase);
    }
    engine.Frame(engine.time().fixedDeltaTime);
  }
  for (GameObject* o : w.Objects()) {
    out.positions.push_back(o->transform().Position());
    out.rotations.push_back(o->transform().Rotation());
  }
  return out;
}

TEST(PhysicsDeterminism, TheSameInputsGiveBitIdenticalTransformsTwice) {
  Log::SetStderr(false);
  const Snapshot first = Race(900);
  const Snapshot second = Race(900);
  ASSERT_EQ(first.positions.size(), second.positions.size());
  // Two empty logs would be equal too, so the match means something only if gates were really
  // crossed.
  ASSERT_FALSE(first.entries.empty());
  EXPECT_EQ(first.entries, second.entries);
  for (std::size_t i = 0; i < first.positions.size(); ++i) {
    SCOPED_TRACE(i);
    // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 for equal.
    EXPECT_EQ(std::memcmp(&first.positions[i], &second.positions[i], sizeof(glm::vec3)), 0);
    EXPECT_EQ(std::memcmp(&first.rotations[i], &second.rotations[i], sizeof(glm::quat)), 0);
  }
  // The run went somewhere: every car (the last six objects) is far from its grid slot.
  for (std::size_t i = first.positions.size() - 6; i < first.positions.size(); ++i) {
    // Relies on the cars being created last in Race; an object added after them would shift these
    // six.
    EXPECT_GT(glm::length(first.positions[i]), 100.0f);
  }
}

}  // namespace
}  // namespace rv::test
