/*
 * Sorts numbered scene objects by parsing their names afresh for each comparison.
 */
#include "race/FixedArrays.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "race/DecimalName.h"

namespace rv::race {
namespace {

std::int64_t NameValue(const Ref<GameObject>& entry) {
  const GameObject* object = entry.Get();
  if (object == nullptr) {
    throw std::runtime_error("SortArray: an entry is missing or destroyed");
  }
  const std::optional<std::int64_t> value = DecimalName::Read<std::int64_t>(object->Name());
  if (!value) {
    throw std::runtime_error("SortArray: object name '" + object->Name() + "' is not a decimal number");
  }
  return *value;
}

}  // namespace

std::vector<Ref<GameObject>>& FixedArrays::SortArray(std::vector<Ref<GameObject>>& arr) {
  const std::size_t n = arr.size();
  // Written as i + 1 < n because n - 1 would wrap for an empty array. With fewer than two entries
  // no name is read, so a bad one goes unnoticed.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      // Names 10, 9, 2 become 9, 10, 2, then 2, 10, 9, and the next pass gives 2, 9, 10.
      if (NameValue(arr[i]) > NameValue(arr[j])) {
        std::swap(arr[i], arr[j]);
      }
    }
  }
  return arr;
}

}  // namespace rv::race
