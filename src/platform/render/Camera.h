#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Layers.h"

namespace rv {

/// A view into the scene from its object's position, looking along its forward axis (+Z) with its
/// up axis up. Every active, enabled camera draws, in order of `depth` (ties in creation order),
/// into its own part of the screen; later cameras draw over earlier ones.
class Camera : public Component {
  RV_COMPONENT(Camera)

 public:
  /// What the camera does with its viewport before it draws.
  enum class ClearFlags {
    Skybox,      ///< the scene's sky gradient, and the depth
    SolidColor,  ///< `backgroundColor`, and the depth
    Depth,       ///< only the depth: draws over what earlier cameras drew
    Nothing,
  };
  /// A part of the screen as fractions of its size, (0, 0) bottom left.
  struct ViewportRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
  };

  /// Vertical field of view in degrees, usually 60.
  float fieldOfView = 60.0f;
  /// On a viewport narrower than this (width over height), the vertical field widens so that the
  /// view is as wide as it is at this shape: a portrait screen then sees the subject whole, with more
  /// above and below it. 0 keeps the vertical field on every shape.
  float fitAspect = 0.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  /// Half the view's height in world units, when orthographic.
  float orthographicSize = 5.0f;
  /// The layers it draws: bit n is layer n.
  std::uint32_t cullingMask = Layers::kEverything;
  float depth = 0.0f;
  ViewportRect rect;
  ClearFlags clearFlags = ClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

  /// Whether objects of `layer` are drawn by this camera.
  bool Sees(int layer) const { return (cullingMask & Layers::Mask(layer)) != 0; }

  /// World to camera space: the camera at the origin looking along +Z (left-handed, as the world).
  glm::mat4 ViewMatrix() const;
  /// Camera space to clip space for a viewport of that width over height.
  glm::mat4 ProjectionMatrix(float aspect) const;
  /// The vertical field of view in degrees drawn on a viewport of that width over height.
  float VerticalFieldOfView(float aspect) const;

  /// The first active, enabled camera tagged "MainCamera" in creation order; nullptr when none is.
  static Camera* Main(World& world);
  /// Every active, enabled camera in drawing order.
  static std::vector<Camera*> DrawOrder(World& world);
};

}  // namespace rv
