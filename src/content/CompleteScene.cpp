#include "content/CompleteScene.h"

#include "content/ScreenLayout.h"
#include "platform/core/Layers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/CompleteDetail.h"
#include "race/CompleteStandings.h"
#include "race/FinishPlaceAnnouncement.h"

namespace rv::content {

void BuildCompleteScene(World& world) {
  world.CreateObject("Complete");
  GameObject* canvas = world.CreateObject("CompleteCanvas");
  canvas->SetLayer(Layers::kUI);
  // The whole card on every shape of screen, clear of the large banner in the bottom right corner:
  // beside it on a landscape screen, above it on a portrait one, where the card takes the width of
  // the screen rather than half of it.
  auto* scaling = canvas->AddComponent<Canvas>();
  scaling->scaleMode = Canvas::ScaleMode::Expand;
  scaling->portraitResolution = {720.0f, 1280.0f};

  // A dark screen that takes every press that misses the card's buttons.
  GameObject* background = Child(world, "CompleteBackground", canvas);
  background->SetLayer(Layers::kUI);
  Stretch(background);
  background->AddComponent<Image>()->color = {0.03f, 0.04f, 0.08f, 1.0f};

  // The card fits a 720-unit-wide portrait canvas and a 623-unit-tall 21:9 one.
  GameObject* card = Plate(world, "CompleteCard", background, kCentre, {0.0f, 0.0f}, {660.0f, 600.0f},
                           {0.08f, 0.1f, 0.16f, 0.96f});
  Text* title =
      Caption(world, "CompleteTitle", card, "RACE COMPLETE", kTop, {0.0f, -12.0f}, {620.0f, 60.0f}, 44);
  Text* result = Caption(world, "Result", card, "", kTop, {0.0f, -74.0f}, {620.0f, 44.0f}, 32);
  Caption(world, "TimeCaption", card, "TIME", kTop, {-150.0f, -122.0f}, {120.0f, 44.0f}, 24);
  Text* time = Caption(world, Indexed("timesLabels", 0), card, "--:--:--", kTop, {60.0f, -120.0f},
                       {280.0f, 48.0f}, 38);
  Text* unlock = Caption(world, "UnlockNotice", card, "", kTop, {0.0f, -170.0f}, {620.0f, 36.0f}, 28);
  unlock->color = {0.55f, 1.0f, 0.55f, 1.0f};
  unlock->gameObject().SetActive(false);

  // The standings: one plate a row, its text on it.
  GameObject* standingsObject = world.CreateObject("CompleteStandings");
  auto* standings = standingsObject->AddComponent<race::CompleteStandings>();
  standings->title = title;
  standings->card = card->GetComponent<Image>();
  // The rows stand together under the unlock notice, so that they can close up into its room.
  constexpr float kRow = 40.0f;
  GameObject* rowsBlock = Child(world, "StandingsRows", card);
  rowsBlock->SetLayer(Layers::kUI);
  Place(rowsBlock, kTop, {0.0f, -212.0f}, {600.0f, kRow * 6.0f});
  for (std::size_t i = 0; i < 6; ++i) {
    GameObject* plate = Plate(world, Indexed("StandingsRow", i), rowsBlock, kTop,
                              {0.0f, -kRow * static_cast<float>(i)}, {600.0f, kRow - 4.0f});
    standings->plates.emplace_back(plate->GetComponent<Image>());
    standings->rows.emplace_back(Caption(world, Indexed("Standings", i), plate, "", kLeft, {16.0f, 0.0f},
                                         {570.0f, kRow - 4.0f}, 24, TextAnchor::MiddleLeft));
  }

  GameObject* detailObject = world.CreateObject("CompleteDetail");
  auto* detail = detailObject->AddComponent<race::CompleteDetail>();
  detail->timesLabels.emplace_back(time);
  detail->UnlockNotice = unlock;
  detail->BelowUnlockNotice = rowsBlock->GetComponent<RectTransform>();
  CaptionedButton(world, "OnHomeClick", card, *detail, "OnHomeClick", "HOME", kBottom, {-215.0f, 24.0f},
                  {190.0f, 64.0f});
  CaptionedButton(world, "OnRetryClick", card, *detail, "OnRetryClick", "RETRY", kBottom, {0.0f, 24.0f},
                  {190.0f, 64.0f});
  CaptionedButton(world, "OnNextClick", card, *detail, "OnNextClick", "NEXT", kBottom, {215.0f, 24.0f},
                  {190.0f, 64.0f});
  // Between the standings and the row of buttons, clear of both.
  detail->WatchReplay = &CaptionedButton(world, "OnWatchReplayClick", card, *detail, "OnWatchReplayClick",
                                         "WATCH REPLAY", kBottom, {0.0f, 100.0f}, {300.0f, 44.0f}, 24)
                             ->gameObject();

  world.CreateObject("finishwe")->AddComponent<race::FinishPlaceAnnouncement>()->Result = result;
}

}  // namespace rv::content
