#include "platform/render/GpuMeshCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv {

namespace {

/// What one vertex costs the GPU: 20 bytes. llvmpipe is bound by vertex work, so normals and colours
/// travel as normalised bytes; flat-shaded faces need no more precision than that.
struct Vertex {
  float position[3];
  std::int8_t normal[4];
  std::uint8_t color[4];
};
static_assert(sizeof(Vertex) == 20, "the vertex layout below assumes a packed 20-byte vertex");

constexpr std::uint32_t kNoVertex = std::numeric_limits<std::uint32_t>::max();

std::int8_t PackSigned(float v) {
  return static_cast<std::int8_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f));
}

std::uint8_t PackUnsigned(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void SetNormal(Vertex& v, glm::vec3 n) {
  const float len = glm::length(n);
  n = len > 1e-6f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
  v.normal[0] = PackSigned(n.x);
  v.normal[1] = PackSigned(n.y);
  v.normal[2] = PackSigned(n.z);
  v.normal[3] = 0;
}

glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // Faces are clockwise seen from the front in this left-handed world (see Mesh.h).
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  return len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

GpuMeshCache::~GpuMeshCache() = default;

const GpuMesh* GpuMeshCache::Resolve(const std::shared_ptr<const Mesh>& mesh) {
  if (mesh == nullptr) {
    return nullptr;
  }
  std::unique_ptr<Entry>& slot = entries_[mesh.get()];
  if (slot == nullptr) {
    slot = std::make_unique<Entry>();
  }
  Entry& entry = *slot;
  // The same address can belong to a new mesh once the old one is freed: the control block tells.
  const bool sameMesh =
      !entry.source.owner_before(mesh) && !mesh.owner_before(entry.source) && !entry.source.expired();
  if (sameMesh && entry.version == mesh->Version() && (entry.gpu.vao != 0 || entry.queued)) {
    return &entry.gpu;
  }
  entry.source = mesh;
  entry.version = mesh->Version();
  Describe(*mesh, entry.gpu);
  if (!entry.queued) {
    entry.queued = true;
    pending_.push_back({mesh, &entry});
  }
  return &entry.gpu;
}

void GpuMeshCache::Describe(const Mesh& mesh, GpuMesh& gpu) {
  gpu.subMeshes.clear();
  gpu.boundsMin = gpu.boundsMax = glm::vec3(0.0f);
  gpu.drawable = false;
  if (mesh.positions.empty()) {
    return;
  }
  gpu.boundsMin = gpu.boundsMax = mesh.positions.front();
  for (const glm::vec3& p : mesh.positions) {
    gpu.boundsMin = glm::min(gpu.boundsMin, p);
    gpu.boundsMax = glm::max(gpu.boundsMax, p);
  }
  const auto total = static_cast<std::uint32_t>(mesh.indices.size());
  for (Mesh::SubMesh sub : mesh.DrawnSubMeshes()) {
    // A range past the end of the indices draws what exists of it; a partial triangle is dropped.
    sub.firstIndex = std::min(sub.firstIndex, total);
    sub.indexCount = std::min(sub.indexCount, total - sub.firstIndex);
    sub.indexCount -= sub.indexCount % 3;
    gpu.subMeshes.push_back(sub);
    gpu.drawable = gpu.drawable || sub.indexCount > 0;
  }
}

void GpuMeshCache::UploadPending() {
  for (Pending& p : pending_) {
    p.entry->queued = false;
    Upload(*p.mesh, p.entry->gpu);
    ++uploads_;
  }
  pending_.clear();
}

void GpuMeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
  const std::size_t count = mesh.positions.size();
  std::vector<Vertex> vertices(count);
  const bool haveNormals = mesh.normals.size() == count;
  for (std::size_t i = 0; i < count; ++i) {
    Vertex& v = vertices[i];
    v.position[0] = mesh.positions[i].x;
    v.position[1] = mesh.positions[i].y;
    v.position[2] = mesh.positions[i].z;
    SetNormal(v, haveNormals ? mesh.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
    v.color[0] = PackUnsigned(c.r);
    v.color[1] = PackUnsigned(c.g);
    v.color[2] = PackUnsigned(c.b);
    v.color[3] = PackUnsigned(c.a);
  }

  std::vector<std::uint32_t> indices = mesh.indices;
  // An index past the vertices would make the GPU read outside the buffer: such a triangle is
  // drawn as nothing (all three corners on vertex 0) so that the ranges keep their offsets.
  for (std::uint32_t& index : indices) {
    if (index >= count) {
      index = 0;
    }
  }
  std::vector<bool> seen(count, false);
  std::vector<std::uint32_t> nextCopy(count, kNoVertex);  // further copies of a vertex, chained
  for (const Mesh::SubMesh& sub : gpu.subMeshes) {
    for (std::uint32_t t = sub.firstIndex; t + 3 <= sub.firstIndex + sub.indexCount; t += 3) {
      std::uint32_t* tri = &indices[t];
      if (mesh.indices[t] >= count || mesh.indices[t + 1] >= count || mesh.indices[t + 2] >= count) {
        tri[0] = tri[1] = tri[2] = 0;
        continue;
      }
      if (haveNormals) {
        continue;
      }
      // Without authored normals every face gets its own: a corner shared by faces that point
      // different ways is split into one vertex per direction, so the faces stay flat.
      const glm::vec3 n = FaceNormal(mesh.positions[tri[0]], mesh.positions[tri[1]], mesh.positions[tri[2]]);
      Vertex probe{};
      SetNormal(probe, n);
      for (int k = 0; k < 3; ++k) {
        std::uint32_t v = tri[k];
        if (!seen[v]) {
          seen[v] = true;
          SetNormal(vertices[v], n);
          continue;
        }
        std::uint32_t found = kNoVertex;
        for (std::uint32_t c = v; c != kNoVertex; c = nextCopy[c]) {
          if (std::equal(std::begin(probe.normal), std::end(probe.normal), std::begin(vertices[c].normal))) {
            found = c;
            break;
          }
        }
        if (found == kNoVertex) {
          found = static_cast<std::uint32_t>(vertices.size());
          Vertex copy = vertices[v];
          SetNormal(copy, n);
          vertices.push_back(copy);
          seen.push_back(true);
          nextCopy.push_back(nextCopy[v]);
          nextCopy[v] = found;
        }
        tri[k] = found;
      }
    }
  }

  const bool shortIndices = vertices.size() <= 0xFFFFu;
  gpu.indexType = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  gpu.indexSize = shortIndices ? 2u : 4u;
  if (gpu.vao == 0) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  if (shortIndices) {
    std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow.size() * sizeof(std::uint16_t)),
                 narrow.data(), GL_STATIC_DRAW);
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GpuMeshCache::ReleaseUnused() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second->source.expired() && !it->second->queued) {
      Release(it->second->gpu);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void GpuMeshCache::Clear() {
  for (auto& [mesh, entry] : entries_) {
    Release(entry->gpu);
  }
  entries_.clear();
  pending_.clear();
}

void GpuMeshCache::Abandon() {
  entries_.clear();
  pending_.clear();
}

void GpuMeshCache::Release(GpuMesh& gpu) {
  if (gpu.vao != 0) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
  }
  gpu = GpuMesh{};
}

}  // namespace rv
