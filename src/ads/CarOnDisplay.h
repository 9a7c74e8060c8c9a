#pragma once

namespace rv::ads {

/// The garage as the rewarded car ad sees it: the garage position (1 to 6) of the car on display.
/// The garage is built on top of the ads, so it registers itself here while it is open instead of
/// the ads reaching up into it.
class CarOnDisplay {
 public:
  virtual ~CarOnDisplay() = default;
  virtual int GaragePositionOnDisplay() const = 0;

  /// The open garage, or nullptr.
  inline static CarOnDisplay* garage = nullptr;
};

}  // namespace rv::ads
