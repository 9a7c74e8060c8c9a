// A race that looks fast and hits hard, as pictures at a wide and a tall screen: the cars' shadows,
// the chase camera at speed with the driving controls faded for the keys, the sparks of a knock, and
// the controls back at a touch. The pictures stay in the build tree's tests/screenshots folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <glm/glm.hpp>
#include <sstream>
#include <string>

#include "Picture.h"
#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiLayout.h"
#include "race/CarShadow.h"
#include "race/ImpactEffects.h"
#include "race/SmoothFollow.h"

namespace rv::app {
namespace {

using test::Load;
using test::Picture;

bool Spark(glm::vec3 c) {
  return c.r > 0.9f && c.g > 0.3f && c.g < 0.97f && c.b < 0.6f && c.r - c.b > 0.4f;
}
bool PedalGreen(glm::vec3 c) {
  return c.g > 0.6f && c.g - c.r > 0.15f && c.g - c.b > 0.1f;
}

class RaceLookScreens : public ::testing::TestWithParam<glm::ivec2> {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    std::filesystem::create_directories("screenshots");
    size_ = GetParam();
    game_ = std::make_unique<Game>(Game::Config{});
    ASSERT_EQ(game_->ContentError(), "");
    game_->engine().input().SetScreenSize(size_.x, size_.y);
    ASSERT_TRUE(game_->Start());
    runner_ = std::make_unique<ScriptRunner>(*game_, log_, out_, 60);
  }
  void Run(const std::string& script) { ASSERT_EQ(runner_->RunText(script, "look"), 0) << runner_->Error(); }
  std::string Name(const std::string& what) const {
    return "screenshots/look-" + what + "-" + std::to_string(size_.x) + "x" + std::to_string(size_.y) + ".png";
  }
  Picture Shoot(const std::string& what) {
    Run("screenshot " + Name(what));
    Picture p = Load(Name(what));
    EXPECT_EQ(p.width, size_.x);
    EXPECT_EQ(p.height, size_.y);
    return p;
  }
  World& world() { return game_->engine().world(); }
  // The accelerate pedal's box on the screen, rows from the top.
  glm::ivec4 PedalBox() {
    const GameObject* pedal = world().FindByName("AccelerateButton");
    EXPECT_NE(pedal, nullptr);
    if (pedal == nullptr) {
      return {0, 0, 0, 0};
    }
    const auto r = UiLayout::ScreenBounds(world(), *pedal, size_.x, size_.y);
    return {static_cast<int>(r.x), size_.y - static_cast<int>(r.y + r.height), static_cast<int>(r.x + r.width),
            size_.y - static_cast<int>(r.y)};
  }
  float PedalShare(const Picture& p) {
    const glm::ivec4 b = PedalBox();
    return p.Share(b.x, b.y, b.z, b.w, PedalGreen);
  }
  // Where a point of the world shows in the chase camera's picture, rows from the top.
  glm::vec2 OnScreen(const glm::vec3& at) {
    const auto* camera = world().FindByName("RaceCamera")->GetComponent<Camera>();
    const glm::vec4 clip = camera->ProjectionMatrix(static_cast<float>(size_.x) / static_cast<float>(size_.y)) *
                           camera->ViewMatrix() * glm::vec4(at, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(size_.x), (1.0f - ndc.y) * 0.5f * static_cast<float>(size_.y)};
  }
  float Brightness(const Picture& p, glm::vec2 at) {
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    return p.MeanBrightness(x - 3, y - 3, x + 4, y + 4);
  }

  glm::ivec2 size_{0};
  LogCapture log_;
  std::ostringstream out_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<ScriptRunner> runner_;
};

TEST_P(RaceLookScreens, ShadowsSpeedSparksAndControlsThatGiveWayToTheKeys) {
  Run("prefs set SelectedPlayerCar int 1\nscene Gameplay1\nwait 4.4\n");
  GameObject* car = world().FindByName("VehiclePlayers[0]");
  ASSERT_NE(car, nullptr);

  {
    SCOPED_TRACE("on the grid");
    const Picture p = Shoot("grid");
    EXPECT_GT(PedalShare(p), 0.1f) << "the touch pedals show before any key";
    // Just behind the rear bumper the road lies in the shadow's soft edge; a few metres further back
    // it does not.
    const auto* shadow = car->GetComponentInChildren<race::CarShadow>();
    ASSERT_NE(shadow, nullptr);
    const glm::vec3 middle = shadow->transform().Position();
    const glm::vec3 back = -shadow->transform().Forward();
    const glm::vec3 side = shadow->transform().Right() * (0.25f * shadow->width);
    float darkest = 1.0f;  // of the two sides: one may meet a painted line or a plate of the screen
    for (const glm::vec3& aside : {side, -side}) {
      const float shaded = Brightness(p, OnScreen(middle + aside + back * (0.5f * shadow->length - 0.3f)));
      const float open = Brightness(p, OnScreen(middle + aside + back * (0.5f * shadow->length + 2.0f)));
      darkest = std::min(darkest, shaded / std::max(open, 0.01f));
    }
    EXPECT_LT(darkest, 0.85f) << "the road just behind the car against the road further back";
  }

  auto* follow = world().FindByName("RaceCamera")->GetComponent<race::SmoothFollow>();
  auto* lens = follow->GetComponent<Camera>();
  const float restView = lens->fieldOfView;
  auto* impacts = world().FindObjectOfType<race::ImpactEffects>();
  const int knocksBefore = impacts->Impacts();
  // Flat out down the start straight, by the keys.
  game_->engine().input().PressKey(Key::Up);
  const auto* body = car->GetComponent<Rigidbody>();
  for (int frame = 0; frame < 600 && body->Speed() < 38.0f && impacts->Impacts() == knocksBefore; ++frame) {
    Run("frames 1");
  }
  {
    SCOPED_TRACE("at speed");
    ASSERT_GE(body->Speed(), 38.0f) << "the car got up to speed before the first bend";
    EXPECT_GT(lens->fieldOfView, restView + 0.5f * follow->extraFieldOfView) << "the view widened";
    const Picture p = Shoot("speed");
    EXPECT_LT(PedalShare(p), 0.01f) << "the pedals faded while the keys drive";
  }
  // On into the barrier of the first bend.
  for (int frame = 0; frame < 600 && impacts->Impacts() == knocksBefore; ++frame) {
    Run("frames 1");
  }
  game_->engine().input().ReleaseKey(Key::Up);
  {
    SCOPED_TRACE("the knock");
    ASSERT_GT(impacts->Impacts(), knocksBefore) << "the car hit the barrier";
    Run("frames 4");
    const Picture p = Shoot("sparks");
    // Old sparks were some 300 pixels at 1280x720; a hard knock now throws a burst of thousands.
    const float share = p.Share(0, 0, size_.x, size_.y, Spark);
    EXPECT_GT(share * static_cast<float>(size_.x * size_.y), 2500.0f) << "spark pixels, share " << share;
  }
  {
    SCOPED_TRACE("a touch");
    Run("tap " + std::to_string(size_.x / 2) + " " + std::to_string(size_.y / 2) + "\nframes 20");
    const Picture p = Shoot("touched");
    EXPECT_GT(PedalShare(p), 0.1f) << "the pedals are back";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RaceLookScreens, ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(720, 1280)),
                         [](const auto& shape) {
                           return std::to_string(shape.param.x) + "x" + std::to_string(shape.param.y);
                         });

}  // namespace
}  // namespace rv::app
