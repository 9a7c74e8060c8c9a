/*
 * Checks the car and wheel meshes as plain geometry, then what a car is made of once it is dressed
 * in a running world. Body size and ground clearance are held against the physics defaults,
 * because the drawn car and the simulated one must agree. The dressing tests share a fixture that
 * owns an engine. In the fuller one AddCar comes first, so that AddCarBody finds a controller to
 * give the wheels to, and frames are run before the drawn wheels are compared with the simulated
 * ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MeshChecks.h"
#include "content/CarMeshes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace rv::content {
namespace {

std::vector<CarLook> AllLooks() {
  std::vector<CarLook> all(GarageCarLooks().begin(), GarageCarLooks().end());
  all.insert(all.end(), OpponentCarLooks().begin(), OpponentCarLooks().end());
  return all;
}

// Averages the corners of the given triangles, so a vertex used by several of them counts once for
// each use. Triangle 5 reads indices 15, 16 and 17. An empty list gives the origin instead of
// dividing by zero.
glm::vec3 Centroid(const Mesh& mesh, const std::vector<std::size_t>& triangles) {
  glm::vec3 c(0.0f);
  for (std::size_t t : triangles) {
    for (std::size_t k = 0; k < 3; ++k) {
      c += mesh.positions[mesh.indices[3 * t + k]];
    }
  }
  return triangles.empty() ? c : c / static_cast<float>(3 * triangles.size());
}

TEST(CarMeshesTest, EveryBodyIsAClosedLowPolyShellOfThePhysicsBodysSize) {
  const CarHandling physics = CarHandling::Defaults();
  // The ground's height in the car's own coordinates, which lets the mesh bounds be compared with
  // it without placing a car in a world.
  const float ground = GroundBelowCar(physics);
  for (const CarLook& look : AllLooks()) {
    SCOPED_TRACE(std::string(look.shape.name));
    std::shared_ptr<const Mesh> mesh = CarBodyMesh(look.shape);
    ASSERT_NE(mesh, nullptr);
    std::printf("%-13s %3zu triangles\n", std::string(look.shape.name).c_str(), mesh->TriangleCount());
    EXPECT_GE(mesh->TriangleCount(), 150u);
    EXPECT_LE(mesh->TriangleCount(), 600u);
    // The helper answers with a text that describes the problem, so an empty one means a pass and
    // a failure prints its cause.
    EXPECT_EQ(test::ClosedOutwardProblem(*mesh), "");

    // Paint, glass, trim and both sets of lamps all carry faces, the lamps at their ends of the car.
    ASSERT_EQ(mesh->subMeshes.size(), static_cast<std::size_t>(kCarSubMeshes));
    for (std::size_t s = 0; s < kCarSubMeshes; ++s) {
      EXPECT_GT(mesh->subMeshes[s].indexCount, 0u) << "sub-mesh " << s;
    }
    const float half = look.shape.length * 0.5f;
    // The car's nose points along +z. For a body 4.2 long, half is 2.1: the headlights must centre
    // beyond 1.9 and the taillights behind -1.9.
    EXPECT_GT(Centroid(*mesh, test::SubMeshTriangles(*mesh, kCarHeadlights)).z, half - 0.2f);
    EXPECT_LT(Centroid(*mesh, test::SubMeshTriangles(*mesh, kCarTaillights)).z, -half + 0.2f);

    // About the size of the collider box the physics gives every car (1.8 x 0.7 x 4.2 above the
    // wheels), standing clear of the ground and low enough for the roof camera to look over it.
    const glm::vec3 size = mesh->BoundsMax() - mesh->BoundsMin();
    // A width of 1.8 in the physics allows bodies from 1.55 to 2.05. Length gets the wider margin,
    // 3.5 to 4.9 for a collider of 4.2.
    EXPECT_NEAR(size.x, physics.bodySize.x, 0.25f);
    EXPECT_NEAR(size.z, physics.bodySize.z, 0.7f);
    EXPECT_GT(mesh->BoundsMin().y, ground + 0.15f);
    EXPECT_LT(mesh->BoundsMax().y, ground + 1.9f);
    // The wheels' axles lie under the body, not in front of or behind it.
    EXPECT_LT(mesh->BoundsMin().z, -physics.wheelBase * 0.5f - physics.wheelRadius);
    EXPECT_GT(mesh->BoundsMax().z, physics.wheelBase * 0.5f + physics.wheelRadius);
  }
}

// The roaming camera's roof mount: above every body, and nothing of the car just ahead of it (a
// buggy's roll cage) inside its view, on a wide screen and on a tall one.
TEST(CarMeshesTest, TheRoofCameraSitsAboveTheBodyAndSeesNoneOfItsCage) {
  Log::SetStderr(false);
  Engine engine;
  for (const CarLook& look : AllLooks()) {
    SCOPED_TRACE(std::string(look.shape.name));
    const Mesh& body = *CarBodyMesh(look.shape);
    const glm::vec3 mount = CameraMountFor(look.shape);
    EXPECT_GT(mount.y, body.BoundsMax().y + 0.2f) << "the camera would sit in the car";
    GameObject* lens = engine.world().CreateObject("cameraInPlayer");
    // The lens has no parent, so the mount, given in the car's coordinates, serves as a world
    // position. The body's vertices can then go through the camera untransformed, as if the car
    // stood at the origin.
    lens->transform().SetPosition(mount);
    auto* camera = lens->AddComponent<Camera>();
    for (const float aspect : {16.0f / 9.0f, 9.0f / 16.0f}) {
      const glm::mat4 viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
      int inView = 0;
      for (const glm::vec3& p : body.positions) {
        if (p.z - mount.z > 1.2f) {
          continue;  // the bonnet further on may show at the bottom, as from any roof camera
        }
        const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
        // A point is in the picture when x and y lie within plus and minus w, which is the usual
        // test after dividing by w, done without the division. At w = 1 an x of 0.5 is in view and
        // 1.4 is not. The check on w drops points behind the lens or nearer than its near plane;
        // the distance check above lets those through.
        if (clip.w > camera->nearClipPlane && std::abs(clip.x) < clip.w && std::abs(clip.y) < clip.w) {
          ++inView;
        }
      }
      EXPECT_EQ(inView, 0) << "corners of the body in the picture at aspect " << aspect;
    }
    engine.world().Destroy(lens);
  }
}

TEST(CarMeshesTest, TheGarageCarsDifferInShapeAndPaintAndOpponentsReuseTheKinds) {
  const auto& garage = GarageCarLooks();
  for (std::size_t i = 0; i < garage.size(); ++i) {
    // Starting at i + 1 compares each pair once and no car with itself.
    for (std::size_t k = i + 1; k < garage.size(); ++k) {
      SCOPED_TRACE(std::string(garage[i].shape.name) + " / " + std::string(garage[k].shape.name));
      const Mesh& a = *CarBodyMesh(garage[i].shape);
      const Mesh& b = *CarBodyMesh(garage[k].shape);
      const glm::vec3 da = a.BoundsMax() - a.BoundsMin();
      const glm::vec3 db = b.BoundsMax() - b.BoundsMin();
      // The length of the difference between the two sizes: 0.05 m in width and 0.07 m in length
      // make about 0.086, just enough to count as different. Bodies closer than that must differ
      // in vertex count.
      const float boundsApart = glm::length(da - db);
      EXPECT_TRUE(boundsApart > 0.08f || a.positions.size() != b.positions.size())
          << "bounds differ by " << boundsApart << " m with the same vertex count";
      const Color& pa = garage[i].paint;
      const Color& pb = garage[k].paint;
      // Adds up the distances of the three channels: (1, 0, 0) and (0.8, 0.2, 0) are 0.4 apart and
      // pass.
      EXPECT_GT(std::abs(pa.r - pb.r) + std::abs(pa.g - pb.g) + std::abs(pa.b - pb.b), 0.3f);
    }
  }
  // Each opponent is one of the garage's kinds of body in proportions of its own.
  for (const CarLook& opponent : OpponentCarLooks()) {
    SCOPED_TRACE(std::string(opponent.shape.name));
    bool sameKind = false;
    for (const CarLook& car : garage) {
      EXPECT_FALSE(car.shape == opponent.shape);
      sameKind = sameKind || car.shape.style == opponent.shape.style;
    }
    EXPECT_TRUE(sameKind);
  }
}

TEST(CarMeshesTest, TheWheelIsALowCylinderAlongTheAxle) {
  std::shared_ptr<const Mesh> wheel = WheelMesh(0.36f, 0.26f);
  // Compares pointers, not contents: asking twice for the same radius and width must give the same
  // mesh object.
  EXPECT_EQ(wheel, WheelMesh(0.36f, 0.26f));  // shared
  EXPECT_EQ(test::ClosedOutwardProblem(*wheel), "");
  ASSERT_EQ(wheel->subMeshes.size(), 2u);
  // The tyre: 10 to 16 sides, each a quad, and two caps.
  const std::size_t tyre = wheel->subMeshes[0].indexCount / 3;
  bool sides = false;
  for (std::size_t n = 10; n <= 16; ++n) {
    // A tyre of n sides has 2n triangles round the tread, and each cap, a polygon of n corners,
    // takes n - 2. Twelve sides make 24 + 20 = 44.
    sides = sides || tyre == 2 * n + 2 * (n - 2);
  }
  EXPECT_TRUE(sides) << tyre << " tyre triangles";
  EXPECT_NEAR(wheel->BoundsMax().y, 0.36f, 1e-4f);
  // Looser than the height, since a corner at the top does not put one on the z axis. With ten
  // sides the nearest corner is 18 degrees off it, at 0.36 * cos 18 = 0.342.
  EXPECT_NEAR(wheel->BoundsMax().z, 0.36f, 0.02f);
  // The hub stands a little proud of the tyre on both sides.
  EXPECT_GT(wheel->BoundsMax().x, 0.13f);
  // The tyre is 0.26 wide and so ends at 0.13 on either side; the hub must pass that but stay
  // within 0.16.
  EXPECT_LT(wheel->BoundsMin().x, -0.13f);
  EXPECT_LT(wheel->BoundsMax().x, 0.16f);
}

class CarDressingTest : public ::testing::Test {
 protected:
  CarDressingTest() { Log::SetStderr(false); }
  ~CarDressingTest() override {
    // Runs before the engine member is destroyed, so the objects go while their engine still
    // exists and the log is still quiet. Only then is the log turned on again for later tests.
    engine_.world().Clear();
    Log::SetStderr(true);
  }
  World& world() { return engine_.world(); }
  static GameObject* Child(GameObject& o, std::string_view name) {
    Transform* t = o.transform().Find(name);
    return t != nullptr ? &t->gameObject() : nullptr;
  }

  Engine engine_;
};

TEST_F(CarDressingTest, ACarGetsItsOwnPaintSharedMeshesWheelsAndTheRoofCameraMount) {
  // Without a ground to stand on the cars would fall during the frames run below, and no wheel
  // would come to rest.
  world().CreateObject("Ground")->AddComponent<PlaneCollider>();
  const CarLook& look = GarageCarLooks()[3];
  GameObject* first = world().CreateObject("first");
  first->transform().SetPosition({0.0f, 0.3f, 0.0f});
  CarController* controller = AddCar(*first, CarHandling::Defaults());
  GameObject* second = world().CreateObject("second");
  second->transform().SetPosition({10.0f, 0.3f, 0.0f});
  AddCar(*second, CarHandling::Defaults());

  GameObject* body = AddCarBody(world(), *first, look);
  // The same shape in another colour: the two cars must then share one mesh while each keeps its
  // own paint.
  GameObject* otherBody = AddCarBody(world(), *second, look.shape, Color::Green());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Name(), "Body");
  EXPECT_EQ(Child(*first, "Body"), body);
  EXPECT_EQ(&body->transform().Parent()->gameObject(), first);

  auto* renderer = body->GetComponent<MeshRenderer>();
  auto* filter = body->GetComponent<MeshFilter>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->mesh, CarBodyMesh(look.shape));
  EXPECT_EQ(filter->mesh, otherBody->GetComponent<MeshFilter>()->mesh);
  // Fatal on a mismatch, because the checks below index the materials by sub-mesh number.
  ASSERT_EQ(renderer->materials.size(), filter->mesh->subMeshes.size());
  EXPECT_EQ(renderer->material()->name, "Body");
  EXPECT_EQ(renderer->material()->color, look.paint);
  // Repainting one car leaves the other as it was.
  auto* otherRenderer = otherBody->GetComponent<MeshRenderer>();
  EXPECT_NE(renderer->materials[0], otherRenderer->materials[0]);
  renderer->materials[0]->color = Color::Blue();
  EXPECT_EQ(otherRenderer->material()->color, Color::Green());
  EXPECT_GT(renderer->materials[kCarHeadlights]->emission, 0.0f);
  EXPECT_GT(renderer->materials[kCarTaillights]->emission, 0.0f);
  // Keeps the tail lamps clearly red: a red of 0.9 needs a green below 0.3.
  EXPECT_GT(renderer->materials[kCarTaillights]->color.r,
            renderer->materials[kCarTaillights]->color.g * 3.0f);

  GameObject* mount = Child(*first, "cameraInPlayer");
  ASSERT_NE(mount, nullptr);
  EXPECT_EQ(mount->transform().LocalPosition(), glm::vec3(0.0f, 1.4f, -0.3f));
  // For unit vectors this close, the length of their difference is practically the angle between
  // them in radians.
  EXPECT_LT(glm::length(mount->transform().Forward() - first->transform().Forward()), 1e-5f);

  for (int i = 0; i < CarController::kWheels; ++i) {
    SCOPED_TRACE(i);
    GameObject* wheel = Child(*first, kWheelNames[static_cast<std::size_t>(i)]);
    ASSERT_NE(wheel, nullptr);
    // The names and the controller's wheels share one index order, front pair first, so each
    // visual must be the child of the matching name.
    EXPECT_EQ(controller->wheelVisuals[static_cast<std::size_t>(i)].Get(), wheel);
    EXPECT_EQ(wheel->transform().LocalPosition(), WheelRestPosition(CarHandling::Defaults(), i));
    ASSERT_NE(wheel->GetComponent<MeshFilter>(), nullptr);
    EXPECT_EQ(wheel->GetComponent<MeshFilter>()->mesh, WheelMesh(0.36f, 0.26f));
  }

  // Standing still on its springs, the physics puts each wheel where the dressing placed it, and a
  // steered car turns its front wheels only.
  for (int frame = 0; frame < 120; ++frame) {
    // Two simulated seconds in all, for the car to drop from its starting height and settle on its
    // springs before anything is measured.
    engine_.Frame(1.0 / 60.0);
  }
  for (int i = 0; i < CarController::kWheels; ++i) {
    SCOPED_TRACE(i);
    // Taken through the car's transform as it stands now, because settling has changed its height.
    const glm::vec3 rest = first->transform().TransformPoint(WheelRestPosition(CarHandling::Defaults(), i));
    EXPECT_LT(glm::length(controller->WheelPosition(i) - rest), 0.03f);
    // Much tighter than the check above: the springs may rest up to 3 cm from the nominal place,
    // but the drawn wheel must follow the simulated one.
    EXPECT_LT(glm::length(Child(*first, kWheelNames[static_cast<std::size_t>(i)])->transform().Position() -
                          controller->WheelPosition(i)),
              1e-3f);
  }
  // The underside clears the ground the car really stands on.
  const float groundUnderCar = first->transform().Position().y + GroundBelowCar(CarHandling::Defaults());
  // The plane lies at height 0, so the car's height and the offset down to the ground must cancel
  // out.
  EXPECT_NEAR(groundUnderCar, 0.0f, 0.03f);

  controller->steer = 1.0f;
  for (int frame = 0; frame < 30; ++frame) {
    engine_.Frame(1.0 / 60.0);
  }
  // The dot product of two unit vectors is the cosine of the angle between them, so a smaller
  // value means a larger turn: 10 degrees gives about 0.985, 2 degrees about 0.9994. The wheel's
  // right axis is its axle, which rolling leaves unchanged, so only steering shows here.
  auto heading = [&](int i) {
    return glm::dot(Child(*first, kWheelNames[static_cast<std::size_t>(i)])->transform().Right(),
                    first->transform().Right());
  };
  EXPECT_LT(heading(0), std::cos(glm::radians(10.0f)));
  EXPECT_LT(heading(1), std::cos(glm::radians(10.0f)));
  EXPECT_GT(heading(2), std::cos(glm::radians(2.0f)));
  EXPECT_GT(heading(3), std::cos(glm::radians(2.0f)));
}

TEST_F(CarDressingTest, DressingACarAgainReplacesWhatWasThere) {
  // This car has no controller: dressing must also work on one that is only on display.
  GameObject* car = world().CreateObject("display");
  AddCarBody(world(), *car, GarageCarLooks()[0]);
  GameObject* body = AddCarBody(world(), *car, GarageCarLooks()[4]);
  // Lets the world take a step after the second dressing, before the children are counted.
  engine_.Frame(1.0 / 60.0);
  int bodies = 0;
  int wheels = 0;
  int mounts = 0;
  for (Transform* child : car->transform().Children()) {
    const std::string& name = child->gameObject().Name();
    bodies += name == "Body";
    mounts += name == "cameraInPlayer";
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    wheels += name.rfind("Wheel-", 0) == 0;
  }
  EXPECT_EQ(bodies, 1);
  EXPECT_EQ(mounts, 1);
  EXPECT_EQ(wheels, 4);
  EXPECT_EQ(Child(*car, "Body"), body);
  EXPECT_EQ(body->GetComponent<MeshFilter>()->mesh, CarBodyMesh(GarageCarLooks()[4].shape));
}

}  // namespace
}  // namespace rv::content
