/*
 * Builds small canvases in an empty world, draws them into an off-screen framebuffer and checks
 * the pixels read back. A typical test makes boxes with the fixture's helpers, calls Render, then
 * either samples single points or asks Find for the count and bounds of the pixels that match a
 * colour. Pixel rows count from the bottom, and x1 and y1 lie one past the last pixel. At 1280 x
 * 720 one canvas unit is one pixel, so box coordinates can be compared with pixels directly. Other
 * tests look at the draw statistics, the log, the font atlases or the GL state around a draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "UiDrawFixture.h"
#include "platform/render/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace rv::test {
namespace {

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Rounds to the nearest byte instead of truncating: 0.5 gives 127.5 and so 128, not 127.
int Byte(float v) {
  return static_cast<int>(std::lround(v * 255.0f));
}

// --- layout ----------------------------------------------------------------------------------------

struct LayoutCase {
  // Also becomes the last part of the test's name through the generator at the end of the suite,
  // so it must be unique and made of letters, digits or underscores.
  const char* name;
  int width, height;
  // The anchors are shares of the parent's rectangle; size is added to the span between them, so
  // equal anchors leave just the size.
  glm::vec2 anchorMin, anchorMax, size;
  Pixels::Region expected;  // count is the area
};

// GoogleTest finds this overload through the type's namespace and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageLayoutTest : public UiDrawTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ImageLayoutTest, AColouredImageFillsExactlyItsRectangle) {
  const LayoutCase& c = GetParam();
  Paint(MakeElement("Panel", MakeCanvas(), c.anchorMin, c.anchorMax, c.size), Color::Red());
  const Pixels pixels = Render(c.width, c.height);
  const Pixels::Region red = pixels.Find(Near(kRed, 0));
  // Together with the bounds, the count proves a solid rectangle: a hole or a missing corner would
  // keep the bounds but lower the count.
  EXPECT_EQ(red.count, c.expected.count);
  EXPECT_EQ(red.x0, c.expected.x0);
  EXPECT_EQ(red.y0, c.expected.y0);
  EXPECT_EQ(red.x1, c.expected.x1);
  EXPECT_EQ(red.y1, c.expected.y1);
  // An edge that fell between pixels and was blended would give a dark red, which is neither of
  // the two colours.
  EXPECT_EQ(pixels.Find([](const Rgba& p) { return !(p == kRed) && !(p == kBlack); }).count, 0)
      << "no half-covered pixels at the edges";
}

// A stretched element covers the same share of any screen; a fixed-size one grows with the canvas
// scale (x3 at 4K, x1 in portrait, where the width and height ratios cancel out).
INSTANTIATE_TEST_SUITE_P(
    Screens, ImageLayoutTest,
    ::testing::Values(
        LayoutCase{
            "Stretched720p", 1280, 720, {0.25f, 0.2f}, {0.75f, 0.6f}, {}, {640 * 288, 320, 144, 960, 432}},
        LayoutCase{
            "Stretched4K", 3840, 2160, {0.25f, 0.2f}, {0.75f, 0.6f}, {}, {1920 * 864, 960, 432, 2880, 1296}},
        LayoutCase{"StretchedPortrait",
                   720,
                   1280,
                   {0.25f, 0.2f},
                   {0.75f, 0.6f},
                   {},
                   {360 * 512, 180, 256, 540, 768}},
        LayoutCase{
            "Fixed720p", 1280, 720, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {200 * 100, 540, 310, 740, 410}},
        LayoutCase{"Fixed4K",
                   3840,
                   2160,
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {200, 100},
                   {600 * 300, 1620, 930, 2220, 1230}},
        LayoutCase{"FixedPortrait",
                   720,
                   1280,
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {200, 100},
                   {200 * 100, 260, 590, 460, 690}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// The panel spans (100, 100)-(500, 300). The holder has no RectTransform, so its child must be
// measured against the panel: anchors from 0.5 to 1 give x from 100 + 200 = 300 to 500 and y from
// 100 + 100 = 200 to 300.
TEST_F(UiDrawTest, ChildrenAreLaidOutInTheirParentsRectangleAndPlainHoldersPassItOn) {
  GameObject* canvas = MakeCanvas();
  GameObject* panel = MakeBox("Panel", canvas, 100, 100, 400, 200);
  GameObject* holder = engine.world().CreateObject("Holder", &panel->transform());  // no rect of its own
  Paint(MakeElement("TopRightQuarter", holder, {0.5f, 0.5f}, {1.0f, 1.0f}), Color::Green());
  const Pixels::Region green = Render(1280, 720).Find(Near(kGreen, 0));
  EXPECT_EQ(green.count, 200 * 100);
  EXPECT_EQ(green.x0, 300);
  EXPECT_EQ(green.y0, 200);
  EXPECT_EQ(green.x1, 500);
  EXPECT_EQ(green.y1, 300);
}

TEST_F(UiDrawTest, WhatIsDrawnIsWhereScreenRectPutsIt) {
  // The pointer input finds elements through ScreenRect; the drawing must agree with it, even for a
  // canvas whose own rectangle is not the whole screen.
  GameObject* canvas = MakeCanvas();
  auto* canvasRect = canvas->GetComponent<RectTransform>();
  // Makes the canvas rectangle 200 units narrower and 100 lower than the screen, so that laying
  // children out on the whole screen would put the button in the wrong place.
  canvasRect->sizeDelta = {-200, -100};
  GameObject* panel = MakeElement("Panel", canvas, {0.1f, 0.2f}, {0.6f, 0.9f}, {-20, -20}, {15, -5});
  GameObject* holder = engine.world().CreateObject("Holder", &panel->transform());
  // Both anchors sit on the panel's lower right corner. With a centred pivot the button runs from
  // 130 to 10 units left of that corner and from 10 to 50 units above it.
  GameObject* button = MakeElement("Button", holder, {1, 0}, {1, 0}, {120, 40}, {-70, 30});
  Paint(button, Color::Green());
  const Pixels::Region green = Render(3840, 2160).Find(Near(kGreen, 0));
  const float scale = canvas->GetComponent<Canvas>()->ScaleFactor(3840, 2160);
  // ScreenRect answers in canvas units, so its result still has to be multiplied by the scale to
  // compare with pixels.
  const RectTransform::Rect r =
      button->GetComponent<RectTransform>()->ScreenRect(canvas->GetComponent<Canvas>()->RootRect(3840, 2160));
  EXPECT_EQ(green.x0, static_cast<int>(std::lround(r.x * scale)));
  EXPECT_EQ(green.y0, static_cast<int>(std::lround(r.y * scale)));
  // The far edge is scaled and rounded as one sum. Rounding position and width separately and then
  // adding them could end one pixel away from the edge drawn.
  EXPECT_EQ(green.x1, static_cast<int>(std::lround((r.x + r.width) * scale)));
  EXPECT_EQ(green.y1, static_cast<int>(std::lround((r.y + r.height) * scale)));
}

// --- filled images -------------------------------------------------------------------------------

struct FillCase {
  const char* name;
  FillMethod method;
  float amount;
  // Area first, then the bounds of the red pixels; all zero where nothing should show.
  Pixels::Region expected;
};

void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageFillDrawTest : public UiDrawTest, public ::testing::WithParamInterface<FillCase> {};

// The image is the box (100, 100)-(500, 300), centre (300, 200).
TEST_P(ImageFillDrawTest, AFilledImageCoversOnlyItsShownPart) {
  const FillCase& c = GetParam();
  Image* image = Paint(MakeBox("Bar", MakeCanvas(), 100, 100, 400, 200), Color::Red());
  image->type = ImageType::Filled;
  image->fillMethod = c.method;
  // Shortens the part shown, not the layout: the box stays 400 x 200 and the fill decides how much
  // of it is covered.
  image->SetFillAmount(c.amount);
  const Pixels::Region red = Render(1280, 720).Find(Near(kRed, 0));
  EXPECT_EQ(red.count, c.expected.count);
  // With no pixel found there are no bounds worth comparing, so the zero count is the whole check.
  if (c.expected.count > 0) {
    EXPECT_EQ(red.x0, c.expected.x0);
    EXPECT_EQ(red.y0, c.expected.y0);
    EXPECT_EQ(red.x1, c.expected.x1);
    EXPECT_EQ(red.y1, c.expected.y1);
  }
}

// Horizontal fills grow from the left and vertical ones from the bottom: a quarter of the 200 high
// box is the strip from 100 to 150. Radial fills start at the top and run clockwise about the
// centre, so a quarter is the top right quadrant and a half is everything right of x = 300.
INSTANTIATE_TEST_SUITE_P(
    Fills, ImageFillDrawTest,
    ::testing::Values(
        FillCase{
            "HorizontalHalfIsTheLeftHalf", FillMethod::Horizontal, 0.5f, {200 * 200, 100, 100, 300, 300}},
        FillCase{
            "VerticalQuarterIsTheBottomQuarter", FillMethod::Vertical, 0.25f, {400 * 50, 100, 100, 500, 150}},
        FillCase{"RadialQuarterIsTheTopRightQuadrant",
                 FillMethod::Radial360,
                 0.25f,
                 {200 * 100, 300, 200, 500, 300}},
        FillCase{"RadialHalfIsTheRightHalf", FillMethod::Radial360, 0.5f, {200 * 200, 300, 100, 500, 300}},
        FillCase{"RadialWholeIsEverything", FillMethod::Radial360, 1.0f, {400 * 200, 100, 100, 500, 300}},
        FillCase{"EmptyShowsNothing", FillMethod::Horizontal, 0.0f, {0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

TEST_F(UiDrawTest, ARadialFillStopsAtItsAngleInsideAnEdge) {
  // An eighth of the turn ends at 45 degrees, on the top edge at x = 400 (the corner is at 63 degrees).
  Image* image = Paint(MakeBox("Spinner", MakeCanvas(), 100, 100, 400, 200), Color::Red());
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Radial360;
  image->SetFillAmount(0.125f);
  const Pixels pixels = Render(1280, 720);
  const Pixels::Region red = pixels.Find(Near(kRed, 0));
  // The shape is the triangle (300, 200), (300, 300), (400, 300). Its slanted edge crosses about
  // 100 pixels that may or may not count as red, which the tolerance allows for.
  EXPECT_NEAR(red.count, 5000, 150) << "half of a 100 x 100 square";
  EXPECT_EQ(red.x0, 300);
  EXPECT_EQ(red.y1, 300);
  EXPECT_LE(red.x1, 401);
  EXPECT_GE(red.y0, 199);
  // Seen from the centre this is 90 right and 95 up, just inside the 45 degree line; the sample at
  // (390, 215) is 90 right but only 15 up, so outside it.
  EXPECT_EQ(pixels.At(390, 295), kRed);
  EXPECT_EQ(pixels.At(310, 290), kRed);
  EXPECT_EQ(pixels.At(390, 215), kBlack) << "below the 45 degree line";
}

// --- transparency and tints ----------------------------------------------------------------------

TEST_F(UiDrawTest, CanvasGroupAlphasMultiplyIntoTheBlend) {
  GameObject* canvas = MakeCanvas();
  // Columns are 100 wide and start 150 apart, so x = 50, 200, 350 and 500 are their centres and no
  // column blends with another.
  auto column = [&](float x) { return MakeBox("Column", canvas, x, 100, 100, 100); };

  GameObject* half = column(0);
  half->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Paint(MakeElement("Image", half, {0, 0}, {1, 1}), Color::Red());

  GameObject* outer = column(150);
  // This image lies under two groups, so the alphas have to multiply to 0.25; taking only the
  // nearest group would leave it at 0.5.
  outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  GameObject* inner = MakeElement("Inner", outer, {0, 0}, {1, 1});
  inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Paint(MakeElement("Image", inner, {0, 0}, {1, 1}), Color::Red());

  GameObject* off = column(300);
  auto* disabled = off->AddComponent<CanvasGroup>();
  // A very low alpha makes a mistake obvious: if the disabled group still counted, the column
  // would be almost entirely blue.
  disabled->SetAlpha(0.1f);
  disabled->SetEnabled(false);
  Paint(off, Color::Red());

  GameObject* tinted = column(450);
  // The group and the image share one object here, so a group must also act on its own object and
  // not just on its children.
  tinted->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Paint(tinted, Color{1.0f, 0.0f, 0.0f, 0.5f});

  const Pixels pixels = Render(1280, 720, Color::Blue());
  // Half of 255 is 127.5, which may round either way in each channel; the tolerance of 2 absorbs
  // that.
  EXPECT_TRUE(Near({128, 0, 127, 255}, 2)(pixels.At(50, 150))) << "half red over blue";
  EXPECT_TRUE(Near({64, 0, 191, 255}, 2)(pixels.At(200, 150))) << "nested halves make a quarter";
  EXPECT_EQ(pixels.At(350, 150), kRed) << "a switched-off group counts for nothing";
  EXPECT_TRUE(Near({64, 0, 191, 255}, 2)(pixels.At(500, 150))) << "the image's own alpha multiplies too";
}

TEST_F(UiDrawTest, AGroupOnTheCanvasFadesEverythingOnIt) {
  GameObject* canvas = MakeCanvas();
  // The group is on the canvas object itself, above the panel's parent chain, and must still be
  // found: white at half alpha over black is 128.
  canvas->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Paint(MakeBox("Panel", canvas, 0, 0, 100, 100), Color::White());
  EXPECT_TRUE(Near({128, 128, 128, 255}, 2)(Render(1280, 720).At(50, 50)));
}

TEST_F(UiDrawTest, AButtonTintsTheImageOnItsObjectByItsState) {
  GameObject* canvas = MakeCanvas();
  struct Case {
    const char* state;
    // A plain function pointer is enough because none of the lambdas below captures anything.
    void (*set)(Button&);
  };
  const Case cases[] = {
      {"normal", [](Button&) {}},
      {"highlighted", [](Button& b) { b.hovered = true; }},
      {"pressed", [](Button& b) { b.held = true; }},
      {"disabled", [](Button& b) { b.interactable = false; }},
  };
  std::vector<Button*> buttons;
  float x = 0;
  for (const Case& c : cases) {
    GameObject* object = MakeBox(c.state, canvas, x, 100, 100, 100);
    // Green is only half on, so this channel shows whether the tint multiplies the image's own
    // colour or replaces it.
    Paint(object, Color{1.0f, 0.5f, 1.0f, 1.0f});
    auto* button = object->AddComponent<Button>();
    c.set(*button);
    buttons.push_back(button);
    x += 150;
  }
  // The fixed colour at the end of the test belongs to the third button, so its state is confirmed
  // before anything is drawn.
  ASSERT_EQ(buttons[2]->VisualState(), Button::State::Pressed);
  const Pixels pixels = Render(1280, 720);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // The expected colour comes from the button's own tint, so this loop checks that the renderer
    // applies it, not that the tint has the right value.
    const Color t = buttons[i]->Tint();
    // Over black the image shows its colour times the tint, times the tint's alpha.
    const Rgba want{Byte(t.r * t.a), Byte(0.5f * t.g * t.a), Byte(t.b * t.a), 255};
    EXPECT_TRUE(Near(want, 2)(pixels.At(static_cast<int>(i) * 150 + 50, 150)))
        << cases[i].state << ": got "
        << ::testing::PrintToString(pixels.At(static_cast<int>(i) * 150 + 50, 150)) << ", want "
        << ::testing::PrintToString(want);
  }
  // This one is independent of Tint(): 0.7 x 255 is about 179, 0.37 x 255 about 94 and 0.8 x 255
  // is 204. The third button starts at x = 300, so 350 is its centre.
  EXPECT_TRUE(Near({179, 94, 204, 255}, 2)(pixels.At(350, 150))) << "pressed: (0.7, 0.74 x 0.5, 0.8)";
}

// --- order and visibility ------------------------------------------------------------------------

TEST_F(UiDrawTest, CanvasesDrawBySortingOrderThenByCreation) {
  // Created first but with the highest order, so drawing by creation alone would bury it. The
  // order that must result is Low, TieFirst, TieSecond, High.
  GameObject* high = MakeCanvas("High", 5);
  GameObject* low = MakeCanvas("Low", -1);
  GameObject* tieFirst = MakeCanvas("TieFirst", 0);
  GameObject* tieSecond = MakeCanvas("TieSecond", 0);
  // The boxes share their lower left corner but differ in width and height, so each overlap has a
  // point that tells which of two canvases came later.
  Paint(MakeBox("A", high, 0, 0, 100, 100), Color::Red());
  Paint(MakeBox("B", low, 0, 0, 200, 100), Color::Blue());
  Paint(MakeBox("C", tieFirst, 0, 0, 300, 100), Color::Green());
  Paint(MakeBox("D", tieSecond, 0, 0, 300, 50), Color::White());
  const Pixels pixels = Render(1280, 720);
  EXPECT_EQ(pixels.At(50, 75), kRed) << "the highest order is on top though it came first";
  EXPECT_EQ(pixels.At(150, 75), kGreen) << "order 0 over order -1";
  EXPECT_EQ(pixels.At(150, 25), (Rgba{255, 255, 255, 255})) << "equal orders: the later canvas on top";
  // Only the tieFirst box reaches here: the red and blue ones end at 100 and 200, and the white
  // one is just 50 high.
  EXPECT_EQ(pixels.At(250, 75), kGreen);
}

TEST_F(UiDrawTest, ChildrenDrawOverParentsAndLaterSiblingsOverEarlierOnes) {
  GameObject* canvas = MakeCanvas();
  GameObject* parent = MakeBox("Parent", canvas, 0, 0, 300, 100);
  Paint(parent, Color::Red());
  // First covers x from 0 to 200 at full height, and Second x from 100 to 300 in the lower half.
  // They overlap in x from 100 to 200 below y = 50, where the later one must win.
  Paint(MakeBox("First", parent, 0, 0, 200, 100), Color::Green());
  Paint(MakeBox("Second", parent, 100, 0, 200, 50), Color::Blue());
  // An earlier sibling of the parent's own later sibling: drawn before it, whatever its children.
  Paint(MakeBox("Cover", canvas, 250, 0, 100, 100), Color::White());
  const Pixels pixels = Render(1280, 720);
  EXPECT_EQ(pixels.At(50, 50), kGreen);
  EXPECT_EQ(pixels.At(150, 25), kBlue);
  EXPECT_EQ(pixels.At(150, 75), kGreen);
  // Right of First and above Second, so the parent itself shows.
  EXPECT_EQ(pixels.At(225, 75), kRed);
  // Parent, Second and Cover all lie here. White proves that a whole subtree is finished before
  // the next sibling is drawn; drawing level by level would leave Second's blue on top.
  EXPECT_EQ(pixels.At(275, 25), (Rgba{255, 255, 255, 255}));
}

TEST_F(UiDrawTest, InactiveObjectsSwitchedOffPartsAndEmptyGroupsDrawNothing) {
  GameObject* canvas = MakeCanvas();
  GameObject* inactive = MakeBox("Inactive", canvas, 0, 0, 100, 100);
  Paint(inactive, Color::Red());
  Paint(MakeElement("Child", inactive, {0, 0}, {1, 1}), Color::Red());
  // Switches off the object, so the child painted inside it must vanish as well, although the
  // child itself is still active.
  inactive->SetActive(false);

  GameObject* hiddenImage = MakeBox("HiddenImage", canvas, 200, 0, 100, 100);
  // Only the Image component is off here. The object stays active, so its child has to be drawn.
  Paint(hiddenImage, Color::Red())->SetEnabled(false);
  Paint(MakeBox("ShownChild", hiddenImage, 0, 0, 50, 50), Color::Green());

  GameObject* faded = MakeBox("Faded", canvas, 400, 0, 100, 100);
  // An alpha of zero has to hide both the image and the text on the same object.
  faded->AddComponent<CanvasGroup>()->SetAlpha(0.0f);
  Paint(faded, Color::Red());
  Label(faded, "0", 40, Color::Red());

  GameObject* offCanvas = MakeCanvas("OffCanvas");
  Paint(MakeBox("X", offCanvas, 600, 0, 100, 100), Color::Red());
  // This canvas is hidden through its object and the next one through its component; both ways
  // have to keep their boxes off the screen.
  offCanvas->SetActive(false);
  GameObject* disabledCanvas = MakeCanvas("DisabledCanvas");
  Paint(MakeBox("Y", disabledCanvas, 800, 0, 100, 100), Color::Red());
  disabledCanvas->GetComponent<Canvas>()->SetEnabled(false);

  const Pixels pixels = Render(1280, 720);
  // The wide tolerance also catches darker reds, such as partly covered glyph edges or a
  // half-faded box, down to a red of 135.
  EXPECT_EQ(pixels.Find(Near(kRed, 120)).count, 0) << "nothing red anywhere";
  EXPECT_EQ(pixels.Find(Near(kGreen, 0)).count, 50 * 50) << "a switched-off image does not hide its children";
  // Three canvases exist, but the two switched off must not be counted.
  EXPECT_EQ(renderer->LastStats().canvases, 1);
}

TEST_F(UiDrawTest, AnObjectOutsideAnyCanvasIsNotDrawn) {
  GameObject* loose = engine.world().CreateObject("Loose");
  // The object has a rectangle and an image but no Canvas on it or above it, so there is nothing
  // to lay it out in.
  loose->AddComponent<RectTransform>()->StretchToParent();
  Paint(loose, Color::Red());
  EXPECT_EQ(Render(1280, 720).Find(Not(kBlack)).count, 0);
}

// --- sprites -------------------------------------------------------------------------------------

// Four texels, rows top first: red green / blue white.
void RegisterQuadrants(SpriteLibrary& sprites, const std::string& name) {
  const std::vector<std::uint8_t> rgba{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // A failed assertion leaves only this helper; the test that called it carries on.
  ASSERT_TRUE(sprites.Register(name, 2, 2, rgba));
}

TEST_F(UiDrawTest, ARegisteredSpriteDrawsTheRightWayUpAndTurnsCounterClockwise) {
  RegisterQuadrants(sprites, "flag");
  GameObject* canvas = MakeCanvas();
  // Each of the four texels covers 100 x 100 pixels, with centres at 150 and 250 across and 150
  // and 250 up. Samples at 130 and 270 lie outside the stretch between the centres, where
  // neighbours mix. White as the image colour leaves the sprite's colours as they are.
  Image* upright = Paint(MakeBox("Upright", canvas, 100, 100, 200, 200), Color::White());
  upright->sprite = "flag";
  Image* turned = Paint(MakeBox("Turned", canvas, 400, 100, 200, 200), Color::White());
  turned->sprite = "flag";
  turned->rotation = 90.0f;
  const Pixels pixels = Render(1280, 720);
  // Sampling well inside each quadrant, away from the filtered seams.
  EXPECT_EQ(pixels.At(130, 270), kRed) << "top left";
  EXPECT_EQ(pixels.At(270, 270), kGreen) << "top right";
  EXPECT_EQ(pixels.At(130, 130), kBlue) << "bottom left";
  EXPECT_EQ(pixels.At(270, 130), (Rgba{255, 255, 255, 255})) << "bottom right";
  // A quarter turn to the left takes the top left to the bottom left.
  EXPECT_EQ(pixels.At(430, 130), kRed);
  // The top right corner has moved to the top left, and the bottom left to the bottom right.
  EXPECT_EQ(pixels.At(430, 270), kGreen);
  EXPECT_EQ(pixels.At(570, 130), kBlue);
}

TEST_F(UiDrawTest, ARotatedImageTurnsItsOutlineAboutItsCentre) {
  // The centre is (400, 320). After a quarter turn the 200 x 40 bar is 40 wide and 200 high about
  // that point: x from 380 to 420, y from 220 to 420.
  Image* bar = Paint(MakeBox("Bar", MakeCanvas(), 300, 300, 200, 40), Color::Red());
  bar->rotation = 90.0f;
  const Pixels::Region red = Render(1280, 720).Find(Near(kRed, 0));
  EXPECT_EQ(red.x0, 380);
  EXPECT_EQ(red.x1, 420);
  EXPECT_EQ(red.y0, 220);
  EXPECT_EQ(red.y1, 420);
  EXPECT_EQ(red.count, 200 * 40);
}

TEST_F(UiDrawTest, ASpriteRegisteredAgainShowsOnTheNextFrame) {
  RegisterQuadrants(sprites, "badge");
  Image* image = Paint(MakeBox("Badge", MakeCanvas(), 0, 0, 100, 100), Color::White());
  image->sprite = "badge";
  // Drawing once before the change matters: a texture kept from this frame would show up as red in
  // the second one.
  EXPECT_EQ(Render(1280, 720).At(20, 80), kRed);
  const std::vector<std::uint8_t> yellow{255, 255, 0, 255};
  // The replacement also has another size, 1 x 1 instead of 2 x 2, so both the pixels and the
  // dimensions have to be taken over.
  ASSERT_TRUE(sprites.Register("badge", 1, 1, yellow));
  EXPECT_EQ(Render(1280, 720).At(20, 80), (Rgba{255, 255, 0, 255}));
}

TEST_F(UiDrawTest, AnUnknownSpriteDrawsAsAPlainRectangleAndIsLoggedOnce) {
  LogCapture log;
  Image* image = Paint(MakeBox("Mystery", MakeCanvas(), 0, 0, 100, 50), Color::Green());
  image->sprite = "no-such-sprite";
  // Drawn twice on purpose: a warning repeated on each frame would be counted twice below.
  Render(1280, 720);
  const Pixels pixels = Render(1280, 720);
  EXPECT_EQ(pixels.Find(Near(kGreen, 0)).count, 100 * 50);
  int mentions = 0;
  for (const LogLine& line : log.Lines()) {
    mentions += line.text.find("no-such-sprite") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(mentions, 1);
}

TEST_F(UiDrawTest, TheBuiltInSpritesDrawTheirShapes) {
  for (const std::string& name : SpriteLibrary::BuiltinNames()) {
    ASSERT_NE(sprites.Find(name), nullptr) << "a new library holds " << name;
  }
  GameObject* canvas = MakeCanvas();
  // Each shape fills a 128 x 128 box from y = 100 to 228, so its centre is 64 right of the given x
  // and at y = 164.
  auto draw = [&](const char* sprite, float x) {
    Image* image = Paint(MakeBox(sprite, canvas, x, 100, 128, 128), Color::Green());
    image->sprite = sprite;
  };
  draw("circle", 0);
  draw("ring", 150);
  draw("arrow", 300);
  draw("pause", 450);
  draw("lamp", 600);
  const Pixels pixels = Render(1280, 720);
  // Allows a slightly shaded green, while clear below wants the exact background.
  auto green = [&](int x, int y) { return Near(kGreen, 10)(pixels.At(x, y)); };
  auto clear = [&](int x, int y) { return pixels.At(x, y) == kBlack; };
  EXPECT_TRUE(green(64, 164) && clear(4, 104)) << "circle: centre filled, corner clear";
  // The second sample is 55 pixels from the centre of a ring whose box reaches 64 to each side.
  EXPECT_TRUE(clear(214, 164) && green(150 + 64 + 55, 164)) << "ring: hollow centre, filled band";
  EXPECT_TRUE(green(364, 200) && clear(304, 222) && green(364, 110)) << "arrow: tip at the top, shaft below";
  EXPECT_TRUE(green(450 + 40, 164) && clear(450 + 64, 164)) << "pause: a bar and the gap";
  // The rim sample, 56 pixels from the centre, must be neither the bright green nor the
  // background, which leaves a darker shade of the tint.
  EXPECT_TRUE(green(664, 164) && !green(600 + 64 + 56, 164) && !clear(600 + 64 + 56, 164))
      << "lamp: bright glass inside a dark rim";
}

TEST_F(UiDrawTest, ARoundedPanelKeepsItsCornersWhenStretched) {
  // Ten times as wide as it is high, so scaling the sprite as one piece would pull its round
  // corners far out sideways.
  Image* panel = Paint(MakeBox("Panel", MakeCanvas(), 100, 100, 600, 60), Color::White());
  panel->sprite = "rounded";
  const Pixels pixels = Render(1280, 720);
  const Rgba white{255, 255, 255, 255};
  EXPECT_EQ(pixels.At(101, 101), kBlack) << "the corner is cut";
  EXPECT_EQ(pixels.At(140, 102), white)
      << "but only by the sprite's radius: stretched whole it would reach x ~ 290";
  EXPECT_EQ(pixels.At(400, 130), white);
  // The opposite corner, as close to the panel's end as the first sample, must be cut in the same
  // way.
  EXPECT_EQ(pixels.At(698, 158), kBlack);
}

// --- texts -----------------------------------------------------------------------------------------

TEST_F(UiDrawTest, ATextDrawsInItsColourInsideItsRectangleOnly) {
  GameObject* box = MakeBox("Label", MakeCanvas(), 200, 300, 500, 80);
  Label(box, "Rushvale 1st lap 02:31", 32, Color::Green());
  const Pixels pixels = Render(1280, 720);
  const Pixels::Region drawn = pixels.Find(Not(kBlack));
  // Without a fair amount of ink the bounds below would say little about the text.
  ASSERT_GT(drawn.count, 1000);
  EXPECT_GE(drawn.x0, 200);
  EXPECT_LE(drawn.x1, 700);
  EXPECT_GE(drawn.y0, 300);
  EXPECT_LE(drawn.y1, 380);
  EXPECT_GT(pixels.Find(Near(kGreen, 0)).count, 400) << "fully covered pixels take exactly the text colour";
  // White or grey glyph edges would bring in some red or blue, so both channels must stay at zero
  // everywhere.
  EXPECT_EQ(pixels.Find([](const Rgba& p) { return p.r != 0 || p.b != 0; }).count, 0)
      << "edges are blends of green over black, nothing else";
}

struct AlignCase {
  TextAnchor anchor;
  // Which edge the ink is measured against across the box; row does the same for its height. Both
  // are written out per case, so the test does not derive them from the enum's order.
  int column;  // 0 left, 1 centre, 2 right
  int row;     // 0 upper, 1 middle, 2 lower
};

void PrintTo(const AlignCase& c, std::ostream* os) {
  *os << "anchor " << static_cast<int>(c.anchor);
}

class TextAlignTest : public UiDrawTest, public ::testing::WithParamInterface<AlignCase> {};

// "HH" has no descender, so its ink runs from the baseline to the cap height: about 0.1 em inside the
// left and right ends of its advance, 0.2 em below the ascent and 0.24 em above the descent.
TEST_P(TextAlignTest, TheInkSitsAtTheAnchorsSideOfTheRectangle) {
  const AlignCase& c = GetParam();
  constexpr float kLeft = 300;
  constexpr float kBottom = 200;
  constexpr float kWidth = 400;
  constexpr float kHeight = 200;
  constexpr int kSize = 40;
  Label(MakeBox("Label", MakeCanvas(), kLeft, kBottom, kWidth, kHeight), "HH", kSize, Color::White(),
        c.anchor);
  const Pixels::Region ink = Render(1280, 720).Find(Not(kBlack));
  ASSERT_GT(ink.count, 0);
  // 12 pixels at this font size, enough for the spaces around the ink given above: 4 at the sides,
  // 8 at the top and about 10 at the bottom.
  const float tolerance = 0.3f * kSize;
  switch (c.column) {
    case 0:
      EXPECT_NEAR(ink.x0, kLeft, tolerance);
      break;
    case 1:
      EXPECT_NEAR((ink.x0 + ink.x1) * 0.5f, kLeft + kWidth / 2, 2.0f);
      break;
    default:
      EXPECT_NEAR(ink.x1, kLeft + kWidth, tolerance);
      // The tolerance alone would also accept ink beyond the edge, so this adds that it must not
      // cross it.
      EXPECT_LE(ink.x1, kLeft + kWidth);
      break;
  }
  switch (c.row) {
    case 0:
      EXPECT_NEAR(ink.y1, kBottom + kHeight, tolerance);
      EXPECT_LE(ink.y1, kBottom + kHeight);
      break;
    case 1:
      // What is centred is the line, not the ink. With 0.2 em free above the letters and 0.24 em
      // below, the ink sits about 0.02 em, or 0.8 pixels, too high, which the tolerance covers.
      EXPECT_NEAR((ink.y0 + ink.y1) * 0.5f, kBottom + kHeight / 2, 3.0f);
      break;
    default:
      EXPECT_NEAR(ink.y0, kBottom, tolerance);
      EXPECT_GE(ink.y0, kBottom);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, TextAlignTest,
    ::testing::Values(AlignCase{TextAnchor::UpperLeft, 0, 0}, AlignCase{TextAnchor::UpperCenter, 1, 0},
                      AlignCase{TextAnchor::UpperRight, 2, 0}, AlignCase{TextAnchor::MiddleLeft, 0, 1},
                      AlignCase{TextAnchor::MiddleCenter, 1, 1}, AlignCase{TextAnchor::MiddleRight, 2, 1},
                      AlignCase{TextAnchor::LowerLeft, 0, 2}, AlignCase{TextAnchor::LowerCenter, 1, 2},
                      AlignCase{TextAnchor::LowerRight, 2, 2}));

TEST_F(UiDrawTest, RightAlignedLinesEachEndAtTheRightEdge) {
  Label(MakeBox("Label", MakeCanvas(), 100, 100, 600, 300), "Lap\nBest lap time", 30, Color::White(),
        TextAnchor::MiddleRight);
  const Pixels pixels = Render(1280, 720);
  const Pixels::Region all = pixels.Find(Not(kBlack));
  ASSERT_GT(all.count, 0);
  // The two lines, split at the gap between them.
  int gap = -1;
  // Looks upwards through the rows within 10 pixels of the ink's middle and stops at the first one
  // that is black across the whole box. If none is, gap stays at -1 and the assertion below ends
  // the test.
  for (int y = (all.y0 + all.y1) / 2 - 10; y <= (all.y0 + all.y1) / 2 + 10 && gap < 0; ++y) {
    bool empty = true;
    for (int x = 100; x < 700 && empty; ++x) {
      empty = pixels.At(x, y) == kBlack;
    }
    gap = empty ? y : -1;
  }
  ASSERT_GE(gap, 0) << "no gap between the lines";
  // Each holds the right-hand end of its line's ink. Rows count upwards, so those above the gap
  // belong to the first line, \"Lap\".
  int top = 0;
  int bottom = 0;
  for (int y = all.y0; y < all.y1; ++y) {
    for (int x = 100; x < 700; ++x) {
      // Storing x + 1 gives an end one past the last inked pixel, which compares directly with the
      // box's right edge at 700.
      if (!(pixels.At(x, y) == kBlack)) {
        (y > gap ? top : bottom) = std::max(y > gap ? top : bottom, x + 1);
      }
    }
  }
  // The last glyph may keep a little empty space on its right, hence the 6 pixels. If the lines
  // were aligned as one block by their left ends, the short one would end far from 700.
  EXPECT_NEAR(top, 700, 6);
  EXPECT_NEAR(bottom, 700, 6);
  EXPECT_LE(std::max(top, bottom), 700);
}

TEST_F(UiDrawTest, TextGrowsWithTheCanvasScale) {
  Label(MakeElement("Label", MakeCanvas(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 100}), "Position 3/6", 24,
        Color::White());
  const Pixels::Region small = Render(1280, 720).Find(Not(kBlack));
  const Pixels::Region big = Render(3840, 2160).Find(Not(kBlack));
  ASSERT_GT(small.count, 0);
  // Compares widths rather than pixel counts, because the count would grow with the square of the
  // scale, about 9 times instead of 3.
  const float ratio = static_cast<float>(big.x1 - big.x0) / static_cast<float>(small.x1 - small.x0);
  EXPECT_NEAR(ratio, 3.0f, 0.1f);
  EXPECT_NEAR((big.x0 + big.x1) * 0.5f, 1920.0f, 3.0f) << "still centred";
}

TEST_F(UiDrawTest, BoldTextCoversMoreThanRegular) {
  GameObject* canvas = MakeCanvas();
  Label(MakeBox("Regular", canvas, 0, 300, 640, 100), "Finish", 40, Color::White());
  Label(MakeBox("Bold", canvas, 640, 300, 640, 100), "Finish", 40, Color::White())->bold = true;
  const Pixels pixels = Render(1280, 720);
  // The text is white on black, so adding up one channel measures coverage, with half-covered edge
  // pixels counted by their share. The regular label fills the left half of the screen and the
  // bold one the right.
  long left = 0;
  long right = 0;
  for (int y = 300; y < 400; ++y) {
    for (int x = 0; x < 1280; ++x) {
      (x < 640 ? left : right) += pixels.At(x, y).r;
    }
  }
  // If the regular text were missing, the comparison below would pass for any bold text at all.
  EXPECT_GT(left, 0);
  EXPECT_GT(right, left * 6 / 5) << "the bold face's strokes are heavier";
}

TEST_F(UiDrawTest, AShadowIsADarkCopyALittleBelowAndRight) {
  Text* label = Label(MakeBox("Label", MakeCanvas(), 100, 100, 640, 100), "Finish", 40, Color::White());
  auto dark = [](const Rgba& p) { return p.r < 120; };  // darker than the grey behind
  // Together with dark this leaves a band around the background grey that counts as neither, so
  // rounding cannot add stray pixels to the ink or the shadow.
  auto light = [](const Rgba& p) { return p.r > 136; };
  // White text over grey can only make pixels lighter, so a dark one could come from nothing but a
  // shadow.
  EXPECT_EQ(Render(1280, 720, Color::Gray()).Find(dark).count, 0) << "no shadow unless asked";

  label->shadow = true;
  const Pixels pixels = Render(1280, 720, Color::Gray());
  const Pixels::Region shadow = pixels.Find(dark);
  const Pixels::Region ink = pixels.Find(light);
  ASSERT_GT(shadow.count, 100);
  EXPECT_GE(shadow.x1 - ink.x1, 1);
  EXPECT_LE(shadow.x1 - ink.x1, 5);
  // Rows count upwards, so a shadow lying lower has the smaller y0.
  EXPECT_GE(ink.y0 - shadow.y0, 1) << "below";
  EXPECT_LE(ink.y0 - shadow.y0, 5);
  EXPECT_EQ(shadow.y1 - shadow.y0, ink.y1 - ink.y0) << "the same glyphs";
}

TEST_F(UiDrawTest, WithoutItsFontATextIsLoggedAndSkippedWhileImagesStillDraw) {
  LogCapture log;
  UiRenderer::Settings settings;
  settings.regularFont = "/nonexistent/Missing.ttf";
  settings.sprites = &sprites;
  // Replaces the fixture's renderer. The log capture was set up before this because the error is
  // looked for right after Init, before anything is drawn.
  renderer = std::make_unique<UiRenderer>(settings);
  std::string error;
  // A missing font must not make Init fail, since images and the bold face can still be drawn.
  ASSERT_TRUE(renderer->Init(&error)) << error;
  bool logged = false;
  for (const LogLine& line : log.Lines()) {
    logged = logged || (line.level == LogLevel::Error &&
                        line.text.find("/nonexistent/Missing.ttf") != std::string::npos);
  }
  EXPECT_TRUE(logged);
  EXPECT_EQ(renderer->FontFor(false), nullptr);
  // Only the regular face is lost; no other face stands in for it, and the bold one loads on its
  // own.
  ASSERT_NE(renderer->FontFor(true), nullptr);

  GameObject* canvas = MakeCanvas();
  Label(MakeBox("Plain", canvas, 0, 0, 400, 100), "Garage", 40, Color::Red());
  Label(MakeBox("Bold", canvas, 0, 200, 400, 100), "Garage", 40, Color::Green())->bold = true;
  Paint(MakeBox("Panel", canvas, 600, 0, 100, 100), Color::Blue());
  const Pixels pixels = Render(1280, 720);
  // With this tolerance even faint red glyph edges count, down to a red of 55, while the pure
  // green text and the blue panel do not match.
  EXPECT_EQ(pixels.Find(Near(kRed, 200)).count, 0);
  EXPECT_GT(pixels.Find(Near(kGreen, 0)).count, 0);
  EXPECT_EQ(pixels.Find(Near(kBlue, 0)).count, 100 * 100);
}

TEST_F(UiDrawTest, AnAtlasNoTextUsesAnyMoreIsFreedAfterAWhile) {
  Text* label = Label(MakeBox("Label", MakeCanvas(), 0, 0, 1280, 720), "Resize", 20, Color::White());
  Font* font = renderer->FontFor(false);
  ASSERT_NE(font, nullptr);
  RenderTarget target(128, 72);  // the frames need drawing, not looking at: a small target keeps them quick
  renderer->Draw(engine.world(), 1280, 720);
  EXPECT_EQ(font->AtlasCount(), 1u);
  // The next frame needs glyphs of size 30 and so a second atlas, and from here on no text uses
  // the one of size 20.
  label->fontSize = 30;
  for (int frame = 0; frame < 500; ++frame) {
    renderer->Draw(engine.world(), 1280, 720);
  }
  // The old atlas must outlast 500 unused frames and be gone after 700, so the limit in the
  // renderer can move only between these two numbers without changing the test.
  EXPECT_EQ(font->AtlasCount(), 2u) << "kept for a while, in case the old size comes back";
  for (int frame = 0; frame < 200; ++frame) {
    renderer->Draw(engine.world(), 1280, 720);
  }
  EXPECT_EQ(font->AtlasCount(), 1u);
  // Freeing the old atlas must leave the one in use intact, so the text still has to appear.
  EXPECT_GT(Render(1280, 720).Find(Not(kBlack)).count, 0);
}

// --- batching and GL state -------------------------------------------------------------------------

TEST_F(UiDrawTest, DrawCallsBreakOnlyWhereTheTextureChanges) {
  GameObject* canvas = MakeCanvas();
  // Alternates a plain rectangle with a caption 20 times. If plain rectangles had a texture of
  // their own, the batch would break at almost every element.
  for (int i = 0; i < 20; ++i) {
    GameObject* row = MakeBox("Row", canvas, 0, static_cast<float>(i) * 30, 400, 28);
    Paint(row, Color{0.2f, 0.2f, 0.2f, 0.8f});
    Label(MakeElement("Caption", row, {0, 0}, {1, 1}), "Car " + std::to_string(i), 20, Color::White());
  }
  Render(1280, 720);
  EXPECT_EQ(renderer->LastStats().drawCalls, 1) << "plain rectangles fit in with the text";

  // A sprite between two texts of one size: the atlas, the sprite, the atlas again.
  Image* icon = Paint(MakeBox("Icon", canvas, 500, 500, 64, 64), Color::White());
  icon->sprite = "circle";
  Label(MakeBox("After", canvas, 600, 500, 200, 64), "After", 20, Color::White());
  Render(1280, 720);
  EXPECT_EQ(renderer->LastStats().drawCalls, 3);

  // Each call samples its own texture.
  std::vector<Rgba> colours;
  // Twelve sprites of one texel, each a texture of its own. Green falls by 20 each time, so no two
  // colours are equal and a call that sampled a neighbour's texture would show: swatch 7 is (24,
  // 115, 167), and swatch 8 has a green of 95.
  for (int i = 0; i < 12; ++i) {
    const Rgba c{(i * 40) % 256, 255 - i * 20, (i * 97) % 256, 255};
    colours.push_back(c);
    const std::vector<std::uint8_t> texel{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                          static_cast<std::uint8_t>(c.b), 255};
    ASSERT_TRUE(sprites.Register("swatch" + std::to_string(i), 1, 1, texel));
    Image* swatch =
        Paint(MakeBox("Swatch", canvas, 450 + static_cast<float>(i) * 60, 300, 50, 50), Color::White());
    swatch->sprite = "swatch" + std::to_string(i);
  }
  const Pixels pixels = Render(1280, 720);
  // The three calls from before plus one for each swatch, as no two of them in a row share a
  // texture.
  EXPECT_EQ(renderer->LastStats().drawCalls, 3 + 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_TRUE(Near(colours[i], 1)(pixels.At(475 + i * 60, 325)))
        << "swatch " << i << ": " << ::testing::PrintToString(pixels.At(475 + i * 60, 325));
  }
  EXPECT_EQ(pixels.At(532, 532), (Rgba{255, 255, 255, 255})) << "the circle";
}

TEST_F(UiDrawTest, DrawingPutsTheSharedGlStateBack) {
  Paint(MakeBox("Panel", MakeCanvas(), 0, 0, 100, 100), Color::Red());
  RenderTarget target(1280, 720);
  target.Clear(0, 0, 0);
  // Each setting from here to the viewport is one that would spoil the drawing or that the drawing
  // has to change, so a value not put back shows up in the checks below.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(10, 20, 30, 40);
  renderer->Draw(engine.world(), 1280, 720);
  // It also shows that Draw set its own viewport: through the 30 x 40 one above, the panel would
  // not have reached this pixel.
  EXPECT_EQ(target.Read().At(50, 50), kRed) << "drawn although depth testing was on";
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // Starts at -1 so that a query that wrote nothing could not pass for the zeros expected further
  // down.
  GLint value = -1;
  glGetIntegerv(GL_BLEND_SRC_RGB, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 10);
  EXPECT_EQ(viewport[3], 40);
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
  EXPECT_EQ(value, 0);
  // GL keeps an error until it is asked for, so this covers the calls since the last time it was
  // read.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

TEST_F(UiDrawTest, InitWithoutACurrentContextFailsWithTheReason) {
  // Both are remembered because they can no longer be asked for once the context is released.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  ASSERT_EQ(SDL_GL_MakeCurrent(window, nullptr), 0);
  UiRenderer lonely;
  std::string error;
  // The checks while no context is current are EXPECTs, so a failure still reaches the last line,
  // which makes the context current again. TearDown needs it to free the fixture's textures.
  EXPECT_FALSE(lonely.Init(&error));
  EXPECT_EQ(error, "UiRenderer: no OpenGL context is current");
  lonely.Draw(engine.world(), 320, 180);  // not ready: draws nothing, touches no GL
  SDL_GL_MakeCurrent(window, context);
}

// --- the transforms of interface objects -------------------------------------------------------------

struct TransformCase {
  const char* name;
  glm::vec3 eulerDegrees;   // the holder's local rotation
  glm::vec3 scale;          // the holder's local scale
  Pixels::Region expected;  // the child's and grandchild's pixels together; count is the area
};

void PrintTo(const TransformCase& c, std::ostream* os) {
  *os << c.name;
}

class UiTransformTest : public UiDrawTest, public ::testing::WithParamInterface<TransformCase> {};

// A holder of 200 x 40 centred on (400, 300) carries a red child stretched over it and a green
// grandchild in the child's right-hand quarter: the holder's turn and scale, about its centre, must
// carry both, and the green part must end on the side the turn takes the right-hand end to.
TEST_P(UiTransformTest, AHoldersRotationAndScaleTurnAndScaleEverythingBelowIt) {
  const TransformCase& c = GetParam();
  GameObject* holder =
      MakeElement("Holder", MakeCanvas(), {0.0f, 0.0f}, {0.0f, 0.0f}, {200.0f, 40.0f}, {400.0f, 300.0f});
  // The turn and scale go on the object's transform, while the place and size stay with its
  // RectTransform; the drawing has to combine the two.
  holder->transform().SetLocalEulerAngles(c.eulerDegrees);
  holder->transform().SetLocalScale(c.scale);
  Paint(MakeElement("Bar", holder, {0.0f, 0.0f}, {1.0f, 1.0f}), Color::Red());
  // Looks the bar up by name, since the object made on the line above was handed straight to
  // Paint.
  Paint(MakeElement("End", engine.world().FindByName("Bar"), {0.75f, 0.0f}, {1.0f, 1.0f}), Color::Green());
  const Pixels pixels = Render(1280, 720);
  const Pixels::Region red = pixels.Find(Near(kRed, 0));
  const Pixels::Region green = pixels.Find(Near(kGreen, 0));
  const Pixels::Region both =
      pixels.Find([](const Rgba& p) { return Near(kRed, 0)(p) || Near(kGreen, 0)(p); });
  EXPECT_NEAR(both.x0, c.expected.x0, 1);
  EXPECT_NEAR(both.x1, c.expected.x1, 1);
  EXPECT_NEAR(both.y0, c.expected.y0, 1);
  EXPECT_NEAR(both.y1, c.expected.y1, 1);
  // Three quarters of the bar is red, the last quarter green.
  EXPECT_NEAR(red.count, c.expected.count * 3 / 4, c.expected.count / 50);
  // The tolerance is 2 % of the area, for pixels along the edges: for the scaled case 6000 green
  // pixels, give or take 480.
  EXPECT_NEAR(green.count, c.expected.count / 4, c.expected.count / 50);
  // An exact comparison works because the angle is the same literal in the case table and is not
  // computed.
  if (c.eulerDegrees.z == 90.0f) {
    EXPECT_GE(green.y0, 300) << "a quarter turn to the left takes the right-hand end to the top";
  } else {
    EXPECT_GE(green.x0, 400) << "the right-hand end stays on the right";
  }
}

// Scale comes before the turn. In the last case 200 x 40 first becomes 300 x 20 and then stands
// upright, 20 wide and 300 high about (400, 300). Turning first would give 60 x 100.
INSTANTIATE_TEST_SUITE_P(
    Transforms, UiTransformTest,
    ::testing::Values(
        TransformCase{"scaled", {0.0f, 0.0f, 0.0f}, {2.0f, 1.5f, 1.0f}, {400 * 60, 200, 270, 600, 330}},
        TransformCase{"turned", {0.0f, 0.0f, 90.0f}, {1.0f, 1.0f, 1.0f}, {200 * 40, 380, 200, 420, 400}},
        TransformCase{
            "turned and scaled", {0.0f, 0.0f, 90.0f}, {1.5f, 0.5f, 1.0f}, {300 * 20, 390, 150, 410, 450}}),
    [](const ::testing::TestParamInfo<TransformCase>& param) {
      std::string name = param.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so the spaces are
      // replaced.
      for (char& ch : name) {
        ch = ch == ' ' ? '_' : ch;
      }
      return name;
    });

TEST_F(UiDrawTest, AnElementTurnedEdgeOnAboutItsUprightAxisDrawsNothing) {
  GameObject* card =
      MakeElement("Card", MakeCanvas(), {0.0f, 0.0f}, {0.0f, 0.0f}, {300.0f, 200.0f}, {400.0f, 300.0f});
  Paint(card, Color::Red());
  card->transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
  EXPECT_EQ(Render(1280, 720).Find(Near(kRed, 0)).count, 0);
  card->transform().SetLocalEulerAngles({0.0f, 60.0f, 0.0f});  // half its width
  const Pixels::Region red = Render(1280, 720).Find(Near(kRed, 0));
  // The cosine of 60 degrees is 0.5, so 300 shrinks to 150 while the height stays at 200: the card
  // is flattened without perspective.
  EXPECT_NEAR(red.x1 - red.x0, 150, 2);
  EXPECT_NEAR(red.y1 - red.y0, 200, 1);
}

}  // namespace
}  // namespace rv::test
