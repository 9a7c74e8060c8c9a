// The race's chase camera (SmoothFollow) and the roaming camera (TvCamera).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "progress/ProgressKeys.h"
#include "race/SmoothFollow.h"
#include "race/TvCamera.h"

namespace rv::race::test {
namespace {

// 64 frames make one second, so Frames(64 * n) runs n seconds.
constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so timed calls land on known frames

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
  EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

// The angle (degrees) between two orientations.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
  // lift the dot product just above 1, where acos would return NaN, hence the limit.
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(d));
}

// The signed difference a - b of two headings, in -180 to 180.
float HeadingDelta(float a, float b) {
  // fmod leaves a value strictly between -360 and 360, so one correction by a full turn is enough:
  // 5 - 350 = -345 becomes 15.
  float d = std::fmod(a - b, 360.0f);
  if (d > 180.0f) {
    d -= 360.0f;
  } else if (d < -180.0f) {
    d += 360.0f;
  }
  return d;
}

// Shared by both cameras' tests. The destructor detaches the store before any member goes, and
// members are then destroyed in reverse order, so the engine and its objects go while the log
// capture and the store still exist.
class CameraRigTest : public ::testing::Test {
 protected:
  CameraRigTest() {
    Log::SetStderr(false);
    PlayerPrefs::SetStore(&store);
  }
  ~CameraRigTest() override { PlayerPrefs::SetStore(nullptr); }

  GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    return engine.world().CreateObject(name, parent != nullptr ? &parent->transform() : nullptr);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }
  double Now() const { return engine.time().time; }

  PreferenceStore store{""};
  LogCapture log;
  Engine engine;
};

// --- the chase camera ----------------------------------------------------------------------------

TEST(LerpAngleTest, TakesTheShorterWayRoundTheCircle) {
  // The result is the start plus a part of the shortest difference and is not brought back into 0
  // to 360: from 350 to 10 the difference is +20, and three quarters of it give 365.
  struct Case {
    float from, to, t, expected;
  };
  const Case cases[] = {
      {350.0f, 10.0f, 0.25f, 355.0f},  // over 0, not back through 180
      {350.0f, 10.0f, 0.75f, 365.0f},  // past 360 until read back as an angle
      {10.0f, 350.0f, 0.25f, 5.0f},   {170.0f, 190.0f, 0.5f, 180.0f},
      {0.0f, 90.0f, 0.5f, 45.0f},     {0.0f, 270.0f, 0.5f, -45.0f},  // 270 is 90 to the left
      {20.0f, 740.0f, 1.0f, 20.0f},                                  // a whole number of turns is no turn
      {0.0f, 90.0f, 3.0f, 90.0f},                                    // the factor is clamped to 0 .. 1
      {0.0f, 90.0f, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LerpAngle(c.from, c.to, c.t), c.expected, 1e-4f) << c.from << " -> " << c.to << " by " << c.t;
  }
}

class SmoothFollowTest : public CameraRigTest {
 protected:
  /// Six player cars far apart, in garage order, and the chase camera over them.
  void Build(int selected) {
    // With 0 the key stays unset; other numbers are stored unchecked, so a test can ask for a
    // selection that does not exist.
    if (selected > 0) {
      progress::kSelectedPlayerCar.Set(selected);
    }
    for (int i = 0; i < 6; ++i) {
      GameObject* car = Make("VehiclePlayers[" + std::to_string(i) + "]");
      // Cars 100 apart make the camera's position alone tell which one it follows.
      car->transform().SetPosition({100.0f * static_cast<float>(i), 2.0f, 50.0f});
      car->SetActive(i == 0);  // the standings switch on the chosen car; the camera must not care
      cars[static_cast<std::size_t>(i)] = car;
    }
    camera = Make("Main Camera");
    follow = camera->AddComponent<SmoothFollow>();
    for (GameObject* car : cars) {
      // The list is filled before the first frame runs; the tests change damping and list length
      // in the same gap.
      follow->cars_array.emplace_back(car);
    }
  }

  std::array<GameObject*, 6> cars{};
  GameObject* camera = nullptr;
  SmoothFollow* follow = nullptr;
};

