/*
 * Draws small worlds through the renderer and compares single pixels and counters with values
 * worked out by hand. A typical test builds objects through the fixture, calls Render() and then
 * reads the picture with At() and Centre(), so a read shows the latest frame and must come after
 * it. The parameterised suites pair a case struct, holding a set-up and the expected colours, with
 * one test body that plays it. Pixel rows count from the top, while camera rects and interface
 * anchors count from the bottom, so a high rect is found at low rows. The tests of the whole frame
 * make a Renderer of their own and read its pixels back themselves.
 */
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "platform/core/World.h"
#include "platform/render/ProgramWarmUp.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace rv::test {
namespace {

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
// Expected where a sub-mesh has no material to draw with. It is in bytes, as pixels are read,
// while the colours above are the floats that materials and cameras take.
constexpr Rgb kMagenta{255, 0, 255};

/// Table cases print as their names in failure messages.
template <class Case>
requires requires(const Case& c) {
  // The constraint keeps this template to types with a name member. Without it, it would offer
  // itself for other types of this namespace too and fail to compile on them.
  c.name;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case structs. Otherwise a failing case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

/// Sky colours far apart, and no fog unless a test asks for it.
RenderSettings* MakeLook(GameObject* o) {
  // Returned so that a test can compare pixels with the very colours set here. kSkyTop below
  // repeats skyTop in bytes and has to change with it.
  auto* look = o->AddComponent<RenderSettings>();
  look->skyTop = {0.1f, 0.2f, 0.9f, 1.0f};
  look->skyHorizon = {0.9f, 0.8f, 0.3f, 1.0f};
  // An end that is not beyond the start switches fog off, as the FogSwitchedOff case checks.
  look->fogEnd = 0.0f;
  return look;
}

using SceneRendererTest = SceneTest;

// Covers the basic frame: one unlit cube, the sky gradient behind it and the counters. Unlit paint
// makes the expected centre exactly the material's colour, with no lighting to work out.
TEST_F(SceneRendererTest, DrawsTheCubeInItsColourOverTheSkyGradient) {
  RenderSettings* look = MakeLook(Make("Look"));
  MakeCube("Cube", kRed, /*unlit=*/true);
  Render();

  EXPECT_TRUE(Near(Centre(), {255, 0, 0}));
  // The camera looks level: the top of the view is well above the horizon, the middle row on it.
  EXPECT_TRUE(Near(At(kWidth / 2, 0), ToRgb(look->skyTop)));
  // Taken at the left end of the middle row, where the cube does not hide the sky.
  EXPECT_TRUE(Near(At(0, kHeight / 2), ToRgb(look->skyHorizon)));
  // A quarter of the way down, the blue must lie clearly between the two ends of the gradient,
  // about 230 at the top and 77 at the horizon. The margin of 10 rules out a sky that jumps from
  // one colour to the other.
  const Rgb between = At(0, kHeight / 4);
  EXPECT_LT(between.b, ToRgb(look->skyTop).b - 10);
  EXPECT_GT(between.b, ToRgb(look->skyHorizon).b + 10);

  const RenderStats& stats = renderer.Stats();
  EXPECT_EQ(stats.cameras, 1);
  // The cube is the one draw call counted: the sky is drawn in the same frame but does not add to
  // the number.
  EXPECT_EQ(stats.drawCalls, 1);
  // Six faces of two triangles each.
  EXPECT_EQ(stats.triangles, 12);
  // Timings differ from run to run, so nothing more than their sign can be checked.
  EXPECT_GE(stats.prepareMs, 0.0);
  EXPECT_GE(stats.submitMs, 0.0);
}

// Turns the camera so far that the whole gradient leaves the view, first upwards and then
// downwards. The view reaches 30 degrees to either side of its middle row: 60 - 30 leaves the
// bottom row 30 degrees above the horizon, and 40 - 30 leaves the top row 10 degrees below it.
// Negative pitch looks up.
TEST_F(SceneRendererTest, SkyFollowsTheCameraPitch) {
  RenderSettings* look = MakeLook(Make("Look"));
  // Looking 60 degrees up, even the bottom of the view is 30 degrees above the horizon.
  camera->transform().SetEulerAngles({-60.0f, 0.0f, 0.0f});
  Render();
  EXPECT_TRUE(Near(At(kWidth / 2, kHeight - 1), ToRgb(look->skyTop)));
  // Looking 40 degrees down, the top of the view is below the horizon.
  camera->transform().SetEulerAngles({40.0f, 0.0f, 0.0f});
  Render();
  EXPECT_TRUE(Near(At(kWidth / 2, 0), ToRgb(look->skyHorizon)));
}

// One set of lights and paint with the colour that the cube's front face must show. The defaults
// describe plain white lit paint without emission.
struct LightCase {
  const char* name;
  struct Sun {
    // The way the light travels, not the way to the sun: {0, 0, 1} shines straight onto the face
    // seen. It need not have length 1.
    glm::vec3 direction;
    Color color;
    float intensity;
  };
  std::vector<Sun> suns;
  Color paint = Color::White();
  bool unlit = false;
  float emission = 0.0f;
  // Given to all vertices of the cube alike, so it acts as a second factor on the paint.
  glm::vec4 vertexColor{1.0f};
  Rgb expected;
};

// Runs one test body for the LightCase entries listed below it.
class LightingTest : public SceneTest, public ::testing::WithParamInterface<LightCase> {};

// Ambient 0.25 everywhere; the face seen is the cube's -Z face, whose normal points at the camera.
TEST_P(LightingTest, FrontFaceGetsAmbientPlusEachSun) {
  const LightCase& c = GetParam();
  auto* look = Make("Look")->AddComponent<RenderSettings>();
  look->ambient = {0.25f, 0.25f, 0.25f, 1.0f};
  look->fogEnd = 0.0f;
  for (const LightCase::Sun& s : c.suns) {
    auto* light = Make("Sun")->AddComponent<Light>();
    // LookAt takes a point. The light's object is left where Make puts it, at the origin, so the
    // direction can serve as the point to look at.
    light->transform().LookAt(s.direction);
    light->color = s.color;
    light->intensity = s.intensity;
  }
  auto mesh = CubeMesh();
  // There must be one colour per vertex, so the list is sized from the positions.
  mesh->colors.assign(mesh->positions.size(), c.vertexColor);
  auto material = Material::Create("paint", c.paint, c.unlit);
  material->emission = c.emission;
  MakeDrawn("Cube", mesh, {material});
  Render();
  EXPECT_TRUE(Near(Centre(), c.expected));
}

// Worked in bytes: Facing is 0.25 + 0.5 = 0.75, times 255 gives 191. TurnedAway keeps the ambient
// 0.25, which is 64. TwoSunsAdd is 0.25 + 0.25 + 0.25 * 0.707 = 0.677, or 173. ColouredSun lifts
// red alone to 0.75. PaintTimesLight scales 0.4, 0.8 and 1.0 by 0.75 to 77, 153 and 191.
// EmissionAdds has its sun behind the face, so 0.25 + 0.5 makes 191 again.
INSTANTIATE_TEST_SUITE_P(
    Suns, LightingTest,
    ::testing::Values(LightCase{"Facing",
                                {{{0, 0, 1}, Color::White(), 0.5f}},
                                Color::White(),
                                false,
                                0.0f,
                                {1, 1, 1, 1},
                                {191, 191, 191}},
                      LightCase{"TurnedAway",
                                {{{0, 0, -1}, Color::White(), 1.0f}},
                                Color::White(),
                                false,
                                0.0f,
                                {1, 1, 1, 1},
                                {64, 64, 64}},
                      // 0.25 + 0.5 * cos 45 degrees
                      LightCase{"Slanted",
                                {{{0, -1, 1}, Color::White(), 0.5f}},
                                Color::White(),
                                false,
                                0.0f,
                                {1, 1, 1, 1},
                                {154, 154, 154}},
                      LightCase{"TwoSunsAdd",
                                {{{0, 0, 1}, Color::White(), 0.25f}, {{0, -1, 1}, Color::White(), 0.25f}},
                                Color::White(),
                                false,
                                0.0f,
                                {1, 1, 1, 1},
                                {173, 173, 173}},
                      LightCase{"ColouredSun",
                                {{{0, 0, 1}, kRed, 0.5f}},
                                Color::White(),
                                false,
                                0.0f,
                                {1, 1, 1, 1},
                                {191, 64, 64}},
                      LightCase{"PaintTimesLight",
                                {{{0, 0, 1}, Color::White(), 0.5f}},
                                {0.4f, 0.8f, 1.0f, 1.0f},
                                false,
                                0.0f,
                                {1, 1, 1, 1},
                                {77, 153, 191}},
                      LightCase{"UnlitIgnoresLight",
                                {{{0, 0, 1}, Color::White(), 1.0f}},
                                {0.4f, 0.6f, 0.8f, 1.0f},
                                true,
                                0.0f,
                                {1, 1, 1, 1},
                                {102, 153, 204}},
                      LightCase{"EmissionAdds",
                                {{{0, 0, -1}, Color::White(), 1.0f}},
                                Color::White(),
                                false,
                                0.5f,
                                {1, 1, 1, 1},
                                {191, 191, 191}},
                      LightCase{"VertexColourTimesPaint",
                                {},
                                {1.0f, 0.5f, 1.0f, 1.0f},
                                true,
                                0.0f,
                                {0.5f, 1.0f, 1.0f, 1.0f},
                                {128, 128, 255}}),
    [](const ::testing::TestParamInfo<LightCase>& p) { return std::string(p.param.name); });

// Looks down on the cube's top face, which a sun from above must light strongly although the
// scene's own light is disabled.
TEST_F(SceneRendererTest, WithoutAnEnabledLightTheDefaultSunLightsFromAbove) {
  auto* look = Make("Look")->AddComponent<RenderSettings>();
  look->ambient = {0.25f, 0.25f, 0.25f, 1.0f};
  look->fogEnd = 0.0f;
  // A switched-off light does not count.
  auto* off = Make("Sun")->AddComponent<Light>();
  // This light runs level, along the top face. If it were counted, it would suppress the default
  // sun and leave the face at its ambient 0.25, so the check below would fail.
  off->transform().LookAt({0.0f, 0.0f, -1.0f});
  off->SetEnabled(false);
  MakeCube("Cube", Color::White());
  camera->transform().SetPosition({0.0f, 3.0f, 0.0f});
  // The camera looks straight down, parallel to the usual up vector, so another one is given: with
  // +Y no sideways direction could be worked out.
  camera->transform().LookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  Render();
  // The top face takes most of an overhead sun.
  EXPECT_GT(Centre().r, Byte(0.25f + 0.6f));
}

// A mesh without normals must be lit by the flat normal of each face. Averaged normals at the
// shared corners would tilt away from the light and darken the face below the 191 expected.
TEST_F(SceneRendererTest, FacesOfASharedCornerMeshWithoutNormalsAreLitFlat) {
  auto* look = Make("Look")->AddComponent<RenderSettings>();
  look->ambient = {0.25f, 0.25f, 0.25f, 1.0f};
  look->fogEnd = 0.0f;
  auto* light = Make("Sun")->AddComponent<Light>();
  light->transform().LookAt({0.0f, 0.0f, 1.0f});
  light->intensity = 0.5f;
  // Eight corners shared by all six faces, as a careless export would leave them.
  auto mesh = std::make_shared<Mesh>("shared cube");
  // The bits of i choose the corner: bit 0 the side in x, bit 1 in y and bit 2 in z. Corner 5 is
  // therefore (0.5, -0.5, 0.5).
  for (int i = 0; i < 8; ++i) {
    mesh->positions.push_back(
        {(i & 1) != 0 ? 0.5f : -0.5f, (i & 2) != 0 ? 0.5f : -0.5f, (i & 4) != 0 ? 0.5f : -0.5f});
  }
  // Each face clockwise seen from outside.
  // The face in view comes last, so that its corners were already claimed by the side faces.
  const std::uint32_t faces[6][4] = {{7, 6, 4, 5}, {6, 2, 0, 4}, {3, 7, 5, 1},
                                     {6, 7, 3, 2}, {0, 1, 5, 4}, {2, 3, 1, 0}};
  for (const auto& f : faces) {
    // Splits a face into two triangles along the diagonal from its first to its third corner,
    // keeping the winding.
    for (int k : {0, 1, 2, 0, 2, 3}) {
      mesh->indices.push_back(f[k]);
    }
  }
  mesh->RecalculateBounds();
  // The mesh is handed over with its normals still empty, which is the point of the test.
  MakeDrawn("Cube", mesh, {Material::Create("white", Color::White())});
  Render();
  // The centre and two points near opposite corners of the face. At 2.5 units away half the face
  // is about 21 pixels, so 15 stays inside it, yet close enough to the corners to show a normal
  // bent there.
  for (auto [x, y] : {std::pair{kWidth / 2, kHeight / 2}, std::pair{kWidth / 2 - 15, kHeight / 2 - 15},
                      std::pair{kWidth / 2 + 15, kHeight / 2 + 15}}) {
    EXPECT_TRUE(Near(At(x, y), {191, 191, 191})) << "at " << x << ", " << y;
  }
}

// One surface and camera setting with the colour expected at the centre. The fog's start is fixed
// in the test; its end varies.
struct FogCase {
  const char* name;
  bool unlit;
  bool orthographic;
  float fogEnd;
  Rgb expected;
};

class FogTest : public SceneTest, public ::testing::WithParamInterface<FogCase> {};

// The front face is 2.5 units from the camera: half way from fogStart 0.5 to fogEnd 4.5.
TEST_P(FogTest, DistantLitSurfacesFadeIntoTheFog) {
  const FogCase& c = GetParam();
  auto* look = Make("Look")->AddComponent<RenderSettings>();
  // White ambient leaves the lit red at full strength, so any change in the pixel comes from the
  // fog.
  look->ambient = Color::White();
  look->fogColor = kBlue;
  look->fogStart = 0.5f;
  look->fogEnd = c.fogEnd;
  // An enabled light, even of intensity 0, keeps the default sun out, which would otherwise add to
  // the ambient.
  Make("Dark sun")->AddComponent<Light>()->intensity = 0.0f;
  camera->orthographic = c.orthographic;
  // Half the height of the orthographic view in units, so the cube of half size 0.5 still covers
  // the centre. It has no effect on the perspective cases.
  camera->orthographicSize = 1.0f;
  MakeCube("Cube", kRed, c.unlit);
  Render();
  EXPECT_TRUE(Near(Centre(), c.expected));
}

// LitPerspective: (2.5 - 0.5) / (4.5 - 0.5) = 0.5, so half red and half blue give {128, 0, 128}.
// In FogSwitchedOff the end equals the start, and the face stays red although it lies beyond both.
INSTANTIATE_TEST_SUITE_P(Distances, FogTest,
                         ::testing::Values(FogCase{"LitPerspective", false, false, 4.5f, {128, 0, 128}},
                                           FogCase{"UnlitStaysClear", true, false, 4.5f, {255, 0, 0}},
                                           FogCase{"OrthographicStaysClear", false, true, 4.5f, {255, 0, 0}},
                                           FogCase{"FogSwitchedOff", false, false, 0.5f, {255, 0, 0}}),
                         [](const ::testing::TestParamInfo<FogCase>& p) {
                           return std::string(p.param.name);
                         });

// One change to a scene that is otherwise visible, and whether the cube survives it.
struct VisibilityCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything; all they may
  // touch is passed in.
  void (*change)(GameObject& cube, GameObject& parent, Camera& camera);
  bool drawn;
};

class VisibilityTest : public SceneTest, public ::testing::WithParamInterface<VisibilityCase> {};

// Starts from a cube that would be drawn, applies the one change of the case and checks the
// picture and the draw count together. The count matters where the centre alone could not tell: a
// cube outside the view must be dropped before it is submitted, not merely clipped away.
TEST_P(VisibilityTest, OnlyActiveEnabledObjectsOnSeenLayersAreDrawn) {
  const VisibilityCase& c = GetParam();
  MakeLook(Make("Look"));
  GameObject* parent = Make("Parent");
  GameObject* cube = MakeCube("Cube", kRed, true);
  cube->transform().SetParent(&parent->transform());
  // The layer is set on the cube and not on its parent, so the mask cases test the object's own
  // layer.
  cube->SetLayer(8);
  c.change(*cube, *parent, *camera);
  Render();
  // The colour is added to the message because the comparison itself has only two yes-or-no values
  // to show.
  EXPECT_EQ(Near(Centre(), {255, 0, 0}), c.drawn) << Centre();
  EXPECT_EQ(renderer.Stats().drawCalls, c.drawn ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VisibilityTest,
    ::testing::Values(
        VisibilityCase{"Seen", [](GameObject&, GameObject&, Camera&) {}, true},
        VisibilityCase{"MaskWithTheLayer",
                       [](GameObject&, GameObject&, Camera& cam) { cam.cullingMask = Layers::Mask(8); },
                       true},
        VisibilityCase{"MaskWithoutTheLayer",
                       [](GameObject&, GameObject&, Camera& cam) { cam.cullingMask = ~Layers::Mask(8); },
                       false},
        VisibilityCase{"RendererDisabled",
                       [](GameObject& cube, GameObject&, Camera&) {
                         // Disables the component and leaves its object active, unlike the
                         // ObjectInactive case.
                         cube.GetComponent<MeshRenderer>()->SetEnabled(false);
                       },
                       false},
        VisibilityCase{"ObjectInactive",
                       [](GameObject& cube, GameObject&, Camera&) { cube.SetActive(false); }, false},
        VisibilityCase{"ParentInactive",
                       [](GameObject&, GameObject& parent, Camera&) { parent.SetActive(false); }, false},
        VisibilityCase{
            "NoMesh",
            [](GameObject& cube, GameObject&, Camera&) { cube.GetComponent<MeshFilter>()->mesh = nullptr; },
            false},
        VisibilityCase{"BehindTheCamera",
                       [](GameObject& cube, GameObject&, Camera&) {
                         // The camera stands at z -3 and looks towards +Z, so this puts the cube 3
                         // units behind it.
                         cube.transform().SetPosition({0, 0, -6});
                       },
                       false},
        VisibilityCase{"BeyondTheFarPlane",
                       [](GameObject&, GameObject&, Camera& cam) { cam.farClipPlane = 2.0f; }, false},
        VisibilityCase{"FarToTheSide",
                       [](GameObject& cube, GameObject&, Camera&) {
                         cube.transform().SetPosition({20, 0, 0});
                       },
                       false},
        // Partly in view: culled by its bounds, not by its centre.
        VisibilityCase{"CentreOutsideTheView",
                       [](GameObject& cube, GameObject&, Camera&) {
                         // With a width of 7 around x 3 the cube spans x -0.5 to 6.5 and so still
                         // covers the centre of the view.
                         cube.transform().SetPosition({3.0f, 0, 0});
                         cube.transform().SetLocalScale({7.0f, 1.0f, 1.0f});
                       },
                       true}),
    [](const ::testing::TestParamInfo<VisibilityCase>& p) { return std::string(p.param.name); });

TEST_F(SceneRendererTest, MeshWhoseBoundsWereNeverComputedIsStillDrawn) {
  auto mesh = CubeMesh();
  // As if the author had filled the positions and never called RecalculateBounds.
  auto stale = std::make_shared<Mesh>("stale");
  // Positions and indices are all that is copied. The bounds stay as a new mesh has them, so
  // culling by them without a check could lose the cube.
  stale->positions = mesh->positions;
  stale->indices = mesh->indices;
  for (glm::vec3& p : stale->positions) {
    // Shifts the cube to z 0.5 to 1.5, away from the origin but still in front of the camera.
    p += glm::vec3(0.0f, 0.0f, 1.0f);
  }
  MakeDrawn("Cube", stale, {Material::Create("red", kRed, true)});
  Render();
  EXPECT_TRUE(Near(Centre(), {255, 0, 0}));
}

// The second camera draws no objects, so its clear colour marks exactly the pixels it owns. That
// shows both the limits of its rect and the order in which the cameras draw.
TEST_F(SceneRendererTest, CameraWithAViewportRectDrawsOnlyIntoItsCorner) {
  MakeLook(Make("Look"));
  MakeCube("Cube", kRed, true);
  auto* corner = Make("Corner camera")->AddComponent<Camera>();
  corner->transform().SetPosition({0.0f, 0.0f, -3.0f});
  corner->rect = {0.75f, 0.75f, 0.25f, 0.25f};  // the top-right corner
  corner->clearFlags = Camera::ClearFlags::SolidColor;
  corner->backgroundColor = kGreen;
  // No layer at all: this camera clears its rect and draws nothing into it.
  corner->cullingMask = 0;
  corner->depth = 1.0f;
  Render();
  EXPECT_EQ(renderer.Stats().cameras, 2);
  EXPECT_TRUE(Near(At(kWidth - 1, 0), {0, 255, 0}));
  // Samples just inside the rect's lower left corner. The two checks after it step just outside,
  // first to the left and then below, with a wide tolerance of 60 so that a pixel even roughly
  // green fails.
  EXPECT_TRUE(Near(At(kWidth * 3 / 4 + 1, kHeight / 4 - 2), {0, 255, 0}));
  EXPECT_FALSE(Near(At(kWidth * 3 / 4 - 2, kHeight / 4 - 2), {0, 255, 0}, 60));
  EXPECT_FALSE(Near(At(kWidth * 3 / 4 + 1, kHeight / 4 + 2), {0, 255, 0}, 60));
  EXPECT_TRUE(Near(Centre(), {255, 0, 0}));

  // Drawn first, the main camera's picture covers it.
  corner->depth = -1.0f;
  Render();
  EXPECT_FALSE(Near(At(kWidth - 1, 0), {0, 255, 0}, 60));
}

// The second camera's clear flags and the colours expected at three places, chosen so that they
// tell what became of the first picture and of its depth.
struct ClearCase {
  const char* name;
  Camera::ClearFlags flags;
  Rgb centre;  // where the near red cube of the first camera is
  Rgb ring;    // outside the red cube, inside the overlay's big green one
  Rgb top;     // outside both
};

class ClearFlagsTest : public SceneTest, public ::testing::WithParamInterface<ClearCase> {};

// A second camera draws a big green cube behind the first camera's small red one.
TEST_P(ClearFlagsTest, SecondCameraClearsAsItsFlagsSay) {
  const ClearCase& c = GetParam();
  MakeLook(Make("Look"));
  // Keeps the green cube on layer 9 out of the first camera's picture, so any green must come from
  // the overlay.
  camera->cullingMask = Layers::Mask(0);
  MakeCube("Near", kRed, true);
  GameObject* big = MakeCube("Far", kGreen, true);
  big->SetLayer(9);
  big->transform().SetPosition({0.0f, 0.0f, 3.0f});
  big->transform().SetLocalScale(glm::vec3(3.0f));
  auto* overlay = Make("Overlay camera")->AddComponent<Camera>();
  // The same place as the main camera, so the two pictures line up and their depths can be
  // compared.
  overlay->transform().SetPosition({0.0f, 0.0f, -3.0f});
  overlay->cullingMask = Layers::Mask(9);
  overlay->depth = 1.0f;
  overlay->clearFlags = c.flags;
  overlay->backgroundColor = kBlue;
  Render();
  EXPECT_TRUE(Near(Centre(), c.centre)) << "centre";
  // A length of 1 covers about 105 / distance pixels. The red cube's face, 2.5 away, reaches 0.5 *
  // 42 = 21 pixels from the middle; the green one, 4.5 away, reaches 1.5 * 23 = 35. Row offset 28
  // lies between the two.
  EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2 - 28), c.ring)) << "ring";
  EXPECT_TRUE(Near(At(kWidth / 2, 0), c.top)) << "top";
}

