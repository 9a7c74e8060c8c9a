#pragma once

#include "platform/core/Color.h"

namespace rv::garage {

/// Anything the colour buttons can paint.
class IPaintable {
 public:
  IPaintable() = default;
  IPaintable(const IPaintable&) = default;
  IPaintable& operator=(const IPaintable&) = default;
  virtual ~IPaintable() = default;

  virtual void Paint(const Color& color) = 0;
};

}  // namespace rv::garage
