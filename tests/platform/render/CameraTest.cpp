#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace rv {
namespace {

// Half the view's width at one unit ahead, from the projection the renderer draws with.
float HalfWidth(const Camera& camera, float aspect) {
  return 1.0f / camera.ProjectionMatrix(aspect)[0][0];
}

// A camera that fits a shape keeps its own vertical field on screens at least that wide, and on a
// narrower one (a phone held upright) widens it so that it sees as wide as at that shape.
TEST(CameraTest, AFittedViewIsAsWideOnANarrowScreenAsAtItsShape) {
  Log::SetStderr(false);
  Engine engine;
  auto* camera = engine.world().CreateObject("Camera")->AddComponent<Camera>();
  camera->fieldOfView = 60.0f;
  const float tan30 = std::tan(glm::pi<float>() / 6.0f);
  struct Case {
    float fit;
    float aspect;
    float halfWidth;
  };
  const Case cases[] = {
      {0.0f, 16.0f / 9.0f, tan30 * 16.0f / 9.0f},
      {0.0f, 0.5625f, tan30 * 0.5625f},
      {1.2f, 16.0f / 9.0f, tan30 * 16.0f / 9.0f},
      {1.2f, 1.2f, tan30 * 1.2f},
      {1.2f, 0.5625f, tan30 * 1.2f},
      {1.2f, 540.0f / 1170.0f, tan30 * 1.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fit " + std::to_string(c.fit) + ", aspect " + std::to_string(c.aspect));
    camera->fitAspect = c.fit;
    EXPECT_NEAR(HalfWidth(*camera, c.aspect), c.halfWidth, 1e-4f);
    EXPECT_GE(camera->VerticalFieldOfView(c.aspect), 60.0f - 1e-4f);
  }
}

}  // namespace
}  // namespace rv
