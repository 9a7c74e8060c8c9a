// Bodies outside the garage put their car's remembered paint back on when they start.
#include <gtest/gtest.h>

#include "PaintFixture.h"
#include "garage/CarColorLoader.h"

namespace rv::garage::test {
namespace {

class CarColorLoaderTest : public PaintTest {
 protected:
  // The index is set before the first frame runs, so the loader already has it when it starts.
  GameObject* MakeLoadedBody(const std::string& carId, int materialIndex, int materials = 2) {
    GameObject* body = MakeBody("Body", carId, materials);
    body->AddComponent<CarColorLoader>()->materialIndex = materialIndex;
    return body;
  }
};

TEST_F(CarColorLoaderTest, ReappliesTheSavedColourWithFullAlpha) {
  SaveColor("car4", 0.1f, 0.6f, 0.9f);
  GameObject* body = MakeLoadedBody("car4", 0);
  Frames(1);
  // Only three channels are saved; the alpha of 1 has to come from the loader.
  EXPECT_EQ(MaterialColor(*body, 0), (Color{0.1f, 0.6f, 0.9f, 1.0f}));
  EXPECT_EQ(MaterialColor(*body, 1), kAuthored);
}

TEST_F(CarColorLoaderTest, BlackIsASavedColour) {
  SaveColor("DefaultCar", 0.0f, 0.0f, 0.0f);
  // A body with an empty id reads the paint saved under DefaultCar. All three channels are 0 here,
  // so a stored zero must not be taken for a missing value.
  GameObject* body = MakeLoadedBody("", 1);
  Frames(1);
  EXPECT_EQ(MaterialColor(*body, 1), Color::Black());
}

TEST_F(CarColorLoaderTest, MissingChannelLogsAndKeepsTheAuthoredPaint) {
  // Red and green are stored and blue is not. One missing channel discards the other two, so no
  // half-loaded colour reaches the material.
  const auto keys = progress::ColorKeys("car1");
  keys[0].Set(1.0f);
  keys[1].Set(1.0f);
  GameObject* body = MakeLoadedBody("car1", 0);
  LogCapture log;
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "No saved color found. Using default."));
  EXPECT_EQ(MaterialColor(*body, 0), kAuthored);
}

TEST_F(CarColorLoaderTest, NoRendererOrIndexOutsideTheMaterialsDoesNothingQuietly) {
  SaveColor("car1", 1.0f, 0.0f, 0.0f);
  // With a single material the only valid index is 0, so 1 is just past the end and -1 just before
  // the start.
  GameObject* body = MakeLoadedBody("car1", 1, 1);
  GameObject* negative = MakeLoadedBody("car1", -1, 1);
  // This object has an id with a saved colour but no renderer to put it on.
  GameObject* bare = engine.world().CreateObject("Bare");
  bare->AddComponent<CarID>()->carID = "car1";
  bare->AddComponent<CarColorLoader>();
  LogCapture log;
  Frames(1);
  EXPECT_EQ(MaterialColor(*body, 0), kAuthored);
  EXPECT_EQ(MaterialColor(*negative, 0), kAuthored);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace rv::garage::test
