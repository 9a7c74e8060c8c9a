#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/core/Time.h"

namespace rv::test {
namespace {

class TriggerTest : public PhysicsTest {};

TEST_F(TriggerTest, TheFastestCarAtTopSpeedEntersEveryThinGateOnce) {
  Ground();
  CarController* car = Car("PlayerCar", FastestHandling());
  const float top = DriveToTopSpeed(*car);
  ASSERT_GT(top, 0.93f * FastestHandling().topSpeed);
  // Gates 5 cm thin, at odd spacings so that they fall at every phase of a 1.5 m step.
  const float start = car->transform().Position().z + 20.0f;
  std::vector<GameObject*> gates;
  for (int i = 0; i < 12; ++i) {
    gates.push_back(Gate("Gate" + std::to_string(i), start + static_cast<float>(i) * 7.3f));
  }
  Seconds(2.0f);
  ASSERT_GT(car->transform().Position().z, gates.back()->transform().Position().z + 10.0f);
  ASSERT_GT(car->ForwardSpeed(), 0.93f * FastestHandling().topSpeed);
  for (GameObject* gate : gates) {
    SCOPED_TRACE(gate->Name());
    EXPECT_EQ(GateEntries(gate), 1);
  }
  ASSERT_EQ(journal.size(), gates.size());
  EXPECT_EQ(journal.front(), "Gate0 <- PlayerCar");
}

TEST_F(TriggerTest, ABodyPlacedAtRestInAGateHasNotEnteredItButOneMovedThereHas) {
  Ground();
  GameObject* gate = Gate("Gate", 30.0f, 2.0f);
  Rigidbody* placed = Ball("Placed", {0.0f, 0.5f, 0.0f});
  Rigidbody* moved = Ball("Moved", {5.0f, 0.5f, 0.0f});
  Steps(2);
  placed->PlaceAtRest({0.0f, 0.5f, 30.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  moved->transform().SetPosition({5.0f, 0.5f, 30.0f});
  Steps(3);
  EXPECT_EQ(journal, std::vector<std::string>{"Gate <- Moved"});
  // Once it has left, coming back in is an entry like any other.
  placed->transform().SetPosition({0.0f, 0.5f, 10.0f});
  Steps(2);
  placed->SetVelocity({0.0f, 0.0f, 20.0f});
  Steps(90);
  EXPECT_EQ(GateEntries(gate), 2);
}

TEST_F(TriggerTest, ABodyFarSmallerThanOneStepsTravelIsSeenInEveryGate) {
  // 2 cm gates and a 10 cm ball: at these speeds the ball is never inside a gate at the end of a step.
  for (float speed : {30.0f, 90.0f, 240.0f}) {
    SCOPED_TRACE(speed);
    Engine local;
    std::vector<std::string> entries;
    World& w = local.world();
    std::vector<GameObject*> gates;
    for (int i = 0; i < 10; ++i) {
      GameObject* gate = w.CreateObject("Gate" + std::to_string(i));
      gate->transform().SetPosition({0.6f, 1, 10.0f + 3.1f * static_cast<float>(i)});
      auto* box = gate->AddComponent<BoxCollider>();
      box->size = {2, 2, 0.02f};
      box->isTrigger = true;
      gate->AddComponent<EntryLog>(&entries);
      gates.push_back(gate);
    }
    GameObject* shot = w.CreateObject("Shot");
    shot->transform().SetPosition({0, 1, 0});
    shot->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* rb = shot->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, speed});
    auto* seen = shot->AddComponent<EntryLog>();
    for (int i = 0; i < 120; ++i) {
      local.Frame(local.time().fixedDeltaTime);
    }
    ASSERT_GT(shot->transform().Position().z, 50.0f);
    for (GameObject* gate : gates) {
      SCOPED_TRACE(gate->Name());
      EXPECT_EQ(gate->GetComponent<EntryLog>()->count, 1);
    }
    EXPECT_EQ(seen->count, 10);
  }
}

TEST_F(TriggerTest, LeavingAndComingBackIsANewEntryStayingInsideIsNot) {
  GameObject* gate = Gate("FinishLine", 5.0f, 1.0f);
  Rigidbody* car = Ball("PlayerCar", {0, 1, 0});
  car->useGravity = false;
  car->SetVelocity({0, 0, 2.5f});
  Seconds(2.0f);  // into the gate and standing in its middle
  car->SetVelocity({0, 0, 0});
  Seconds(2.0f);
  EXPECT_EQ(GateEntries(gate), 1);
  car->SetVelocity({0, 0, -3});  // reverse out of it, all the way
  Seconds(3.0f);
  EXPECT_EQ(GateEntries(gate), 1);
  car->SetVelocity({0, 0, 6});  // and through it again
  Seconds(2.0f);
  EXPECT_EQ(GateEntries(gate), 2);
  EXPECT_EQ(journal, (std::vector<std::string>{"FinishLine <- PlayerCar", "FinishLine <- PlayerCar"}));
}

TEST_F(TriggerTest, ATeleportPassesNoGateOnTheWayButEntersTheOneItLandsIn) {
  Ground();
  CarController* car = Car("PlayerCar", CarHandling::Defaults());
  std::vector<GameObject*> between{Gate("1", 10.0f), Gate("2", 20.0f), Gate("3", 30.0f)};
  GameObject* landing = Gate("ResetPoint", 60.0f, 2.0f);
  Steps(30);
  car->transform().SetPosition({0, 0.5f, 45.0f});  // a reset moves the car back onto the track
  Steps(30);
  car->transform().SetPosition({0, 0.5f, 60.0f});
  Steps(30);
  for (GameObject* gate : between) {
    EXPECT_EQ(GateEntries(gate), 0) << gate->Name();
  }
  EXPECT_EQ(GateEntries(landing), 1);
}

/// A trigger reaction that switches things off and destroys things, as checkpoints and resets do.
class Wrecker : public Component {
  RV_COMPONENT(Wrecker)

