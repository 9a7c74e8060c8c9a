// The paintable car body and the id its paint is saved under.
#include <gtest/gtest.h>

#include "PaintFixture.h"
#include "garage/CarID.h"
#include "garage/GenericPaintable.h"

namespace rv::garage::test {
namespace {

using GenericPaintableTest = PaintTest;

TEST_F(GenericPaintableTest, PaintsOnlyItsMaterialOnItsOwnBody) {
  // Three materials on each body leave neighbours on which stray paint would show.
  GameObject* body = MakeBody("Body", "car2", 3);
  GameObject* other = MakeBody("Other", "car3", 3);
  auto* paintable = body->AddComponent<GenericPaintable>();
  paintable->materialIndex = 0;
  // The first paint goes through the interface and the later one through the class; both have to
  // reach the material.
  IPaintable& asPaintable = *paintable;
  asPaintable.Paint(Color::Red());
  EXPECT_EQ(MaterialColor(*body, 0), Color::Red());
  EXPECT_EQ(MaterialColor(*body, 1), kAuthored);
  EXPECT_EQ(MaterialColor(*other, 0), kAuthored);
  // The index is read at each call, so a change after the first paint moves the next one to
  // another material.
  paintable->materialIndex = 2;
  paintable->Paint(Color::Blue());
  EXPECT_EQ(MaterialColor(*body, 2), Color::Blue());
}

TEST_F(GenericPaintableTest, IndexOutsideTheMaterialsOrNoRendererPaintsNothing) {
  GameObject* body = MakeBody("Body", "car2", 1);
  auto* paintable = body->AddComponent<GenericPaintable>();
  EXPECT_EQ(paintable->materialIndex, 1);  // one past the only material
  // For one material these are the first index past the end, one far past it and one below zero.
  // Each must leave the paint alone.
  for (int index : {1, 5, -1}) {
    paintable->materialIndex = index;
    paintable->Paint(Color::Green());
    EXPECT_EQ(MaterialColor(*body, 0), kAuthored) << index;
  }
  auto* bare = engine.world().CreateObject("Bare")->AddComponent<GenericPaintable>();
  bare->materialIndex = 0;
  bare->Paint(Color::Green());  // no renderer: nothing to do, nothing to crash on
}

TEST_F(GenericPaintableTest, IdComesFromCarIdOrIsTheDefault) {
  auto* named = MakeBody("Named", "car4")->AddComponent<GenericPaintable>();
  auto* plain = MakeBody("Plain", "")->AddComponent<GenericPaintable>();
  GameObject* unset = MakeBody("Unset", "");
  // A CarID whose id was never filled in counts the same as none, so the paint is not saved under
  // an empty name.
  unset->AddComponent<CarID>();
  auto* unsetPaintable = unset->AddComponent<GenericPaintable>();
  EXPECT_EQ(named->GetCarID(), "car4");
  EXPECT_EQ(plain->GetCarID(), "DefaultCar");
  EXPECT_EQ(unsetPaintable->GetCarID(), "DefaultCar");
}

}  // namespace
}  // namespace rv::garage::test
