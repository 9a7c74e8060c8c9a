/*
 * Keeps a triangle mesh and lends it to the physics world by pointer.
 */
#include "platform/physics/MeshCollider.h"

#include <utility>

namespace rv {

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // The pointers Shape() hands out never change, so only this count reveals new contents.
  ++version_;
}

ColliderShape MeshCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Mesh;
  shape.vertices = &vertices_;
  shape.indices = &indices_;
  shape.meshVersion = version_;
  return shape;
}

}  // namespace rv
