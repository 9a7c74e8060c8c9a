#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

// Between Destroy and the end-of-frame sweep a Ref still reads its target, so the rest of the frame
// may finish with it; the target already reports itself as going and lookups no longer find it.
// From the sweep on the Ref tests as gone.
TEST_F(EngineTest, ARefReadsItsTargetUntilTheSweepAndTestsAsGoneAfter) {
  GameObject* car = Make("Car");
  GameObject* wheel = Make("Wheel", car);
  Recorder* motor = Record(car, "motor");
  Ref<GameObject> carRef = car;
  Ref<GameObject> wheelRef = wheel;
  Ref<Recorder> motorRef = motor;
  Ref<Component> asComponent = motorRef;
  Frames(1);

  Destroy(car);
  EXPECT_EQ(carRef.Get(), car);
  EXPECT_EQ(wheelRef.Get(), wheel);
  EXPECT_EQ(asComponent.Get(), motor);
  EXPECT_TRUE(car->DestroyPending());
  EXPECT_TRUE(wheel->DestroyPending());
  EXPECT_TRUE(motorRef->Destroyed());
  EXPECT_EQ(FindByName("Car"), nullptr);
  EXPECT_EQ(FindByName("Wheel"), nullptr);
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(car->GetComponent<Recorder>(), nullptr);

  Frames(1);
  EXPECT_FALSE(carRef);
  EXPECT_FALSE(wheelRef);
  EXPECT_FALSE(motorRef);
  EXPECT_FALSE(asComponent);
  EXPECT_TRUE(carRef == nullptr);
  EXPECT_EQ(carRef.operator->(), nullptr);
  EXPECT_EQ(engine.world().ObjectCount(), 0u);

  // A new object in the same place in memory is not the old one.
  for (int i = 0; i < 16; ++i) {
    Make("Car");
  }
  EXPECT_FALSE(carRef);
}

TEST_F(EngineTest, ADestroyedComponentGoesAloneAndItsObjectStays) {
  GameObject* car = Make("Car");
  Recorder* horn = Record(car, "horn");
  Recorder* lights = Record(car, "lights");
  Ref<Recorder> hornRef = horn;
  Frames(1);
  Destroy(horn);
  EXPECT_EQ(car->GetComponent<Recorder>(), lights);
  EXPECT_EQ(hornRef.Get(), horn);
  Frames(1);
  EXPECT_FALSE(hornRef);
  EXPECT_EQ(car->Components().size(), 1u);
  EXPECT_EQ(FindByName("Car"), car);
  EXPECT_EQ(FindObjectOfType<Recorder>(), lights);
}

TEST_F(EngineTest, DestroyWaitsForTheEndOfTheFrame) {
  Recorder* a = Record(Make("A"), "a");
  Recorder* b = Record(Make("B"), "b");
  Recorder* c = Record(Make("C"), "c");
  Ref<Recorder> bRef = b;
  Ref<Recorder> cRef = c;
  Frames(1);
  bool stillThereInLateUpdate = false;
  a->On("Update", [](Recorder&) {
    Destroy(FindByName("B"));
    Destroy(FindByName("B"));  // twice is harmless
    Destroy(static_cast<GameObject*>(nullptr));
  });
  a->On("LateUpdate", [&](Recorder&) { stillThereInLateUpdate = bRef && bRef->gameObject().Name() == "B"; });
  b->On("OnDestroy", [](Recorder&) { Destroy(FindByName("C")); });  // one more, in the same sweep
  Take();

  Frames(1);
  EXPECT_TRUE(stillThereInLateUpdate);
  EXPECT_THAT(Take(), ElementsAre("a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update", "c.Update",
                                  "a.LateUpdate", "c.LateUpdate", "b.OnDisable", "b.OnDestroy", "c.OnDisable",
                                  "c.OnDestroy"));
  EXPECT_FALSE(bRef);
  EXPECT_FALSE(cRef);
  EXPECT_EQ(engine.world().ObjectCount(), 1u);
}

// OnDestroy is game code and may still touch its dying object: whatever it hangs on it goes with it,
// and nothing is left holding a pointer into freed memory.
TEST_F(EngineTest, WhatOnDestroyHangsOnTheDyingObjectGoesWithIt) {
  GameObject* car = Make("Car");
  Recorder* body = Record(car, "body");
  Make("Seat", car);
  GameObject* passer = Make("Passer");
  Record(passer, "passer");
  Record(Make("Bystander"), "bystander");
  Ref<Recorder> added;
  Ref<GameObject> debris;
  body->On("OnDestroy", [&](Recorder& self) {
    added = self.gameObject().AddComponent<Recorder>(&journal, "added");
    debris = Make("Debris", &self.gameObject());
    Record(debris.Get(), "debris");
    passer->transform().SetParent(&self.transform());
  });
  Frames(1);
  Take();

  Destroy(car);
  Frames(1);
  EXPECT_FALSE(added);
  EXPECT_FALSE(debris);
  EXPECT_EQ(FindByName("Debris"), nullptr);
  EXPECT_EQ(FindByName("Passer"), nullptr) << "moved under a destroyed object, so destroyed with it";
  EXPECT_EQ(engine.world().ObjectCount(), 1u);
  EXPECT_THAT(Take(), ElementsAre("passer.FixedUpdate", "bystander.FixedUpdate", "passer.Update",
                                  "bystander.Update", "passer.LateUpdate", "bystander.LateUpdate",
                                  "body.OnDisable", "body.OnDestroy", "passer.OnDisable", "passer.OnDestroy"))
      << "nothing wakes on a dying object";
  Frames(2);
  EXPECT_THAT(FindObjectsOfType<Recorder>(), ElementsAre(FindByName("Bystander")->GetComponent<Recorder>()));
}

TEST_F(EngineTest, AChildMarkedWithItsParentGoesEvenIfMovedOutBeforeTheSweep) {
  GameObject* trailer = Make("Trailer");
  GameObject* hitch = Make("Hitch", trailer);
  Record(hitch, "hitch");
  Frames(1);
  Take();
  Destroy(trailer);
  hitch->transform().SetParent(nullptr);
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("hitch.OnDisable", "hitch.OnDestroy"));
  EXPECT_EQ(engine.world().FindByNameIncludingInactive("Hitch"), nullptr);
  EXPECT_EQ(engine.world().ObjectCount(), 0u);
}

}  // namespace
}  // namespace rv::test
