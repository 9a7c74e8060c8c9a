/*
 * Checks the geometry of transforms against directions and positions worked out by hand: parent
 * and child placement, turning about own or world axes, aiming at a target, and conversion between
 * Euler angles and quaternions. Results are compared through the forward, up and right vectors
 * rather than raw rotations, because different angles or quaternions can describe the same turn.
 * Each table row builds its own objects and reaches them by pointer, so the repeated names in one
 * world do no harm.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "EngineFixture.h"
#include "platform/core/Transform.h"

namespace rv::test {
namespace {

// Compares each component separately, so eps bounds the error per axis and not the distance
// between the points. The label tells which of several checks in a row failed.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
  EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

// Angles in degrees; +X right, +Y up, +Z forward; a positive turn about Y takes forward to the right.
TEST_F(EngineTest, AChildsWorldPlaceFollowsItsParentsPositionRotationAndScale) {
  // A local position is scaled, then turned, then moved by the parent. In the doubled row (1, 0,
  // 0) becomes (2, 0, 0), the 90 degree yaw takes it to (0, 0, -2), and the parent's place makes
  // it (10, 0, -2).
  struct Case {
    const char* name;
    glm::vec3 parentPosition, parentEuler, parentScale;
    glm::vec3 localPosition, localEuler;
    glm::vec3 position, forward, up, right;
  };
  // clang-format off
  const Case cases[] = {
      // name                          parent position, euler, scale      local position, euler   world position, forward, up, right
      {"identity",                     {0, 0, 0},  {0, 0, 0},  {1, 1, 1}, {1, 2, 3}, {0, 0, 0},  {1, 2, 3},   {0, 0, 1},  {0, 1, 0},  {1, 0, 0}},
      {"moved, yawed right, doubled",  {10, 0, 0}, {0, 90, 0}, {2, 2, 2}, {1, 0, 0}, {0, 0, 0},  {10, 0, -2}, {1, 0, 0},  {0, 1, 0},  {0, 0, -1}},
      {"pitched down",                 {0, 5, 0},  {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 0, 0},  {0, 4, 0},   {0, -1, 0}, {0, 0, 1},  {1, 0, 0}},
      {"rolled, stretched along x",    {0, 0, 0},  {0, 0, 90}, {3, 1, 1}, {2, 0, 0}, {0, 0, 0},  {0, 6, 0},   {0, 0, 1},  {-1, 0, 0}, {0, 1, 0}},
      {"yaw on yaw",                   {0, 0, 0},  {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {0, 90, 0}, {1, 0, 0},   {0, 0, -1}, {0, 1, 0},  {-1, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = Make("Parent");
    parent->transform().SetPosition(c.parentPosition);
    parent->transform().SetEulerAngles(c.parentEuler);
    parent->transform().SetLocalScale(c.parentScale);
    GameObject* child = Make("Child", parent);
    Transform& t = child->transform();
    t.SetLocalPosition(c.localPosition);
    t.SetLocalEulerAngles(c.localEuler);

    ExpectNear(t.Position(), c.position, "position");
    // The direction vectors keep unit length whatever the parent's scale is, so the doubled and
    // stretched rows expect plain unit axes.
    ExpectNear(t.Forward(), c.forward, "forward");
    ExpectNear(t.Up(), c.up, "up");
    ExpectNear(t.Right(), c.right, "right");
    // The child's own origin lies at its world position, so the two point conversions must map
    // between them in both directions.
    ExpectNear(t.TransformPoint({0, 0, 0}), c.position, "TransformPoint");
    ExpectNear(t.InverseTransformPoint(c.position), {0, 0, 0}, "InverseTransformPoint");

    // Setting the world position gives back the local one, and reparenting can keep the world place.
    t.SetPosition({0, 0, 0});
    // The move to the origin just before makes this a real change, so the local position has to be
    // worked out again from the world one.
    t.SetPosition(c.position);
    ExpectNear(t.LocalPosition(), c.localPosition, "local from world");
    t.SetParent(nullptr, true);
    ExpectNear(t.Position(), c.position, "kept on unparenting");
    ExpectNear(t.Forward(), c.forward, "forward kept on unparenting");
    // Back under the same parent, the same world place must give the local position the child
    // began with, which shows that neither step let it drift.
    t.SetParent(&parent->transform(), true);
    ExpectNear(t.LocalPosition(), c.localPosition, "local again after reparenting");
    ExpectNear(t.Position(), c.position, "kept on reparenting");
  }
}

TEST_F(EngineTest, RotateTurnsAboutTheObjectsOwnAxesOrTheWorlds) {
  struct Case {
    const char* name;
    glm::vec3 startEuler;
    glm::vec3 axis;
    float degrees;
    Space space;
    glm::vec3 forward, up;
  };
  // The two rows that pitch after a yaw tell the spaces apart. After a 90 degree yaw, forward lies
  // along world x, so a turn about world x leaves forward alone and tips up to (0, 0, 1), while a
  // turn about the object's own right points forward down. The length of the axis does not change
  // the angle, and a zero axis has no direction, so nothing turns.
  const Case cases[] = {
      {"yaw", {0, 0, 0}, {0, 1, 0}, 90, Space::Self, {1, 0, 0}, {0, 1, 0}},
      {"pitch", {0, 0, 0}, {1, 0, 0}, 90, Space::Self, {0, -1, 0}, {0, 0, 1}},
      {"roll", {0, 0, 0}, {0, 0, 1}, 90, Space::Self, {0, 0, 1}, {-1, 0, 0}},
      {"unnormalised axis", {0, 0, 0}, {0, 5, 0}, -90, Space::Self, {-1, 0, 0}, {0, 1, 0}},
      {"pitch about own right after a yaw", {0, 90, 0}, {1, 0, 0}, 90, Space::Self, {0, -1, 0}, {1, 0, 0}},
      {"pitch about world x after a yaw", {0, 90, 0}, {1, 0, 0}, 90, Space::World, {1, 0, 0}, {0, 0, 1}},
      {"zero axis leaves it", {0, 90, 0}, {0, 0, 0}, 90, Space::Self, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = Make("Turner")->transform();
    t.SetEulerAngles(c.startEuler);
    t.Rotate(c.axis, c.degrees, c.space);
    ExpectNear(t.Forward(), c.forward, "forward");
    ExpectNear(t.Up(), c.up, "up");
    // The order of the operands matters: up cross forward gives +X for an unturned object, and
    // swapping them would give -X.
    ExpectNear(t.Right(), glm::cross(c.up, c.forward), "right completes a left-handed frame");
  }
}

TEST_F(EngineTest, LookAtPointsForwardAtTheTarget) {
  struct Case {
    glm::vec3 from, target;
    float parentYaw;
  };
  // Targets and positions are in world space, so the rows with a yawed parent fail if LookAt
  // stores the world rotation as the local one. The rows straight up and straight down leave the
  // world's up useless as a guide for roll.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 5}, 0},   {{0, 0, 0}, {5, 0, 0}, 0},    {{0, 0, 0}, {0, 0, -5}, 0},
      {{1, 1, 1}, {4, 5, 1}, 0},   {{0, 0, 0}, {0, 5, 0}, 0},    {{0, 0, 0}, {0, -5, 0}, 0},
      {{2, 0, 0}, {2, 3, 4}, 135}, {{0, 0, 0}, {-3, 0, 4}, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "to " << c.target.x << "," << c.target.y << "," << c.target.z << " yaw " << c.parentYaw);
    GameObject* parent = Make("Rig");
    parent->transform().SetEulerAngles({0, c.parentYaw, 0});
    Transform& t = Make("Camera", parent)->transform();
    t.SetPosition(c.from);
    t.LookAt(c.target);
    const glm::vec3 toward = glm::normalize(c.target - c.from);
    ExpectNear(t.Forward(), toward, "forward");
    EXPECT_NEAR(glm::dot(t.Up(), t.Forward()), 0.0f, 1e-4f);
    EXPECT_NEAR(t.Right().y, 0.0f, 1e-4f) << "no roll: right stays level";
    // Looking straight up or down leaves the up vector level, with a y of about 0, so the check is
    // skipped there. For the target direction (0.6, 0.8, 0), a level right gives up a y of 0.6.
    if (std::abs(toward.y) < 0.99f) {
      EXPECT_GT(t.Up().y, 0.0f) << "up as close to the world's up as it can be";
    }
    ExpectNear(t.Position(), c.from, "LookAt does not move");
  }
}

TEST(EulerAngles, ComeBackAsTheyWentInWrappedToAFullTurn) {
  struct Case {
    glm::vec3 in, out;
  };
  // Angles come back between 0 and 360: -30 returns as 330, 400 as 40 and -45 as 315. The pitches
  // stay within 90 degrees of level, since a steeper one equals another set of angles and need not
  // come back as given.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},     {{-30, 0, 0}, {330, 0, 0}},     {{0, 400, 0}, {0, 40, 0}},
      {{45, 135, 300}, {45, 135, 300}}, {{0, -90, -45}, {0, 270, 315}}, {{80, 10, 0}, {80, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    ExpectNear(EulerFromQuat(QuatFromEuler(c.in)), c.out, "euler", 1e-3f);
  }
  // Straight down: yaw and roll share an axis; whatever comes back must be the same turn.
  const glm::quat down = QuatFromEuler({90, 30, 20});
  const glm::quat back = QuatFromEuler(EulerFromQuat(down));
  // A quaternion and its negative are the same turn, so a dot product of -1 is as good a match as
  // 1.
  EXPECT_NEAR(std::abs(glm::dot(down, back)), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace rv::test
