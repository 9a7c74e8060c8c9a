#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {

/// The racing kit's map marker: once given a target car it stays above it, at the car's horizontal
/// position and `heightAbove` units over the car's height when the marker started, turning with the
/// car's heading. Drawn only by the minimap camera (its layer).
class MapMarker : public Component {
  RV_COMPONENT(MapMarker)

 public:
  float heightAbove = 25.0f;

  void SetTarget(GameObject* car);
  GameObject* Target() const;

 protected:
  void LateUpdate() override;

 private:
  Ref<GameObject> target_;
  float baseHeight_ = 0.0f;
  bool haveBase_ = false;
};

}  // namespace rv
