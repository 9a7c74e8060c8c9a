/*
 * Checks how objects and components are found and how Instantiate copies them. The lookup tests
 * build small scenes, then switch, rename, retag or destroy parts and ask again, so a stale answer
 * would show. The copy tests compare a copy with its source in fields, children, wake-up calls and
 * identity. Recorder supplies the journal of calls, while Marker and its derived type are plain
 * components to search for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"

namespace rv::test {
namespace {

using ::testing::ElementsAre;

class Marker : public Component {
  RV_COMPONENT(Marker)
};

// Derives from Marker so that a search for the base type has to return it as well.
class SpecialMarker : public Marker {
  RV_COMPONENT(SpecialMarker)
};

/// Holds something that cannot be copied, as a component owning a device handle would.
class Pinned : public Component {
  RV_COMPONENT(Pinned)

 public:
  // Declaring the copy constructor, even as deleted, takes away the implicit default one, which
  // AddComponent needs here to create the component without arguments.
  Pinned() = default;
  Pinned(const Pinned&) = delete;
};

TEST_F(EngineTest, LookupsFindActiveObjectsInCreationOrderAndInactiveOnesOnlyWhenAsked) {
  GameObject* first = Make("Car");
  first->SetTag("PlayerCar");
  Recorder* firstRec = Record(first, "first");
  first->SetActive(false);
  GameObject* second = Make("Car");
  second->SetTag("PlayerCar");
  Recorder* secondRec = Record(second, "second");
  GameObject* garage = Make("Garage");
  garage->SetActive(false);
  GameObject* hidden = Make("Hidden", garage);  // active itself, inactive in the scene
  hidden->SetTag("Hidden");
  Recorder* hiddenRec = Record(hidden, "hidden");
  World& w = engine.world();

  // Untyped pointers let objects and components share one table.
  struct Row {
    const char* lookup;
    const void* found;
    const void* expected;
  };
  // Every lookup runs while the table is being filled, so all rows see the scene with "first" and
  // "garage" still inactive.
  const Row rows[] = {
      {"FindByName Car", FindByName("Car"), second},
      {"FindByNameIncludingInactive Car", w.FindByNameIncludingInactive("Car"), first},
      {"FindWithTag PlayerCar", FindWithTag("PlayerCar"), second},
      {"FindObjectOfType", FindObjectOfType<Recorder>(), secondRec},
      {"FindObjectOfType inactive too", FindObjectOfType<Recorder>(true), firstRec},
      {"FindByName Hidden", FindByName("Hidden"), nullptr},
      {"FindByNameIncludingInactive Hidden", w.FindByNameIncludingInactive("Hidden"), hidden},
      {"FindWithTag Hidden", FindWithTag("Hidden"), nullptr},
      {"FindByName Nobody", FindByName("Nobody"), nullptr},
      {"FindWithTag Nobody", FindWithTag("Nobody"), nullptr},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.found, row.expected) << row.lookup;
  }
  EXPECT_THAT(FindObjectsOfType<Recorder>(), ElementsAre(secondRec));
  // "hidden" is switched on itself but sits under the inactive garage, so its recorder appears
  // only when inactive ones are asked for.
  EXPECT_THAT(FindObjectsOfType<Recorder>(true), ElementsAre(firstRec, secondRec, hiddenRec));
  EXPECT_THAT(w.FindAllByTag("PlayerCar"), ElementsAre(second));

  first->SetActive(true);
  garage->SetActive(true);
  EXPECT_EQ(FindByName("Car"), first);
  EXPECT_EQ(FindObjectOfType<Recorder>(), firstRec);
  EXPECT_EQ(FindWithTag("Hidden"), hidden);
  // Waking last does not put an object last: "first" was activated after "second" but is older, so
  // it leads.
  EXPECT_THAT(w.FindAllByTag("PlayerCar"), ElementsAre(first, second));

  // Renaming and retagging move an object in the lookups at once.
  first->SetName("Rival");
  first->SetTag("enemyCar1");
  EXPECT_EQ(FindByName("Car"), second);
  EXPECT_EQ(FindByName("Rival"), first);
  EXPECT_EQ(FindWithTag("PlayerCar"), second);
  EXPECT_EQ(FindWithTag("enemyCar1"), first);
  EXPECT_TRUE(first->CompareTag("enemyCar1"));
  first->SetName("Car");  // back under a name a younger object has: the older one is found first
  EXPECT_EQ(FindByName("Car"), first);
}

TEST_F(EngineTest, TypeLookupsStayFreshAndFindDerivedTypes) {
  EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);  // the first lookup of a type, with none about
  Marker* plain = Make("Plain")->AddComponent<Marker>();
  SpecialMarker* special = Make("Special")->AddComponent<SpecialMarker>();
  EXPECT_EQ(FindObjectOfType<Marker>(), plain);
  EXPECT_EQ(FindObjectOfType<SpecialMarker>(), special);
  EXPECT_THAT(FindObjectsOfType<Marker>(), ElementsAre(plain, special));

  // A destroyed component drops out of type lookups at once, before the frame that removes it has
  // run.
  Destroy(plain);
  EXPECT_EQ(FindObjectOfType<Marker>(), special);
  Frames(1);
  EXPECT_THAT(FindObjectsOfType<Marker>(), ElementsAre(special));
  Marker* later = Make("Later")->AddComponent<Marker>();
  EXPECT_THAT(FindObjectsOfType<Marker>(), ElementsAre(special, later));
  EXPECT_EQ(FindObjectOfType<Pinned>(), nullptr);
}

TEST_F(EngineTest, ComponentsAreFoundOnTheObjectItsParentsOrItsChildren) {
  GameObject* car = Make("Car");
  Recorder* body = Record(car, "body");
  GameObject* axle = Make("Axle", car);
  GameObject* wheel = Make("Wheel", axle);
  Marker* valve = wheel->AddComponent<Marker>();

  // The search climbs through "Axle", which has no recorder yet, up to the car. Once "spare" is
  // added to the axle, the same call stops there.
  EXPECT_EQ(wheel->GetComponentInParent<Recorder>(), body);
  EXPECT_EQ(valve->GetComponentInParent<Recorder>(), body);
  EXPECT_EQ(valve->GetComponentInParent<Marker>(), valve) << "the object itself comes first";
  EXPECT_EQ(car->GetComponentInParent<Marker>(), nullptr) << "parents only, never children";
  EXPECT_EQ(wheel->GetComponent<Recorder>(), nullptr);
  Recorder* spare = Record(axle, "spare");
  EXPECT_EQ(wheel->GetComponentInParent<Recorder>(), spare) << "the nearest parent wins";

  EXPECT_EQ(car->GetComponentInChildren<Marker>(), valve);
  // The valve's own object stays switched on; turning off the axle above it is enough to hide it
  // from a search that leaves out inactive objects.
  axle->SetActive(false);
  EXPECT_EQ(car->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(car->GetComponentInChildren<Marker>(true), valve);
  EXPECT_THAT(car->GetComponentsInChildren<Recorder>(), ElementsAre(body));
  EXPECT_THAT(car->GetComponentsInChildren<Recorder>(true), ElementsAre(body, spare));
}

TEST_F(EngineTest, InstantiateCopiesTheObjectItsComponentsAndItsChildren) {
  GameObject* coin = Make("Coin");
  coin->SetTag("Pickup");
  coin->SetLayer(3);
  coin->transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
  Recorder* spin = Record(coin, "coin");
  spin->value = 7;
  GameObject* sparkle = Make("Sparkle", coin);
  Marker* glow = sparkle->AddComponent<Marker>();
  int valueAtAwake = -1;
  bool childThereAtAwake = false;
  // The original has already woken, so this hook can only run for the copy, whose recorder takes
  // over the hooks. The starting values of -1 and false show whether it ran at all.
  spin->On("Awake", [&](Recorder& self) {
    valueAtAwake = self.value;
    Transform* child = self.transform().Find("Sparkle");
    childThereAtAwake = child != nullptr && child->gameObject().GetComponent<Marker>() != nullptr;
  });
  Frames(1);
  Take();

  GameObject* copy = Instantiate(*coin);
  ASSERT_NE(copy, coin);
  EXPECT_EQ(copy->Name(), "Coin");
  EXPECT_EQ(copy->Tag(), "Pickup");
  EXPECT_EQ(copy->Layer(), 3);
  EXPECT_EQ(copy->transform().Position(), glm::vec3(1.0f, 2.0f, 3.0f));
  Recorder* copySpin = copy->GetComponent<Recorder>();
  ASSERT_NE(copySpin, nullptr);
  EXPECT_NE(copySpin, spin);
  EXPECT_NE(copySpin->InstanceId(), spin->InstanceId());
  EXPECT_EQ(copySpin->value, 7);
  EXPECT_EQ(valueAtAwake, 7);
  EXPECT_TRUE(childThereAtAwake) << "a copy wakes only once all of it is there";
  // The copy keeps the label, so its lines also read "coin". One pair is expected, because the
  // original does not wake again.
  EXPECT_THAT(Take(), ElementsAre("coin.Awake", "coin.OnEnable"));
  ASSERT_EQ(copy->transform().ChildCount(), 1);
  GameObject& copySparkle = copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(copySparkle.Name(), "Sparkle");
  ASSERT_NE(copySparkle.GetComponent<Marker>(), nullptr);
  EXPECT_NE(copySparkle.GetComponent<Marker>(), glow);

  // Changing the copy must leave the source alone; the two share no field.
  copySpin->value = 9;
  EXPECT_EQ(spin->value, 7);
  Ref<GameObject> copyRef = copy;
  // With the original and its child gone, the only "Sparkle" left to find is the copy's, which
  // shows that the copy does not depend on its source.
  Destroy(coin);
  Frames(1);
  ASSERT_TRUE(copyRef);
  EXPECT_EQ(copySpin->Calls("Start"), 1);
  EXPECT_EQ(FindByName("Sparkle"), &copySparkle);
}

TEST_F(EngineTest, AnInactiveTemplateGivesAnInactiveCopyThatWakesWhenActivated) {
  GameObject* prefab = Make("Prefab");
  Record(prefab, "prefab");
  prefab->SetActive(false);
  // The template woke when its recorder was added, before it was switched off. Those lines are
  // dropped here so that the rest of the journal belongs to the copy.
  Take();
  GameObject* copy = Instantiate(*prefab);
  EXPECT_FALSE(copy->ActiveSelf());
  EXPECT_THAT(Take(), ::testing::IsEmpty());
  copy->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("prefab.Awake", "prefab.OnEnable"));
  Frames(1);
  EXPECT_EQ(copy->GetComponent<Recorder>()->Calls("Start"), 1);
}

// A component without a copy constructor is skipped with an error in the log, and the components
// beside it are still copied.
TEST_F(EngineTest, InstantiateLeavesOutWhatCannotBeCopiedAndSaysSo) {
  GameObject* gate = Make("Gate");
  gate->AddComponent<Pinned>();
  gate->AddComponent<Marker>();
  LogCapture log;
  GameObject* copy = Instantiate(*gate);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Instantiate: Pinned on 'Gate' cannot be copied"));
  EXPECT_EQ(copy->GetComponent<Pinned>(), nullptr);
  EXPECT_NE(copy->GetComponent<Marker>(), nullptr);
}

// A copy placed inside the very tree it is copied from copies the tree as it was, once.
TEST_F(EngineTest, InstantiateIntoItsOwnTreeCopiesTheTreeOnce) {
  GameObject* tree = Make("Tree");
  GameObject* branch = Make("Branch", tree);
  Make("Leaf", branch);
  // The copy is hung once under the root and once under a child. In both places it becomes part of
  // the tree being copied, so walking the children live could copy the copy as well.
  Transform* parents[] = {&tree->transform(), &branch->transform()};
  for (Transform* parent : parents) {
    SCOPED_TRACE(parent->gameObject().Name());
    const std::size_t before = engine.world().ObjectCount();
    const int childrenBefore = parent->ChildCount();
    GameObject* copy = Instantiate(*tree, parent);
    EXPECT_EQ(copy->transform().Parent(), parent);
    EXPECT_EQ(parent->ChildCount(), childrenBefore + 1);
    ASSERT_EQ(copy->transform().ChildCount(), 1);
    Transform* copyBranch = copy->transform().GetChild(0);
    EXPECT_EQ(copyBranch->gameObject().Name(), "Branch");
    EXPECT_EQ(copyBranch->ChildCount(), 1);
    // Exactly three new objects: "Tree", "Branch" and "Leaf". Any more would mean that the copy
    // had been taken into itself.
    EXPECT_EQ(engine.world().ObjectCount(), before + 3);
    // Removed so that the second round starts again from the original three objects.
    Destroy(copy);
    Frames(1);
  }
}

}  // namespace
}  // namespace rv::test
