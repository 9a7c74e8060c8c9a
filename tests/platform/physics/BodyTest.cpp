#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PhysicsFixture.h"
#include "platform/core/Time.h"

namespace rv::test {
namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, AFallingBodyComesToRestOnTheGround) {
  // A flat quad of road for the mesh case; the plane is the endless ground.
  struct Row {
    const char* ground;
    float surface;
  };
  const Row rows[] = {{"plane", 0.0f}, {"raised plane", 2.0f}, {"mesh", 1.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ground);
    Engine local;
    World& w = local.world();
    GameObject* ground = w.CreateObject("Ground");
    ground->transform().SetPosition({0, row.surface, 0});
    if (std::string(row.ground) == "mesh") {
      ground->AddComponent<MeshCollider>()->SetMesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                                                    {0, 2, 1, 0, 3, 2});
    } else {
      ground->AddComponent<PlaneCollider>();
    }
    GameObject* crate = w.CreateObject("Crate");
    crate->transform().SetPosition({0.3f, row.surface + 4.0f, -0.2f});
    crate->AddComponent<BoxCollider>()->size = {1.0f, 1.0f, 1.0f};
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->mass = 20.0f;

    float lowest = 1e9f;
    for (int i = 0; i < 240; ++i) {
      local.Frame(local.time().fixedDeltaTime);
      lowest = std::min(lowest, crate->transform().Position().y);
    }
    // Resting on its face: centre half a metre up, still, and never deeper in the ground on the way
    // than the one step it fell before touching (8.3 m/s at the ground, 14 cm a step).
    EXPECT_NEAR(crate->transform().Position().y, row.surface + 0.5f, 0.01f);
    EXPECT_GT(lowest, row.surface + 0.5f - 0.16f);
    EXPECT_LT(rb->Speed(), 0.05f);
    EXPECT_TRUE(Near(crate->transform().Up(), {0, 1, 0}, 1e-3f));
  }
}

/// Adds one force every physics step, as a handling aid does.
class Pusher : public Component {
  RV_COMPONENT(Pusher)

 public:
  glm::vec3 force{0.0f};
  ForceMode mode = ForceMode::Force;
  int steps = 0;  // how many steps to push for

 protected:
  void FixedUpdate() override {
    if (steps > 0) {
      --steps;
      GetComponent<Rigidbody>()->AddForce(force, mode);
    }
  }
};

