#include "content/LevelScene.h"

namespace rv::content {

void BuildLevelScene(World& world) {
  world.CreateObject("Level");
}

}  // namespace rv::content
