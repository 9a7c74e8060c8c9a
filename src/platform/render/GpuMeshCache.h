#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/Mesh.h"

namespace rv {

/// A mesh as the GPU holds it: one vertex array with its vertex and index buffers, and what culling
/// and drawing need on the CPU side (bounds, the sub-mesh ranges clamped to the real indices).
struct GpuMesh {
  unsigned int vao = 0;
  unsigned int vbo = 0;
  unsigned int ibo = 0;
  /// GL_UNSIGNED_SHORT while the vertices fit 16-bit indices, else GL_UNSIGNED_INT.
  unsigned int indexType = 0;
  unsigned int indexSize = 0;
  std::vector<Mesh::SubMesh> subMeshes;
  /// Local bounds, taken from the positions themselves so that a mesh whose author forgot
  /// RecalculateBounds is not culled away.
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
  bool drawable = false;
};

/// Uploads each mesh once and keeps it while the mesh lives. Keyed by the mesh's address with a
/// weak reference beside it: a freed mesh releases its buffers, a new mesh at a freed one's address is
/// told apart, and a bumped Mesh::Version() uploads the mesh again.
///
/// Resolve is CPU work (it may run while the frame is prepared); UploadPending and ReleaseUnused
/// make GL calls and need the context current. The owner calls Clear while the context is still
/// current (or Abandon once it is gone); the destructor makes no GL call.
class GpuMeshCache {
 public:
  GpuMeshCache() = default;
  ~GpuMeshCache();
  GpuMeshCache(const GpuMeshCache&) = delete;
  GpuMeshCache& operator=(const GpuMeshCache&) = delete;

  /// The entry of this mesh as of its current version; a new or changed mesh is queued for upload
  /// (its bounds and ranges are ready at once). Never nullptr for a non-null mesh.
  const GpuMesh* Resolve(const std::shared_ptr<const Mesh>& mesh);
  /// Builds the vertex data of every queued mesh and hands it to GL.
  void UploadPending();
  /// Deletes the buffers of meshes nobody holds any more.
  void ReleaseUnused();
  /// Deletes every buffer (the context is about to go).
  void Clear();
  /// Forgets every buffer without a GL call: their context is gone, and they went with it.
  void Abandon();

  std::size_t Size() const { return entries_.size(); }
  /// Uploads made since the cache was created (a re-upload counts again).
  std::uint64_t UploadCount() const { return uploads_; }

 private:
  struct Entry {
    std::weak_ptr<const Mesh> source;
    std::uint64_t version = 0;
    bool queued = false;
    GpuMesh gpu;
  };
  struct Pending {
    std::shared_ptr<const Mesh> mesh;  // held until uploaded: the scene may let go of it meanwhile
    Entry* entry = nullptr;
  };

  static void Describe(const Mesh& mesh, GpuMesh& gpu);
  static void Upload(const Mesh& mesh, GpuMesh& gpu);
  static void Release(GpuMesh& gpu);

  std::unordered_map<const Mesh*, std::unique_ptr<Entry>> entries_;
  std::vector<Pending> pending_;
  std::uint64_t uploads_ = 0;
};

}  // namespace rv
