/*
 * Checks which label Text::FindOn picks for an object: its own first, then the first one met going
 * depth first through its children, and null when there is none.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Text.h"

namespace rv::test {
namespace {

TEST_F(UiTest, FindOnTakesTheObjectsOwnLabelFirst) {
  GameObject* coins = Make("CoinText");
  auto* own = coins->AddComponent<Text>();
  Make("Shadow", coins)->AddComponent<Text>();
  EXPECT_EQ(Text::FindOn(*coins), own);
}

TEST_F(UiTest, FindOnSearchesDescendantsDepthFirstIncludingInactiveOnes) {
  // Button > Icon (inactive) > Caption(label "deep"); Button > Label(label "sibling").
  GameObject* button = Make("OnNextClick");
  GameObject* icon = Make("Icon", button);
  // Label is made after Icon and so is the second child; a search level by level would return its
  // text instead of the deeper one.
  GameObject* label = Make("Label", button);
  auto* sibling = label->AddComponent<Text>();
  sibling->text = "sibling";
  auto* deep = Make("Caption", icon)->AddComponent<Text>();
  deep->text = "deep";
  icon->SetActive(false);

  EXPECT_EQ(Text::FindOn(*button), deep) << "the first child's subtree comes before the second child";

  button->SetActive(false);
  EXPECT_EQ(Text::FindOn(*button), deep) << "an inactive object is searched as well";
}

TEST_F(UiTest, FindOnSkipsALabelBeingDestroyedAndIsNullWithoutAny) {
  GameObject* status = Make("bonusStatus");
  GameObject* child = Make("Child", status);
  EXPECT_EQ(Text::FindOn(*status), nullptr);

  auto* going = status->AddComponent<Text>();
  auto* staying = child->AddComponent<Text>();
  // No frame runs after Destroy, so the label must stop counting at once, not only when it is
  // removed.
  Destroy(going);
  EXPECT_EQ(Text::FindOn(*status), staying);
}

}  // namespace
}  // namespace rv::test
