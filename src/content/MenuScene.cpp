#include "content/MenuScene.h"

namespace rv::content {

void BuildMenuScene(World& world) {
  world.CreateObject("Menu");
}

}  // namespace rv::content
