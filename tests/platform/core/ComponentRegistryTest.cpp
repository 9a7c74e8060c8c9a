/*
 * Checks that a component registered under a name other than its class name is known by that name
 * when it is looked up, copied and called. Two small components, one renamed and one not, are
 * registered by their macros, then exercised through a world and through the registry directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "platform/core/ComponentRegistry.h"

namespace rv::test {
namespace {

// A class renamed after scripts already knew it by its old name.
class SpinsSlowly : public Component {
  RV_COMPONENT_NAMED(SpinsSlowly, "spinslow")

 public:
  // The string is the key CallOperation looks for.
  static void DescribeOperations(Ops<SpinsSlowly>& ops) { ops.Add("Faster", &SpinsSlowly::Faster); }
  void Faster() { ++speed; }
  int speed = 0;
};

class NamedAsItsClass : public Component {
  RV_COMPONENT(NamedAsItsClass)
};

TEST_F(EngineTest, ARenamedClassKeepsItsRegistryNameInLookupsCopiesAndCalls) {
  GameObject* object = Make("Spinner");
  object->AddComponent<SpinsSlowly>();
  // Held as a plain Component, so the name and the call below cannot rely on the static type.
  Component* spinner = object->Components().front().get();
  EXPECT_STREQ(spinner->TypeName(), "spinslow");
  EXPECT_TRUE(spinner->CallOperation("Faster"));
  EXPECT_EQ(object->GetComponent<SpinsSlowly>()->speed, 1);

  GameObject* copy = engine.world().Instantiate(*object);
  ASSERT_NE(copy->GetComponent<SpinsSlowly>(), nullptr) << "the copy is of the same class";
  EXPECT_STREQ(copy->Components().front()->TypeName(), "spinslow");
  // The copy was made after Faster ran, so 1 shows that the field's value came along.
  EXPECT_EQ(copy->GetComponent<SpinsSlowly>()->speed, 1);
}

TEST(ComponentRegistry, HoldsEveryLinkedTypeUnderItsRegistryNameWithItsClassName) {
  struct Row {
    const char* name;
    const char* className;  // nullptr: no entry of that name
  };
  const Row rows[] = {
      {"spinslow", "SpinsSlowly"},
      {"SpinsSlowly", nullptr},  // a class name is no registry name of its own
      {"NamedAsItsClass", "NamedAsItsClass"},
  };
  for (const Row& row : rows) {
    const ComponentRegistry::Entry* entry = ComponentRegistry::Find(row.name);
    if (row.className == nullptr) {
      EXPECT_EQ(entry, nullptr) << row.name;
    } else {
      // Fatal, because the next line dereferences the entry.
      ASSERT_NE(entry, nullptr) << row.name;
      EXPECT_EQ(entry->className, row.className) << row.name;
    }
  }
}

}  // namespace
}  // namespace rv::test
