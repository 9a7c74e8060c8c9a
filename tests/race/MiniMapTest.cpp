// The minimap: road copies, camera masks, arrow and circle markers on the map layer.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "race/MiniMap.h"

namespace rv::race::test {
namespace {

constexpr double kFrame = 1.0 / 64.0;
// The layer slot that bears MiniMap::kLayerName; UnnamedMapLayer below takes that name away and
// puts it back.
constexpr int kMapLayer = 8;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
  EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

// A quaternion and its negative are the same turn, hence std::abs. std::min keeps a dot product
// that rounding pushed above 1 from making std::acos return NaN. The result is in degrees: a dot
// of 0.7071 gives 2 * 45 = 90.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(d));
}

// Children waiting to be destroyed are left out, because an object replaced by Init can still hang
// under its parent until its removal is carried out.
std::vector<GameObject*> LiveChildren(const GameObject& parent, const std::string& name) {
  std::vector<GameObject*> out;
  for (const Transform* child : parent.transform().Children()) {
    if (child->gameObject().Name() == name && !child->gameObject().DestroyPending()) {
      out.push_back(&child->gameObject());
    }
  }
  return out;
}

// Goes down through the descendants and stops at the first one on another layer, so a marker whose
// root alone was moved does not pass.
bool WholeTreeOnLayer(const GameObject& object, int layer) {
  if (object.Layer() != layer) {
    return false;
  }
  for (const Transform* child : object.transform().Children()) {
    if (!WholeTreeOnLayer(child->gameObject(), layer)) {
      return false;
    }
  }
  return true;
}

/// Which scene assets the map's scene leaves out.
struct Options {
  // With the parts present by default, Build() makes the full scene, and a test names what it
  // drops, as in {.arrow1 = false, .circle = false}. Such initialisers must follow the order of
  // declaration here.
  bool arrow1 = true;
  bool arrow2 = true;
  bool circle = true;
  bool mapCamera = true;
  bool player2 = true;
};

/// A race scene as far as the map needs it: cars, road pieces, cameras, marker templates.
class MiniMapTest : public ::testing::Test {
 protected:
  MiniMapTest() { Log::SetStderr(false); }

  GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    return engine.world().CreateObject(name, parent != nullptr ? &parent->transform() : nullptr);
  }
  // The child starts on the default layer, so a copy passes WholeTreeOnLayer only if the map moves
  // children as well as the root.
  GameObject* Template(const std::string& name, GameObject* templates) {
    GameObject* shape = Make(name, templates);
    Make("Sprite", shape)->SetLayer(Layers::kDefault);
    return shape;
  }
  GameObject* Car(const std::string& name, const glm::vec3& at, const glm::vec3& euler) {
    GameObject* car = Make(name);
    car->transform().SetPosition(at);
    car->transform().SetEulerAngles(euler);
    return car;
  }
  Camera* CameraOn(GameObject* object) {
    auto* camera = object->AddComponent<Camera>();
    camera->cullingMask = Layers::kEverything;
    return camera;
  }

  // Builds the scene and wires the map but does not call Init, which the tests do themselves.
  // Awake has run by the time this returns: the map's frame already has its size then, without an
  // engine frame.
  void Build(const Options& o = {}) {
    World& world = engine.world();
    world.BeginBuild();
    // Road: a piece that only collides (as the track builder makes them) and one that is drawn too.
    GameObject* roadParent = Make("Track");
    roadParent->transform().SetPosition({0.0f, 1.0f, 0.0f});
    // The moved and scaled parent makes world and local values differ: the first road's local x of
    // 5 becomes 2 * 5 = 10 in the world, at height 1. A copy made with local values would land in
    // the wrong place.
    roadParent->transform().SetLocalScale({2.0f, 1.0f, 2.0f});
    roads.push_back(Make(MiniMap::kSceneRoadName, roadParent));
    roads.back()->transform().SetLocalPosition({5.0f, 0.0f, 0.0f});
    roads.back()->transform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    // This piece has triangles in its collider but neither MeshFilter nor MeshRenderer, so its
    // copy needs a mesh made from the collider.
    roads.back()->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    roads.push_back(Make(MiniMap::kSceneRoadName));
    roads.back()->transform().SetPosition({-20.0f, 3.0f, 40.0f});
    roads.back()->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {0, 1, 2});
    auto sharedRoadMesh = std::make_shared<Mesh>("road");
    roads.back()->AddComponent<MeshFilter>()->mesh = sharedRoadMesh;
    sceneRoadMaterial = Material::Create("asphalt", Color::Black());
    roads.back()->AddComponent<MeshRenderer>()->SetMaterial(sceneRoadMaterial);

