/*
 * Checks that the chosen mobile controller mode decides which steering control is shown, and that
 * dragging the on-screen wheel steers the car. The fixture builds a small scene in its own engine;
 * a test sets the mode in the shared settings, feeds touches to the engine's input and runs frames
 * so that the view reacts. The wheel angle is read from both the view and the car's input, which
 * must agree.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CarControllerSettings.h"
#include "platform/physics/CarInput.h"
#include "platform/physics/DrivingControlsView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace rv::test {
namespace {

// The controls canvas of a race in miniature: the wheel centred at (640, 360) on a 1280x720 screen,
// the steering buttons and the tilt indicator, and the car's input that they all reach.
class DrivingControlsViewTest : public ::testing::Test {
 protected:
  DrivingControlsViewTest() {
    Log::SetStderr(false);
    World& w = engine.world();
    w.CreateObject("EventSystem")->AddComponent<EventSystem>();
    input = w.CreateObject("Car")->AddComponent<CarInput>();
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* touch = w.CreateObject("TouchControls", &canvas->transform())->AddComponent<TouchControls>();
    GameObject* wheel = w.CreateObject("SteeringWheel", &canvas->transform());
    // Half of 240 is 120, so the drag test's touches, 100 units from the centre, land on the
    // wheel.
    wheel->AddComponent<RectTransform>()->sizeDelta = {240.0f, 240.0f};
    wheel->AddComponent<Image>();
    buttons = w.CreateObject("SteerButtons", &canvas->transform());
    GameObject* tilt = w.CreateObject("TiltIndicator", &canvas->transform());
    view = canvas->AddComponent<DrivingControlsView>();
    view->touchControls = touch;
    view->steerButtons = buttons;
    view->tiltIndicator = tilt->AddComponent<Image>();
    view->steeringWheel = wheel->AddComponent<Button>();
    engine.input().SetScreenSize(1280, 720);
  }
  // The settings are one shared instance that outlives the fixture; without this reset the next
  // test would inherit the mode chosen here.
  ~DrivingControlsViewTest() override {
    CarControllerSettings::Instance().mobileController = MobileControllerType::TouchScreen;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(1.0 / 60.0);
    }
  }

  Engine engine;
  CarInput* input = nullptr;
  GameObject* buttons = nullptr;
  DrivingControlsView* view = nullptr;
};

TEST_F(DrivingControlsViewTest, EachModeShowsItsOwnControl) {
  struct Case {
    MobileControllerType mode;
    bool buttons, tilt, wheel;
  };
  for (const Case& c : {Case{MobileControllerType::TouchScreen, true, false, false},
                        Case{MobileControllerType::Gyro, false, true, false},
                        Case{MobileControllerType::SteeringWheel, false, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    CarControllerSettings::Instance().mobileController = c.mode;
    Frames(1);
    EXPECT_EQ(buttons->ActiveSelf(), c.buttons);
    EXPECT_EQ(view->tiltIndicator->gameObject().ActiveSelf(), c.tilt);
    EXPECT_EQ(view->steeringWheel->gameObject().ActiveSelf(), c.wheel);
  }
}

TEST_F(DrivingControlsViewTest, DraggingTheWheelRoundItsCentreSteersAndLettingGoSpringsBack) {
  CarControllerSettings::Instance().mobileController = MobileControllerType::SteeringWheel;
  // The wheel is inactive in the other modes, so a frame has to apply the new mode before a touch
  // can grab it.
  Frames(1);
  // Grabbed at the top and dragged a quarter turn clockwise, to the right-hand side.
  engine.input().BeginTouch(0, {640.0f, 460.0f});
  // The press gets a frame of its own, so the turn is measured from the top.
  Frames(1);
  engine.input().MoveTouch(0, {740.0f, 360.0f});
  Frames(1);
  // The angle is a share of the lock: with a lock of 180 degrees, say, a quarter turn gives 90 /
  // 180 = 0.5.
  EXPECT_NEAR(view->WheelAngle(), 90.0f / view->wheelLockDegrees, 1e-3f);
  EXPECT_NEAR(input->wheelAngle, view->WheelAngle(), 1e-6f);
  EXPECT_NEAR(view->steeringWheel->GetComponent<Image>()->rotation, -90.0f, 1e-2f) << "turned clockwise";
  // Past the lock the wheel stops at full right.
  engine.input().MoveTouch(0, {640.0f, 260.0f});
  Frames(1);
  EXPECT_FLOAT_EQ(view->WheelAngle(), 1.0f);
  engine.input().EndTouch(0);
  // Sixty frames of 1/60 s give the wheel one second to return to zero.
  Frames(60);
  EXPECT_FLOAT_EQ(view->WheelAngle(), 0.0f);
  EXPECT_FLOAT_EQ(input->wheelAngle, 0.0f);
}

}  // namespace
}  // namespace rv::test
