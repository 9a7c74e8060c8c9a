#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace rv::race {

class FixedArrays {
 public:
  /// Orders objects in place by their names read as signed 64-bit decimal numbers, so that
  /// checkpoint "10" comes after "9", and returns the same array. An exchange sort: entries of equal
  /// value are never swapped. Throws std::runtime_error at the first name that is not a number (or
  /// entry that is gone), leaving the array as far ordered as it got.
  static std::vector<Ref<GameObject>>& SortArray(std::vector<Ref<GameObject>>& arr);
};

}  // namespace rv::race
