#include <gtest/gtest.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace rv {
namespace {

/// A body pushed about by chance every physics step: state that depends on every step, on the order of
/// the steps and on the random stream, so any difference between two runs shows up in it.
class Drifter : public Component {
  RV_COMPONENT(Drifter)

 public:
  glm::vec3 velocity{0.0f};
  float spin = 0.0f;

 protected:
  void FixedUpdate() override {
    Random& chance = Engine::Current()->random();
    const float dt = Time::DeltaTime();
    velocity +=
        glm::vec3(chance.Range(-1.0f, 1.0f), chance.Range(-0.5f, 0.5f), chance.Range(-1.0f, 1.0f)) * dt;
    spin += static_cast<float>(chance.Range(-30, 31)) * dt;
    transform().Translate(velocity * dt, Space::World);
    transform().Rotate(glm::vec3(0, 1, 0), spin * dt);
  }
};

struct BodyState {
  glm::vec3 position;
  glm::quat rotation;
  glm::vec3 velocity;
  float spin;
  bool operator==(const BodyState&) const = default;
};

struct RunResult {
  std::vector<BodyState> bodies;
  double time;
  double fixedTime;
  int steps;
  float lastDrag;
  bool operator==(const RunResult&) const = default;
};

RunResult Race(std::uint64_t seed, int stepsWanted) {
  Engine e;
  e.random().Seed(seed);
  // A body stepped by the physics event as well, after FixedUpdate, the way the physics world is.
  float drag = 1.0f;
  e.physicsStep.Subscribe([&](float dt) { drag *= 1.0f - 0.01f * dt * e.random().Range(0.0f, 1.0f); });
  std::vector<Drifter*> drifters;
  for (int i = 0; i < 6; ++i) {
    GameObject* car = e.world().CreateObject("Car");
    car->transform().SetPosition({static_cast<float>(i) * 3.0f, 0.0f, 0.0f});
    drifters.push_back(car->AddComponent<Drifter>());
  }
  int steps = 0;
  e.physicsStep.Subscribe([&](float) { ++steps; });
  // Uneven frames and a change of time scale, so steps fall at different points of different frames.
  const double frames[] = {1.0 / 60, 1.0 / 45, 1.0 / 144, 0.1, 1.0 / 30, 0.02};
  // The steps are counted by the subscriber above, inside Frame.
  int i = 0;
  while (steps < stepsWanted) {
    if (i == 40) {
      e.time().timeScale = 0.5f;
    }
    e.Frame(frames[i % 6]);
    ++i;
  }
  RunResult out{{}, e.time().time, e.time().fixedTime, steps, drag};
  for (const Drifter* d : drifters) {
    out.bodies.push_back({d->transform().Position(), d->transform().Rotation(), d->velocity, d->spin});
  }
  return out;
}

TEST(Determinism, TheSameStepsTwiceGiveIdenticalState) {
  Log::SetStderr(false);
  const int kSteps = 600;
  RunResult first = Race(7, kSteps);
  RunResult second = Race(7, kSteps);
  ASSERT_GE(first.steps, kSteps);
  EXPECT_TRUE(first == second);
  for (std::size_t i = 0; i < first.bodies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first.bodies[i].position, second.bodies[i].position);
    EXPECT_EQ(first.bodies[i].rotation, second.bodies[i].rotation);
    EXPECT_NE(first.bodies[i].velocity, glm::vec3(0.0f)) << "the bodies really moved";
  }
  EXPECT_FALSE(first == Race(8, kSteps)) << "a different seed gives a different race";
}

}  // namespace
}  // namespace rv
