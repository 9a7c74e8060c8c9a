/*
 * Checks the layout arithmetic of RectTransform, first for one element in a given parent
 * rectangle, then through a chain of objects down from the screen. Expected rectangles hold the
 * lower left corner and the size, with y growing upwards. RectIn takes the parent rectangle
 * directly, while ScreenRect finds it by going up the object's parents.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "UiFixture.h"
#include "platform/ui/RectTransform.h"

namespace rv {

// Stands in rv rather than in the test namespace because GoogleTest finds PrintTo through the
// namespace of the argument's type.
inline void PrintTo(const RectTransform::Rect& r, std::ostream* os) {
  *os << "{x " << r.x << ", y " << r.y << ", w " << r.width << ", h " << r.height << "}";
}

namespace test {
namespace {

using Rect = RectTransform::Rect;

struct LayoutCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class RectLayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayoutTest, PlacesTheElementInsideItsParent) {
  const LayoutCase& c = GetParam();
  auto* rt = Make("Element")->AddComponent<RectTransform>();
  rt->anchorMin = c.anchorMin;
  rt->anchorMax = c.anchorMax;
  rt->pivot = c.pivot;
  rt->anchoredPosition = c.anchoredPosition;
  rt->sizeDelta = c.sizeDelta;
  // A parent that does not sit at the origin, so that offsets from it show.
  EXPECT_EQ(rt->RectIn({100.0f, 50.0f, 800.0f, 400.0f}), c.expected);
}

// Size is the anchor span times the parent size plus sizeDelta; the pivot sits at the matching
// point of the span plus anchoredPosition. TopRightCornerPinned: the right edge is 100 + 800 - 10
// = 890, so x is 890 - 64 = 826.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayoutTest,
    ::testing::Values(
        LayoutCase{"CentredFixedSize",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {200, 100},
                   {400, 200, 200, 100}},
        LayoutCase{"CentredMovedUpRight",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {30, -20},
                   {200, 100},
                   {430, 180, 200, 100}},
        LayoutCase{"TopRightCornerPinned", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {64, 32}, {826, 408, 64, 32}},
        LayoutCase{"BottomLeftPivot", {0, 0}, {0, 0}, {0, 0}, {16, 8}, {50, 20}, {116, 58, 50, 20}},
        LayoutCase{
            "StretchedWithMargins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {120, 60, 760, 380}},
        LayoutCase{"StretchedAcrossTheTopStrip",
                   {0, 0.75f},
                   {1, 1},
                   {0.5f, 1},
                   {0, 0},
                   {0, 0},
                   {100, 350, 800, 100}},
        LayoutCase{"StretchedStripMovedDown",
                   {0, 0.75f},
                   {1, 1},
                   {0.5f, 1},
                   {0, -10},
                   {0, 0},
                   {100, 340, 800, 100}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

TEST_F(UiTest, ScreenRectLaysOutThroughTheParentsRectTransforms) {
  const Rect screen{0, 0, 1280, 720};
  GameObject* canvas = Make("Canvas");
  canvas->AddComponent<RectTransform>()->StretchToParent();
  GameObject* panel = Make("DailyRewardPanel", canvas);
  auto* panelRect = panel->AddComponent<RectTransform>();
  panelRect->sizeDelta = {600, 400};        // centred: (340, 160) to (940, 560)
  GameObject* group = Make("Days", panel);  // a plain holder without a rect of its own
  // The day's parent has no RectTransform, so its anchors must refer to the panel's rectangle two
  // levels up.
  GameObject* day = Make("glow[0]", group);
  auto* dayRect = day->AddComponent<RectTransform>();
  // Anchors and pivot at the upper left: the panel's corner (340, 560) moved by (20, -30) gives
  // (360, 530), and 80 down from there puts y at 450.
  dayRect->anchorMin = dayRect->anchorMax = dayRect->pivot = {0, 1};
  dayRect->anchoredPosition = {20, -30};
  dayRect->sizeDelta = {80, 80};

  EXPECT_EQ(panelRect->ScreenRect(screen), (Rect{340, 160, 600, 400}));
  EXPECT_EQ(dayRect->ScreenRect(screen), (Rect{360, 450, 80, 80}));

  // Only the panel is changed, so the day's rectangle has to be worked out from its parents'
  // current values at each call.
  panelRect->anchoredPosition = {-100, 0};
  EXPECT_EQ(dayRect->ScreenRect(screen), (Rect{260, 450, 80, 80})) << "the child follows its parent";
}

}  // namespace
}  // namespace test
}  // namespace rv
