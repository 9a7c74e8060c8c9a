#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rv {

/// Triangles to draw, shared by every renderer that shows them (`std::shared_ptr<const Mesh>`).
/// Positions are in the object's local space; each sub-mesh is drawn with the material of the same
/// index on the renderer, so one car body can carry paint, glass and tyres as separate entries.
/// Meshes are flat-shaded low-poly models: a vertex belongs to one face, so normals are per face.
class Mesh {
 public:
  struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
  };

  explicit Mesh(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  std::vector<glm::vec3> positions;
  /// One per position; empty means the renderer takes each triangle's face normal.
  std::vector<glm::vec3> normals;
  /// One per position, multiplied with the material colour; empty counts as white.
  std::vector<glm::vec4> colors;
  std::vector<std::uint32_t> indices;
  /// Empty means one sub-mesh over all indices.
  std::vector<SubMesh> subMeshes;

  std::size_t TriangleCount() const { return indices.size() / 3; }
  /// The sub-meshes as drawn: `subMeshes`, or one over every index when it is empty.
  std::vector<SubMesh> DrawnSubMeshes() const;

  /// Local bounding box, for culling; recomputed by RecalculateBounds.
  glm::vec3 BoundsMin() const { return boundsMin_; }
  glm::vec3 BoundsMax() const { return boundsMax_; }
  void RecalculateBounds();
  /// Face normals for every triangle's vertices (vertices shared by faces get the last face's).
  void RecalculateNormals();

  /// Appends another mesh's triangles as one new sub-mesh, moved by `transform`.
  void AppendSubMesh(const Mesh& other, const glm::mat4& transform = glm::mat4(1.0f));

  /// Bumped by whoever changes the mesh after it was first drawn, so the renderer uploads it again.
  std::uint64_t Version() const { return version_; }
  void MarkChanged() { ++version_; }

 private:
  std::string name_;
  glm::vec3 boundsMin_{0.0f};
  glm::vec3 boundsMax_{0.0f};
  std::uint64_t version_ = 0;
};

}  // namespace rv
