// The colour buttons: paint the car on display, remember the colour per car, reapply it on start.
#include <gtest/gtest.h>

#include "PaintFixture.h"
#include "garage/ColorPicker.h"

namespace rv::garage::test {
namespace {

using Picked = ColorPicker::PickedColor;

class ColorPickerTest : public PaintTest {
 protected:
  /// A car body on display, painted on material 0 as the race cars are.
  GenericPaintable* MakePaintable(const std::string& name, const std::string& carId, int materials = 2) {
    // A new GenericPaintable points at material 1, so the index has to be set to reach material 0.
    auto* paintable = MakeBody(name, carId, materials)->AddComponent<GenericPaintable>();
    paintable->materialIndex = 0;
    return paintable;
  }
  ColorPicker* MakeButton(Picked color) {
    auto* picker = engine.world().CreateObject("ColorButton")->AddComponent<ColorPicker>();
    picker->_pickedColor = color;
    return picker;
  }
  // The fallback of -1 is no channel value used here, so a key that was not written fails the
  // check instead of passing as 0.
  static void ExpectSaved(const std::string& carId, float r, float g, float b) {
    const auto keys = progress::ColorKeys(carId);
    EXPECT_FLOAT_EQ(keys[0].Get(-1.0f), r) << keys[0].Name();
    EXPECT_FLOAT_EQ(keys[1].Get(-1.0f), g) << keys[1].Name();
    EXPECT_FLOAT_EQ(keys[2].Get(-1.0f), b) << keys[2].Name();
  }
};

TEST_F(ColorPickerTest, EveryEntryHasItsFixedColour) {
  struct Case {
    Picked entry;
    int value;
    Color color;
  };
  // Both the number behind each entry and its colour are pinned. Black is the odd one: its entry
  // holds a yellow, 1, 0.92, 0.016, and not zeros.
  const Case cases[] = {
      {Picked::Orange, 0, {1.0f, 0.5f, 0.0f, 1.0f}},
      {Picked::Red, 1, {1.0f, 0.0f, 0.0f, 1.0f}},
      {Picked::Green, 2, {0.0f, 1.0f, 0.0f, 1.0f}},
      {Picked::Blue, 3, {0.0f, 0.0f, 1.0f, 1.0f}},
      {Picked::Black, 4, {1.0f, 0.92156863f, 0.015686275f, 1.0f}},
      {Picked::White, 5, {1.0f, 1.0f, 1.0f, 1.0f}},
      {Picked::Cyan, 6, {0.0f, 1.0f, 1.0f, 1.0f}},
      {Picked::Magenta, 7, {1.0f, 0.0f, 1.0f, 1.0f}},
      {Picked::Pink, 8, {1.0f, 0.0f, 0.5f, 1.0f}},
  };
  // Nine entries in the map and nine cases below mean that no colour goes unchecked.
  EXPECT_EQ(ColorPicker::colorMap.size(), 9u);
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.entry), c.value);
    const Color& color = ColorPicker::colorMap.at(c.entry);
    EXPECT_FLOAT_EQ(color.r, c.color.r) << c.value;
    EXPECT_FLOAT_EQ(color.g, c.color.g) << c.value;
    EXPECT_FLOAT_EQ(color.b, c.color.b) << c.value;
    EXPECT_FLOAT_EQ(color.a, c.color.a) << c.value;
  }
}

TEST_F(ColorPickerTest, BlackPaintsYellowAndSavesItUnderTheCarsKeys) {
  GenericPaintable* car = MakePaintable("Car3", "car3");
  ColorPicker* button = MakeButton(Picked::Black);
  Frames(1);
  // The click goes through the operation's name, so this also needs OnClick to stay registered
  // under exactly that name.
  ASSERT_TRUE(button->CallOperation("OnClick"));
  const Color shown = MaterialColor(car->gameObject(), 0);
  EXPECT_FLOAT_EQ(shown.r, 1.0f);
  EXPECT_FLOAT_EQ(shown.g, 0.92156863f);
  EXPECT_FLOAT_EQ(shown.b, 0.015686275f);
  ExpectSaved("car3", 1.0f, 0.92156863f, 0.015686275f);
  // A car with its own id must not touch the paint shared by bodies without one.
  EXPECT_FALSE(progress::ColorKey("DefaultCar", progress::ColorChannel::R).Exists());
}