    mainCamera = CameraOn(Make("Main Camera"));
    GameObject* intro = Make("IntroCamera");
    introCamera = CameraOn(intro);
    intro->SetActive(false);

    GameObject* templates = Make("Templates");
    // With the parent off, the templates themselves do not show; copies have to be placed under
    // another parent to be seen.
    templates->SetActive(false);
    GameObject* arrow1 = Template("Arrow1", templates);
    GameObject* arrow2 = Template("Arrow2", templates);
    GameObject* circle = Template("Circle", templates);
    circle->SetActive(false);  // a template switched off itself: its copies still show

    // Heading 30 and roll 5 are both set because the arrow takes over both, while the map camera
    // takes the heading alone.
    player1 = Car("Player", {30.0f, 10.0f, -40.0f}, {0.0f, 30.0f, 5.0f});
    player2 = o.player2 ? Car("Player2", {-10.0f, 4.0f, 8.0f}, {0.0f, 200.0f, 0.0f}) : nullptr;
    for (int i = 0; i < 3; ++i) {
      opponents.push_back(Car("enemyCar" + std::to_string(i + 1), {10.0f * static_cast<float>(i), 1.0f, 5.0f},
                              {0.0f, 0.0f, 0.0f}));
    }

    rig = Make("MiniMapCamera");
    // The map camera is recognised by its name. Under any other name it is treated as an ordinary
    // camera, and the map camera counts as missing.
    GameObject* lens = Make(o.mapCamera ? MiniMap::kMapCameraName : "Lens", rig);
    mapCamera = CameraOn(lens);
    frame = Make("MiniMapFrame");
    colorRoad = Material::Create("mapRoad", Color::White(), true);

    GameObject* mapObject = Make("MiniMap");
    map = mapObject->AddComponent<MiniMap>();
    map->player1 = player1;
    map->player2 = player2;
    for (GameObject* car : opponents) {
      map->opponents.emplace_back(car);
    }
    map->miniMapTargetArrow1 = o.arrow1 ? arrow1 : nullptr;
    map->miniMapTargetArrow2 = o.arrow2 ? arrow2 : nullptr;
    map->miniMapTargetCircle = o.circle ? circle : nullptr;
    // The rig is what gets moved and turned; the camera itself sits on its child and goes along.
    map->miniMapCamera = rig;
    map->miniObj = frame;
    map->colorRoad = colorRoad;
    world.EndBuild();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  GameObject* Container() const { return map->miniMapTargetContainer.Get(); }

  // Declared before engine, so it is built first and destroyed last, and outlives the engine's
  // teardown.
  LogCapture log;
  Engine engine;
  MiniMap* map = nullptr;
  std::vector<GameObject*> roads;
  std::shared_ptr<Material> sceneRoadMaterial;
  std::shared_ptr<Material> colorRoad;
  Camera* mainCamera = nullptr;
  Camera* introCamera = nullptr;
  Camera* mapCamera = nullptr;
  GameObject* rig = nullptr;
  GameObject* frame = nullptr;
  GameObject* player1 = nullptr;
  GameObject* player2 = nullptr;
  std::vector<GameObject*> opponents;
};

