/*
 * Gathers flat-coloured triangles into one list per sub-mesh and turns the lists into a single
 * drawable mesh. The solids work out corner points and hand their faces to the FacingAway methods,
 * which pick the winding and pass them to Triangle; AddTransformed is where points enter a list,
 * and Append calls it directly. Sub-mesh, colour and transform are shared state read when a
 * triangle is added, so they must be set before the shapes they apply to. Build only reads the
 * lists.
 */
#include "content/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace rv::content {

namespace {

// A well-mixed number in [-1, 1] for (seed, index): the same shape every run and on every machine.
float Hash(unsigned seed, unsigned index) {
  std::uint32_t h = seed * 0x9E3779B9u + index * 0x85EBCA6Bu + 0x165667B1u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // The low 16 bits run from 0 to 65535, so the result runs from -1 to 65535 / 32767.5 - 1 = 1.
  return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}

}  // namespace

glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  // The cross product's length is twice the triangle's area; corners that coincide or lie on one
  // line would otherwise divide by zero.
  return len > 1e-12f ? n / len : glm::vec3(0.0f);
}

Color Shaded(const Color& color, float shade) {
  return {color.r * shade, color.g * shade, color.b * shade, color.a};
}

// One part exists even when 0 is asked for: on an empty list, size() - 1 in SetSubMesh would wrap
// round to a huge index.
MeshBuilder::MeshBuilder(std::size_t subMeshCount) : parts_(std::max<std::size_t>(subMeshCount, 1)) {}

void MeshBuilder::SetSubMesh(std::size_t index) {
  current_ = std::min(index, parts_.size() - 1);
}

void MeshBuilder::SetTransform(const glm::mat4& transform) {
  transform_ = transform;
  // A negative determinant means the transform flips handedness: scaling by (-1, 1, 1) gives -1,
  // while mirroring two axes gives +1 and needs no swap.
  mirrored_ = glm::determinant(glm::mat3(transform)) < 0.0f;
}

void MeshBuilder::AddTransformed(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                 const glm::vec4& color) {
  const glm::vec3 ta(transform_ * glm::vec4(a, 1.0f));
  const glm::vec3 tb(transform_ * glm::vec4(b, 1.0f));
  const glm::vec3 tc(transform_ * glm::vec4(c, 1.0f));
  Part& part = parts_[current_];
  // A mirror turns clockwise into anticlockwise: swapping two corners turns it back.
  if (mirrored_) {
    part.positions.insert(part.positions.end(), {ta, tc, tb});
  } else {
    part.positions.insert(part.positions.end(), {ta, tb, tc});
  }
  // One colour per corner keeps colors as long as positions; Build reads both with the same index.
  part.colors.insert(part.colors.end(), 3, color);
}

void MeshBuilder::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  AddTransformed(a, b, c, color_);
}

void MeshBuilder::Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void MeshBuilder::TriangleFacingAway(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                     const glm::vec3& behind) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  // A positive dot product means the normal already points away from `behind`. For (0,0,0),
  // (1,0,0), (0,0,1) the normal is (0,-1,0); with `behind` at (0,-1,0) the dot is -1, so two
  // corners are swapped and the face looks up. The test precedes the transform, so `behind`
  // belongs in the corners' own space.
  if (glm::dot(n, (a + b + c) / 3.0f - behind) >= 0.0f) {
    Triangle(a, b, c);
  } else {
    Triangle(a, c, b);
  }
}

void MeshBuilder::QuadFacingAway(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                 const glm::vec3& d, const glm::vec3& behind) {
  // Judged on the whole quad (Newell's normal), so that a thin sliver half of it cannot tip the choice.
  const glm::vec3 n = glm::cross(c - a, d - b);
  if (glm::dot(n, (a + b + c + d) * 0.25f - behind) >= 0.0f) {
    Quad(a, b, c, d);
  } else {
    // Swapping b and d reverses the winding but keeps the split along a-c, so a bent quad folds
    // the same way.
    Quad(a, d, c, b);
  }
}

void MeshBuilder::PolygonFacingAway(const std::vector<glm::vec3>& points, const glm::vec3& behind) {
  if (points.size() < 3) {
    return;
  }
  glm::vec3 n(0.0f);
  glm::vec3 centre(0.0f);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The sum over the closed loop is the normal scaled by twice the area. The origin's share
    // cancels out, so the polygon's position does not matter.
    n += glm::cross(points[i], points[(i + 1) % points.size()]);
    centre += points[i];
  }
  centre /= static_cast<float>(points.size());
  // Newell's sum points the way cross(b - a, c - a) of the fan's triangles does, in the given order.
  const bool keepOrder = glm::dot(n, centre - behind) >= 0.0f;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    if (keepOrder) {
      Triangle(points[0], points[i], points[i + 1]);
    } else {
      Triangle(points[0], points[i + 1], points[i]);
    }
  }
}