TEST_F(SmoothFollowTest, FollowsTheCarOfTheSelectedGaragePosition) {
  // Garage positions count from 1 and list entries from 0, so position 3 is entry 2.
  const std::pair<int, int> cases[] = {{1, 0}, {3, 2}, {6, 5}};
  for (const auto& [key, entry] : cases) {
    SCOPED_TRACE("SelectedPlayerCar " + std::to_string(key));
    // Removes the previous round's cars and camera, so that only the newly built set runs.
    engine.world().Clear();
    Build(key);
    // 100 / 64 is above 1 and the factor is clamped, so a single frame covers the whole way and
    // the final position can be checked at once.
    follow->rotationDamping = 100.0f;
    follow->heightDamping = 100.0f;
    Frames(1);
    EXPECT_EQ(follow->target.Get(), cars[static_cast<std::size_t>(entry)]);
    const glm::vec3 car = cars[static_cast<std::size_t>(entry)]->transform().Position();
    ExpectNear(camera->transform().Position(), car + glm::vec3(0.0f, 5.0f, -10.0f), "behind the chosen car");
  }
}

TEST_F(SmoothFollowTest, AnUnusableSelectionFollowsTheFirstCarAndAShortListFollowsNone) {
  Build(9);
  Frames(1);
  EXPECT_EQ(follow->target.Get(), cars[0]) << "outside 1 to 6: garage position 1";

  engine.world().Clear();
  Build(4);
  // Position 4 is a valid selection but needs entry 3, and only entries 0 and 1 are left.
  follow->cars_array.resize(2);
  camera->transform().SetPosition({1.0f, 2.0f, 3.0f});
  Frames(3);
  EXPECT_EQ(follow->target.Get(), nullptr);
  ExpectNear(camera->transform().Position(), {1.0f, 2.0f, 3.0f}, "stays where the scene put it");
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "told once, not every frame";
}

TEST_F(SmoothFollowTest, EasesTowardsTheCarsHeadingAndHeightThenSitsBehindAndAboveLookingAtIt) {
  Build(2);
  GameObject* car = cars[1];
  car->transform().SetPosition({10.0f, 2.0f, 20.0f});
  car->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // facing +x
  follow->rotationDamping = 3.0f;
  follow->heightDamping = 2.0f;
  camera->transform().SetPosition({0.0f, 0.0f, 0.0f});

  Frames(1);
  const float dt = static_cast<float>(kFrame);
  // One frame covers 3/64 of the 90 degrees, about 4.22, and 2/64 of the climb from 0 to 7, about
  // 0.22. The 7 is the car's height of 2 plus the 5 that the camera keeps above it.
  const float heading = 90.0f * 3.0f * dt;
  const float height = 7.0f * 2.0f * dt;
  // The unit vector along the eased heading, not the car's own; the camera sits 10 behind the car
  // along it.
  const glm::vec3 back(std::sin(glm::radians(heading)), 0.0f, std::cos(glm::radians(heading)));
  const glm::vec3 expected = glm::vec3(10.0f, height, 20.0f) - back * 10.0f;
  ExpectNear(camera->transform().Position(), expected, "part of the way after one frame");
  EXPECT_NEAR(camera->transform().EulerAngles().y, heading, 1e-3f);

  // After 20 seconds the remaining heading and height differences are far below the tolerance.
  // With the car facing +x, 10 behind x = 10 is x = 0.
  Frames(64 * 20);
  ExpectNear(camera->transform().Position(), {0.0f, 7.0f, 20.0f}, "distance behind, height above");
  const glm::vec3 view = glm::normalize(car->transform().Position() - camera->transform().Position());
  ExpectNear(camera->transform().Forward(), view, "looking at the car");

  // It keeps trailing as the car drives on.
  car->transform().SetPosition({40.0f, 2.0f, 20.0f});
  Frames(1);
  // The car jumped 30 and the camera follows by the full 30 in one frame: heading and height are
  // eased, the distance is not.
  EXPECT_NEAR(camera->transform().Position().x, 30.0f, 1e-3f);
  ExpectNear(camera->transform().Forward(),
             glm::normalize(car->transform().Position() - camera->transform().Position()),
             "still looking at it");
}

