#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/physics/PhysicsCollider.h"

namespace rv {

/// A static triangle mesh (roads, ramps, banked turns) in the object's axes, times its scale. Static
/// only: on a body it is ignored with a warning. A mesh with indices out of range, a count that is not
/// a multiple of three or no triangle at all is refused with an error and collides with nothing.
class MeshCollider : public PhysicsCollider {
  RV_COMPONENT(MeshCollider)

 public:
  /// Three indices per triangle into `vertices`. Takes effect at the next physics step.
  void SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
  const std::vector<glm::vec3>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }

  ColliderShape Shape() const override;

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<std::uint32_t> indices_;
  std::uint64_t version_ = 0;
};

}  // namespace rv
