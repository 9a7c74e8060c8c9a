#include "content/LoadingScene.h"

namespace rv::content {

void BuildLoadingScene(World& world) {
  world.CreateObject("Loading");
}

}  // namespace rv::content