TEST_F(MiniMapTest, TheArrowRidesAboveTheCarAndTheMapCameraHangsOverPlayer1TurningWithIt) {
  Build();
  map->Init();
  Frames(1);
  GameObject* arrow = map->miniMapSpritePlayer1.Get();
  ASSERT_NE(arrow, nullptr);
  ExpectNear(arrow->transform().Position(), {30.0f, 15.2f, -40.0f}, "car height 10 + 5.2");
  EXPECT_LT(AngleBetween(arrow->transform().Rotation(), QuatFromEuler({90.0f, 30.0f, 5.0f})), 0.05f)
      << "(90, heading, roll)";
  ExpectNear(rig->transform().Position(), {30.0f, 260.0f, -40.0f}, "over the car at miniMapScale");
  EXPECT_LT(AngleBetween(rig->transform().Rotation(), QuatFromEuler({0.0f, 30.0f, 0.0f})), 0.05f);

  // player2's arrow follows player2; the camera stays with player1.
  GameObject* arrow2 = map->miniMapSpritePlayer2.Get();
  ASSERT_NE(arrow2, nullptr);
  ExpectNear(arrow2->transform().Position(), {-10.0f, 9.2f, 8.0f}, "player2 + 5.2");

  // At height 0 the offsets can be read directly: 5.2 for the arrow and miniMapScale for the
  // camera. The scale is changed between frames to show that it is read anew.
  player1->transform().SetPosition({-100.0f, 0.0f, 70.0f});
  player1->transform().SetEulerAngles({0.0f, 300.0f, 0.0f});
  map->miniMapScale = 120;
  Frames(1);
  ExpectNear(arrow->transform().Position(), {-100.0f, 5.2f, 70.0f}, "moved with the car");
  ExpectNear(rig->transform().Position(), {-100.0f, 120.0f, 70.0f}, "at the new scale");
  EXPECT_LT(AngleBetween(rig->transform().Rotation(), QuatFromEuler({0.0f, 300.0f, 0.0f})), 0.05f);
}

TEST_F(MiniMapTest, TheFrameIsScaledWhenCreatedAndEveryFrame) {
  Build();
  // No frame has run since Build, so this size comes from start-up.
  ExpectNear(frame->transform().LocalScale(), {1.0f, 1.0f, 0.0f}, "miniMapSize 0.5 + 0.5, flat");
  map->miniMapSize = 1.5f;
  // Spoiled on purpose: the next frame must put back 1.5 + 0.5 = 2 in x and y and 0 in z.
  frame->transform().SetLocalScale({7.0f, 7.0f, 7.0f});
  Frames(1);
  ExpectNear(frame->transform().LocalScale(), {2.0f, 2.0f, 0.0f}, "re-applied");
}

TEST_F(MiniMapTest, RoadCopiesLieLowerDrawnWithTheRoadMaterialAndCollideWithNothing) {
  Build();
  map->Init();
  Frames(1);
  ASSERT_NE(Container(), nullptr);
  EXPECT_EQ(Container()->Name(), MiniMap::kContainerName);
  EXPECT_EQ(Container()->transform().Parent(), &map->transform());
  // The copies hang under a single root in the order of roads, which lets the loop compare them by
  // index once the counts are known to match.
  const std::vector<GameObject*> roadRoots = LiveChildren(*Container(), MiniMap::kRoadName);
  ASSERT_EQ(roadRoots.size(), 1u);
  const auto& copies = roadRoots[0]->transform().Children();
  ASSERT_EQ(copies.size(), roads.size());
  for (std::size_t i = 0; i < roads.size(); ++i) {
    SCOPED_TRACE("road " + std::to_string(i));
    const Transform& original = roads[i]->transform();
    const Transform& copy = *copies[i];
    const GameObject& piece = copy.gameObject();
    // World positions are compared: the first road is at (10, 1, 0), so its copy lies at (10, 0.9,
    // 0).
    ExpectNear(copy.Position(), original.Position() - glm::vec3(0.0f, 0.1f, 0.0f), "lowered by 0.1");
    EXPECT_LT(AngleBetween(copy.Rotation(), original.Rotation()), 0.05f);
    ExpectNear(copy.LossyScale(), original.LossyScale(), "same size");
    EXPECT_EQ(piece.Layer(), kMapLayer);
    EXPECT_EQ(piece.GetComponent<MeshCollider>(), nullptr);
    const auto* renderer = piece.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->material(), colorRoad.get());
    const auto* filter = piece.GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->mesh, nullptr) << "the road shows on the map even when the piece only collided";
    if (i == 0) {
      EXPECT_EQ(filter->mesh->TriangleCount(), 1u) << "made from the collider's triangles";
    } else {
      EXPECT_EQ(filter->mesh, roads[i]->GetComponent<MeshFilter>()->mesh) << "the road's own mesh, shared";
    }
    // The scene's road is left as it was.
    EXPECT_NE(roads[i]->GetComponent<MeshCollider>(), nullptr);
    EXPECT_EQ(roads[i]->Layer(), Layers::kDefault);
  }
  EXPECT_EQ(roads[1]->GetComponent<MeshRenderer>()->material(), sceneRoadMaterial.get());
  // Counted over the whole world, so a collider left on a copy would raise the number above that
  // of the roads.
  EXPECT_EQ(engine.world().FindObjectsOfType<MeshCollider>(true).size(), roads.size());
  // Copies must bear another name than kSceneRoadName, or a second Init could find them and copy
  // them as roads.
  int named = 0;
  for (const GameObject* object : engine.world().Objects()) {
    named += object->Name() == MiniMap::kSceneRoadName ? 1 : 0;
  }
  EXPECT_EQ(named, 2) << "a look-up of the road by name finds the road, not its map copies";
}

