/*
 * Writes a colour straight into one material slot of the renderer on the same object.
 */
#include "garage/GenericPaintable.h"

#include "garage/CarID.h"
#include "platform/render/MeshRenderer.h"

namespace rv::garage {

void GenericPaintable::Paint(const Color& color) {
  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  // With two materials, only index 0 or 1 gets past this check to the lookup.
  if (renderer == nullptr || materialIndex < 0 ||
      static_cast<std::size_t>(materialIndex) >= renderer->materials.size()) {
    return;
  }
  Material* material = renderer->materials[static_cast<std::size_t>(materialIndex)].get();
  if (material != nullptr) {
    material->color = color;
  }
}

std::string GenericPaintable::GetCarID() const {
  return CarIdOf(gameObject());
}

}  // namespace rv::garage
