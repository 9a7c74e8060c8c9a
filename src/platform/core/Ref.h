#pragma once

#include <memory>
#include <type_traits>

#include "platform/core/Object.h"

namespace rv {

/// A reference to an object or component that tests as gone once its target is destroyed.
/// Scene fields that point at other objects are Refs: the target may be destroyed by a scene load
/// or by game code, and the holder must notice instead of touching freed memory.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): a null Ref reads like a null pointer
  Ref(T* target) { Reset(target); }  // NOLINT(google-explicit-constructor)
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {  // NOLINT(google-explicit-constructor)
    Reset(other.Get());
  }

  void Reset(T* target = nullptr) {
    target_ = target;
    if (target != nullptr) {
      life_ = static_cast<const Object*>(target)->life_;
    } else {
      life_.reset();
    }
  }

  /// The target, or nullptr when it was never set or has been destroyed.
  T* Get() const { return (target_ != nullptr && !life_.expired()) ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace rv
