#pragma once

#include <map>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv::garage {

class GenericPaintable;

/// One colour button of the garage: paints the car on display and remembers the colour for that car,
/// and when it starts puts the car's remembered colour back on.
class ColorPicker : public Component {
  RV_COMPONENT(ColorPicker)

 public:
  enum class PickedColor {
    Orange = 0,
    Red = 1,
    Green = 2,
    Blue = 3,
    Black = 4,
    White = 5,
    Cyan = 6,
    Magenta = 7,
    Pink = 8
  };

  static void DescribeOperations(Ops<ColorPicker>& ops);

  /// This button's colour.
  PickedColor _pickedColor = PickedColor::Orange;
  /// What each button paints. `Black` paints yellow: the players know that button by what it shows.
  inline static const std::map<PickedColor, Color> colorMap{
      {PickedColor::Orange, {1.0f, 0.5f, 0.0f, 1.0f}},
      {PickedColor::Red, {1.0f, 0.0f, 0.0f, 1.0f}},
      {PickedColor::Green, {0.0f, 1.0f, 0.0f, 1.0f}},
      {PickedColor::Blue, {0.0f, 0.0f, 1.0f, 1.0f}},
      {PickedColor::Black, {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}},
      {PickedColor::White, {1.0f, 1.0f, 1.0f, 1.0f}},
      {PickedColor::Cyan, {0.0f, 1.0f, 1.0f, 1.0f}},
      {PickedColor::Magenta, {1.0f, 0.0f, 1.0f, 1.0f}},
      {PickedColor::Pink, {1.0f, 0.0f, 0.5f, 1.0f}},
  };

  /// Optional: shown while the paint saved for the car on display is this button's colour.
  Ref<GameObject> marker;

  /// The button: paints the car on display and saves the colour under its id.
  void OnClick();
  /// Puts the remembered colour of the car on display back on, when all three channels are saved.
  void LoadSavedColor();
  /// Removes the old shared colour keys; the per-car paint stays.
  void ResetSavedColor();

 protected:
  void Start() override;
  void Update() override;

 private:
  void SaveSelectedColor(const Color& color);
  /// The body on display: the first active object with a GenericPaintable, or nullptr.
  GenericPaintable* FindActivePaintable() const;
};

}  // namespace rv::garage