// The sky's top colour from MakeLook in bytes, for the table, which has no look object to ask.
const Rgb kSkyTop{Byte(0.1f), Byte(0.2f), Byte(0.9f)};

// Skybox and Depth expect the same three pixels because both cameras look the same way at the same
// sky. What sets them apart from Nothing is the centre, where cleared depth lets the farther green
// win.
INSTANTIATE_TEST_SUITE_P(
    Flags, ClearFlagsTest,
    ::testing::Values(
        ClearCase{"Skybox", Camera::ClearFlags::Skybox, {0, 255, 0}, {0, 255, 0}, kSkyTop},
        ClearCase{"SolidColor", Camera::ClearFlags::SolidColor, {0, 255, 0}, {0, 255, 0}, {0, 0, 255}},
        // Only the depth goes: the first picture stays and the green is drawn over it all.
        ClearCase{"Depth", Camera::ClearFlags::Depth, {0, 255, 0}, {0, 255, 0}, kSkyTop},
        // The depth stays too: the red cube in front keeps the green from the centre.
        ClearCase{"Nothing", Camera::ClearFlags::Nothing, {255, 0, 0}, {0, 255, 0}, kSkyTop}),
    [](const ::testing::TestParamInfo<ClearCase>& p) { return std::string(p.param.name); });

