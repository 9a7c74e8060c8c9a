#include "content/CarSelectionScene.h"

namespace rv::content {

void BuildCarSelectionScene(World& world) {
  world.CreateObject("CarSelection");
}

}  // namespace rv::content