 public:
  GameObject* destroy = nullptr;
  GameObject* deactivate = nullptr;

 protected:
  void OnTriggerEnter(Collider& /*other*/) override {
    if (deactivate != nullptr) {
      deactivate->SetActive(false);
    }
    if (destroy != nullptr) {
      Destroy(destroy);
    }
  }
};

TEST_F(TriggerTest, TriggerCallsMayDisableAndDestroyWhatTheStepStillHasToTell) {
  // Two gates and two balls all meet in the same step; the first call switches the second gate off
  // and destroys the second ball. Nothing is told about what is gone, and nothing breaks.
  GameObject* first = Gate("First", 5.0f, 1.0f);
  GameObject* second = Gate("Second", 5.0f, 1.0f, 0.5f);
  Rigidbody* a = Ball("A", {0, 1, 0}, 0.3f);
  Rigidbody* b = Ball("B", {3, 1, 0}, 0.3f);
  for (Rigidbody* rb : {a, b}) {
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 5});
  }
  auto* wrecker = first->AddComponent<Wrecker>();
  wrecker->deactivate = second;
  wrecker->destroy = &b->gameObject();
  Seconds(2.0f);
  EXPECT_EQ(journal.front(), "First <- A");
  EXPECT_EQ(GateEntries(second), 0);
  EXPECT_EQ(GateEntries(first), 1);  // B was destroyed before its own entry was told
  EXPECT_EQ(world().FindByName("B"), nullptr);

  // The world goes with its last physics component, even from inside a trigger call.
  wrecker->deactivate = nullptr;
  wrecker->destroy = nullptr;
  second->SetActive(true);
  Destroy(&a->gameObject());
  Destroy(first);
  Destroy(second);
  Steps(2);
  EXPECT_EQ(physics(), nullptr);
}

TEST_F(TriggerTest, APauseRightBeforeAGateLosesNoEntry) {
  GameObject* gate = Gate("1", 10.0f);
  Rigidbody* car = Ball("PlayerCar", {0, 1, 0}, 0.2f);
  car->useGravity = false;
  car->SetVelocity({0, 0, 60});
  Steps(9);  // 9 m along: the gate is less than one step away
  ASSERT_EQ(GateEntries(gate), 0);
  Time::SetTimeScale(0.0f);
  Steps(100);
  EXPECT_EQ(GateEntries(gate), 0);
  Time::SetTimeScale(1.0f);
  Steps(10);
  EXPECT_EQ(GateEntries(gate), 1);
}

TEST_F(TriggerTest, ATriggerOnACarSeesOtherCarsButNotItsOwnBody) {
  Ground();
  CarController* player = Car("PlayerCar", CarHandling::Defaults());
  GameObject* sensor = world().CreateObject("Sensor", &player->transform());
  sensor->transform().SetLocalPosition({0, 1, 6});
  auto* box = sensor->AddComponent<BoxCollider>();
  box->size = {3, 2, 4};
  box->isTrigger = true;
  sensor->AddComponent<EntryLog>(&journal);
  CarController* ahead = Car("enemyCar1", CarHandling::Defaults(), {0, 0.5f, 30});
  player->throttle = 1.0f;
  Seconds(4.0f);
  EXPECT_EQ(journal, std::vector<std::string>{"Sensor <- enemyCar1"});
  EXPECT_LT(ahead->transform().Position().z - player->transform().Position().z, 12.0f);
}

}  // namespace
}  // namespace rv::test
