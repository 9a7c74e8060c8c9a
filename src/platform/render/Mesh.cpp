/*
 * Derives draw ranges, bounds and normals from a mesh's public arrays, and merges one mesh into
 * another. Draw ranges are worked out on each call, but bounds are stored and go stale when
 * positions change. AppendSubMesh refreshes them and bumps the version itself; RecalculateNormals
 * does neither.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

namespace rv {

std::vector<Mesh::SubMesh> Mesh::DrawnSubMeshes() const {
  if (!subMeshes.empty()) {
    return subMeshes;
  }
  return {SubMesh{0, static_cast<std::uint32_t>(indices.size())}};
}

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    boundsMin_ = boundsMax_ = glm::vec3(0.0f);
    return;
  }
  boundsMin_ = boundsMax_ = positions.front();
  for (const glm::vec3& p : positions) {
    boundsMin_ = glm::min(boundsMin_, p);
    boundsMax_ = glm::max(boundsMax_, p);
  }
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const std::uint32_t a = indices[i];
    const std::uint32_t b = indices[i + 1];
    const std::uint32_t c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) {
      continue;
    }
    // Clockwise seen from the front, as faces are wound in this left-handed world.
    glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    const float len = glm::length(n);
    // A triangle without area has no direction, so its vertices keep the normal they already have.
    if (len > 1e-12f) {
      n /= len;
      normals[a] = normals[b] = normals[c] = n;
    }
  }
}

void Mesh::AppendSubMesh(const Mesh& other, const glm::mat4& transform) {
  const auto base = static_cast<std::uint32_t>(positions.size());
  // The inverse transpose keeps normals perpendicular to their faces under uneven scaling; it
  // needs a transform whose linear part can be inverted.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  const bool haveColors = !colors.empty() || !other.colors.empty();
  if (haveColors && colors.size() < positions.size()) {
    colors.resize(positions.size(), glm::vec4(1.0f));
  }
  if (!other.normals.empty() && normals.size() < positions.size()) {
    normals.resize(positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
  }
  for (std::size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.0f)));
    if (!other.normals.empty()) {
      normals.push_back(glm::normalize(normalMatrix * other.normals[i]));
    }
    if (haveColors) {
      colors.push_back(i < other.colors.size() ? other.colors[i] : glm::vec4(1.0f));
    }
  }
  // An empty list stands for one range over all indices, so that range is written out before
  // another joins it. With 6 indices here and 3 appended, the list becomes {0, 6}, {6, 3}; without
  // this step the first 6 would no longer be drawn.
  if (subMeshes.empty() && !indices.empty()) {
    subMeshes.push_back({0, static_cast<std::uint32_t>(indices.size())});
  }
  SubMesh sub{static_cast<std::uint32_t>(indices.size()), static_cast<std::uint32_t>(other.indices.size())};
  for (std::uint32_t idx : other.indices) {
    indices.push_back(base + idx);
  }
  subMeshes.push_back(sub);
  RecalculateBounds();
  MarkChanged();
}

}  // namespace rv
