#include "content/CompleteScene.h"

#include "content/ScreenLayout.h"
#include "platform/core/Layers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/CompleteDetail.h"
#include "race/finishwe.h"

namespace rv::content {

void BuildCompleteScene(World& world) {
  world.CreateObject("Complete");
  GameObject* canvas = world.CreateObject("CompleteCanvas");
  canvas->SetLayer(Layers::kUI);
  canvas->AddComponent<Canvas>();

  // A dark screen that takes every press that misses the card's buttons.
  GameObject* background = Child(world, "CompleteBackground", canvas);
  background->SetLayer(Layers::kUI);
  Stretch(background);
  background->AddComponent<Image>()->color = {0.03f, 0.04f, 0.08f, 1.0f};

  GameObject* card = Plate(world, "CompleteCard", background, kCentre, {0.0f, 0.0f}, {560.0f, 440.0f},
                           {0.08f, 0.1f, 0.16f, 0.96f});
  Caption(world, "CompleteTitle", card, "RACE COMPLETE", kTop, {0.0f, -24.0f}, {520.0f, 70.0f}, 48);
  Text* result = Caption(world, "Result", card, "", kTop, {0.0f, -110.0f}, {520.0f, 60.0f}, 36);
  Caption(world, "TimeCaption", card, "TIME", kCentre, {0.0f, 10.0f}, {300.0f, 40.0f}, 24);
  Text* time = Caption(world, Indexed("timesLabels", 0), card, "--:--:--", kCentre, {0.0f, -36.0f},
                       {400.0f, 56.0f}, 44);

  GameObject* detailObject = world.CreateObject("CompleteDetail");
  auto* detail = detailObject->AddComponent<race::CompleteDetail>();
  detail->timesLabels.emplace_back(time);
  CaptionedButton(world, "OnHomeClick", card, *detail, "OnHomeClick", "HOME", kBottom, {-125.0f, 30.0f},
                  {220.0f, 64.0f});
  CaptionedButton(world, "OnNextClick", card, *detail, "OnNextClick", "NEXT", kBottom, {125.0f, 30.0f},
                  {220.0f, 64.0f});

  world.CreateObject("finishwe")->AddComponent<race::finishwe>()->Result = result;
}

}  // namespace rv::content