TEST_F(BodyTest, AddForceEachStepChangesTheVelocityByForceTimesStepOverMass) {
  struct Row {
    ForceMode mode;
    int steps;
    glm::vec3 expected;  // velocity once the pushing is over, for a 2 kg body and (6, 0, -3)
  };
  const float dt = Dt();
  const glm::vec3 f{6.0f, 0.0f, -3.0f};
  const Row rows[] = {
      {ForceMode::Force, 30, f * (30 * dt / 2.0f)},
      {ForceMode::Force, 1, f * (dt / 2.0f)},  // a force added once acts for one step only
      {ForceMode::Acceleration, 30, f * (30 * dt)},
      {ForceMode::Impulse, 1, f / 2.0f},
      {ForceMode::VelocityChange, 2, f * 2.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    SCOPED_TRACE(row.steps);
    Rigidbody* rb = Ball("Ball" + std::to_string(static_cast<int>(row.mode)) + std::to_string(row.steps),
                         {0, 100, 0}, 0.5f, 2.0f);
    rb->useGravity = false;
    auto* pusher = rb->gameObject().AddComponent<Pusher>();
    pusher->force = f;
    pusher->mode = row.mode;
    pusher->steps = row.steps;
    Steps(40);  // pushing, then coasting with nothing acting
    EXPECT_TRUE(Near(rb->Velocity(), row.expected, 1e-4f * glm::length(row.expected)));
    Destroy(&rb->gameObject());
    Steps(1);
  }
}

TEST_F(BodyTest, GravityDragAndFrozenAxes) {
  Rigidbody* falling = Ball("Falling", {0, 100, 0});
  Rigidbody* dragged = Ball("Dragged", {10, 100, 0});
  dragged->useGravity = false;
  dragged->drag = 0.5f;
  dragged->SetVelocity({0, 0, 20});
  Rigidbody* frozen = Ball("Frozen", {20, 100, 0});
  frozen->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  frozen->SetVelocity({3, 5, 0});  // the upward part goes with the frozen axis
  Rigidbody* still = Ball("Still", {30, 100, 0});
  still->constraints = RigidbodyConstraints::FreezeAll;
  still->SetVelocity({1, 1, 1});

  Steps(60);
  EXPECT_NEAR(falling->Velocity().y, -9.81f, 1e-3f);
  EXPECT_NEAR(falling->transform().Position().y, 100.0f - 0.5f * 9.81f * (1.0f + Dt()), 1e-2f);
  // (1 - drag * dt) kept per step, 60 steps.
  EXPECT_NEAR(dragged->Velocity().z, 20.0f * std::pow(1.0f - 0.5f * Dt(), 60.0f), 1e-3f);
  EXPECT_TRUE(Near(frozen->transform().Position(), {23, 100, 0}, 1e-3f));
  EXPECT_TRUE(Near(still->transform().Position(), {30, 100, 0}, 0.0f));
  EXPECT_TRUE(Near(still->Velocity(), {0, 0, 0}, 0.0f));
}

TEST_F(BodyTest, TransformsMovedByCodeMoveTheBodiesThere) {
  Ground();
  Rigidbody* ball = Ball("Ball", {0, 10, 0});
  ball->useGravity = false;
  ball->SetVelocity({0, 0, 5});
  auto* lift = world().CreateObject("Lift");
  lift->transform().SetPosition({10, 1, 0});
  lift->AddComponent<BoxCollider>()->size = {2, 0.2f, 2};
  auto* liftBody = lift->AddComponent<Rigidbody>();
  liftBody->isKinematic = true;
  Steps(5);

  // A dynamic body put somewhere else keeps its velocity; a kinematic one follows its transform and
  // ignores gravity.
  ball->transform().SetPosition({-20, 10, 40});
  lift->transform().SetPosition({10, 3, 0});
  Steps(1);
  EXPECT_NEAR(ball->transform().Position().x, -20.0f, 1e-4f);
  EXPECT_NEAR(ball->transform().Position().z, 40.0f + 5.0f * Dt(), 1e-2f);
  EXPECT_EQ(ball->Velocity(), glm::vec3(0, 0, 5));
  Steps(30);
  EXPECT_TRUE(Near(liftBody->Position(), {10, 3, 0}, 1e-5f));
  EXPECT_TRUE(Near(lift->transform().Position(), {10, 3, 0}, 1e-5f));

  // A ball dropped on the kinematic lift rests on it.
  Rigidbody* onLift = Ball("OnLift", {10, 5, 0}, 0.25f);
  Seconds(3.0f);
  EXPECT_NEAR(onLift->transform().Position().y, 3.35f, 0.03f);
}

TEST_F(BodyTest, ABadMeshIsRefusedWithAnErrorAndCollidesWithNothing) {
  struct Row {
    const char* what;
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
    const char* error;
  };
  const std::vector<glm::vec3> quad{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  const Row rows[] = {
      {"index past the end", quad, {0, 2, 1, 0, 3, 4}, "has an index past the end of its vertices"},
      {"not whole triangles",
       quad,
       {0, 2, 1, 0},
       "needs three indices per triangle and at least one triangle"},
      {"no triangles", {}, {}, "needs three indices per triangle and at least one triangle"},
      {"not a number",
       {{0, 0, 0}, {1, NAN, 0}, {0, 0, 1}},
       {0, 1, 2},
       "has a vertex that is not a finite number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LogCapture log;
    Engine local;
    GameObject* road = local.world().CreateObject("Collider-Road");
    road->AddComponent<MeshCollider>()->SetMesh(row.vertices, row.indices);
    GameObject* ball = local.world().CreateObject("Ball");
    ball->transform().SetPosition({0, 2, 0});
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
    for (int i = 0; i < 60; ++i) {
      local.Frame(local.time().fixedDeltaTime);
    }
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, std::string("Physics: the mesh of MeshCollider on 'Collider-Road' ") +
                                          row.error + "; it collides with nothing"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);  // once, not every step
    EXPECT_LT(ball->transform().Position().y, -1.0f);
  }
}

TEST_F(BodyTest, TimeScaleZeroFreezesEverythingAndLosesNothing) {
  // Two identical worlds, one paused for a while in the middle: after the same number of steps the
  // paused one is exactly where the other is.
  auto run = [](bool pause) {
    Engine local;
    World& w = local.world();
    w.CreateObject("Ground")->AddComponent<PlaneCollider>();
    GameObject* ball = w.CreateObject("Ball");
    ball->transform().SetPosition({0, 3, 0});
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetVelocity({4, 6, 1});
    GameObject* car = w.CreateObject("Car");
    car->transform().SetPosition({10, 0.5f, 0});
    CarController* controller = AddCar(*car, CarHandling::Defaults());
    controller->throttle = 1.0f;
    controller->steer = 0.3f;
    const double dt = local.time().fixedDeltaTime;
    for (int i = 0; i < 45; ++i) {
      local.Frame(dt);
    }
    if (pause) {
      const glm::vec3 at = ball->transform().Position();
      const glm::vec3 velocity = rb->Velocity();
      const glm::vec3 carAt = car->transform().Position();
      const std::uint64_t steps = PhysicsWorld::Existing()->StepCount();
      Time::SetTimeScale(0.0f);
      for (int i = 0; i < 120; ++i) {
        local.Frame(dt);
      }
      EXPECT_EQ(PhysicsWorld::Existing()->StepCount(), steps);
      EXPECT_EQ(ball->transform().Position(), at);
      EXPECT_EQ(rb->Velocity(), velocity);
      EXPECT_EQ(car->transform().Position(), carAt);
      Time::SetTimeScale(1.0f);
    }
    for (int i = 0; i < 45; ++i) {
      local.Frame(dt);
    }
    EXPECT_EQ(PhysicsWorld::Existing()->StepCount(), 90u);
    return std::make_pair(ball->transform().Position(), car->transform().Position());
  };
  auto unpaused = run(false);
  auto paused = run(true);
  EXPECT_EQ(paused.first, unpaused.first);
  EXPECT_EQ(paused.second, unpaused.second);
}

TEST_F(BodyTest, RaycastsHitSolidsAndTellWhichColliderAndBody) {
  Ground();
  Rigidbody* ball = Ball("Ball", {0, 5, 10});
  ball->useGravity = false;
  Gate("Gate", 5.0f);  // a trigger in the way is not hit
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(physics()->Raycast({0, 5, 0}, {0, 0, 2}, 100.0f, &hit));
  EXPECT_EQ(hit.rigidbody, ball);
  EXPECT_EQ(hit.collider, ball->GetComponent<SphereCollider>());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_TRUE(Near(hit.normal, {0, 0, -1}, 1e-3f));
  ASSERT_TRUE(physics()->Raycast({3, 5, 0}, {0, -1, 0}, 100.0f, &hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.collider->gameObject().Name(), "Ground");
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
  EXPECT_FALSE(physics()->Raycast({3, 5, 0}, {0, 1, 0}, 100.0f));
  EXPECT_FALSE(physics()->Raycast({3, 5, 0}, {0, -1, 0}, 4.0f));
}

TEST_F(BodyTest, ShortRaysFindWhatLongRaysAlongTheSameLineFind) {
  // Short rays are answered from the ground's cells, long ones by the broadphase: along the same
  // line both must meet the same thing first. Boxes of every size (one wider than many cells), a
  // bent wall, bodies, and a box moved by code after the first answers.
  Engine local;
  World& w = local.world();
  w.CreateObject("Ground")->AddComponent<PlaneCollider>();
  auto* wall = w.CreateObject("Barrier")->AddComponent<WallCollider>();
  wall->SetFoot({{-60, 0, -5}, {0, 0, 0}, {70, 0, 40}});
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 40; ++i) {
    GameObject* box = w.CreateObject("Box" + std::to_string(i));
    box->transform().SetPosition({static_cast<float>((i * 37) % 150 - 75), 0.5f + (i % 3), static_cast<float>((i * 53) % 140 - 70)});
    box->transform().SetEulerAngles({0.0f, static_cast<float>(i * 17), 0.0f});
    box->AddComponent<BoxCollider>()->size = {1.0f + (i % 5) * 9.0f, 1.0f + (i % 4), 2.0f + (i % 7) * 5.0f};
    boxes.push_back(box);
  }
  GameObject* slab = w.CreateObject("Slab");
  slab->transform().SetPosition({0.0f, 6.0f, 0.0f});
  slab->AddComponent<BoxCollider>()->size = {400.0f, 0.5f, 30.0f};
  for (int i = 0; i < 6; ++i) {
    GameObject* car = w.CreateObject("Body" + std::to_string(i));
    car->transform().SetPosition({i * 11.0f - 30.0f, 1.0f, i * 7.0f - 20.0f});
    car->AddComponent<BoxCollider>()->size = {2.0f, 1.0f, 4.0f};
    car->AddComponent<Rigidbody>()->useGravity = false;
  }
  int hits = 0;
  auto compare = [&](int round) {
    for (int i = 0; i < 400; ++i) {
      const glm::vec3 origin(static_cast<float>((i * 71) % 200 - 100), 3.0f + (i % 9), static_cast<float>((i * 29) % 180 - 90));
      const glm::vec3 direction(0.1f * static_cast<float>(i % 7 - 3), -1.0f, 0.1f * static_cast<float>(i % 5 - 2));
      SCOPED_TRACE(testing::Message() << "round " << round << " ray " << i);
      RaycastHit near;
      RaycastHit far;
      const bool shortHit = physics()->Raycast(origin, direction, 20.0f, &near);
      const bool longHit = physics()->Raycast(origin, direction, 5000.0f, &far);
      if (!shortHit) {
        EXPECT_TRUE(!longHit || far.distance >= 20.0f - 1e-3f);
        continue;
      }
      ++hits;
      ASSERT_TRUE(longHit);
      EXPECT_EQ(near.collider, far.collider);
      EXPECT_EQ(near.rigidbody, far.rigidbody);
      // Bullet's ray against a box is only as exact as a part of the ray's length (a few cm of 5 km).
      EXPECT_NEAR(near.distance, far.distance, 0.05f);
      EXPECT_TRUE(Near(near.point, far.point, 0.05f));
      EXPECT_TRUE(Near(near.normal, far.normal, 0.02f));
    }
  };
  local.Frame(local.time().fixedDeltaTime);
  compare(1);
  boxes[3]->transform().SetPosition({5.0f, 1.0f, 5.0f});
  slab->transform().SetPosition({0.0f, 6.0f, 50.0f});
  local.Frame(local.time().fixedDeltaTime);
  compare(2);
  // Most rays meet something short of 20 m: the cells were asked, not passed by.
  EXPECT_GT(hits, 600);
  RaycastHit moved;
  ASSERT_TRUE(physics()->Raycast({5.0f, 10.0f, 5.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, &moved));
  EXPECT_EQ(&moved.collider->gameObject(), boxes[3]);
}

}  // namespace
}  // namespace rv::test

namespace rv::test {
namespace {

TEST_F(BodyTest, AWallOfBoxesStopsABodyAtItsFaceFromEitherSide) {
  // A wall bent at x = 0 (a corner, as barriers bend round a track), its face on the line; a crate
  // thrown at it from the face side, slow and fast, ends on that side, never past the face.
  struct Row {
    const char* what;
    WallCollider::Back back;
    float fromX;  // where the crate starts; the face side is this side of the line z = 0
    float speed;
    float closest;  // the nearest its centre may come to the face on the way
  };
  const Row rows[] = {
      {"back to the right, slow", WallCollider::Back::Right, 0.0f, 12.0f, 0.4f},
      {"back to the right, fast", WallCollider::Back::Right, 0.0f, 45.0f, -0.1f},
      {"back to the left, fast", WallCollider::Back::Left, 0.0f, 45.0f, -0.1f},
      {"back to the left, at the corner's side", WallCollider::Back::Left, 3.0f, 30.0f, -0.1f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Engine local;
    World& w = local.world();
    w.CreateObject("Ground")->AddComponent<PlaneCollider>();
    auto* wall = w.CreateObject("Barrier")->AddComponent<WallCollider>();
    wall->back = row.back;
    wall->thickness = 1.0f;
    // Along -x to +x, bent a little at the middle. Looking along +x (y up) the right is -z.
    wall->SetFoot({{-20, 0, 0}, {0, 0, 0}, {20, 0, 1.5f}});
    const float faceSide = row.back == WallCollider::Back::Right ? 1.0f : -1.0f;  // +z when the back is -z
    GameObject* crate = w.CreateObject("Crate");
    crate->transform().SetPosition({row.fromX, 0.6f, faceSide * 6.0f});
    crate->AddComponent<BoxCollider>()->size = {1.0f, 1.0f, 1.0f};
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->mass = 50.0f;
    local.Frame(local.time().fixedDeltaTime);
    rb->SetVelocity({0.0f, 0.0f, -faceSide * row.speed});
    float deepest = 1e9f;  // nearest the crate's centre came to the line, on the face side
    for (int i = 0; i < 180; ++i) {
      local.Frame(local.time().fixedDeltaTime);
      const glm::vec3 p = crate->transform().Position();
      const float lineZ = p.x > 0.0f ? p.x * 1.5f / 20.0f : 0.0f;
      deepest = std::min(deepest, faceSide * (p.z - lineZ));
    }
    // A slow crate stops half its depth from the face; a fast one (75 cm a step at 45 m/s) may sink
    // into the wall for a step, never as deep as its back, and is pushed out on the face side.
    EXPECT_GT(deepest, row.closest);
    const glm::vec3 end = crate->transform().Position();
    EXPECT_GT(faceSide * (end.z - (end.x > 0.0f ? end.x * 1.5f / 20.0f : 0.0f)), 0.45f);
    EXPECT_LT(deepest, 1.0f);  // it did reach the wall
  }
}

TEST_F(BodyTest, ABadWallIsRefusedWithAnErrorAndCollidesWithNothing) {
  struct Row {
    const char* what;
    std::vector<glm::vec3> foot;
    const char* error;
  };
  const Row rows[] = {
      {"one point", {{0, 0, 0}}, "needs two or more points, all finite numbers"},
      {"not a number", {{-5, 0, 0}, {NAN, 0, 0}}, "needs two or more points, all finite numbers"},
      {"no length", {{1, 0, 1}, {1, 0, 1}}, "has no stretch longer than a millimetre"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LogCapture log;
    Engine local;
    local.world().CreateObject("Barrier")->AddComponent<WallCollider>()->SetFoot(row.foot);
    GameObject* ball = local.world().CreateObject("Ball");
    ball->transform().SetPosition({0, 1, 0});
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
    for (int i = 0; i < 60; ++i) {
      local.Frame(local.time().fixedDeltaTime);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Physics: the wall of WallCollider on 'Barrier' ") +
                                                  row.error + "; it collides with nothing"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_LT(ball->transform().Position().y, -1.0f);
  }
}

// A static collider's shape fields set after the world has stepped take effect at the next step, each
// time they are set, back to an earlier value too: a ray from above meets the top where it now is.
TEST_F(BodyTest, AStaticShapeChangedBetweenStepsIsRebuiltEachTime) {
  auto* box = world().CreateObject("Block")->AddComponent<BoxCollider>();
  box->size = {2.0f, 1.0f, 2.0f};
  GameObject* barrier = world().CreateObject("Barrier");
  barrier->transform().SetPosition({10.0f, 0.0f, 0.0f});
  auto* wall = barrier->AddComponent<WallCollider>();
  wall->SetFoot({{0, 0, -5}, {0, 0, 5}});
  wall->thickness = 2.0f;
  auto topAt = [this](float x) {
    RaycastHit hit;
    return physics()->Raycast({x, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 100.0f, &hit) ? hit.point.y : -1.0f;
  };
  struct Step {
    glm::vec3 boxSize;
    float wallHeight;
    float boxTop;
  };
  const Step steps[] = {{{2, 1, 2}, 2.0f, 0.5f}, {{2, 4, 2}, 3.0f, 2.0f}, {{2, 1, 2}, 2.0f, 0.5f}, {{2, 1, 2}, 5.0f, 0.5f}};
  for (const Step& step : steps) {
    box->size = step.boxSize;
    wall->height = step.wallHeight;
    Steps(2);
    EXPECT_NEAR(topAt(0.0f), step.boxTop, 0.05f) << "box " << step.boxSize.y;
    EXPECT_NEAR(topAt(10.7f), step.wallHeight, 0.05f) << "wall " << step.wallHeight;
  }
}

}  // namespace
}  // namespace rv::test