TEST_F(MiniMapTest, InitTwiceLeavesOneContainerWithOneSetOfEverything) {
  Build();
  map->Init();
  Frames(1);
  GameObject* first = Container();
  map->Init();
  // By this call the container made just before is itself out of date and may still be waiting for
  // destruction. LiveChildren passes over such objects, and the frame that follows lets the
  // removal finish.
  map->Init();  // twice in one frame as well
  Frames(1);
  EXPECT_EQ(LiveChildren(map->gameObject(), MiniMap::kContainerName).size(), 1u);
  ASSERT_NE(Container(), nullptr);
  EXPECT_NE(Container(), first);
  const std::vector<GameObject*> road = LiveChildren(*Container(), MiniMap::kRoadName);
  ASSERT_EQ(road.size(), 1u);
  EXPECT_EQ(road[0]->transform().ChildCount(), static_cast<int>(roads.size())) << "copies are not copied";
  const std::vector<GameObject*> marks = LiveChildren(*Container(), MiniMap::kOpponentsName);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]->transform().ChildCount(), 3);
  ASSERT_NE(map->miniMapSpritePlayer1.Get(), nullptr);
  EXPECT_TRUE(map->miniMapSpritePlayer1->transform().IsChildOf(Container()->transform()));
  EXPECT_EQ(Container()->transform().ChildCount(), 4) << "road, opponents and two arrows";

  // RoadForMinimapLayer on its own swaps the copies too.
  ASSERT_TRUE(map->CallOperation("RoadForMinimapLayer"));
  Frames(1);
  ASSERT_EQ(LiveChildren(*Container(), MiniMap::kRoadName).size(), 1u);
  EXPECT_EQ(LiveChildren(*Container(), MiniMap::kRoadName)[0]->transform().ChildCount(),
            static_cast<int>(roads.size()));
}

TEST_F(MiniMapTest, OnlyTheMapCameraSeesTheMapLayer) {
  Build();
  map->Init();
  const std::uint32_t mapBit = Layers::Mask(kMapLayer);
  // Clearing just the one bit leaves the rest of the mask as it was, while the map camera gets
  // that bit alone.
  EXPECT_EQ(mainCamera->cullingMask, Layers::kEverything & ~mapBit);
  EXPECT_EQ(introCamera->cullingMask, Layers::kEverything & ~mapBit) << "a camera that is off now too";
  EXPECT_EQ(mapCamera->cullingMask, mapBit);

  // A camera added later loses the layer when the next marker is made.
  Camera* late = CameraOn(Make("LateCamera"));
  // Removing an arrow makes the next frame create a new one, and creating a marker goes over the
  // cameras again. That is how the late camera gets its mask without another Init.
  engine.world().Destroy(map->miniMapSpritePlayer2.Get());
  Frames(1);
  EXPECT_EQ(late->cullingMask, Layers::kEverything & ~mapBit);
  EXPECT_EQ(mapCamera->cullingMask, mapBit);
}