void MeshBuilder::Box(const glm::vec3& min, const glm::vec3& max) {
  const glm::vec3 lo = glm::min(min, max);
  const glm::vec3 hi = glm::max(min, max);
  const glm::vec3 mid = (lo + hi) * 0.5f;
  auto corner = [&](int x, int y, int z) {
    return glm::vec3(x != 0 ? hi.x : lo.x, y != 0 ? hi.y : lo.y, z != 0 ? hi.z : lo.z);
  };
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      std::array<glm::vec3, 4> q;
      for (int k = 0; k < 4; ++k) {
        // Walk the face's four corners round its edge.
        const int u = (k == 1 || k == 2) ? 1 : 0;
        // k = 0 to 3 gives (u, v) = (0,0), (1,0), (1,1), (0,1). The walk turns the same way for
        // both sides of an axis, so QuadFacingAway has to settle the winding.
        const int v = (k >= 2) ? 1 : 0;
        int c[3];
        c[axis] = side;
        c[(axis + 1) % 3] = u;
        c[(axis + 2) % 3] = v;
        q[static_cast<std::size_t>(k)] = corner(c[0], c[1], c[2]);
      }
      QuadFacingAway(q[0], q[1], q[2], q[3], mid);
    }
  }
}

void MeshBuilder::Frustum(const glm::vec3& base, float height, float bottom, float top, int sides,
                          float angle) {
  sides = std::max(sides, 3);
  const glm::vec3 up(0.0f, height, 0.0f);
  const glm::vec3 inside = base + up * 0.5f;
  std::vector<glm::vec3> low;
  std::vector<glm::vec3> high;
  for (int i = 0; i < sides; ++i) {
    const float a = angle + 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
    const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
    low.push_back(base + dir * bottom);
    high.push_back(base + up + dir * top);
  }
  // A top this narrow counts as a point: each side becomes one triangle and the top cap is
  // dropped. Six sides give 6 + 4 = 10 triangles for a cone and 12 + 4 + 4 = 20 for a frustum.
  const bool cone = top <= 1e-5f;
  for (int i = 0; i < sides; ++i) {
    const auto j = static_cast<std::size_t>(i);
    // Wrapping to the first corner, instead of computing one at a full turn, leaves no rounding
    // gap at the seam.
    const auto k = static_cast<std::size_t>((i + 1) % sides);
    if (cone) {
      TriangleFacingAway(low[j], low[k], base + up, inside);
    } else {
      QuadFacingAway(low[j], low[k], high[k], high[j], inside);
    }
  }
  PolygonFacingAway(low, inside);
  if (!cone) {
    PolygonFacingAway(high, inside);
  }
}

void MeshBuilder::Ball(const glm::vec3& centre, const glm::vec3& radii, float bumps, unsigned seed) {
  constexpr float p = 1.618034f;
  const std::array<glm::vec3, 12> corners = {{{-1, p, 0},
                                              {1, p, 0},
                                              {-1, -p, 0},
                                              {1, -p, 0},
                                              {0, -1, p},
                                              {0, 1, p},
                                              {0, -1, -p},
                                              {0, 1, -p},
                                              {p, 0, -1},
                                              {p, 0, 1},
                                              {-p, 0, -1},
                                              {-p, 0, 1}}};
  constexpr std::array<std::array<int, 3>, 20> faces = {
      {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
       {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
       {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}}};
  std::array<glm::vec3, 12> points;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // With bumps at 0.3 the factor lies between 0.7 and 1.3. It is worked out once per corner, so
    // the faces that meet there share the moved point and the surface stays closed.
    const float r = 1.0f + bumps * Hash(seed, static_cast<unsigned>(i));
    points[i] = centre + glm::normalize(corners[i]) * radii * r;
  }
  for (const auto& f : faces) {
    TriangleFacingAway(points[static_cast<std::size_t>(f[0])], points[static_cast<std::size_t>(f[1])],
                       points[static_cast<std::size_t>(f[2])], centre);
  }
}