TEST_F(SmoothFollowTest, TurnsTheShortWayRoundFrom350To10) {
  Build(1);
  GameObject* car = cars[0];
  car->transform().SetEulerAngles({0.0f, 10.0f, 0.0f});
  camera->transform().SetEulerAngles({0.0f, 350.0f, 0.0f});
  follow->rotationDamping = 16.0f;  // a quarter of the way per 1/64 s frame
  Frames(1);
  // A quarter of the 20 degrees from 350 round to 10 is 5; going the long way would have turned it
  // to 265.
  EXPECT_NEAR(camera->transform().EulerAngles().y, 355.0f, 1e-2f);
  Frames(1);
  EXPECT_NEAR(camera->transform().EulerAngles().y, 358.75f, 1e-2f) << "355 + 15 / 4";
  Frames(64 * 5);
  // Compared round the circle, so that a reading a whole turn away would still count as equal.
  EXPECT_NEAR(HeadingDelta(camera->transform().EulerAngles().y, 10.0f), 0.0f, 1e-2f);
}

// --- the roaming camera ----------------------------------------------------------------------------

class BigScreensTest : public CameraRigTest {
 protected:
  BigScreensTest() { rig = Make("CameraRig"); }

  /// A camera point at `position` looking along +x, under a stand of its own (or at the scene's root).
  GameObject* Point(const glm::vec3& position, bool onStand = true) {
    // Each point gets a parent of its own because the tests make a point unusable by switching off
    // that parent. The count of points so far keeps the names apart.
    GameObject* stand = onStand ? Make("Stand" + std::to_string(points.size())) : nullptr;
    GameObject* point = Make(TvCamera::kCameraPointName, stand);
    point->transform().SetPosition(position);
    // A tilted and turned pose makes it visible whether a cut copies the rotation as well as the
    // position.
    point->transform().SetEulerAngles({10.0f, 90.0f, 0.0f});
    points.push_back(point);
    return point;
  }
  GameObject* Player(const glm::vec3& position, bool withMount) {
    player = Make("PlayerCar");
    player->transform().SetPosition(position);
    if (withMount) {
      mount = Make(TvCamera::kPlayerMountName, player);
      mount->transform().SetLocalPosition({0.0f, 2.0f, -5.0f});
      mount->transform().SetLocalEulerAngles({5.0f, 0.0f, 0.0f});
    }
    return player;
  }
  /// The roaming camera under `rig`; started by the next frame.
  void Camera(int interval = 15) {
    camera = Make("BigScreenCamera", rig);
    screens = camera->AddComponent<TvCamera>();
    // Takes whatever Player() made, so that has to be called first; without it the camera has no
    // player.
    screens->player = player;
    screens->interval = interval;
  }
  // Runs a cut by its operation name without running a frame, so no time passes and no timed cut
  // can slip in.
  void Cut() { ASSERT_TRUE(screens->CallOperation("CameraChange")); }
  // Puts the camera where no test has a camera point, so Away() turning false proves that a cut
  // moved it.
  void MoveAway() { camera->transform().SetPosition({-999.0f, -999.0f, -999.0f}); }
  bool Away() const { return camera->transform().Position().x < -900.0f; }
  int PointIndex(const GameObject* object) const {
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i] == object) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  void ExpectOn(const GameObject* on, const GameObject* parent) {
    // A fatal check leaves only this helper, not the calling test, which is why long loops also
    // ask HasFailure().
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(screens->atualCam.Get(), on);
    ExpectNear(camera->transform().Position(), on->transform().Position(), "at the mount");
    // Close to a dot product of 1, acos turns a single float rounding step into about 0.04
    // degrees, so the tolerance cannot be much tighter.
    EXPECT_LT(AngleBetween(camera->transform().Rotation(), on->transform().Rotation()), 0.05f)
        << "turned as it";
    const Transform* p = camera->transform().Parent();
    EXPECT_EQ(p != nullptr ? &p->gameObject() : nullptr, parent);
  }

  /// What a cut must take, drawn with the same numbers the engine draws (both seeded alike).
  enum class Expect { PlayerMount, Nearest, Random };
  // Must make the same draws in the same order as the camera, since each one advances the
  // generator: one draw too many would shift all later predictions. The upper end of Range is
  // excluded, so 0 to 14 out of 25 values is 60 percent, then 0 to 9 out of 15 is two thirds.
  // randomIndex is written only for Random, and without a player that is the only draw.
  static Expect Predict(Random& twin, bool withPlayer, int pointCount, int& randomIndex) {
    if (withPlayer) {
      if (twin.Range(0, 25) <= 14) {
        return Expect::PlayerMount;
      }
      if (twin.Range(0, 15) <= 9) {
        return Expect::Nearest;
      }
    }
    // With 3 points this gives 0 or 1 and never 2, the last one.
    randomIndex = twin.Range(0, pointCount - 1);
    return Expect::Random;
  }

  GameObject* rig = nullptr;
  GameObject* player = nullptr;
  GameObject* mount = nullptr;
  GameObject* camera = nullptr;
  TvCamera* screens = nullptr;
  std::vector<GameObject*> points;
};

