/*
 * Sends simulated mouse, touch, key and gamepad input through real frames and checks which Button
 * gets it. Input set on the engine takes effect when a frame runs, so the helpers pair each change
 * with a frame. Pressable wires a button's down, up and click listeners to the shared events list,
 * and the tests compare that list in order. They cover hit testing, sorting, several fingers,
 * screen scaling and keyboard focus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace rv::test {
namespace {

// A 1280x720 screen with one canvas; buttons are placed by their centre and size in canvas units.
class EventSystemTest : public UiTest {
 protected:
  EventSystemTest() {
    Make("EventSystem")->AddComponent<EventSystem>();
    canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    engine.input().SetScreenSize(1280, 720);
    Frame();
  }
  // The handlers write into `events`: the world goes (letting go of what is held) while it exists.
  ~EventSystemTest() override { engine.world().Clear(); }

  GameObject* Element(const std::string& name, glm::vec2 centre, glm::vec2 size,
                      GameObject* parent = nullptr) {
    GameObject* o = Make(name, parent != nullptr ? parent : canvas);
    auto* rect = o->AddComponent<RectTransform>();
    // With both anchors on the same corner the position is measured from that corner and sizeDelta
    // is the full size, not an addition to a stretched one.
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    rect->anchoredPosition = centre;
    rect->sizeDelta = size;
    // The image is what pointer presses hit; a test makes an element transparent to them by
    // clearing its raycastTarget.
    o->AddComponent<Image>();
    return o;
  }

  Button* Pressable(const std::string& name, glm::vec2 centre, glm::vec2 size = {100.0f, 100.0f},
                    GameObject* parent = nullptr) {
    Button* b = Element(name, centre, size, parent)->AddComponent<Button>();
    // The name is captured by value, because the listeners live on long after this call has
    // returned.
    b->onClick.AddListener([this, name] { events.push_back(name + " click"); });
    b->onPointerDown.AddListener([this, name] { events.push_back(name + " down"); });
    b->onPointerUp.AddListener([this, name] { events.push_back(name + " up"); });
    return b;
  }

  void Frame() { engine.Frame(1.0 / 60.0); }
  void MouseTo(glm::vec2 p) {
    engine.input().SetMousePosition(p);
    Frame();
  }
  void MouseDown() {
    engine.input().PressMouse(0);
    Frame();
  }
  void MouseUp() {
    engine.input().ReleaseMouse(0);
    Frame();
  }
  void TapKey(Key key) {
    engine.input().TapKey(key);
    Frame();
    Frame();
  }

  GameObject* canvas = nullptr;

 public:
  // Public because the case lambdas reach it through an EventSystemTest reference, and C++ does
  // not let a derived test class use a protected member that way.
  std::vector<std::string> events;
};

TEST_F(EventSystemTest, MouseClickRunsDownUpAndClickOnlyWhenReleasedOverTheSameButton) {
  Button* ok = Pressable("Ok", {200.0f, 200.0f});
  MouseTo({200.0f, 200.0f});
  EXPECT_TRUE(ok->hovered);
  MouseDown();
  EXPECT_TRUE(ok->held);
  EXPECT_EQ(ok->VisualState(), Button::State::Pressed);
  // Pressed and released over the same button, so the release gives "up" first and then "click".
  MouseUp();
  EXPECT_FALSE(ok->held);
  EXPECT_EQ(events, (std::vector<std::string>{"Ok down", "Ok up", "Ok click"}));

  // Dragged off before letting go: the press ends, but nothing is clicked.
  events.clear();
  MouseDown();
  // Held and hovered part ways here: the press still belongs to the button, but the pointer is no
  // longer over it when the release comes.
  MouseTo({600.0f, 600.0f});
  EXPECT_TRUE(ok->held) << "a held button stays held wherever the pointer goes";
  EXPECT_FALSE(ok->hovered);
  MouseUp();
  EXPECT_EQ(events, (std::vector<std::string>{"Ok down", "Ok up"}));
}

TEST_F(EventSystemTest, PressesGoToTheTopmostCatcher) {
  struct Case {
    const char* name;
    std::function<void(EventSystemTest&, GameObject& cover)> setUp;
    const char* expected;  // events of a click in the middle
  };
  // Each case alters a 400 unit cover that is made after the button and lies over it. The cover
  // has an image from Element, so by default it catches the press even without a button; an empty
  // expected text means that no click arrives anywhere.
  const std::vector<Case> cases = {
      {"a later sibling button wins",
       [](EventSystemTest& t, GameObject& cover) {
         cover.AddComponent<Button>()->onClick.AddListener([&t] { t.events.push_back("Cover click"); });
       },
       "Cover click"},
      {"a panel image blocks", [](EventSystemTest&, GameObject&) {}, ""},
      {"an image that lets presses through",
       [](EventSystemTest&, GameObject& cover) { cover.GetComponent<Image>()->raycastTarget = false; },
       "Under click"},
      {"a group that lets presses through",
       [](EventSystemTest&, GameObject& cover) { cover.AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       "Under click"},
      {"a hidden panel", [](EventSystemTest&, GameObject& cover) { cover.SetActive(false); }, "Under click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Button* under = Pressable("Under", {300.0f, 300.0f});
    GameObject* cover = Element("Cover", {300.0f, 300.0f}, {400.0f, 400.0f});
    c.setUp(*this, *cover);
    events.clear();
    MouseTo({300.0f, 300.0f});
    MouseDown();
    MouseUp();
    std::vector<std::string> clicks;
    for (const std::string& e : events) {
      // The lower button also records its down and up events, and only the clicks matter here.
      if (e.find("click") != std::string::npos) {
        clicks.push_back(e);
      }
    }
    // An empty text has to become an empty list; put into the list as it is, it would be one empty
    // entry.
    EXPECT_EQ(clicks, std::string(c.expected).empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.expected});
    // The objects must be gone before the next case puts a new pair in the same place, so a frame
    // is run to finish the destruction.
    engine.world().Destroy(&under->gameObject());
    engine.world().Destroy(cover);
    Frame();
  }
}

TEST_F(EventSystemTest, AHigherSortingOrderCanvasTakesThePressFirst) {
  Pressable("Low", {300.0f, 300.0f});
  GameObject* top = Make("Top");
  // This canvas is made before the one with order 1, so only its sorting order of 5 can bring it
  // to the front.
  top->AddComponent<Canvas>()->sortingOrder = 5;
  Pressable("High", {300.0f, 300.0f}, {100.0f, 100.0f}, top);
  // The lower canvas is made later, so creation order alone would put it on top.
  GameObject* later = Make("Later");
  later->AddComponent<Canvas>()->sortingOrder = 1;
  Pressable("Middle", {300.0f, 300.0f}, {100.0f, 100.0f}, later);
  MouseTo({300.0f, 300.0f});
  MouseDown();
  MouseUp();
  // The two covered buttons get nothing at all, not even a down event.
  EXPECT_EQ(events, (std::vector<std::string>{"High down", "High up", "High click"}));
}

TEST_F(EventSystemTest, EachFingerHoldsItsOwnButton) {
  Button* gas = Pressable("Gas", {1200.0f, 100.0f});
  Button* left = Pressable("Left", {100.0f, 100.0f});
  // The finger id ties each press to its button, so ending touch 1 later lets go of Left and
  // leaves Gas held.
  engine.input().BeginTouch(0, {1200.0f, 100.0f});
  engine.input().BeginTouch(1, {100.0f, 100.0f});
  Frame();
  EXPECT_TRUE(gas->held);
  EXPECT_TRUE(left->held);
  engine.input().EndTouch(1);
  Frame();
  Frame();
  EXPECT_TRUE(gas->held);
  EXPECT_FALSE(left->held);
  // There is no "Gas up", because finger 0 has not been lifted.
  EXPECT_EQ(events, (std::vector<std::string>{"Gas down", "Left down", "Left up", "Left click"}));
}

TEST_F(EventSystemTest, AHeldButtonThatIsHiddenIsLetGo) {
  GameObject* controls = Element("Controls", {640.0f, 360.0f}, {1280.0f, 720.0f});
  // The parent fills the whole canvas and only groups the controls, so its image is kept out of
  // hit testing.
  controls->GetComponent<Image>()->raycastTarget = false;
  Button* gas = Pressable("Gas", {1200.0f, 100.0f}, {100.0f, 100.0f}, controls);
  engine.input().BeginTouch(0, {1200.0f, 100.0f});
  Frame();
  ASSERT_TRUE(gas->held);
  controls->SetActive(false);  // the finish line hides the driving controls under the finger
  Frame();
  EXPECT_FALSE(gas->held);
  // Hiding the parent ends the press with an "up" but no "click", since the finger never let go
  // over the button.
  EXPECT_EQ(events, (std::vector<std::string>{"Gas down", "Gas up"}));
  engine.input().EndTouch(0);
  Frame();
  EXPECT_EQ(events.size(), 2u) << "the finger's later release reaches nothing";
}

TEST_F(EventSystemTest, PressesFollowTheCanvasScaleOnAnyScreen) {
  Pressable("Corner", {1230.0f, 50.0f});  // a bottom-right button of the 1280x720 layout
  // Both sizes have the 16:9 shape of the layout, so one factor fits both axes.
  for (glm::ivec2 screen : {glm::ivec2(3840, 2160), glm::ivec2(2560, 1440)}) {
    SCOPED_TRACE(screen.x);
    events.clear();
    engine.input().SetScreenSize(screen.x, screen.y);
    // The button stays in canvas units while the pointer works in screen pixels, so its centre is
    // multiplied by the canvas scale before the mouse goes there.
    const float s = canvas->GetComponent<Canvas>()->ScaleFactor(screen.x, screen.y);
    MouseTo(glm::vec2(1230.0f, 50.0f) * s);
    MouseDown();
    MouseUp();
    EXPECT_EQ(events.back(), "Corner click");
  }
}

TEST_F(EventSystemTest, TheFocusWalksClickableButtonsAndReturnClicksIt) {
  Pressable("First", {100.0f, 600.0f});
  Button* off = Pressable("Off", {300.0f, 600.0f});
  // Placed between the two clickable buttons, so the walk has to step over it.
  off->interactable = false;
  Pressable("Second", {500.0f, 600.0f});
  auto* system = engine.world().FindObjectOfType<EventSystem>();
  TapKey(Key::Tab);
  EXPECT_EQ(system->Focused()->gameObject().Name(), "First");
  TapKey(Key::Tab);
  EXPECT_EQ(system->Focused()->gameObject().Name(), "Second") << "a button that takes no press is skipped";
  TapKey(Key::Tab);
  EXPECT_EQ(system->Focused()->gameObject().Name(), "First") << "the walk wraps";
  // Shift stays down through both frames of the tap and is released only afterwards, so the Tab is
  // read together with it.
  engine.input().PressKey(Key::LeftShift);
  TapKey(Key::Tab);
  engine.input().ReleaseKey(Key::LeftShift);
  EXPECT_EQ(system->Focused()->gameObject().Name(), "Second");
  EXPECT_EQ(system->Focused()->VisualState(), Button::State::Highlighted);
  // A click by key goes straight to onClick: no down or up event appears in the list checked
  // below.
  TapKey(Key::Return);
  engine.input().SetGamepadButton(GamepadButton::South, true);
  // The button stays down for two frames, yet it must click once, on being pressed, and not again
  // in each frame it is held.
  Frame();
  Frame();
  engine.input().SetGamepadButton(GamepadButton::South, false);
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"Second click", "Second click"}))
      << "Return and the gamepad's south button click once each";
}

}  // namespace
}  // namespace rv::test
