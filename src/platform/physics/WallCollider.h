#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/PhysicsCollider.h"

namespace rv {

/// A wall standing on a line of points (its foot, in the object's axes, times its scale): one solid
/// box per stretch between two points, `height` tall and `thickness` deep, its face on the line and
/// its depth to one side. Boxes meet boxes far more cheaply than they meet triangles, so a car that
/// runs along a wall costs little more than one on an open road. Static only, like a mesh: on a body
/// it is ignored with a warning; fewer than two points or a point that is not a number is refused
/// with an error and collides with nothing. A body meeting a wall slides along its face, level, and
/// loses speed along it as `scrub` and `rubDrag` say.
class WallCollider : public PhysicsCollider {
  RV_COMPONENT(WallCollider)

 public:
  /// The side of the line, looking along it from the first point, that the wall's depth goes to.
  enum class Back { Left, Right };

  float height = 2.0f;
  float thickness = 0.5f;
  Back back = Back::Right;
  /// What a body pressed against the wall loses of its speed along it, taken off at its centre so
  /// that the loss turns it not at all. `scrub` times the push (the contact's impulse, as a change of
  /// the body's speed), as friction would take it. And `rubDrag`, the share of the speed along the wall
  /// lost per second of a rub: in full once the body has been pressed for `rubRampSeconds` and while
  /// the press is as hard as the body's weight, less as the square of a lighter press. Both 0, the
  /// default: the wall is as slippery as the body's own friction makes it.
  float scrub = 0.0f;
  float rubDrag = 0.0f;
  float rubRampSeconds = 0.0f;

  /// Takes effect at the next physics step.
  void SetFoot(std::vector<glm::vec3> points);
  const std::vector<glm::vec3>& Foot() const { return foot_; }
  ColliderShape Shape() const override;
  std::pair<const void*, std::size_t> ShapeFields() const override;

 private:
  std::vector<glm::vec3> foot_;
  std::uint64_t version_ = 0;
};

}  // namespace rv
