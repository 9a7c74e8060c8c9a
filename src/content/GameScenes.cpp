#include "content/GameScenes.h"

#include <string>

#include "platform/core/World.h"

namespace rv::content {

void RegisterGameScenes(SceneManager& scenes) {
  // The screens fill in as their components arrive; until then each scene holds only its root, so
  // that scene loads, scripts and `print scene` already work end to end.
  for (std::string_view name : kSceneNames) {
    std::string root(name);
    scenes.Register(std::string(name), [root](World& world) { world.CreateObject(root); });
  }
}

}  // namespace rv::content
