// The settings screen's key binding: a key taken from another action is swapped, never lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/SettingsScreen.h"
#include "progress/ControlBindings.h"

namespace rv::menus {
namespace {

using progress::ControlBindings;
using progress::DriverAction;

// Checks the settings screen's static helpers directly, with no screen or engine built: binding
// keys and buttons, labelling them, and stepping a tuning. The binding tests edit a fresh set of
// default bindings in place and compare the lists left behind, so their expected values depend on
// those defaults and must change along with them.
TEST(SettingsScreenTest, BindingAKeySwapsItWithTheActionThatHadItAndDropsTheOthersOfThatAction) {
  // In the second case SteerLeft takes Up from Throttle, whose keys go from Up, W to Left, W: the
  // key given back is SteerLeft's first, and it lands in the slot that was emptied. SteerLeft's
  // other key, A, is dropped.
  const struct {
    const char* label;
    DriverAction action;
    Key key;
    std::vector<Key> mine;        // the action's keys after
    DriverAction other;
    std::vector<Key> otherKeys;   // another action's keys after
  } cases[] = {
      {"a free key", DriverAction::SteerLeft, Key::J, {Key::J}, DriverAction::SteerRight, {Key::Right, Key::D}},
      {"another action's first key", DriverAction::SteerLeft, Key::Up, {Key::Up}, DriverAction::Throttle,
       {Key::Left, Key::W}},
      {"another action's second key", DriverAction::Camera, Key::W, {Key::W}, DriverAction::Throttle,
       {Key::Up, Key::C}},
      {"its own second key", DriverAction::SteerLeft, Key::A, {Key::A}, DriverAction::SteerRight,
       {Key::Right, Key::D}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ControlBindings b = ControlBindings::Defaults();
    // Copied before the call, because BindKey changes `b` in place.
    const std::vector<GamepadButton> buttons = b[c.action].buttons;
    SettingsScreen::BindKey(b, c.action, c.key);
    EXPECT_EQ(b[c.action].keys, c.mine);
    EXPECT_EQ(b[c.other].keys, c.otherKeys);
    EXPECT_EQ(b[c.action].buttons, buttons) << "the gamepad's buttons are not the keyboard's";
    // Every key bound once at most, and every action keeps a key.
    std::vector<Key> all;
    for (const ControlBindings::Binding& binding : b.actions) {
      EXPECT_FALSE(binding.keys.empty());
      for (Key k : binding.keys) {
        // `all` gathers keys across the actions, so a key left on two of them, or twice on one, is
        // caught here.
        EXPECT_EQ(std::count(all.begin(), all.end(), k), 0) << KeyName(k);
        all.push_back(k);
      }
    }
  }
}

// The calls build on one another in a single set of bindings, so their order matters: SteerRight
// can take LeftShoulder from SteerLeft only after SteerLeft was given it.
TEST(SettingsScreenTest, AGamepadButtonIsSwappedTheSameWayAndLeavesTheKeysAlone) {
  ControlBindings b = ControlBindings::Defaults();
  const ControlBindings keys = b;
  // East brakes by default: bound to the throttle, the brake takes the throttle's South.
  SettingsScreen::BindButton(b, DriverAction::Throttle, GamepadButton::East);
  EXPECT_EQ(b[DriverAction::Throttle].buttons, std::vector<GamepadButton>{GamepadButton::East});
  EXPECT_EQ(b[DriverAction::Brake].buttons, std::vector<GamepadButton>{GamepadButton::South});
  // The steering had no button: one bound to it takes nobody's place but the one who had it.
  SettingsScreen::BindButton(b, DriverAction::SteerLeft, GamepadButton::LeftShoulder);
  EXPECT_EQ(b[DriverAction::SteerLeft].buttons, std::vector<GamepadButton>{GamepadButton::LeftShoulder});
  SettingsScreen::BindButton(b, DriverAction::SteerRight, GamepadButton::LeftShoulder);
  EXPECT_TRUE(b[DriverAction::SteerLeft].buttons.empty()) << "it had no button before to give back";
  for (std::size_t a = 0; a < progress::kDriverActionCount; ++a) {
    EXPECT_EQ(b.actions[a].keys, keys.actions[a].keys);
  }
  EXPECT_EQ(SettingsScreen::ButtonLabel(GamepadButton::RightShoulder), "R SHOULDER");
}

TEST(SettingsScreenTest, KeysShowAsThePlayerKnowsThem) {
  EXPECT_EQ(SettingsScreen::KeyLabel(Key::Left), "LEFT");
  EXPECT_EQ(SettingsScreen::KeyLabel(Key::Space), "SPACE");
  EXPECT_EQ(SettingsScreen::KeyLabel(Key::Alpha7), "7");
  EXPECT_EQ(SettingsScreen::KeyLabel(Key::J), "J");
}

// A value between steps moves to the next step in the chosen direction, not by a full step: with a
// step of 25, 110 goes up to 125 and down to 100. The ends hold, so 29 stepped up by 2 stops at
// 30, and 200 stays at 200.
TEST(SettingsScreenTest, ATuningStepsOntoItsStepsAndStopsAtItsEnds) {
  const struct {
    int value, by, step, low, high, now;
  } cases[] = {
      {100, 1, 25, 25, 200, 125},  {100, -1, 25, 25, 200, 75}, {110, 1, 25, 25, 200, 125},
      {110, -1, 25, 25, 200, 100}, {200, 1, 25, 25, 200, 200}, {25, -1, 25, 25, 200, 25},
      {30, -1, 25, 25, 200, 25},   {15, 1, 5, 0, 50, 20},      {0, -1, 5, 0, 50, 0},
      {4, 1, 2, 0, 30, 6},         {5, -1, 2, 0, 30, 4},       {29, 1, 2, 0, 30, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.by > 0 ? " up" : " down"));
    EXPECT_EQ(SettingsScreen::Stepped(c.value, c.by, c.step, c.low, c.high), c.now);
  }
}

}  // namespace
}  // namespace rv::menus
