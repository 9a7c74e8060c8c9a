#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Canvas.h"

namespace rv {
namespace {

using test::UiTest;

// An Expand canvas with a portrait reference of its own: a landscape or square screen scales by the
// landscape reference, a screen taller than wide by the portrait one, and without one both by the first.
TEST_F(UiTest, AnExpandCanvasTakesItsPortraitReferenceOnScreensTallerThanWide) {
  auto* canvas = Make("Canvas")->AddComponent<Canvas>();
  canvas->scaleMode = Canvas::ScaleMode::Expand;
  struct Case {
    int width;
    int height;
    bool portraitReference;
    float scale;
  };
  const Case cases[] = {
      {1280, 720, true, 1.0f},      {1024, 768, true, 0.8f},       {1680, 720, true, 1.0f},
      {1080, 1080, true, 0.84375f}, {720, 1280, true, 1.0f},       {540, 1170, true, 0.75f},
      {720, 1280, false, 0.5625f},  {540, 1170, false, 0.421875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.portraitReference ? " with" : " without") + " a portrait reference");
    canvas->portraitResolution = c.portraitReference ? glm::vec2(720.0f, 1280.0f) : glm::vec2(0.0f);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(c.width, c.height), c.scale);
    const RectTransform::Rect root = canvas->RootRect(c.width, c.height);
    EXPECT_FLOAT_EQ(root.width * c.scale, static_cast<float>(c.width));
  }
}

}  // namespace
}  // namespace rv
