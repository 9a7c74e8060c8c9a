#include "content/CompleteScene.h"

#include "platform/ui/Text.h"
#include "race/finishwe.h"

namespace rv::content {

void BuildCompleteScene(World& world) {
  world.CreateObject("Complete");
  GameObject* label = world.CreateObject("Result");
  label->AddComponent<Text>();
  world.CreateObject("finishwe")->AddComponent<race::finishwe>()->Result = label->GetComponent<Text>();
}

}  // namespace rv::content