TEST_F(ColorPickerTest, BodyWithoutCarIdSharesTheDefaultCarPaint) {
  GenericPaintable* first = MakePaintable("Plain", "");
  ColorPicker* button = MakeButton(Picked::Cyan);
  Frames(1);
  button->OnClick();
  ExpectSaved("DefaultCar", 0.0f, 1.0f, 1.0f);
  // The key names are spelled out because paint already stored on a device is found by them; a
  // renamed key would lose it.
  EXPECT_TRUE(store.HasKey("DefaultCar_Color_R"));
  EXPECT_TRUE(store.HasKey("DefaultCar_Color_G"));
  EXPECT_TRUE(store.HasKey("DefaultCar_Color_B"));

  // Another body without an id, seen later, gets the same paint.
  first->gameObject().SetActive(false);
  // The first body is inactive by now, so this one is the body on display when the new button
  // starts.
  GenericPaintable* second = MakePaintable("AlsoPlain", "");
  // This button is not clicked, so its red must not appear. The cyan comes from the saved colour
  // that its start reapplies.
  MakeButton(Picked::Red);
  Frames(1);
  EXPECT_EQ(MaterialColor(second->gameObject(), 0), (Color{0.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(ColorPickerTest, OnlyTheActiveBodyIsPainted) {
  // The hidden body is created first, so simply taking the first paintable in the world would pick
  // the wrong car.
  GenericPaintable* hidden = MakePaintable("Car1", "car1");
  hidden->gameObject().SetActive(false);
  GenericPaintable* shown = MakePaintable("Car2", "car2");
  ColorPicker* button = MakeButton(Picked::Green);
  Frames(1);
  button->OnClick();
  EXPECT_EQ(MaterialColor(shown->gameObject(), 0), Color::Green());
  EXPECT_EQ(MaterialColor(hidden->gameObject(), 0), kAuthored);
  ExpectSaved("car2", 0.0f, 1.0f, 0.0f);
  EXPECT_FALSE(progress::ColorKey("car1", progress::ColorChannel::G).Exists());
}

// Two different causes lead to the same warning: first there is no body to paint, then there is a
// body but no colour for the button.
TEST_F(ColorPickerTest, NoPaintableOrAColourWithoutEntryWarnsAndSavesNothing) {
  ColorPicker* button = MakeButton(Picked::Red);
  Frames(1);
  LogCapture log;
  button->OnClick();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No paintable car selected."));

  GenericPaintable* car = MakePaintable("Car", "car1");
  // The last entry is 8, so 9 has no colour in the map.
  button->_pickedColor = static_cast<Picked>(9);
  log.Clear();
  button->OnClick();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No paintable car selected."));
  EXPECT_EQ(MaterialColor(car->gameObject(), 0), kAuthored);
  // The store is checked after both clicks, so it covers both cases.
  EXPECT_TRUE(store.Entries().empty());
}

// Saving does not depend on the painting having worked: the default index 1 misses the only
// material, yet all three channels are stored.
TEST_F(ColorPickerTest, ColourIsSavedEvenWhenTheBodyCannotShowIt) {
  auto* car = MakeBody("Car", "car5", 1)->AddComponent<GenericPaintable>();  // index 1, one material
  ColorPicker* button = MakeButton(Picked::Magenta);
  Frames(1);
  button->OnClick();
  EXPECT_EQ(MaterialColor(car->gameObject(), 0), kAuthored);
  ExpectSaved("car5", 1.0f, 0.0f, 1.0f);
}

TEST_F(ColorPickerTest, StartReappliesASavedColourIncludingBlack) {
  // As with the loader, a saved 0, 0, 0 is a real colour and not a sign that nothing was saved.
  SaveColor("car2", 0.0f, 0.0f, 0.0f);
  GenericPaintable* car = MakePaintable("Car", "car2");
  MakeButton(Picked::Red);
  MakeButton(Picked::Blue);  // every button reapplies the same colour
  Frames(1);
  EXPECT_EQ(MaterialColor(car->gameObject(), 0), Color::Black());
}

TEST_F(ColorPickerTest, StartWithAMissingChannelLeavesTheAuthoredPaintSilently) {
  const auto keys = progress::ColorKeys("car2");
  // Red and blue are stored and green is not, so the colour counts as not saved.
  keys[0].Set(1.0f);
  keys[2].Set(1.0f);
  GenericPaintable* car = MakePaintable("Car", "car2");
  MakeButton(Picked::Red);
  LogCapture log;
  Frames(1);
  EXPECT_EQ(MaterialColor(car->gameObject(), 0), kAuthored);
  // CarColorLoader logs a line in the same situation; the button must stay silent.
  EXPECT_TRUE(log.Lines().empty());
}

// The shared keys belong to no car id. The paint saved for car1 has to survive the reset.
TEST_F(ColorPickerTest, ResetRemovesOnlyTheSharedKeys) {
  progress::kCarColorR.Set(0.5f);
  progress::kCarColorG.Set(0.5f);
  progress::kCarColorB.Set(0.5f);
  SaveColor("car1", 1.0f, 0.0f, 0.0f);
  ColorPicker* button = MakeButton(Picked::Red);
  // No frame has run yet, so the reset has to work on a button that has not started.
  ASSERT_TRUE(button->CallOperation("ResetSavedColor"));
  EXPECT_FALSE(progress::kCarColorR.Exists());
  EXPECT_FALSE(progress::kCarColorG.Exists());
  EXPECT_FALSE(progress::kCarColorB.Exists());
  ExpectSaved("car1", 1.0f, 0.0f, 0.0f);
}

}  // namespace
}  // namespace rv::garage::test
