// Position display: the place as a sprite or as "1st", "2nd" ..., and the older texture form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "race/LegacyPositionScreenUI.h"
#include "race/PositionScreenUI.h"

namespace rv::race::test {
namespace {

// The last two digits decide first: 11, 12 and 13 take "th", so 112 gives "th" although it ends in
// 2. Otherwise the last digit decides, as in 1002 giving "nd" and 101 giving "st".
TEST(OrdinalEndingTest, DecidedOnTheLastDigits) {
  struct Case {
    int place;
    const char* ending;
  };
  const Case cases[] = {{1, "st"},  {2, "nd"},   {3, "rd"},   {4, "th"},   {5, "th"},   {6, "th"},
                        {10, "th"}, {11, "th"},  {12, "th"},  {13, "th"},  {21, "st"},  {22, "nd"},
                        {23, "rd"}, {101, "st"}, {111, "th"}, {112, "th"}, {113, "th"}, {1002, "nd"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(PositionScreenUI::OrdinalEnding(c.place), c.ending) << c.place;
  }
}

/// A car with its position component and both displays, made as a scene makes them.
class PositionDisplayTest : public RaceTest {
 protected:
  // Both displays sit on one car and so share one RacePosition. Their index is left at its
  // default, the image mode, so tests of the text form set type::Text themselves.
  PositionDisplayTest() {
    World& world = engine.world();
    world.BeginBuild();
    car = world.CreateObject("PlayerCar");
    position = car->AddComponent<RacePosition>();
    label = world.CreateObject("PositionText")->AddComponent<Text>();
    image = world.CreateObject("PositionImage")->AddComponent<Image>();
    // A marker value that no test sprite uses, so an image left alone can be told from one that
    // was set.
    image->sprite = "unset";
    display = car->AddComponent<PositionScreenUI>();
    display->textUI = label;
    display->positionImage = image;
    legacyLabel = world.CreateObject("LegacyText")->AddComponent<Text>();
    legacy = car->AddComponent<LegacyPositionScreenUI>();
    legacy->textUI = legacyLabel;
    world.EndBuild();
  }

  GameObject* car = nullptr;
  RacePosition* position = nullptr;
  Text* label = nullptr;
  Image* image = nullptr;
  Text* legacyLabel = nullptr;
  PositionScreenUI* display = nullptr;
  LegacyPositionScreenUI* legacy = nullptr;
};

TEST_F(PositionDisplayTest, TextModeShowsTheOneBasedPlaceWithItsEnding) {
  display->index = type::Text;
  legacy->index = type::Text;
  const char* expected[] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
  for (int place = 0; place < 6; ++place) {
    // SetPlace counts from 0, so place 0 of 6 shows "1st" and place 5 shows "6th".
    position->SetPlace(place, 6);
    Frames(1);
    EXPECT_EQ(label->text, expected[place]);
    EXPECT_EQ(legacyLabel->text, expected[place]);
  }
  display->textEndingEnabled = false;
  legacy->textEndingEnabled = false;
  position->SetPlace(0, 6);
  Frames(1);
  EXPECT_EQ(label->text, "1");
  EXPECT_EQ(legacyLabel->text, "1");
}

TEST_F(PositionDisplayTest, ImageModeShowsThePlacesSpriteWhenThereAreEnoughForTheRacers) {
  display->raceSprites = {"first", "second", "third", "fourth", "fifth", "sixth"};
  // Place 3 is the fourth sprite, counted from 0, and six sprites cover the six racers.
  position->SetPlace(3, 6);
  Frames(1);
  EXPECT_EQ(image->sprite, "fourth");
}

TEST_F(PositionDisplayTest, TooFewSpritesAreLoggedEveryFrameAndTheImageIsLeftAsItWas) {
  display->raceSprites = {"first", "second", "third", "fourth", "fifth"};
  // Place 1 would have a sprite, "second". The five sprites are still refused because their number
  // is held against the six racers, not against the place.
  position->SetPlace(1, 6);
  LogCapture log;
  Frames(3);
  EXPECT_EQ(image->sprite, "unset");
  int notEnough = 0;
  for (const LogLine& line : log.Lines()) {
    // Matching at position 0 leaves out lines that start with LegacyPositionScreenUI, the other
    // display on this car. The bool adds 1 for each match.
    notEnough += line.level == LogLevel::Error && line.text.find("PositionScreenUI") == 0 &&
                 line.text.find("not enough sprites") != std::string::npos;
  }
  EXPECT_EQ(notEnough, 3);
}

TEST_F(PositionDisplayTest, LegacyImageModeChecksTexturesAndShowsNothing) {
  // Text mode keeps this display from logging about sprites, so both errors counted below come
  // from the legacy one, one per frame.
  display->index = type::Text;
  legacy->raceTextures = {"a", "b"};
  position->SetPlace(0, 6);
  LogCapture log;
  Frames(2);
  EXPECT_EQ(legacyLabel->text, "");
  EXPECT_EQ(legacy->positionImage, "");
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  // Six textures for six racers end the errors, yet the label stays empty.
  legacy->raceTextures = {"a", "b", "c", "d", "e", "f"};
  log.Clear();
  Frames(2);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(legacyLabel->text, "");
}

TEST_F(PositionDisplayTest, AMissingPositionComponentIsLoggedEveryFrameUntilOneIsThere) {
  display->index = type::Text;
  legacy->index = type::Text;
  LogCapture log;
  Destroy(position);
  Frames(1);  // neither display finds one, at start-up or in the frame
  GameObject* bare = engine.world().CreateObject("Bare");
  auto* lonely = bare->AddComponent<PositionScreenUI>();
  lonely->index = type::Text;
  Text* lonelyLabel = engine.world().CreateObject("LonelyText")->AddComponent<Text>();
  lonely->textUI = lonelyLabel;
  // The car's two displays have had their start-up by now, while the new one has its own still to
  // come in the next frame.
  log.Clear();
  Frames(2);
  EXPECT_EQ(log.Count(LogLevel::Error), 1 + 2 * 3) << "start-up, then each display every frame";
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "PositionScreenUI on 'Bare': no RacePosition component on the object"));
  // A display that found nothing at start-up looks again in later frames, so a component added now
  // is picked up.
  bare->AddComponent<RacePosition>()->SetPlace(1, 6);
  log.Clear();
  Frames(1);
  EXPECT_EQ(lonelyLabel->text, "2nd");
}

}  // namespace
}  // namespace rv::race::test
