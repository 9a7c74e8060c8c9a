/*
 * Checks how CanvasGroup opacity adds up along the object tree and which values a group accepts.
 * The effective alpha is the product of the enabled groups from an object up to its root, and 1
 * where there are none.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"

namespace rv::test {
namespace {

TEST_F(UiTest, EffectiveAlphaMultipliesTheEnabledGroupsUpTheTree) {
  GameObject* canvas = Make("Canvas");
  GameObject* panel = Make("SettingsPanel", canvas);
  GameObject* button = Make("OnSettingBack", panel);
  GameObject* icon = Make("Icon", button);
  EXPECT_EQ(CanvasGroup::EffectiveAlpha(*icon), 1.0f);

  canvas->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  auto* blink = button->AddComponent<CanvasGroup>();
  blink->SetAlpha(0.25f);
  auto* off = panel->AddComponent<CanvasGroup>();
  off->SetAlpha(0.0f);
  off->SetEnabled(false);

  // The canvas and the button give 0.5 * 0.25 = 0.125; the panel's zero is ignored while its group
  // is disabled.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*icon), 0.125f);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*panel), 0.5f) << "a child's group does not fade its parent";
  off->SetEnabled(true);
  EXPECT_EQ(CanvasGroup::EffectiveAlpha(*icon), 0.0f);
}

TEST_F(UiTest, GroupAlphaIsClampedAndANonNumberIsRefused) {
  LogCapture log;
  auto* group = Make("targetButton")->AddComponent<CanvasGroup>();
  group->SetAlpha(1.2f);  // an overshooting ease
  EXPECT_EQ(group->Alpha(), 1.0f);
  group->SetAlpha(-0.1f);
  EXPECT_EQ(group->Alpha(), 0.0f);
  group->SetAlpha(0.3f);
  // NaN fails every ordered comparison, so clamping alone could let it through. It is refused with
  // the one logged error, and the earlier value stays.
  group->SetAlpha(std::nanf(""));
  EXPECT_EQ(group->Alpha(), 0.3f);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace rv::test