TEST_F(BigScreensTest, ASinglePointWithoutAPlayerIsAlwaysTheMount) {
  GameObject* only = Point({5.0f, 6.0f, 7.0f});
  Camera();
  Frames(1);
  ExpectOn(only, rig);
  EXPECT_EQ(screens->pai.Get(), rig);
  // The test never fills this list, so the camera must have collected its points by the end of the
  // first frame.
  ASSERT_EQ(screens->camera_Point.size(), 1u);
  for (int i = 0; i < 50; ++i) {
    // Moving away first makes each round prove a new cut, as the camera would otherwise still
    // stand at the right place.
    MoveAway();
    Cut();
    ExpectOn(only, rig);
  }
}

TEST_F(BigScreensTest, CutsAtStartTwoSecondsLaterAndEveryIntervalAfter) {
  GameObject* only = Point({5.0f, 6.0f, 7.0f});
  Camera(15);
  Frames(1);
  ExpectOn(only, rig);
  // Taken after the frame that made the first cut, so the later cuts fall at 2, 2 + 15 = 17 and 17
  // + 15 = 32 seconds from here.
  const double started = Now();
  for (double cut : {2.0, 17.0, 32.0}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    MoveAway();
    // Stops one frame short of the cut. For the first one that is 127 of 128 frames, and the next
    // single frame has to make it.
    while (Now() + kFrame < started + cut) {
      Frames(1);
    }
    EXPECT_TRUE(Away()) << "not before " << cut << " s";
    Frames(1);
    EXPECT_FALSE(Away()) << "at " << cut << " s";
  }
  // Scaled time: a frozen race makes no cuts.
  MoveAway();
  engine.time().timeScale = 0.0f;
  // 30 seconds' worth of frames would hold at least one cut if the interval ran on unscaled time.
  Frames(64 * 30);
  EXPECT_TRUE(Away());
}

TEST_F(BigScreensTest, PlayerMountFifteenTimesInTwentyFiveOtherwiseNearestOrARandomPoint) {
  Player({0.0f, 0.0f, 0.0f}, true);
  Point({300.0f, 0.0f, 0.0f});
  Point({200.0f, 0.0f, 0.0f});
  GameObject* nearest = Point({50.0f, 0.0f, 0.0f});  // the last one: only ever taken as the nearest
  Camera();
  // Seeded before the first frame because the cut at start-up already draws.
  engine.random().Seed(1234);
  Random twin(1234);

  std::map<Expect, int> counts;
  int randomIndex = -1;
  Frames(1);  // the first cut, at start-up
  for (int cut = 0; cut < 400; ++cut) {
    SCOPED_TRACE("cut " + std::to_string(cut));
    // Cut 0 is the one made by the frame above; the rest are asked for directly.
    if (cut > 0) {
      MoveAway();
      Cut();
    }
    const Expect e = Predict(twin, true, 3, randomIndex);
    ++counts[e];
    switch (e) {
      case Expect::PlayerMount:
        ExpectOn(mount, player);
        break;
      case Expect::Nearest:
        ExpectOn(nearest, rig);
        break;
      case Expect::Random:
        ExpectOn(points[static_cast<std::size_t>(randomIndex)], rig);
        break;
    }
    // Stops at the first mismatch, since one wrong draw would make the following rounds fail as
    // well.
    if (HasFailure()) {
      break;
    }
  }
  // 15 in 25 on the car; of the other 10, two thirds to the nearest point.
  EXPECT_NEAR(counts[Expect::PlayerMount] / 400.0, 0.6, 0.07);
  EXPECT_NEAR(counts[Expect::Nearest] / 400.0, 0.4 * 10.0 / 15.0, 0.07);

  // On the car's own mount the camera rides along with the car.
  while (screens->atualCam.Get() != mount) {
    Cut();
  }
  // Only the car is moved; the mount and the camera follow because both hang below it.
  player->transform().SetPosition({0.0f, 0.0f, 40.0f});
  player->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  Frames(1);
  ExpectNear(camera->transform().Position(), mount->transform().Position(), "moved with the car");
}