// The first frame makes the renderer meet the material before it changes, so a colour kept from
// that frame would show up as red in the second.
TEST_F(SceneRendererTest, ChangedMaterialColourShowsOnTheNextFrame) {
  GameObject* cube = MakeCube("Cube", kRed, true);
  Render();
  ASSERT_TRUE(Near(Centre(), {255, 0, 0}));
  cube->GetComponent<MeshRenderer>()->material()->color = kBlue;
  Render();
  EXPECT_TRUE(Near(Centre(), {0, 0, 255}));
}

// A list of materials and the colours expected on the three quads of the strip.
struct SubMeshCase {
  const char* name;
  // A function rather than a ready list, so the materials are made when the test runs and not when
  // the table is built.
  std::vector<std::shared_ptr<Material>> (*materials)();
  Rgb left, middle, right;
};

class SubMeshTest : public SceneTest, public ::testing::WithParamInterface<SubMeshCase> {};

// Three quads side by side, one sub-mesh each.
TEST_P(SubMeshTest, EachSubMeshDrawsWithTheMaterialOfItsIndex) {
  const SubMeshCase& c = GetParam();
  auto mesh = std::make_shared<Mesh>("strip");
  for (float x : {-0.6f, 0.0f, 0.6f}) {
    AddQuad(*mesh, {x, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, {0.0f, 0.3f, 0.0f});
    // A start and a count of indices. AddQuad has just appended six, so the range begins six
    // before the end.
    mesh->subMeshes.push_back({static_cast<std::uint32_t>(mesh->indices.size() - 6), 6});
  }
  mesh->RecalculateBounds();
  MakeDrawn("Strip", mesh, c.materials());
  Render();
  // 3 units away a unit is about 35 pixels: the outer quads' centres are 21 pixels off the middle.
  EXPECT_TRUE(Near(At(kWidth / 2 - 21, kHeight / 2), c.left)) << "left";
  EXPECT_TRUE(Near(Centre(), c.middle)) << "middle";
  // The outer quads are centred 0.6 units off the middle, and 0.6 * 35 = 21 pixels.
  EXPECT_TRUE(Near(At(kWidth / 2 + 21, kHeight / 2), c.right)) << "right";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SubMeshTest,
    ::testing::Values(
        SubMeshCase{"OnePerSubMesh",
                    [] {
                      // The element type is deduced from the materials, which are all shared
                      // pointers of one type.
                      return std::vector{Material::Create("r", kRed, true),
                                         Material::Create("g", kGreen, true),
                                         Material::Create("b", kBlue, true)};
                    },
                    {255, 0, 0},
                    {0, 255, 0},
                    {0, 0, 255}},
        SubMeshCase{
            "FewerReuseTheLast",
            [] {
              // Two materials for three sub-meshes: the third has no entry of its own and takes
              // the last one, green.
              return std::vector{Material::Create("r", kRed, true), Material::Create("g", kGreen, true)};
            },
            {255, 0, 0},
            {0, 255, 0},
            {0, 255, 0}},
        SubMeshCase{"MissingOneIsMagenta",
                    [] {
                      // The type is spelled out here because it cannot be deduced from a list that
                      // mixes materials with nullptr. A null entry is not replaced by a neighbour,
                      // as a list that is too short would be.
                      return std::vector<std::shared_ptr<Material>>{
                          Material::Create("r", kRed, true), nullptr, Material::Create("b", kBlue, true)};
                    },
                    {255, 0, 0},
                    kMagenta,
                    {0, 0, 255}},
        SubMeshCase{"NoneAtAllIsMagenta", [] { return std::vector<std::shared_ptr<Material>>{}; }, kMagenta,
                    kMagenta, kMagenta}),
    [](const ::testing::TestParamInfo<SubMeshCase>& p) { return std::string(p.param.name); });

// A quad centred on the origin that faces the camera. The size is half its side, so Square(0.5f)
// is one unit wide.
std::shared_ptr<Mesh> Square(float size) {
  auto mesh = std::make_shared<Mesh>("square");
  AddQuad(*mesh, {0.0f, 0.0f, 0.0f}, {size, 0.0f, 0.0f}, {0.0f, size, 0.0f});
  mesh->RecalculateBounds();
  return mesh;
}

TEST_F(SceneRendererTest, SeeThroughMaterialsBlendOverWhatIsBehindThemFarthestFirst) {
  MakeLook(Make("Look"));
  // Made nearest first, so that drawing in creation order would get it wrong.
  GameObject* nearest = MakeDrawn("Blue glass", Square(0.5f), {Material::Create("b", {0, 0, 1, 0.5f}, true)});
  nearest->transform().SetPosition({0.0f, 0.0f, -1.0f});
  GameObject* middle = MakeDrawn("Green glass", Square(0.5f), {Material::Create("g", {0, 1, 0, 0.5f}, true)});
  middle->transform().SetPosition({0.0f, 0.0f, 0.0f});
  // The opaque wall is made last and stands farthest back, yet it must be in the picture before
  // the glass is blended.
  GameObject* wall = MakeDrawn("Red wall", Square(2.0f), {Material::Create("r", kRed, true)});
  wall->transform().SetPosition({0.0f, 0.0f, 1.0f});
  Render();
  // blue over (green over red)
  EXPECT_TRUE(Near(Centre(), {64, 64, 128}, 3));
}

// A turn and a scale for one quad, and whether its front then faces the camera.
struct WindingCase {
  const char* name;
  glm::vec3 euler;
  glm::vec3 scale;
  bool drawn;
};

class WindingTest : public SceneTest, public ::testing::WithParamInterface<WindingCase> {};

// A negative scale on one axis reverses the winding on screen, so the renderer has to take the
// sign of the transform into account when it culls. MirroredFront would vanish and MirroredBack
// would appear if it did not. A scale of 0 leaves no area to draw.
TEST_P(WindingTest, OnlyFrontFacesAreDrawn) {
  const WindingCase& c = GetParam();
  MakeLook(Make("Look"));
  GameObject* quad = MakeDrawn("Quad", Square(0.5f), {Material::Create("r", kRed, true)});
  quad->transform().SetEulerAngles(c.euler);
  quad->transform().SetLocalScale(c.scale);
  Render();
  EXPECT_EQ(Near(Centre(), {255, 0, 0}), c.drawn) << Centre();
}

INSTANTIATE_TEST_SUITE_P(Faces, WindingTest,
                         ::testing::Values(WindingCase{"Front", {0, 0, 0}, {1, 1, 1}, true},
                                           WindingCase{"Back", {0, 180, 0}, {1, 1, 1}, false},
                                           // A mirrored copy still shows its front.
                                           WindingCase{"MirroredFront", {0, 0, 0}, {-1, 1, 1}, true},
                                           WindingCase{"MirroredBack", {0, 180, 0}, {-1, 1, 1}, false},
                                           WindingCase{"FlattenedToNothing", {0, 0, 0}, {0, 1, 1}, false}),
                         [](const ::testing::TestParamInfo<WindingCase>& p) {
                           return std::string(p.param.name);
                         });

// Two objects share one mesh over two frames, which must cost a single upload. A change to the
// mesh must then cost exactly one more, not one for each object.
TEST_F(SceneRendererTest, SharedMeshIsUploadedOnceAndAgainWhenItsVersionChanges) {
  auto mesh = Square(0.3f);
  GameObject* a = MakeDrawn("A", mesh, {Material::Create("r", kRed, true)});
  GameObject* b = MakeDrawn("B", mesh, {Material::Create("g", kGreen, true)});
  a->transform().SetPosition({-0.8f, 0.0f, 0.0f});
  b->transform().SetPosition({0.8f, 0.0f, 0.0f});
  Render();
  // A second frame without changes: the upload count below must not grow with frames.
  Render();
  EXPECT_EQ(renderer.MeshUploadCount(), 1u);
  EXPECT_EQ(renderer.CachedMeshCount(), 1u);
  // Counts the last frame alone; two frames of two objects would otherwise make 4.
  EXPECT_EQ(renderer.Stats().drawCalls, 2);
  // A stands at x -0.8, and 0.8 * 35 = 28 pixels left of the middle.
  const int leftOfA = kWidth / 2 - 28;
  ASSERT_TRUE(Near(At(leftOfA, kHeight / 2), {255, 0, 0}));

  // Moved down out of the row that is looked at.
  for (glm::vec3& p : mesh->positions) {
    p.y -= 0.5f;
  }
  // The bounds are used for culling and have to follow the moved positions.
  mesh->RecalculateBounds();
  // Raises the version, which is how the renderer learns that its uploaded copy is out of date.
  mesh->MarkChanged();
  Render();
  EXPECT_EQ(renderer.MeshUploadCount(), 2u);
  EXPECT_FALSE(Near(At(leftOfA, kHeight / 2), {255, 0, 0}, 60));
  // The quad now spans 0.2 to 0.8 units below the middle, about 7 to 28 pixels, so offset 24 hits
  // it and the middle row misses it.
  EXPECT_TRUE(Near(At(leftOfA, kHeight / 2 + 24), {255, 0, 0}));
}

// The renderer's cache must not keep buffers for meshes that are gone, nor take a new mesh for an
// old one.
TEST_F(SceneRendererTest, FreedMeshReleasesItsBuffers) {
  GameObject* cube = MakeCube("Cube", kRed, true);
  // Stays alive throughout, so the count must fall to 1 and not to 0. It also stands behind the
  // centre: if the new square were not drawn, the pixel would be green.
  MakeCube("Other", kGreen, true)->transform().SetPosition({0, 0, 10});
  Render();
  ASSERT_EQ(renderer.CachedMeshCount(), 2u);
  engine.world().Destroy(cube);
  engine.Frame(1.0 / 60.0);  // the destruction happens at the frame's end
  // The count is read after another frame has been drawn, so the renderer has had a chance to drop
  // the freed mesh.
  Render();
  EXPECT_EQ(renderer.CachedMeshCount(), 1u);

  // A new mesh that may well take the freed one's address is uploaded, not mistaken for it.
  MakeDrawn("New", Square(0.4f), {Material::Create("b", kBlue, true)});
  Render();
  EXPECT_TRUE(Near(Centre(), {0, 0, 255}));
}

// A named way to damage a mesh that is sound until then.
struct BadMeshCase {
  const char* name;
  void (*spoil)(Mesh& mesh);
};

class BadMeshTest : public SceneTest, public ::testing::WithParamInterface<BadMeshCase> {};

// The square at the centre must still draw whatever is wrong with the rest of the mesh.
TEST_P(BadMeshTest, DrawsTheSoundTrianglesAndNothingElse) {
  auto mesh = Square(0.4f);
  GetParam().spoil(*mesh);
  MakeDrawn("Mesh", mesh, {Material::Create("r", kRed, true)});
  Render();
  EXPECT_TRUE(Near(Centre(), {255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadMeshTest,
    ::testing::Values(BadMeshCase{"IndexPastTheVertices",
                                  [](Mesh& m) {
                                    for (std::uint32_t i : {0u, 1u, 1000000u}) {
                                      // Adds a third triangle whose last index points far past the
                                      // square's vertices.
                                      m.indices.push_back(i);
                                    }
                                  }},
                      BadMeshCase{"PartialTriangle", [](Mesh& m) { m.indices.push_back(0); }},
                      BadMeshCase{"SubMeshPastTheEnd",
                                  [](Mesh& m) {
                                    // Six indices exist. The first range fits, the second starts
                                    // inside and runs past the end, and the third starts beyond
                                    // it.
                                    m.subMeshes = {{0, 6}, {3, 600}, {900, 6}};
                                  }},
                      BadMeshCase{"FewerNormalsAndColours",
                                  [](Mesh& m) {
                                    // One normal and one colour for several vertices: reading an
                                    // entry per vertex would run off the end of both lists.
                                    m.normals = {{0, 0, -1}};
                                    m.colors = {{1, 1, 1, 1}};
                                  }}),
    [](const ::testing::TestParamInfo<BadMeshCase>& p) { return std::string(p.param.name); });

// Guards against indices cut to 16 bits. At four vertices a quad, the last quad starts at 68000,
// which would wrap to 2464 and pick a tiny quad off to the side, leaving the centre empty.
TEST_F(SceneRendererTest, MeshOfMoreVerticesThanShortIndicesReachIsDrawnWhole) {
  auto mesh = std::make_shared<Mesh>("big");
  // 17000 tiny quads far off to the side, then the one in view, whose indices are all past 65535.
  for (int i = 0; i < 17000; ++i) {
    const int row = i / 100;
    AddQuad(*mesh, {100.0f + static_cast<float>(i % 100), static_cast<float>(row), 0.0f}, {0.1f, 0, 0},
            {0, 0.1f, 0});
  }
  AddQuad(*mesh, {0.0f, 0.0f, 0.0f}, {0.4f, 0, 0}, {0, 0.4f, 0});
  // Makes sure the mesh is really big enough; otherwise the test could pass without testing
  // anything.
  ASSERT_GT(mesh->indices.back(), 65535u);
  mesh->RecalculateBounds();
  MakeDrawn("Big", mesh, {Material::Create("r", kRed, true)});
  camera->farClipPlane = 10.0f;
  Render();
  EXPECT_TRUE(Near(Centre(), {255, 0, 0}));
}

// Uses plain TEST and not the fixture, so no graphics context is set up for it. Init must then
// return false and fill in the reason.
TEST(SceneRendererWithoutContext, InitSaysWhy) {
  SceneRenderer renderer;
  std::string error;
  EXPECT_FALSE(renderer.Init(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(renderer.Ready());
}

// The whole frame: the scene, then the interface over it.
// What each preset leaves out of the picture: the objects themselves are untouched.
TEST_F(SceneRendererTest, EachPresetDrawsOnlyTheDetailsItKeeps) {
  struct Case {
    RenderDetail detail;
    bool low, medium, high;
  };
  const Case cases[] = {
      {RenderDetail::Essential, true, true, true},       {RenderDetail::Shadow, false, true, true},
      {RenderDetail::Effect, false, true, true},         {RenderDetail::SceneryLow, true, true, true},
      {RenderDetail::SceneryMedium, false, true, true},  {RenderDetail::SceneryHigh, false, false, true},
  };
  GameObject* cube = MakeCube("Cube", kRed, true);
  for (const Case& c : cases) {
    cube->GetComponent<MeshRenderer>()->detail = c.detail;
    const std::pair<GraphicsQuality::Preset, bool> presets[] = {
        {GraphicsQuality::Preset::Low, c.low}, {GraphicsQuality::Preset::Medium, c.medium},
        {GraphicsQuality::Preset::High, c.high}};
    for (const auto& [preset, drawn] : presets) {
      // Names the pair in any failure, since the loops run inside a single test.
      SCOPED_TRACE(std::to_string(static_cast<int>(c.detail)) + " at " + GraphicsQuality::Name(preset));
      renderer.SetQuality(GraphicsQuality::For(preset));
      Render();
      EXPECT_EQ(Near(Centre(), {255, 0, 0}), drawn) << Centre();
      EXPECT_EQ(renderer.Stats().drawCalls, drawn ? 1 : 0);
    }
  }
}

// Below full resolution the 3D view is drawn smaller and stretched: an edge that is sharp at full
// size blurs over a few pixels, while a camera over a corner of the screen (the minimap) after it
// is drawn at full size, its edge as sharp as ever.
TEST_F(SceneRendererTest, ALowerResolutionViewIsStretchedAndACornerCameraAfterItStaysSharp) {
  camera->clearFlags = Camera::ClearFlags::SolidColor;
  camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
  MakeCube("Cube", kRed, true);
  GameObject* corner = Make("Corner");
  auto* map = corner->AddComponent<Camera>();
  map->depth = 1.0f;
  map->rect = {0.75f, 0.75f, 0.25f, 0.25f};
  map->clearFlags = Camera::ClearFlags::SolidColor;
  map->backgroundColor = kGreen;
  map->cullingMask = 0;
  // Pixels of the middle row that are neither the cube's red nor the black around it.
  auto blended = [this] {
    int count = 0;
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = At(x, kHeight / 2);
      count += !Near(c, {255, 0, 0}, 8) && !Near(c, {0, 0, 0}, 8) ? 1 : 0;
    }
    return count;
  };
  // The corner camera's edge in the top row: the last pixel before it and the first in it.
  const int edge = kWidth * 3 / 4;

  Render();
  EXPECT_EQ(renderer.Stats().viewWidth, kWidth);
  // At full size the edges must be sharp, which also shows that the later count comes from
  // stretching.
  EXPECT_EQ(blended(), 0);

  GraphicsQuality quality;
  quality.resolutionScale = 0.25f;
  renderer.SetQuality(quality);
  Render();
  // Reports the size the 3D view was drawn at, not the size of the window it is stretched to.
  EXPECT_EQ(renderer.Stats().viewWidth, kWidth / 4);
  EXPECT_EQ(renderer.Stats().viewHeight, kHeight / 4);
  EXPECT_TRUE(Near(Centre(), {255, 0, 0}));
  EXPECT_GE(blended(), 2) << "the cube's two sides blur into the black";
  EXPECT_TRUE(Near(At(edge, 0), {0, 255, 0}));
  // Green must begin exactly at the edge. Had the corner been drawn into the small view too,
  // stretching would have mixed the two colours around this pixel.
  EXPECT_TRUE(Near(At(edge - 1, 0), {0, 0, 0}));
  // The last row of the corner's quarter and, in the next check, the first row below it: the lower
  // edge must be as sharp as the left one.
  EXPECT_TRUE(Near(At(kWidth - 1, kHeight / 4 - 1), {0, 255, 0}));
  EXPECT_TRUE(Near(At(kWidth - 1, kHeight / 4), {0, 0, 0}));

  // And back: the drawable is drawn straight into again.
  renderer.SetQuality(GraphicsQuality{});
  Render();
  EXPECT_EQ(renderer.Stats().viewWidth, kWidth);
  EXPECT_EQ(blended(), 0);
}

// Uses its own Renderer because the fixture's draws the scene without the interface.
TEST_F(SceneRendererTest, RendererDrawsTheInterfaceOverTheScene) {
  Renderer frame;
  std::string error;
  ASSERT_TRUE(frame.Init(&error)) << error;
  MakeCube("Cube", kRed, true);
  GameObject* canvas = Make("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* panel = Make("Panel", canvas);
  auto* rect = panel->AddComponent<RectTransform>();
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {0.25f, 0.25f};
  // No size beyond the anchors, so the panel fills exactly the lower left quarter of the width and
  // height.
  rect->sizeDelta = {0.0f, 0.0f};
  panel->AddComponent<Image>()->color = Color::Yellow();
  frame.RenderFrame(engine.world(), kWidth, kHeight);
  // Stored in the fixture's member, because At() and Centre() read from there and Render() is not
  // used here.
  pixels = Screenshot::ReadPixels(kWidth, kHeight);
  ASSERT_FALSE(pixels.empty());
  EXPECT_TRUE(Near(Centre(), {255, 0, 0}));
  EXPECT_TRUE(Near(At(2, kHeight - 3), {255, 255, 0}));
  // The counter covers the scene's cube alone; the panel does not add to it.
  EXPECT_EQ(frame.Stats().drawCalls, 1);

  // The next frame starts from the scene again: the interface left nothing in its way.
  panel->SetActive(false);
  frame.RenderFrame(engine.world(), kWidth, kHeight);
  pixels = Screenshot::ReadPixels(kWidth, kHeight);
  EXPECT_TRUE(Near(Centre(), {255, 0, 0}));
  EXPECT_FALSE(Near(At(2, kHeight - 3), {255, 255, 0}, 60));
}

// A loading screen's warm-up draws a share before each frame into pixels that frame then covers:
// every frame shows what it shows without one, at full size and through the lower-resolution view
// with a corner camera after it. It is spread over frames, ends, and starts over at another quality.
struct WarmUpCase {
  const char* name;
  float resolutionScale;
};

// Runs the warm-up test at full size and through the scaled view.
class WarmUpTest : public SceneTest, public ::testing::WithParamInterface<WarmUpCase> {};

// Takes a picture with the warm-up disabled as the reference, then enables it and compares every
// frame until it reports that it is done.
TEST_P(WarmUpTest, LeavesNoTraceInTheFramesAndEndsAfterSomeFrames) {
  Renderer frame;
  std::string error;
  ASSERT_TRUE(frame.Init(&error)) << error;
  GraphicsQuality quality;
  quality.resolutionScale = GetParam().resolutionScale;
  frame.SetQuality(quality);
  MakeCube("Cube", kRed, true);
  auto* map = Make("Corner")->AddComponent<Camera>();
  map->depth = 1.0f;
  map->rect = {0.75f, 0.75f, 0.25f, 0.25f};
  map->clearFlags = Camera::ClearFlags::SolidColor;
  map->backgroundColor = kGreen;
  GameObject* canvas = Make("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* panel = Make("Panel", canvas);
  auto* rect = panel->AddComponent<RectTransform>();
  // Puts the panel at the bottom middle, clear of the green corner, so the frames compared hold
  // scene, corner camera and interface at once.
  rect->anchorMin = {0.4f, 0.0f};
  rect->anchorMax = {0.6f, 0.2f};
  rect->sizeDelta = {0.0f, 0.0f};
  panel->AddComponent<Image>()->color = Color::Yellow();
  auto* warmUp = Make("WarmUp")->AddComponent<ProgramWarmUp>();
  warmUp->budgetMs = 0.0f;  // one share a frame
  warmUp->SetEnabled(false);

  frame.RenderFrame(engine.world(), kWidth, kHeight);
  const std::vector<std::uint8_t> unwarmed = Screenshot::ReadPixels(kWidth, kHeight);
  ASSERT_FALSE(unwarmed.empty());
  EXPECT_FALSE(frame.WarmedUp(kWidth, kHeight)) << "a disabled warm-up draws nothing";

  warmUp->SetEnabled(true);
  int frames = 0;
  // The limit of 50 keeps a warm-up that never finishes from hanging the test; the check after the
  // loop then fails.
  while (!frame.WarmedUp(kWidth, kHeight) && frames < 50) {
    frame.RenderFrame(engine.world(), kWidth, kHeight);
    ++frames;
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frames;
    // Compares all bytes without tolerance. ASSERT stops at the first frame that differs, whose
    // number is in the message.
    ASSERT_EQ(Screenshot::ReadPixels(kWidth, kHeight), unwarmed) << "frame " << frames;
  }
  EXPECT_TRUE(frame.WarmedUp(kWidth, kHeight));
  // With one share a frame, finishing sooner would mean that the work was not spread out.
  EXPECT_GT(frames, 2);

  // Done, it draws nothing more; another quality needs its own.
  EXPECT_TRUE(frame.WarmUpStep(kWidth, kHeight, 0.0));
  // Picks a scale that surely differs from the case's own: 1.0 becomes 0.5 and 0.25 becomes 1.0.
  quality.resolutionScale = GetParam().resolutionScale < 1.0f ? 1.0f : 0.5f;
  frame.SetQuality(quality);
  EXPECT_FALSE(frame.WarmedUp(kWidth, kHeight));
  // The warm-up is still enabled, so this frame begins the new round, which must not raise a
  // graphics error either.
  frame.RenderFrame(engine.world(), kWidth, kHeight);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without a name function, GoogleTest numbers these two cases 0 and 1; their names still appear in
// failure messages through PrintTo.
INSTANTIATE_TEST_SUITE_P(Qualities, WarmUpTest,
                         ::testing::Values(WarmUpCase{"FullSize", 1.0f}, WarmUpCase{"QuarterSize", 0.25f}));

}  // namespace
}  // namespace rv::test
