#pragma once

#include <utility>

namespace rv {

/// A member that a component copy (Instantiate) starts without: the physics state that belongs to one
/// live component (its registration, its Bullet objects), which a copy must build for itself.
template <class T>
class NotCopied {
 public:
  NotCopied() = default;
  NotCopied(const NotCopied& /*other*/) {}
  NotCopied& operator=(const NotCopied& /*other*/) { return *this; }
  NotCopied(NotCopied&&) = delete;
  NotCopied& operator=(NotCopied&&) = delete;
  ~NotCopied() = default;

  T value{};
};

}  // namespace rv
