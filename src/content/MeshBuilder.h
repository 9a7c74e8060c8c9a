#pragma once

#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/render/Mesh.h"

namespace rv::content {

/// Collects the triangles of one flat-shaded low-poly Mesh. Every triangle gets three vertices of its
/// own, its face normal and the current colour, in the sub-mesh current when it is added; points pass
/// through the current transform first (a mirroring transform keeps faces facing out).
///
/// Faces are wound clockwise seen from the front, as everywhere in this world: the face normal is
/// cross(b - a, c - a). The "FacingAway" variants take the points in either order and turn the face
/// so that its front looks away from a point behind it, which is how the solids below are made.
class MeshBuilder {
 public:
  explicit MeshBuilder(std::size_t subMeshCount = 1);

  std::size_t SubMeshCount() const { return parts_.size(); }
  /// Where the next faces go; an index past the end is clamped to the last sub-mesh.
  void SetSubMesh(std::size_t index);
  std::size_t CurrentSubMesh() const { return current_; }
  void SetColor(const Color& color) { color_ = glm::vec4(color.r, color.g, color.b, color.a); }
  /// Applied to every point added from now on (object space of the pieces to the mesh's space).
  void SetTransform(const glm::mat4& transform);
  const glm::mat4& Transform() const { return transform_; }

  /// Clockwise seen from the front.
  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  /// a, b, c, d clockwise seen from the front; split along a-c.
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);
  void TriangleFacingAway(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                          const glm::vec3& behind);
  void QuadFacingAway(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                      const glm::vec3& behind);
  /// A convex polygon given in order round its edge (either way), as a fan from its first point.
  void PolygonFacingAway(const std::vector<glm::vec3>& points, const glm::vec3& behind);

  // --- closed solids (each one a closed surface facing out) ---
  void Box(const glm::vec3& min, const glm::vec3& max);
  /// An upright prism, frustum or cone about +Y: `sides` corners (at least 3) starting at `angle`
  /// radians from +X, radius `bottom` at the base and `top` (0: a point) at `height` above it.
  void Frustum(const glm::vec3& base, float height, float bottom, float top, int sides, float angle = 0.0f);
  /// A twenty-sided ball of those radii; `bumps` (0 to ~0.3) moves each corner in or out by up to that
  /// share of its radius, the same way for the same `seed`, for rocks and crowns of leaves.
  void Ball(const glm::vec3& centre, const glm::vec3& radii, float bumps = 0.0f, unsigned seed = 0);
  /// A closed tube through `rings` (two or more, each a convex ring of the same number of points, in
  /// the same turning order), capped at both ends. `sideSubMesh(section, edge)` picks the sub-mesh of
  /// the side face between ring `section` and the next along ring edge `edge` (from point edge to
  /// edge + 1); without it every face goes to the current sub-mesh. Caps use the current sub-mesh.
  void Loft(const std::vector<std::vector<glm::vec3>>& rings,
            const std::function<std::size_t(std::size_t section, std::size_t edge)>& sideSubMesh = {});

  /// Copies every triangle of `mesh` (its sub-mesh i into sub-mesh i here, clamped), moved by
  /// `transform` and then the current transform; the mesh's own colours when it has them, else the
  /// current colour.
  void Append(const Mesh& mesh, const glm::mat4& transform = glm::mat4(1.0f));

  std::size_t TriangleCount() const;
  /// The mesh: one sub-mesh entry per sub-mesh of the builder (empty ones too, so that sub-mesh i
  /// always pairs with material i), face normals, colours and bounds.
  std::shared_ptr<Mesh> Build(std::string name) const;

 private:
  struct Part {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;
  };
  void AddTransformed(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& color);

  std::vector<Part> parts_;
  std::size_t current_ = 0;
  glm::vec4 color_{1.0f};
  glm::mat4 transform_{1.0f};
  bool mirrored_ = false;
};

/// Face normal of a clockwise triangle, unit length (zero for a degenerate one).
glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

/// A colour times `shade` in red, green and blue (alpha kept).
Color Shaded(const Color& color, float shade);

}  // namespace rv::content
