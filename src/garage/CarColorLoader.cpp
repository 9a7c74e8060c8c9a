/*
 * Reads the three colour channels saved under the body's car id and writes them into one material
 * of its renderer, once, at start. Each early return leaves the material's own colour as it was.
 */
#include "garage/CarColorLoader.h"

#include <string>

#include "garage/CarID.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "progress/ProgressKeys.h"

namespace rv::garage {

void CarColorLoader::Start() {
  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  if (renderer == nullptr) {
    return;
  }
  // With two materials, 0 and 1 pass, while -1 and 2 return before the list is indexed below.
  if (materialIndex < 0 || static_cast<std::size_t>(materialIndex) >= renderer->materials.size()) {
    return;
  }
  const auto keys = progress::ColorKeys(CarIdOf(gameObject()));
  const float r = keys[0].Get(progress::kNoSavedColor);
  const float g = keys[1].Get(progress::kNoSavedColor);
  const float b = keys[2].Get(progress::kNoSavedColor);
  // One negative channel rejects the whole colour: 1, 0.5, -1 paints nothing instead of a partial
  // mix.
  if (r < 0.0f || g < 0.0f || b < 0.0f) {
    Log::Info("No saved color found. Using default.");
    return;
  }
  if (Material* material = renderer->materials[static_cast<std::size_t>(materialIndex)].get()) {
    material->color = {r, g, b, 1.0f};
    // Scripts follow a paint from the garage to the race by this line.
    const Transform* parent = transform().Parent();
    const std::string& car = parent != nullptr ? parent->gameObject().Name() : gameObject().Name();
    Log::Info("Saved color applied to " + CarIdOf(gameObject()) + " on '" + car + "': " + std::to_string(r) +
              ", " + std::to_string(g) + ", " + std::to_string(b));
  }
}

}  // namespace rv::garage
