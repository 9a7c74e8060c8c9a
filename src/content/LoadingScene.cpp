#include "content/LoadingScene.h"

#include "ads/StartupAppOpenAd.h"
#include "content/AdsSetup.h"
#include "content/ScreenLayout.h"
#include "menus/ArcSpinner.h"
#include "menus/LoadingScreen.h"
#include "menus/LoopingFillBar.h"
#include "menus/PrivacyNoticeButtons.h"
#include "platform/core/Color.h"
#include "platform/core/Layers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv::content {

namespace {

// A filled image on its own object, as the loading indicators expect to find it when they start.
Image* FilledImage(World& world, const std::string& name, GameObject* parent, const char* sprite,
                   FillMethod method, Color color, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  Place(o, anchor, position, size);
  auto* image = o->AddComponent<Image>();
  image->sprite = sprite;
  image->type = ImageType::Filled;
  image->fillMethod = method;
  image->color = color;
  image->raycastTarget = false;
  return image;
}

}  // namespace

void BuildLoadingScene(World& world, const AdsSettings& ads) {
  world.CreateObject("Loading");
  AddAdsStartUp(world, ads);
  GameObject* canvas = world.CreateObject("LoadingCanvas");
  canvas->SetLayer(Layers::kUI);
  // The whole layout shows on every shape of screen: a tall or wide one only adds room.
  canvas->AddComponent<Canvas>()->scaleMode = Canvas::ScaleMode::Expand;

  // --- the loading screen: the title, the percentage, a spinner and two indicators ---
  GameObject* menu = Child(world, "LoadingMenu", canvas);
  menu->SetLayer(Layers::kUI);
  Stretch(menu);
  menu->AddComponent<Image>()->color = {0.04f, 0.05f, 0.09f, 1.0f};
  Caption(world, "Title", menu, "RUSHVALE", kCentre, {0.0f, 120.0f}, {1000.0f, 160.0f}, 128);
  Caption(world, "Subtitle", menu, "ARCADE RACING", kCentre, {0.0f, 30.0f}, {600.0f, 50.0f}, 30);

  GameObject* spinner = Child(world, "Spinner", menu);
  spinner->SetLayer(Layers::kUI);
  Place(spinner, kBottomRight, {-40.0f, 40.0f}, {72.0f, 72.0f});
  auto* wheel = spinner->AddComponent<Image>();
  wheel->sprite = "wheel";
  wheel->color = {1.0f, 1.0f, 1.0f, 0.85f};
  wheel->raycastTarget = false;

  Text* percent = Caption(world, "loadingPercent", menu, "0%", kBottom, {0.0f, 150.0f}, {300.0f, 60.0f}, 40);

  // The bar runs under the percentage; it starts over each time it fills, in game time.
  Plate(world, "loadingbarBack", menu, kBottom, {0.0f, 110.0f}, {640.0f, 22.0f}, {1.0f, 1.0f, 1.0f, 0.15f});
  Image* bar = FilledImage(world, "loadingbar", menu, "rounded", FillMethod::Horizontal,
                           {0.96f, 0.62f, 0.16f, 1.0f}, kBottom, {0.0f, 110.0f}, {640.0f, 22.0f});
  bar->gameObject().AddComponent<menus::LoopingFillBar>()->speed = 0.5f;

  // The growing and shrinking arc beside the spinner.
  Image* arc = FilledImage(world, "Loadingarc", menu, "ring", FillMethod::Radial360,
                           {0.3f, 0.7f, 1.0f, 0.95f}, kBottomRight, {-28.0f, 28.0f}, {96.0f, 96.0f});
  arc->gameObject().AddComponent<menus::ArcSpinner>();

  // --- the privacy announcement, over everything, taking every press that misses its buttons ---
  GameObject* announcement = Child(world, "policyanouncement", canvas);
  announcement->SetLayer(Layers::kUI);
  Stretch(announcement);
  announcement->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.6f};
  // Opaque: nothing of the screen behind may show through the text.
  GameObject* card = Plate(world, "policyCard", announcement, kCentre, {0.0f, 0.0f}, {620.0f, 340.0f},
                           {0.08f, 0.1f, 0.16f, 1.0f});
  Caption(world, "policyTitle", card, "PRIVACY POLICY", kTop, {0.0f, -20.0f}, {560.0f, 60.0f}, 40);
  // Captions do not wrap, so the note is set as two lines.
  Caption(world, "policyText", card, "Please read our privacy policy.", kTop, {0.0f, -96.0f}, {580.0f, 36.0f},
          24)
      ->bold = false;
  Caption(world, "policyText2", card, "By pressing ACCEPT you agree to it.", kTop, {0.0f, -136.0f},
          {580.0f, 36.0f}, 24)
      ->bold = false;

  GameObject* checkObject = world.CreateObject("outcheck");
  auto* check = checkObject->AddComponent<menus::PrivacyNoticeButtons>();
  check->policyanouncement = announcement;
  CaptionedButton(world, "policy", card, *check, "policy", "READ POLICY", kBottom, {-140.0f, 30.0f},
                  {240.0f, 64.0f}, 24);
  CaptionedButton(world, "accept", card, *check, "accept", "ACCEPT", kBottom, {140.0f, 30.0f},
                  {240.0f, 64.0f}, 26);

  // The app-open ad waits until the notice has been answered.
  for (ads::StartupAppOpenAd* appOpen : world.FindObjectsOfType<ads::StartupAppOpenAd>()) {
    appOpen->waitFor = announcement;
  }

  auto* script = world.CreateObject("LoadingScript")->AddComponent<menus::LoadingScreen>();
  script->LoadingMenu = menu;
  script->loadingPercent = percent;
  script->Spinner = spinner;
  script->anouncement = announcement;
}

}  // namespace rv::content
