#include "race/MiniMap.h"

#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace rv::race {
namespace {

// Markers lie flat on the map, facing up.
constexpr float kMarkerTilt = 270.0f;
constexpr float kArrowPitch = 90.0f;

int MapLayer() {
  const int layer = Layers::NameToLayer(MiniMap::kLayerName);
  if (layer < 0) {
    throw std::runtime_error("Layer MiniMapLayer must be assigned in Layer Manager.");
  }
  return layer;
}

// An object destroyed this frame still exists until the frame ends; to the map it is already gone.
GameObject* Live(const Ref<GameObject>& ref) {
  GameObject* object = ref.Get();
  return object != nullptr && !object->DestroyPending() ? object : nullptr;
}

GameObject* LiveChild(const GameObject& parent, std::string_view name) {
  for (const Transform* child : parent.transform().Children()) {
    GameObject& object = child->gameObject();
    if (object.Name() == name && !object.DestroyPending()) {
      return &object;
    }
  }
  return nullptr;
}

// The whole copy goes on the map layer: a child left on its template's layer would show in the
// race view instead of on the map.
void SetLayerOfTree(GameObject& object, int layer) {
  object.SetLayer(layer);
  for (Transform* child : object.transform().Children()) {
    SetLayerOfTree(child->gameObject(), layer);
  }
}

// Copies made in one go wake together at the end, so that a copy's parts can be taken off before
// they ever run (a road copy's collider never joins the physics world, even for one step).
class BuildScope {
 public:
  explicit BuildScope(World& world) : world_(world) { world_.BeginBuild(); }
  ~BuildScope() { world_.EndBuild(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  World& world_;
};

// The road pieces of a track may carry only their collider: the map then draws the collider's
// triangles, so that the road shows on the map either way.
std::shared_ptr<const Mesh> MeshFromCollider(const MeshCollider& collider, const std::string& name) {
  if (collider.Indices().size() < 3) {
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>(name);
  mesh->positions = collider.Vertices();
  mesh->indices = collider.Indices();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace

void MiniMap::DescribeOperations(Ops<MiniMap>& ops) {
  ops.Add("Init", &MiniMap::Init);
  ops.Add("RoadForMinimapLayer", &MiniMap::RoadForMinimapLayer);
}

void MiniMap::Awake() {
  ApplyFrameScale();
  MapLayer();
}

void MiniMap::ApplyFrameScale() {
  if (GameObject* frame = miniObj.Get()) {
    const float side = miniMapSize + 0.5f;
    frame->transform().SetLocalScale({side, side, 0.0f});
  }
}

void MiniMap::ReportOnce(Missing what, const char* text) {
  if ((reported_ & what) != 0u) {
    return;
  }
  reported_ |= what;
  Log::Warning(std::string(kTypeName) + " on '" + gameObject().Name() + "': " + text);
}

void MiniMap::Init() {
  const int layer = MapLayer();
  if (GameObject* old = miniMapTargetContainer.Get()) {
    world().Destroy(old);
  }
  // The markers went with the old container; they are made afresh under the new one.
  miniMapSpritePlayer1 = nullptr;
  miniMapSpritePlayer2 = nullptr;
  miniMapSpriteOpponents.clear();
  miniMapTargetContainer = world().CreateObject(kContainerName, &transform());

  RoadForMinimapLayer();
  SetUpCameras(layer);
  MakeArrow(player1, miniMapTargetArrow1, miniMapSpritePlayer1, kNoArrow1, layer);
  MakeArrow(player2, miniMapTargetArrow2, miniMapSpritePlayer2, kNoArrow2, layer);
  MakeOpponentMarkers(layer);
}

void MiniMap::RoadForMinimapLayer() {
  const int layer = MapLayer();
  GameObject* container = Live(miniMapTargetContainer);
  if (container == nullptr) {
    Log::Error(std::string(kTypeName) + " on '" + gameObject().Name() +
               "': RoadForMinimapLayer needs the map that Init makes; no road copies made");
    return;
  }
  World& w = world();
  if (GameObject* old = LiveChild(*container, kRoadName)) {
    w.Destroy(old);
  }
  GameObject* road = w.CreateObject(kRoadName, &container->transform());
  if (!colorRoad) {
    ReportOnce(kNoRoadMaterial, "no colorRoad; the road copies are drawn with nothing");
  }

  // Gathered first: the copies join the scene while they are made.
  std::vector<GameObject*> originals;
  for (GameObject* object : w.Objects()) {
    if (object->Name() == kSceneRoadName && object->ActiveInHierarchy() && !object->DestroyPending() &&
        !object->transform().IsChildOf(container->transform())) {
      originals.push_back(object);
    }
  }

  BuildScope scope(w);
  for (const GameObject* original : originals) {
    const Transform& from = original->transform();
    GameObject* copy = w.Instantiate(*original);
    // Named apart, so that whoever looks the scene's road up by name finds the road, not the map.
    copy->SetName(std::string(kSceneRoadName) + " (map)");
    Transform& to = copy->transform();
    to.SetLocalScale(from.LossyScale());
    to.SetPosition(from.Position() - glm::vec3(0.0f, kRoadDrop, 0.0f));
    to.SetRotation(from.Rotation());
    to.SetParent(&road->transform());
    SetLayerOfTree(*copy, layer);

    auto* filter = copy->GetComponent<MeshFilter>();
    const auto* collider = copy->GetComponent<MeshCollider>();
    if ((filter == nullptr || !filter->mesh) && collider != nullptr) {
      if (auto mesh = MeshFromCollider(*collider, copy->Name())) {
        if (filter == nullptr) {
          filter = copy->AddComponent<MeshFilter>();
        }
        filter->mesh = std::move(mesh);
      }
    }
    // A map copy never collides: every mesh collider of the copy goes, its children's too.
    for (MeshCollider* c : copy->GetComponentsInChildren<MeshCollider>(true)) {
      w.Destroy(c);
    }
    auto* renderer = copy->GetComponent<MeshRenderer>();
    if (renderer == nullptr) {
      renderer = copy->AddComponent<MeshRenderer>();
    }
    renderer->SetMaterial(colorRoad);
  }
}

void MiniMap::SetUpCameras(int layer) {
  const std::uint32_t mapBit = Layers::Mask(layer);
  // Switched-off cameras too: an intro or roaming camera that comes on later must not show the map.
  for (Camera* camera : world().FindObjectsOfType<Camera>(true)) {
    camera->cullingMask &= ~mapBit;
  }
  Camera* mapCamera = nullptr;
  if (GameObject* rig = miniMapCamera.Get()) {
    if (Transform* child = rig->transform().Find(kMapCameraName)) {
      mapCamera = child->gameObject().GetComponent<Camera>();
    }
  }
  if (mapCamera == nullptr) {
    ReportOnce(kNoMapCamera, "miniMapCamera has no child \"Camera\" with a camera; nothing draws the map");
    return;
  }
  mapCamera->cullingMask = mapBit;
}

GameObject* MiniMap::MakeMarker(const GameObject& markerTemplate, GameObject& parent, int layer) {
  GameObject* marker = world().Instantiate(markerTemplate);
  Transform& t = marker->transform();
  t.SetPosition(glm::vec3(0.0f));
  t.SetRotation(QuatFromEuler({kMarkerTilt, 0.0f, 0.0f}));
  t.SetParent(&parent.transform());
  SetLayerOfTree(*marker, layer);
  // A template may be kept switched off so that it never shows itself; its copies are meant to show.
  marker->SetActive(true);
  return marker;
}

void MiniMap::MakeArrow(const Ref<GameObject>& car, const Ref<GameObject>& arrowTemplate,
                        Ref<GameObject>& marker, Missing missingTemplate, int layer) {
  if (Live(car) == nullptr || Live(marker) != nullptr) {
    return;
  }
  GameObject* container = Live(miniMapTargetContainer);
  if (container == nullptr) {
    ReportOnce(kNoContainer, "Init has not made the map yet; no markers until it does");
    return;
  }
  const GameObject* shape = arrowTemplate.Get();
  if (shape == nullptr) {
    ReportOnce(missingTemplate, missingTemplate == kNoArrow1
                                    ? "no miniMapTargetArrow1; player1 has no marker"
                                    : "no miniMapTargetArrow2; player2 has no marker");
    return;
  }
  marker = MakeMarker(*shape, *container, layer);
  SetUpCameras(layer);
}

void MiniMap::MakeOpponentMarkers(int layer) {
  GameObject* container = Live(miniMapTargetContainer);
  if (container == nullptr) {
    ReportOnce(kNoContainer, "Init has not made the map yet; no markers until it does");
    return;
  }
  World& w = world();
  if (GameObject* old = LiveChild(*container, kOpponentsName)) {
    w.Destroy(old);
  }
  miniMapSpriteOpponents.clear();
  GameObject* marks = w.CreateObject(kOpponentsName, &container->transform());
  const GameObject* shape = miniMapTargetCircle.Get();
  if (shape == nullptr && !opponents.empty()) {
    ReportOnce(kNoCircle, "no miniMapTargetCircle; the opponents have no markers");
  }
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    // One entry per opponent even without a template, so that entry i stays opponent i's.
    miniMapSpriteOpponents.emplace_back(shape != nullptr ? MakeMarker(*shape, *marks, layer) : nullptr);
  }
  SetUpCameras(layer);
}

void MiniMap::FollowWithArrow(const GameObject& car, GameObject& marker) {
  const Transform& from = car.transform();
  const glm::vec3 angles = from.EulerAngles();
  marker.transform().SetPosition(from.Position() + glm::vec3(0.0f, kArrowHeight, 0.0f));
  marker.transform().SetEulerAngles({kArrowPitch, angles.y, angles.z});
}

void MiniMap::LateUpdate() {
  ApplyFrameScale();
  const int layer = Layers::NameToLayer(kLayerName);
  if (layer < 0) {
    return;  // reported when the map was made; without its layer there is nothing to draw on
  }
  // Markers are still made and taken away as cars come and go; only following the cars, which
  // nobody sees when nothing draws, is left out then.
  const Engine* engine = Engine::Current();
  const bool shown = engine == nullptr || engine->FramesDrawn();

  if (GameObject* car = Live(player1)) {
    MakeArrow(player1, miniMapTargetArrow1, miniMapSpritePlayer1, kNoArrow1, layer);
    if (GameObject* marker = Live(miniMapSpritePlayer1); marker != nullptr && shown) {
      FollowWithArrow(*car, *marker);
    }
    // The map turns with the car: its top is always the car's heading.
    if (GameObject* rig = miniMapCamera.Get(); rig != nullptr && shown) {
      const Transform& from = car->transform();
      const glm::vec3 at = from.Position();
      rig->transform().SetPosition({at.x, static_cast<float>(miniMapScale), at.z});
      rig->transform().SetEulerAngles({0.0f, from.EulerAngles().y, 0.0f});
    }
  } else if (GameObject* marker = miniMapSpritePlayer1.Get()) {
    world().Destroy(marker);
  }

  if (GameObject* car = Live(player2)) {
    MakeArrow(player2, miniMapTargetArrow2, miniMapSpritePlayer2, kNoArrow2, layer);
    if (GameObject* marker = Live(miniMapSpritePlayer2); marker != nullptr && shown) {
      FollowWithArrow(*car, *marker);
    }
  } else if (GameObject* marker = miniMapSpritePlayer2.Get()) {
    world().Destroy(marker);
  }

  for (std::size_t i = 0; i < opponents.size(); ++i) {
    GameObject* marker = i < miniMapSpriteOpponents.size() ? Live(miniMapSpriteOpponents[i]) : nullptr;
    GameObject* car = Live(opponents[i]);
    if (car == nullptr) {
      if (marker != nullptr) {
        world().Destroy(marker);
      }
    } else if (!car->ActiveInHierarchy()) {
      // Hidden for good: a car switched off has left the race, and its marker is not shown again.
      if (marker != nullptr) {
        marker->SetActive(false);
      }
    } else if (marker != nullptr && shown) {
      marker->transform().SetPosition(car->transform().Position() + glm::vec3(0.0f, kCircleHeight, 0.0f));
    }
  }
}

}  // namespace rv::race
