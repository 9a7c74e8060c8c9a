/*
 * Walks the components of a world's objects, skips those already destroyed, and lets the others
 * append their faults to one shared list. The checking variant turns a non-empty list into a
 * single exception.
 */
#include "platform/core/SceneWiring.h"

#include <memory>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace rv {

std::vector<std::string> SceneWiringFaults(const World& world) {
  std::vector<std::string> faults;
  for (const GameObject* object : world.Objects()) {
    for (const std::unique_ptr<Component>& component : object->Components()) {
      if (!component->Destroyed()) {
        component->CheckWiring(faults);
      }
    }
  }
  return faults;
}

void CheckSceneWiring(const World& world) {
  const std::vector<std::string> faults = SceneWiringFaults(world);
  if (faults.empty()) {
    return;
  }
  // Starting from the first fault puts separators only between entries: "A; B".
  std::string message = faults.front();
  for (std::size_t i = 1; i < faults.size(); ++i) {
    message += "; " + faults[i];
  }
  throw std::runtime_error(message);
}

}  // namespace rv
