#include "content/CarSelectionScene.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "ads/GarageRewardedVideo.h"
#include "content/CarMeshes.h"
#include "content/CarModels.h"
#include "content/MeshBuilder.h"
#include "content/ScreenLayout.h"
#include "garage/CameraRotation.h"
#include "garage/CarColorLoader.h"
#include "garage/CarID.h"
#include "garage/ColorPicker.h"
#include "garage/GenericPaintable.h"
#include "garage/TurntableSpin.h"
#include "garage/VehicleSelection.h"
#include "menus/MusicPlayer.h"
#include "platform/core/Color.h"
#include "platform/core/Layers.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"

namespace rv::content {

namespace {

using garage::ColorPicker;
using garage::VehicleSelection;

constexpr std::size_t kGarageCars = 6;
constexpr std::size_t kLockableCars = kGarageCars - 1;
// Where the camera first stands, relative to the stand: ahead of the car and to its side, a little
// above the roof, so the car is seen three-quarters from the front.
constexpr glm::vec3 kCameraStart{3.5f, 1.7f, 4.4f};
constexpr glm::vec3 kLookAt{0.0f, 0.6f, 0.0f};

void Show(GameObject& o, std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material) {
  o.AddComponent<MeshFilter>()->mesh = std::move(mesh);
  o.AddComponent<MeshRenderer>()->materials = {std::move(material)};
}

// The showroom: a wide floor, a round turntable the cars stand on, a sun and a sky.
GameObject* BuildShowroom(World& world) {
  auto* sky = world.CreateObject("RenderSettings")->AddComponent<RenderSettings>();
  sky->skyTop = {0.12f, 0.16f, 0.26f, 1.0f};
  sky->skyHorizon = {0.42f, 0.46f, 0.55f, 1.0f};
  sky->ambient = {0.45f, 0.46f, 0.5f, 1.0f};
  sky->fogColor = sky->skyHorizon;
  sky->fogStart = 30.0f;
  sky->fogEnd = 120.0f;

  GameObject* sunObject = world.CreateObject("Sun");
  auto* sun = sunObject->AddComponent<Light>();
  sun->color = {1.0f, 0.96f, 0.9f, 1.0f};
  sun->intensity = 1.1f;
  sunObject->transform().SetPosition({30.0f, 60.0f, 40.0f});
  sunObject->transform().LookAt(glm::vec3(0.0f));

  GameObject* floor = world.CreateObject("Floor");
  MeshBuilder floorMesh;
  floorMesh.SetColor(Color::White());
  floorMesh.Box({-40.0f, -0.2f, -40.0f}, {40.0f, 0.0f, 40.0f});
  Show(*floor, floorMesh.Build("GarageFloor"), Material::Create("GarageFloor", {0.2f, 0.21f, 0.24f, 1.0f}));

  GameObject* stand = world.CreateObject("Turntable");
  MeshBuilder standMesh;
  standMesh.SetColor(Color::White());
  standMesh.Frustum({0.0f, 0.0f, 0.0f}, 0.12f, 3.0f, 2.9f, 32);
  Show(*stand, standMesh.Build("Turntable"), Material::Create("Turntable", {0.42f, 0.44f, 0.5f, 1.0f}));
  stand->AddComponent<garage::TurntableSpin>();
  return stand;
}

// A garage car on the stand: its body takes paint on the paint material under the car's own id and
// puts the paint last chosen for it back on when it is first shown.
GameObject* GarageCar(World& world, GameObject& stand, std::size_t k) {
  GameObject* car = world.CreateObject(Indexed("Vehicles_Garage", k), &stand.transform());
  car->transform().SetLocalPosition({0.0f, 0.12f, 0.0f});
  GameObject* body = AddCarBody(world, *car, GarageCarLooks()[k]);
  body->AddComponent<garage::CarID>()->carID = std::string(GarageCars()[k].name);
  body->AddComponent<garage::GenericPaintable>()->materialIndex = kCarPaint;
  body->AddComponent<garage::CarColorLoader>()->materialIndex = kCarPaint;
  return car;
}

std::string StatLine(const char* what, float value, const char* unit) {
  return std::string(what) + "  " + std::to_string(std::lround(value)) + unit;
}

// The panel of one garage position: the car's name and numbers, and for a lockable car its ad
// counter and the ad button. Only the panel of the car on display is shown.
GameObject* StatsPanel(World& world, GameObject* canvas, VehicleSelection& garage, std::size_t k) {
  const CarModel& model = GarageCars()[k];
  GameObject* panel = Plate(world, Indexed("CarStats", k), canvas, kLeft, {24.0f, 10.0f}, {300.0f, 330.0f});
  // Upright, the car takes the middle of the screen and its numbers the sky above it.
  Upright(panel, kTop, {0.0f, -150.0f}, {300.0f, 330.0f});
  Caption(world, Indexed("CarName", k), panel, std::string(model.name), kTop, {0.0f, -14.0f}, {280.0f, 50.0f},
          40);
  const std::array<std::string, 4> lines = {
      StatLine("Top speed", model.handling.topSpeed * 3.6f, " km/h"),
      StatLine("Pull", model.handling.acceleration * 10.0f, ""),
      StatLine("Grip", model.handling.grip * 50.0f, ""),
      StatLine("Weight", model.handling.mass, " kg"),
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Caption(world, Indexed("CarStat", k * lines.size() + i), panel, lines[i], kTopLeft,
            {20.0f, -72.0f - 34.0f * static_cast<float>(i)}, {260.0f, 32.0f}, 22, TextAnchor::MiddleLeft);
  }
  if (k == 0) {
    return panel;
  }
  const std::size_t j = k - 1;
  Caption(world, Indexed("AdsCaption", j), panel, "Ads watched", kTopLeft, {20.0f, -206.0f}, {200.0f, 32.0f},
          22, TextAnchor::MiddleLeft);
  garage.CarTexts[j] = Caption(world, Indexed("CarTexts", j), panel, "0", kTopRight, {-20.0f, -206.0f},
                               {60.0f, 32.0f}, 22, TextAnchor::MiddleRight);
  // How many watched videos make the car usable, so that the counter above means something.
  const int needed = garage.adsRequired[j];
  Caption(world, Indexed("AdsNeeded", j), panel,
          std::to_string(needed) + (needed == 1 ? " video unlocks it" : " videos unlock it"), kTopLeft,
          {20.0f, -238.0f}, {260.0f, 24.0f}, 18, TextAnchor::MiddleLeft);
  // The ad label is itself the button that asks for the ad; the garage rewrites its caption.
  Button* ad = ButtonFor(world, Indexed("adsWatchObjects", j), panel, garage, "WatchAdToUnlockCar");
  ad->onClick.RemoveAllListeners();
  ad->onClick.AddListener(garage, "WatchAdToUnlockCar", OpArg{progress::CarKey(static_cast<int>(k)).Name()});
  ad->GetComponent<Image>()->color = {0.85f, 0.45f, 0.1f, 0.95f};
  Place(&ad->gameObject(), kBottom, {0.0f, 14.0f}, {270.0f, 54.0f});
  GameObject* adText =
      &Style(Label(world, Indexed("adsWatchText", j), &ad->gameObject(), "Watch ad to unlock"), 16)->gameObject();
  Stretch(adText);
  Upright(adText, kCentre, {0.0f, 0.0f}, {270.0f, 54.0f}, 20);
  garage.adsWatchObjects[j] = &ad->gameObject();
  return panel;
}

void RefreshCoins(const Ref<Text>& label) {
  if (Text* text = label.Get()) {
    text->text = std::to_string(progress::kCoins.Get());
  }
}

// The nine paint buttons, in a row along the bottom: each shows the colour it paints.
void PaintButtons(World& world, GameObject* canvas) {
  GameObject* row = Plate(world, "ColorPickers", canvas, kBottom, {0.0f, 16.0f}, {560.0f, 72.0f});
  // Upright, the row stands over the buttons, on swatches a fingertip wide.
  constexpr float kUprightSwatch = 62.0f;
  constexpr float kUprightStep = 70.0f;
  Upright(row, kBottom, {0.0f, 126.0f}, {14.0f + 9.0f * kUprightStep + 6.0f, kUprightSwatch + 20.0f});
  constexpr std::size_t kColours = 9;
  for (std::size_t i = 0; i < kColours; ++i) {
    GameObject* o = Child(world, Indexed("ColorPicker", i), row);
    o->SetLayer(Layers::kUI);
    Place(o, kLeft, {14.0f + 60.0f * static_cast<float>(i), 0.0f}, {52.0f, 52.0f});
    Upright(o, kLeft, {14.0f + kUprightStep * static_cast<float>(i), 0.0f}, {kUprightSwatch, kUprightSwatch});
    auto* picker = o->AddComponent<ColorPicker>();
    picker->_pickedColor = static_cast<ColorPicker::PickedColor>(i);
    auto* swatch = o->AddComponent<Image>();
    swatch->sprite = "rounded";
    swatch->color = ColorPicker::colorMap.at(picker->_pickedColor);
    o->AddComponent<Button>()->onClick.AddListener(*picker, "OnClick");
    // A white ring round the swatch of the paint the car on display wears.
    GameObject* mark = Picture(world, Indexed("ColorPickerMark", i), o, "ring", Color::White(), kCentre,
                               {0.0f, 0.0f}, {52.0f, 52.0f});
    Upright(mark, kCentre, {0.0f, 0.0f}, {kUprightSwatch, kUprightSwatch});
    mark->SetActive(false);
    picker->marker = mark;
  }
}

}  // namespace

void BuildCarSelectionScene(World& world, const AdsSettings& ads) {
  // The menus' music plays on through the garage and the level screen, each scene with its own player.
  world.CreateObject("AudioScript")->AddComponent<menus::MusicPlayer>()->volume = 0.5f;
  GameObject* root = world.CreateObject("CarSelection");
  auto* garage = root->AddComponent<VehicleSelection>();
  // Entry 0 is position 3's price: positions 1 and 2 are never for sale.
  for (std::size_t k = 2; k < GarageCarPrices().size() && k - 2 < garage->carPrices.size(); ++k) {
    garage->carPrices[k - 2] = GarageCarPrices()[k];
  }

  // --- the showroom and its cars ---
  GameObject* stand = BuildShowroom(world);
  garage->Vehicles_Garage.resize(kGarageCars);
  garage->Cars.resize(kGarageCars);
  for (std::size_t k = 0; k < kGarageCars; ++k) {
    GameObject* car = GarageCar(world, *stand, k);
    garage->Vehicles_Garage[k] = car;
    garage->Cars[k] = car;
    // Only the first car shows until the garage's first frame picks the one on display.
    car->SetActive(k == 0);
  }

  // The camera circles the stand slowly, and faster under a dragging finger.
  GameObject* cameraObject = world.CreateObject("Main Camera");
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->farClipPlane = 200.0f;
  // Held upright, a phone sees as wide a view as a 6:5 screen does: the car whole, not its bonnet.
  camera->fitAspect = 1.2f;
  cameraObject->transform().SetPosition(kCameraStart);
  cameraObject->transform().LookAt(kLookAt);
  cameraObject->AddComponent<garage::CameraRotation>()->vehicleRoot = stand;

  // --- the interface ---
  GameObject* canvas = world.CreateObject("CarSelectionCanvas");
  canvas->SetLayer(Layers::kUI);
  // The whole layout shows on every shape of screen: a tall or wide one only adds room; held upright,
  // the screen has a layout of its own round the car.
  auto* scaling = canvas->AddComponent<Canvas>();
  scaling->scaleMode = Canvas::ScaleMode::Expand;
  scaling->portraitResolution = kPortraitReference;

  Upright(&Caption(world, "GarageTitle", canvas, "GARAGE", kTop, {0.0f, -16.0f}, {400.0f, 64.0f}, 48)
               ->gameObject(),
          kTop, {0.0f, -16.0f}, {280.0f, 56.0f});
  CaptionedButton(world, "BackButton", canvas, *garage, "OnBackMenu", "BACK", kTopLeft, {16.0f, -16.0f},
                  {150.0f, 58.0f});

  GameObject* coinsPlate =
      Plate(world, "CoinsPanel", canvas, kTopRight, {-16.0f, -16.0f - kTopBannerRoom}, {240.0f, 58.0f});
  Caption(world, "CoinsCaption", coinsPlate, "COINS", kLeft, {14.0f, 0.0f}, {100.0f, 58.0f}, 22,
          TextAnchor::MiddleLeft);
  const Ref<Text> coins = Caption(world, "CoinsText", coinsPlate, "", kRight, {-14.0f, 0.0f}, {110.0f, 58.0f},
                                  30, TextAnchor::MiddleRight);
  RefreshCoins(coins);

  garage->PreviousCar = &CaptionedButton(world, "PreviousCar", canvas, *garage, "OnPreviousClick", "<", kLeft,
                                         {350.0f, 0.0f}, {72.0f, 96.0f}, 54)
                             ->gameObject();
  garage->NextCar = &CaptionedButton(world, "NextCar", canvas, *garage, "OnNextClick", ">", kRight,
                                     {-350.0f, 0.0f}, {72.0f, 96.0f}, 54)
                         ->gameObject();
  // Upright, the car fills the width between them: they go to the screen's edges.
  Upright(garage->PreviousCar.Get(), kLeft, {16.0f, -20.0f}, {72.0f, 96.0f});
  Upright(garage->NextCar.Get(), kRight, {-16.0f, -20.0f}, {72.0f, 96.0f});

  garage->CarTexts.resize(kLockableCars);
  garage->adsWatchObjects.resize(kLockableCars);
  garage->CarStats.resize(kGarageCars);
  for (std::size_t k = 0; k < kGarageCars; ++k) {
    GameObject* panel = StatsPanel(world, canvas, *garage, k);
    garage->CarStats[k] = panel;
    panel->SetActive(k == 0);
  }

  garage->Continue = &CaptionedButton(world, "Continue", canvas, *garage, "OnLevelClick", "RACE",
                                      kBottomRight, {-24.0f, 24.0f}, {220.0f, 72.0f}, 34)
                          ->gameObject();
  // Upright, the two big buttons share the foot of the screen under the paint row.
  const glm::vec2 uprightFoot{310.0f, 88.0f};
  Upright(garage->Continue.Get(), kBottomRight, {-24.0f, 24.0f}, uprightFoot);

  // Position 2 is usable from the first start and is never for sale: its buy entry is an empty
  // stand-in that shows nothing.
  garage->BuyCars.resize(kLockableCars);
  GameObject* noBuy = Child(world, Indexed("BuyCars", 0), canvas);
  noBuy->SetActive(false);
  garage->BuyCars[0] = noBuy;
  for (std::size_t j = 1; j < kLockableCars; ++j) {
    const int price = garage->carPrices[j - 1];
    Button* buy =
        CaptionedButton(world, Indexed("BuyCars", j), canvas, *garage, "BuyCar",
                        "BUY " + std::to_string(price), kBottomRight, {-24.0f, 24.0f}, {220.0f, 72.0f}, 30);
    buy->onClick.RemoveAllListeners();
    buy->onClick.AddListener(*garage, "BuyCar", OpArg{static_cast<int>(j)});
    // Buying is the one way coins change on this screen.
    buy->onClick.AddListener([coins] { RefreshCoins(coins); });
    buy->GetComponent<Image>()->color = {0.1f, 0.6f, 0.3f, 0.95f};
    Upright(&buy->gameObject(), kBottomRight, {-24.0f, 24.0f}, uprightFoot);
    buy->gameObject().SetActive(false);
    garage->BuyCars[j] = &buy->gameObject();
  }

  PaintButtons(world, canvas);

  // The rewarded car video: each one watched to its end adds one to the counter of the car on
  // display. Its button does nothing until the video has loaded (the component arms it).
  Button* video = CaptionedButton(world, "_showAdButton", canvas, *garage, "BuyCarsUnlock", "WATCH A VIDEO",
                                  kBottomLeft, {24.0f, 24.0f}, {240.0f, 72.0f}, 26);
  video->onClick.RemoveAllListeners();
  video->GetComponent<Image>()->color = {0.85f, 0.45f, 0.1f, 0.95f};
  Upright(&video->gameObject(), kBottomLeft, {24.0f, 24.0f}, uprightFoot);
  GameObject* rewardedObject = world.CreateObject("Rewarded");
  // Its button must be set before it wakes up, which it does once its object is active.
  rewardedObject->SetActive(false);
  auto* rewarded = rewardedObject->AddComponent<ads::GarageRewardedVideo>();
  rewarded->_showAdButton = video;
  rewarded->_androidAdUnitId = ads.carVideoPlacement;
  rewardedObject->SetActive(true);

  // Above the paint swatches: why a press did nothing.
  garage->notice = Notice(world, canvas, kBottom, {0.0f, 104.0f});
  Upright(world.FindByNameIncludingInactive("Notice"), kBottom, {0.0f, 220.0f}, {640.0f, 60.0f});

  // While a scene change waits, a dimmed screen that takes every press.
  GameObject* loading = Child(world, "Loading", canvas);
  loading->SetLayer(Layers::kUI);
  Stretch(loading);
  loading->AddComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.7f};
  Caption(world, "LoadingText", loading, "Loading...", kCentre, {0.0f, 0.0f}, {500.0f, 90.0f}, 48);
  loading->SetActive(false);
  garage->Loading = loading;
}

}  // namespace rv::content