TEST_F(BigScreensTest, APlayerWithoutItsOwnMountFallsBackToTheNearestPoint) {
  Player({0.0f, 0.0f, 0.0f}, false);
  Point({300.0f, 0.0f, 0.0f});
  GameObject* nearest = Point({-40.0f, 0.0f, 30.0f});  // 50 away
  Point({0.0f, 0.0f, 60.0f});
  Camera();
  engine.random().Seed(99);
  Random twin(99);
  Frames(1);
  int randomIndex = -1;
  int nearestCuts = 0;
  for (int cut = 0; cut < 200 && !HasFailure(); ++cut) {
    if (cut > 0) {
      Cut();
    }
    switch (Predict(twin, true, 3, randomIndex)) {
      // Both outcomes now end at the nearest point: 0.6 + 0.4 * 2/3 is about 87 percent, or some
      // 173 of 200 cuts, well over the 150 asked for below.
      case Expect::PlayerMount:  // no mount on the car: the nearest point instead
      case Expect::Nearest:
        ExpectOn(nearest, rig);
        ++nearestCuts;
        break;
      case Expect::Random:
        ExpectOn(points[static_cast<std::size_t>(randomIndex)], rig);
        break;
    }
  }
  EXPECT_GT(nearestCuts, 150);
}

// Only points closer than 10000 compete, and a later point must be strictly nearer to replace an
// earlier one. In the tie case entries 1 and 2 are both 20 away, so 1 stays; if none is in range
// the answer is entry 0.
TEST_F(BigScreensTest, TheNearestPointIsStrictlyNearerTiesKeepTheEarlierAndNoneWithin10000GivesTheFirst) {
  struct Case {
    const char* name;
    std::vector<glm::vec3> points;
    int nearest;
  };
  const Case cases[] = {
      {"plainly nearest", {{100, 0, 0}, {0, 0, 20}, {0, 0, 30}}, 1},
      {"a tie keeps the earlier", {{100, 0, 0}, {0, 0, 20}, {20, 0, 0}}, 1},
      {"all beyond 10000", {{20000, 0, 0}, {0, 0, 15000}, {0, 0, -12000}}, 0},
      {"only the last within 10000", {{20000, 0, 0}, {0, 0, 15000}, {9999, 0, 0}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the world also removes the rig and leaves the old point pointers dangling, so both
    // are renewed before the next case is built.
    engine.world().Clear();
    points.clear();
    rig = Make("CameraRig");
    // Without its own mount every second draw or so is "nearest"; compare only those cuts.
    Player({0.0f, 0.0f, 0.0f}, false);
    for (const glm::vec3& p : c.points) {
      Point(p);
    }
    Camera();
    // The same seed for each case gives them all the same sequence of choices.
    engine.random().Seed(5);
    Random twin(5);
    Frames(1);
    int randomIndex = -1;
    for (int cut = 0; cut < 40 && !HasFailure(); ++cut) {
      if (cut > 0) {
        Cut();
      }
      const Expect e = Predict(twin, true, 3, randomIndex);
      // A draw for the missing car mount ends at the nearest point too, so only the random outcome
      // expects another index.
      const int expected = e == Expect::Random ? randomIndex : c.nearest;
      EXPECT_EQ(PointIndex(screens->atualCam.Get()), expected) << "cut " << cut;
    }
  }
}

// Without a player each cut goes straight to the random draw, here among indexes 0 to 2 of 4
// points.
TEST_F(BigScreensTest, TheLastPointIsNeverDrawnAtRandom) {
  for (int i = 0; i < 4; ++i) {
    Point({10.0f * static_cast<float>(i), 0.0f, 0.0f});
  }
  Camera();
  Frames(1);
  std::array<int, 4> used{};
  for (int cut = 0; cut < 400; ++cut) {
    Cut();
    const int index = PointIndex(screens->atualCam.Get());
    ASSERT_GE(index, 0);
    ++used[static_cast<std::size_t>(index)];
  }
  EXPECT_EQ(used[3], 0);
  for (int i = 0; i < 3; ++i) {
    // An even spread is about 133 of 400 each. No seed is set in this test, so the bound of 80
    // leaves ample room for chance.
    EXPECT_GT(used[static_cast<std::size_t>(i)], 80) << "point " << i;
  }
}

TEST_F(BigScreensTest, AnInactiveCarsMountIsNotUsable) {
  Player({0.0f, 0.0f, 0.0f}, true);
  player->SetActive(false);
  Point({100.0f, 0.0f, 0.0f});
  Point({200.0f, 0.0f, 0.0f});
  Camera();
  Frames(1);
  // A usable mount would be taken in about 60 percent of cuts, so 100 cuts without it are no
  // accident.
  for (int cut = 0; cut < 100; ++cut) {
    Cut();
    ASSERT_NE(screens->atualCam.Get(), mount) << "cut " << cut;
    ASSERT_EQ(camera->transform().Parent(), &rig->transform());
  }
}

TEST_F(BigScreensTest, VerifyOcclusionModuleChoosesAgainOnlyWhenTheMountsParentWentInactive) {
  GameObject* first = Point({10.0f, 0.0f, 0.0f});
  GameObject* second = Point({20.0f, 0.0f, 0.0f});
  Point({30.0f, 0.0f, 0.0f}, false);  // last and at the root: never drawn without a player
  Camera();
  Frames(1);
  // The first draw is not seeded and may give either point, so the test reads which one was taken
  // and works from there.
  GameObject* used = screens->atualCam.Get();
  ASSERT_TRUE(used == first || used == second);

  MoveAway();
  ASSERT_TRUE(screens->CallOperation("VerifyOcclusionModule"));
  EXPECT_TRUE(Away()) << "the mount is still usable: no cut";
  EXPECT_EQ(screens->atualCam.Get(), used);

  // Switches off the stand, not the point itself. The other stand then holds the only point that
  // can still be drawn, so the result is certain whatever the random numbers are.
  used->transform().Parent()->gameObject().SetActive(false);
  ASSERT_TRUE(screens->CallOperation("VerifyOcclusionModule"));
  ExpectOn(used == first ? second : first, rig);
}

TEST_F(BigScreensTest, WithNoUsableMountACutGivesUpTellsOnceAndALaterCutRecovers) {
  GameObject* first = Point({10.0f, 0.0f, 0.0f});
  Point({20.0f, 0.0f, 0.0f});
  for (GameObject* p : points) {
    p->transform().Parent()->gameObject().SetActive(false);
  }
  // With an interval of 1 the failing cuts repeat at 2, 3, 4 and 5 seconds within the run below,
  // which is what puts the single warning to the test.
  Camera(1);
  camera->transform().SetPosition({1.0f, 2.0f, 3.0f});
  Frames(1);  // must return: a cut that can never succeed does not spin inside the frame
  ExpectNear(camera->transform().Position(), {1.0f, 2.0f, 3.0f}, "left where it was");
  EXPECT_EQ(screens->atualCam.Get(), nullptr);
  Frames(64 * 5);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "told once, not at every cut";

  // With two points the random draw can only give index 0, so it has to be the first stand that
  // comes back.
  first->transform().Parent()->gameObject().SetActive(true);
  // 64 frames are one whole interval, so exactly one timed cut falls within them.
  Frames(64);
  ExpectOn(first, rig);
}

TEST_F(BigScreensTest, WithoutCameraPointsNothingHappens) {
  Player({0.0f, 0.0f, 0.0f}, true);
  Camera();
  camera->transform().SetPosition({1.0f, 2.0f, 3.0f});
  // 20 seconds would include the cuts at 2 and 17 seconds. Even the car's usable mount is not
  // taken when the scene has no camera point.
  Frames(64 * 20);
  ExpectNear(camera->transform().Position(), {1.0f, 2.0f, 3.0f}, "where the scene put it");
  EXPECT_EQ(screens->atualCam.Get(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace rv::race::test
