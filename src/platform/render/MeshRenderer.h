#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/GraphicsQuality.h"
#include "platform/render/Material.h"

namespace rv {

/// Draws the MeshFilter's mesh on the same object, sub-mesh i with `materials[i]` (the last entry
/// for sub-meshes beyond the list). A missing material (an empty list or a null entry) draws in
/// magenta, so that the gap shows instead of a hole in the scene. Drawn by the cameras whose culling
/// mask holds the object's layer, while the renderer is enabled and its object active in the scene.
/// A copy shares the materials of the original, as a copy of a scene object does. An object whose
/// `detail` the graphics quality in force leaves out is not drawn (GraphicsQuality::Draws).
class MeshRenderer : public Component {
  RV_COMPONENT(MeshRenderer)

 public:
  std::vector<std::shared_ptr<Material>> materials;
  RenderDetail detail = RenderDetail::Essential;

  /// The first material, or nullptr.
  Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
  void SetMaterial(std::shared_ptr<Material> m) {
    materials.clear();
    materials.push_back(std::move(m));
  }
};

}  // namespace rv
