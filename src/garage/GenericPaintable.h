#pragma once

#include <string>

#include "garage/IPaintable.h"
#include "platform/core/Component.h"

namespace rv::garage {

/// A car body that takes paint on one material of the MeshRenderer on its own object. The body's
/// materials are its own instances, so painting one car leaves other cars alone.
class GenericPaintable : public Component, public IPaintable {
  RV_COMPONENT(GenericPaintable)

 public:
  /// Which entry of the renderer's material list takes the paint.
  int materialIndex = 1;

  /// Sets that material's main colour; without a renderer, or with an index outside its list, nothing.
  void Paint(const Color& color) override;
  /// The id the body's paint is saved under (see CarIdOf).
  std::string GetCarID() const;
};

}  // namespace rv::garage