TEST_F(MiniMapTest, MarkersAreFlatOnTheMapLayerAndShowEvenFromASwitchedOffTemplate) {
  Build();
  map->Init();
  ASSERT_EQ(map->miniMapSpriteOpponents.size(), 3u);
  // The order gives the indices used below: 0 and 1 are the arrows, 2 to 4 the opponents' circles.
  std::vector<GameObject*> markers = {map->miniMapSpritePlayer1.Get(), map->miniMapSpritePlayer2.Get()};
  for (const Ref<GameObject>& m : map->miniMapSpriteOpponents) {
    markers.push_back(m.Get());
  }
  for (GameObject* marker : markers) {
    ASSERT_NE(marker, nullptr);
    SCOPED_TRACE(marker->Name());
    EXPECT_TRUE(WholeTreeOnLayer(*marker, kMapLayer));
    // Neither the switched-off Circle template nor its switched-off parent may carry over to the
    // copies.
    EXPECT_TRUE(marker->ActiveInHierarchy());
    EXPECT_TRUE(marker->transform().IsChildOf(Container()->transform()));
  }
  // Until the first frame they lie where they were made: at the origin, turned 270 about x.
  for (GameObject* circle : {markers[2], markers[3], markers[4]}) {
    ExpectNear(circle->transform().Position(), {0.0f, 0.0f, 0.0f}, "at the origin");
    EXPECT_LT(AngleBetween(circle->transform().Rotation(), QuatFromEuler({270.0f, 0.0f, 0.0f})), 0.05f);
    EXPECT_EQ(circle->transform().Parent()->gameObject().Name(), MiniMap::kOpponentsName);
  }
}

TEST_F(MiniMapTest, OpponentMarkersFollowAreHiddenForGoodOrGoWithTheirCars) {
  Build();
  map->Init();
  Frames(1);
  // A copy of the list, so the checks below keep hold of the same three markers whatever the map
  // does with its own.
  const std::vector<Ref<GameObject>> circles = map->miniMapSpriteOpponents;
  for (std::size_t i = 0; i < 3; ++i) {
    ExpectNear(circles[i]->transform().Position(), opponents[i]->transform().Position() + glm::vec3(0, 5, 0),
               "5 above the car");
  }
  // Three cases in one frame: a car that moves, one that is switched off and one that is
  // destroyed. The first marker ends at 2 + 5 = 7.
  opponents[0]->transform().SetPosition({70.0f, 2.0f, 70.0f});
  opponents[1]->SetActive(false);
  engine.world().Destroy(opponents[2]);
  Frames(1);
  ExpectNear(circles[0]->transform().Position(), {70.0f, 7.0f, 70.0f}, "followed");
  EXPECT_FALSE(circles[1]->ActiveSelf()) << "hidden";
  // The marker goes after its car, so a second frame is given before it must be gone.
  Frames(1);
  EXPECT_EQ(circles[2].Get(), nullptr) << "destroyed with its car";

  opponents[1]->SetActive(true);
  opponents[1]->transform().SetPosition({-5.0f, 0.0f, -5.0f});
  Frames(1);
  EXPECT_FALSE(circles[1]->ActiveSelf()) << "a hidden marker is not shown again";
  ExpectNear(circles[1]->transform().Position(), {-5.0f, 5.0f, -5.0f}, "though it still follows");
}

