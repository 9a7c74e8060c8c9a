/*
 * Turns an object into the id its paint is saved under, returned as an independent copy.
 */
#include "garage/CarID.h"

#include "progress/ProgressKeys.h"

namespace rv::garage {

std::string CarIdOf(const GameObject& object) {
  const CarID* id = object.GetComponent<CarID>();
  if (id == nullptr || id->carID.empty()) {
    return std::string(progress::kDefaultCarId);
  }
  return id->carID;
}

}  // namespace rv::garage
