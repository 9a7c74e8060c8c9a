#pragma once

#include <string_view>

#include "platform/core/Ref.h"

namespace rv {

/// Throws "OWNER has no FIELD" for a scene field left empty. Thrown inside a component's own step,
/// where the world catches it, logs it and tries the step again next frame.
[[noreturn]] void ThrowMissingField(std::string_view owner, std::string_view field);

/// The target of a scene field the component cannot do without (`owner` is its type name, as the
/// log shows it): a scene wired wrongly fails the step with a line naming the field, instead of a
/// null dereference, and recovers once the field is set.
template <class T>
T& Require(const Ref<T>& field, std::string_view owner, std::string_view name) {
  T* target = field.Get();
  if (target == nullptr) {
    ThrowMissingField(owner, name);
  }
  return *target;
}

}  // namespace rv
