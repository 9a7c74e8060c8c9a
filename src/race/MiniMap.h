#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

namespace rv::race {

/// The top-down map, drawn by a camera of its own: flattened copies of the road, an arrow for up to
/// two followed cars and a circle for each opponent, all on the layer "MiniMapLayer", which only the
/// map camera draws. The map turns with `player1`.
///
/// The scene calls `Init` once its cars and road are in place; the arrows of the followed cars are
/// (re)made on demand during play, the opponents' circles only by `Init`.
class MiniMap : public Component {
  RV_COMPONENT(MiniMap)

 public:
  static constexpr const char* kLayerName = "MiniMapLayer";
  static constexpr const char* kContainerName = "TargetContainer";
  static constexpr const char* kRoadName = "RoadMinimap";
  static constexpr const char* kOpponentsName = "OpponentsMarks";
  static constexpr const char* kSceneRoadName = "Collider-Road";
  static constexpr const char* kMapCameraName = "Camera";
  /// Heights of the markers above their cars, and of the road copies below the road.
  static constexpr float kArrowHeight = 5.2f;
  static constexpr float kCircleHeight = 5.0f;
  static constexpr float kRoadDrop = 0.1f;

  static void DescribeOperations(Ops<MiniMap>& ops);

  /// Followed cars; `player1` also steers the map camera.
  Ref<GameObject> player1;
  Ref<GameObject> player2;
  std::vector<Ref<GameObject>> opponents;
  /// Height (world units) at which the map camera is held over `player1`.
  int miniMapScale = 260;
  /// The frame object's local scale is miniMapSize + 0.5 in x and y, 0 in z.
  float miniMapSize = 0.5f;
  /// Marker templates, copied per car.
  Ref<GameObject> miniMapTargetArrow1;
  Ref<GameObject> miniMapTargetArrow2;
  Ref<GameObject> miniMapTargetCircle;
  /// The map camera's rig; its child named "Camera" holds the camera.
  Ref<GameObject> miniMapCamera;
  /// The map's frame on screen.
  Ref<GameObject> miniObj;
  /// Material of the road copies.
  std::shared_ptr<Material> colorRoad;

  // State.
  Ref<GameObject> miniMapSpritePlayer1;
  Ref<GameObject> miniMapSpritePlayer2;
  /// One circle per opponent, in the order of `opponents`.
  std::vector<Ref<GameObject>> miniMapSpriteOpponents;
  /// Parent of every map object, named "TargetContainer", under this component's object.
  Ref<GameObject> miniMapTargetContainer;

  /// Makes the map afresh: a new container, the road copies, the camera masks and every marker.
  void Init();
  /// Makes the road copies afresh under the container: every "Collider-Road" of the scene, lowered a
  /// little, drawn with `colorRoad` on the map layer and colliding with nothing.
  void RoadForMinimapLayer();

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  /// Which missing scene asset has been reported, so that a per-frame step reports it once.
  enum Missing : unsigned {
    kNoContainer = 1u << 0,
    kNoArrow1 = 1u << 1,
    kNoArrow2 = 1u << 2,
    kNoCircle = 1u << 3,
    kNoMapCamera = 1u << 4,
    kNoRoadMaterial = 1u << 5,
  };

  void ApplyFrameScale();
  void SetUpCameras(int layer);
  void MakeArrow(const Ref<GameObject>& car, const Ref<GameObject>& arrowTemplate, Ref<GameObject>& marker,
                 Missing missingTemplate, int layer);
  void MakeOpponentMarkers(int layer);
  GameObject* MakeMarker(const GameObject& markerTemplate, GameObject& parent, int layer);
  void FollowWithArrow(const GameObject& car, GameObject& marker);
  void ReportOnce(Missing what, const char* text);

  unsigned reported_ = 0;
};

}  // namespace rv::race
