/*
 * Runs a ShapePlacement through engine frames at different screen sizes and checks what it writes
 * to the RectTransform and Text on the same object. The fixture gives it three placements,
 * landscape, upright and wide, and applies them once at 1280x720. Turn then changes the screen
 * size and runs one frame, in which a change of shape takes effect. One test walks through the
 * shapes in turn, the other moves the element by hand between turns.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ShapePlacement.h"
#include "platform/ui/Text.h"

namespace rv::test {
namespace {

class ShapePlacementTest : public UiTest {
 protected:
  void SetUp() override {
    engine.input().SetScreenSize(1280, 720);
    GameObject* o = Make("Label");
    rect = o->AddComponent<RectTransform>();
    text = o->AddComponent<Text>();
    text->fontSize = 13;
    placement = o->AddComponent<ShapePlacement>();
    placement->landscape = {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {16.0f, -16.0f}, {150.0f, 60.0f}, 13};
    placement->upright = {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -90.0f}, {380.0f, 64.0f}, 19};
    placement->wide = {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {-20.0f, 20.0f}, {100.0f, 40.0f}, 0};
    // Compared with width over height: 2000 / 720 is about 2.78 and gets the wide placement, 2560
    // / 1080 is about 2.37 and stays landscape.
    placement->wideFrom = 2.5f;
    placement->ApplyToScreen();
  }
  void Turn(int width, int height) {
    engine.input().SetScreenSize(width, height);
    engine.Frame(1.0 / 60.0);
  }

  RectTransform* rect = nullptr;
  Text* text = nullptr;
  ShapePlacement* placement = nullptr;
};

TEST_F(ShapePlacementTest, EachShapeGetsItsPlacementAndTurningBackRestoresTheLandscapeOne) {
  struct Case {
    int width, height;
    glm::vec2 position, size;
    int fontSize;
  };
  const Case cases[] = {
      {720, 1280, {0.0f, -90.0f}, {380.0f, 64.0f}, 19},   // a phone held upright
      {1280, 720, {16.0f, -16.0f}, {150.0f, 60.0f}, 13},  // back: the landscape size too
      {2000, 720, {-20.0f, 20.0f}, {100.0f, 40.0f}, 13},  // very wide; no size of its own keeps it
      {1080, 1080, {16.0f, -16.0f}, {150.0f, 60.0f}, 13}, // square is not upright
      {480, 640, {0.0f, -90.0f}, {380.0f, 64.0f}, 19},
      {2560, 1080, {16.0f, -16.0f}, {150.0f, 60.0f}, 13}, // under 2.5:1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Turn(c.width, c.height);
    EXPECT_EQ(rect->anchoredPosition, c.position);
    EXPECT_EQ(rect->sizeDelta, c.size);
    // Holds for all three shapes only because each placement above is built with equal anchors and
    // pivot.
    EXPECT_EQ(rect->anchorMin, rect->pivot);
    EXPECT_EQ(text->fontSize, c.fontSize);
  }
}

TEST_F(ShapePlacementTest, BetweenTurnsAnElementMovedByOthersStaysWhereTheyPutIt) {
  Turn(720, 1280);
  rect->anchoredPosition = {5.0f, 5.0f};
  Turn(540, 1170);  // still upright: not a turn
  EXPECT_EQ(rect->anchoredPosition, glm::vec2(5.0f, 5.0f));
  Turn(1280, 720);
  EXPECT_EQ(rect->anchoredPosition, glm::vec2(16.0f, -16.0f));
}

}  // namespace
}  // namespace rv::test
