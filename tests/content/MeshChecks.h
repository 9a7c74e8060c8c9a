#pragma once

// Checks on the shape of meshes, written from the geometry alone (not from how the builders work), so
// that a builder that winds a face the wrong way or leaves a hole is caught.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/render/Mesh.h"

namespace rv::test {

/// One closed part of a mesh: the triangles joined to each other through shared edges.
struct MeshPart {
  std::vector<std::size_t> triangles;
  /// Every edge is met once in each direction by the part's faces: no hole, no face turned over
  /// against its neighbours.
  bool closed = false;
  /// Enclosed volume from the faces as wound (positive when the faces look outward).
  double volume = 0.0;
};

namespace detail {

inline std::tuple<long, long, long> Key(const glm::vec3& p) {
  // Corners that are the same point come out of the same arithmetic; a tenth of a millimetre absorbs
  // the last bit of a transform.
  return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

inline std::size_t Find(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

}  // namespace detail

/// Splits the mesh into parts joined by shared edges (corners welded by position) and judges each one.
inline std::vector<MeshPart> MeshParts(const Mesh& mesh) {
  std::map<std::tuple<long, long, long>, std::size_t> ids;
  auto id = [&](std::uint32_t index) {
    return ids.try_emplace(detail::Key(mesh.positions[index]), ids.size()).first->second;
  };
  const std::size_t triangles = mesh.indices.size() / 3;
  std::vector<std::array<std::size_t, 3>> corners(triangles);
  for (std::size_t t = 0; t < triangles; ++t) {
    for (std::size_t k = 0; k < 3; ++k) {
      corners[t][k] = id(mesh.indices[3 * t + k]);
    }
  }
  // Triangles sharing an edge (either way round) belong to the same part.
  std::vector<std::size_t> parent(triangles);
  std::iota(parent.begin(), parent.end(), 0);
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> firstOnEdge;
  for (std::size_t t = 0; t < triangles; ++t) {
    for (std::size_t k = 0; k < 3; ++k) {
      std::size_t a = corners[t][k];
      std::size_t b = corners[t][(k + 1) % 3];
      auto [it, added] = firstOnEdge.try_emplace({std::min(a, b), std::max(a, b)}, t);
      if (!added) {
        parent[detail::Find(parent, t)] = detail::Find(parent, it->second);
      }
    }
  }
  std::map<std::size_t, MeshPart> parts;
  for (std::size_t t = 0; t < triangles; ++t) {
    parts[detail::Find(parent, t)].triangles.push_back(t);
  }
  std::vector<MeshPart> out;
  for (auto& [root, part] : parts) {
    std::map<std::pair<std::size_t, std::size_t>, int> directed;
    double volume = 0.0;
    for (std::size_t t : part.triangles) {
      for (std::size_t k = 0; k < 3; ++k) {
        ++directed[{corners[t][k], corners[t][(k + 1) % 3]}];
      }
      const glm::dvec3 a = mesh.positions[mesh.indices[3 * t]];
      const glm::dvec3 b = mesh.positions[mesh.indices[3 * t + 1]];
      const glm::dvec3 c = mesh.positions[mesh.indices[3 * t + 2]];
      volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    bool closed = true;
    for (const auto& [edge, count] : directed) {
      auto back = directed.find({edge.second, edge.first});
      closed = closed && back != directed.end() && back->second == count;
    }
    part.closed = closed;
    part.volume = volume;
    out.push_back(std::move(part));
  }
  return out;
}

/// Empty when every part of the mesh is closed and faces outward; otherwise what is wrong.
inline std::string ClosedOutwardProblem(const Mesh& mesh) {
  if (mesh.indices.empty()) {
    return "no triangles";
  }
  std::vector<MeshPart> parts = MeshParts(mesh);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i].closed) {
      return "part " + std::to_string(i) + " of " + std::to_string(parts.size()) + " is open";
    }
    if (!(parts[i].volume > 1e-6)) {
      return "part " + std::to_string(i) + " faces inward (volume " + std::to_string(parts[i].volume) + ")";
    }
  }
  return {};
}

/// Face normal of triangle t from its clockwise winding.
inline glm::vec3 WoundNormal(const Mesh& mesh, std::size_t t) {
  const glm::vec3 a = mesh.positions[mesh.indices[3 * t]];
  const glm::vec3 b = mesh.positions[mesh.indices[3 * t + 1]];
  const glm::vec3 c = mesh.positions[mesh.indices[3 * t + 2]];
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  return len > 0.0f ? n / len : n;
}

/// Triangles of one sub-mesh.
inline std::vector<std::size_t> SubMeshTriangles(const Mesh& mesh, std::size_t sub) {
  std::vector<std::size_t> out;
  const std::vector<Mesh::SubMesh> subs = mesh.DrawnSubMeshes();
  if (sub >= subs.size()) {
    return out;
  }
  for (std::uint32_t i = subs[sub].firstIndex; i + 3 <= subs[sub].firstIndex + subs[sub].indexCount; i += 3) {
    out.push_back(i / 3);
  }
  return out;
}

}  // namespace rv::test