void MeshBuilder::Loft(const std::vector<std::vector<glm::vec3>>& rings,
                       const std::function<std::size_t(std::size_t, std::size_t)>& sideSubMesh) {
  if (rings.size() < 2 || rings.front().size() < 3) {
    return;
  }
  const std::size_t n = rings.front().size();
  auto centreOf = [](const std::vector<glm::vec3>& ring) {
    glm::vec3 c(0.0f);
    for (const glm::vec3& p : ring) {
      c += p;
    }
    return c / static_cast<float>(ring.size());
  };
  // The loop below changes current_ for each face, so the caller's choice is kept for the caps and
  // put back before they are made.
  const std::size_t capSubMesh = current_;
  for (std::size_t s = 0; s + 1 < rings.size(); ++s) {
    const std::vector<glm::vec3>& a = rings[s];
    const std::vector<glm::vec3>& b = rings[s + 1];
    // A ring of another size has no matching edges; the sections touching it are left out instead
    // of reading past its end.
    if (a.size() != n || b.size() != n) {
      continue;
    }
    // Each section is judged from the middle of its own two rings, so faces still look outward
    // where the tube bends.
    const glm::vec3 inside = (centreOf(a) + centreOf(b)) * 0.5f;
    for (std::size_t e = 0; e < n; ++e) {
      const std::size_t f = (e + 1) % n;
      SetSubMesh(sideSubMesh ? sideSubMesh(s, e) : capSubMesh);
      QuadFacingAway(a[e], b[e], b[f], a[f], inside);
    }
  }
  SetSubMesh(capSubMesh);
  // Seen from the neighbouring ring's centre, each cap looks out of the tube. Two rings of four
  // points make 8 + 2 + 2 = 12 triangles.
  PolygonFacingAway(rings.front(), centreOf(rings[1]));
  PolygonFacingAway(rings.back(), centreOf(rings[rings.size() - 2]));
}

void MeshBuilder::Append(const Mesh& mesh, const glm::mat4& transform) {
  const glm::mat4 saved = transform_;
  const std::size_t savedSub = current_;
  // The mesh's points go through `transform` first, then the one already set. Mirroring is judged
  // on the product, so two mirrors cancel out.
  SetTransform(saved * transform);
  const std::vector<Mesh::SubMesh> subs = mesh.DrawnSubMeshes();
  for (std::size_t s = 0; s < subs.size(); ++s) {
    SetSubMesh(s);
    // Keeps the range within the existing indices; the loop condition then drops an incomplete
    // last triangle.
    const std::size_t end =
        std::min<std::size_t>(subs[s].firstIndex + subs[s].indexCount, mesh.indices.size());
    for (std::size_t i = subs[s].firstIndex; i + 3 <= end; i += 3) {
      const std::uint32_t ia = mesh.indices[i];
      const std::uint32_t ib = mesh.indices[i + 1];
      const std::uint32_t ic = mesh.indices[i + 2];
      if (ia >= mesh.positions.size() || ib >= mesh.positions.size() || ic >= mesh.positions.size()) {
        continue;
      }
      // The first corner's colour is used for all three, so blended source colours come out flat.
      const glm::vec4 color = ia < mesh.colors.size() ? mesh.colors[ia] : color_;
      AddTransformed(mesh.positions[ia], mesh.positions[ib], mesh.positions[ic], color);
    }
  }
  // Restoring through SetTransform brings mirrored_ back along with the matrix.
  SetTransform(saved);
  current_ = savedSub;
}

std::size_t MeshBuilder::TriangleCount() const {
  std::size_t n = 0;
  for (const Part& p : parts_) {
    n += p.positions.size() / 3;
  }
  return n;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
  auto mesh = std::make_shared<Mesh>(std::move(name));
  std::size_t total = 0;
  for (const Part& p : parts_) {
    total += p.positions.size();
  }
  mesh->positions.reserve(total);
  mesh->normals.reserve(total);
  mesh->colors.reserve(total);
  mesh->indices.reserve(total);
  for (const Part& p : parts_) {
    // The start is noted before the corners are added and the count taken after: parts of 2 and 1
    // triangles give (0, 6) and (6, 3), and an empty part gets a count of 0.
    Mesh::SubMesh sub{static_cast<std::uint32_t>(mesh->indices.size()), 0};
    for (std::size_t i = 0; i + 2 < p.positions.size(); i += 3) {
      // Taken from corners that are already transformed, so uneven scaling needs no separate
      // correction of the normals.
      const glm::vec3 n = FaceNormal(p.positions[i], p.positions[i + 1], p.positions[i + 2]);
      for (std::size_t k = 0; k < 3; ++k) {
        mesh->indices.push_back(static_cast<std::uint32_t>(mesh->positions.size()));
        mesh->positions.push_back(p.positions[i + k]);
        mesh->normals.push_back(n);
        mesh->colors.push_back(p.colors[i + k]);
      }
    }
    sub.indexCount = static_cast<std::uint32_t>(mesh->indices.size()) - sub.firstIndex;
    mesh->subMeshes.push_back(sub);
  }
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace rv::content