TEST_F(MiniMapTest, ArrowsAreMadeOnDemandAndGoWithTheirCars) {
  Build({.player2 = false});
  map->Init();
  EXPECT_EQ(map->miniMapSpritePlayer2.Get(), nullptr);
  Frames(1);
  const glm::vec3 rigAt = rig->transform().Position();

  // A second followed car joining mid-race gets its arrow at the next frame; the camera keeps player1.
  GameObject* late = Car("Player2", {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
  map->player2 = late;
  Frames(1);
  GameObject* arrow2 = map->miniMapSpritePlayer2.Get();
  ASSERT_NE(arrow2, nullptr);
  EXPECT_TRUE(arrow2->transform().IsChildOf(Container()->transform()));
  EXPECT_TRUE(WholeTreeOnLayer(*arrow2, kMapLayer));
  ExpectNear(arrow2->transform().Position(), {1.0f, 7.2f, 3.0f}, "above player2");
  ExpectNear(rig->transform().Position(), rigAt, "the map camera stays with player1");

  // Its marker is made again if lost, and goes when its car goes.
  engine.world().Destroy(arrow2);
  Frames(2);
  ASSERT_NE(map->miniMapSpritePlayer2.Get(), nullptr);
  EXPECT_NE(map->miniMapSpritePlayer2.Get(), arrow2);
  // A Ref reads as null once its object is destroyed. This copy tells that the old arrow is gone,
  // and the map's own field that no new one was made for a missing car.
  const Ref<GameObject> arrow1 = map->miniMapSpritePlayer1;
  engine.world().Destroy(player1);
  Frames(2);
  EXPECT_EQ(arrow1.Get(), nullptr);
  EXPECT_EQ(map->miniMapSpritePlayer1.Get(), nullptr);
}

TEST_F(MiniMapTest, MissingTemplatesAndCameraRigAreToldOnceAndTheRestStillWorks) {
  Build({.arrow1 = false, .circle = false, .mapCamera = false});
  map->Init();
  // One second's worth of frames: a warning repeated per frame would be counted 64 times, not once
  // for each missing part.
  Frames(64);
  EXPECT_EQ(map->miniMapSpritePlayer1.Get(), nullptr);
  ASSERT_NE(map->miniMapSpritePlayer2.Get(), nullptr);
  ExpectNear(map->miniMapSpritePlayer2->transform().Position(), {-10.0f, 9.2f, 8.0f}, "player2 still marked");
  // The list keeps its length even when no marker could be made, so that index i still belongs to
  // opponents[i].
  ASSERT_EQ(map->miniMapSpriteOpponents.size(), 3u) << "one entry per opponent, empty";
  EXPECT_EQ(map->miniMapSpriteOpponents[0].Get(), nullptr);
  EXPECT_EQ(mainCamera->cullingMask, Layers::kEverything & ~Layers::Mask(kMapLayer));
  EXPECT_EQ(mapCamera->cullingMask, Layers::kEverything & ~Layers::Mask(kMapLayer))
      << "not named \"Camera\": an ordinary camera, like every other";
  EXPECT_EQ(log.Count(LogLevel::Warning), 3) << "arrow1, circle and camera, each once";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(MiniMapTest, BeforeInitTheMapWaitsAndTheRoadCannotBeMade) {
  Build();
  Frames(10);
  EXPECT_EQ(map->miniMapSpritePlayer1.Get(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "told once that the map is not made yet";
  // CallOperation returns true here although an error is logged, whereas Init without the map
  // layer makes it return false in the last test.
  ASSERT_TRUE(map->CallOperation("RoadForMinimapLayer"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the road needs the map that Init makes";
  EXPECT_EQ(map->gameObject().transform().ChildCount(), 0);
  ASSERT_TRUE(map->CallOperation("Init"));
  Frames(1);
  EXPECT_NE(map->miniMapSpritePlayer1.Get(), nullptr);
}

/// Unnames the map layer for one test and names it again afterwards, whatever the test does.
class UnnamedMapLayer {
 public:
  // Layer names are not tied to one engine, so the destructor puts the name back even when a
  // failed assertion leaves the test early.
  UnnamedMapLayer() { Layers::SetLayerName(kMapLayer, ""); }
  ~UnnamedMapLayer() { Layers::SetLayerName(kMapLayer, MiniMap::kLayerName); }
  // Were copies allowed, the first of two to be destroyed would restore the name while the other
  // still needs it gone.
  UnnamedMapLayer(const UnnamedMapLayer&) = delete;
  UnnamedMapLayer& operator=(const UnnamedMapLayer&) = delete;
};

TEST_F(MiniMapTest, WithoutTheMapLayerItFailsWithTheLayerManagerMessage) {
  const std::string message = "Layer MiniMapLayer must be assigned in Layer Manager.";
  {
    // Must come before Build, since Awake looks the layer up there. The block ends this object's
    // life before the last check, which finds the name in its slot again.
    UnnamedMapLayer unnamed;
    ASSERT_EQ(Layers::NameToLayer(MiniMap::kLayerName), -1);
    Build();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Awake of MiniMap on 'MiniMap' failed: " + message));
    EXPECT_FALSE(map->CallOperation("Init"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Init of MiniMap on 'MiniMap' failed: " + message));
    EXPECT_EQ(Container(), nullptr);
    Frames(5);
    EXPECT_EQ(map->miniMapSpritePlayer1.Get(), nullptr);
    // One error comes from Awake and one from Init; the five frames add none.
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << "not again every frame";
    ExpectNear(frame->transform().LocalScale(), {1.0f, 1.0f, 0.0f}, "the frame is still sized");
  }
  EXPECT_EQ(Layers::NameToLayer(MiniMap::kLayerName), kMapLayer);
}

}  // namespace
}  // namespace rv::race::test
