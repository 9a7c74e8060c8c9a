#pragma once

#include <string>

#include "platform/core/Component.h"

namespace rv::garage {

/// Names a car body, so that its paint is remembered per car: bodies of the same car in different
/// scenes carry the same id and so show the same paint.
class CarID : public Component {
  RV_COMPONENT(CarID)

 public:
  /// Left empty, the body shares the paint of every other body without an id ("DefaultCar").
  std::string carID;
};

/// The id whose keys hold the paint of the body on `object`: the carID of its CarID, or "DefaultCar"
/// when it has no CarID or the id is unset.
std::string CarIdOf(const GameObject& object);

}  // namespace rv::garage
