#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rv {

class World;
struct GraphicsQuality;

/// What the last frame cost. Prepare is the CPU walk over the scene (culling, sorting); submit is
/// the time spent handing the draws to GL, which on a software rasteriser includes its vertex work.
struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int triangles = 0;
  double prepareMs = 0.0;
  double submitMs = 0.0;
  /// The pixels the 3D view was drawn at: the drawable's, or fewer at a resolution scale below 1.
  int viewWidth = 0;
  int viewHeight = 0;
};

/// Draws the 3D scene of a World on the current OpenGL ES 3.0 context: every enabled camera in
/// drawing order into its viewport, each object it sees with its materials, lit by the scene's suns,
/// ambient light and fog (see the comments on Camera, Light, RenderSettings, Mesh and MeshRenderer).
///
/// A frame is two halves: Prepare walks the world and builds a sorted draw list per camera (no GL
/// call), Submit makes the GL calls. Meshes are uploaded once and kept while they live.
/// Destroy the renderer while its context is still current: its buffers are released then.
class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Compiles the shaders on the current context; false (and why, in `error`) when they do not build.
  bool Init(std::string* error);
  bool Ready() const;

  /// Prepare then Submit, for a drawable of `width` x `height` pixels.
  void Render(World& world, int width, int height);
  /// The CPU half: cameras, lights, the sky, and every visible sub-mesh of every camera, sorted.
  void Prepare(World& world, int width, int height);
  /// The GL half: uploads new meshes, clears and draws what Prepare listed, releases freed meshes.
  void Submit();

  /// Draws the next of the ways this renderer's programs are drawn (the sky; opaque and see-through
  /// surfaces, each way round; the stretched lower-resolution view) into one pixel of each target the
  /// 3D view of a `width` x `height` drawable is drawn into at the current quality, for as long as
  /// `budgetMs` lasts (at least one). True once every way has been drawn for that size and quality;
  /// another size or quality starts over. A driver that compiles a program's machine code at its
  /// first draw in a state (Mesa's software rasteriser, a browser's WebGL) does so here, not in the
  /// first frame of a race. Call it before Render: the pixels it leaves are that frame's to clear.
  bool WarmUpStep(int width, int height, double budgetMs);
  /// Whether every way has been drawn for that size and the current quality (true without a context:
  /// there is nothing to warm then).
  bool WarmedUp(int width, int height) const;

  /// What the following frames draw (the default: everything, at full size). Below a resolution
  /// scale of 1 the cameras up to the last one over the whole drawable draw into a view of that
  /// fraction of its size, which is then stretched over the drawable; the cameras after it (a
  /// minimap) draw over that at full size.
  void SetQuality(const GraphicsQuality& quality);
  const GraphicsQuality& Quality() const;

  const RenderStats& Stats() const;
  /// Meshes holding GPU buffers now.
  std::size_t CachedMeshCount() const;
  /// Mesh uploads made so far (a mesh changed after its first draw counts again).
  std::uint64_t MeshUploadCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rv
