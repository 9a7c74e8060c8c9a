// The player's controls: devices read through the table of bindings, which a settings screen changes.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "progress/ControlBindings.h"
#include "race/PlayerControls.h"

namespace rv::race {
namespace {

using progress::ControlBindings;
using progress::DriverAction;

// Checks how held keys and pad buttons become driving commands through a table of bindings, and
// how a player's tunings become car input values. Hold puts the devices into a known state, and
// Car then writes the commands a given table yields as one line of words, so a whole result is
// compared at once. The bindings are passed in on each query, so one device state can be read
// through any table.
class PlayerControlsTest : public ::testing::Test {
 protected:
  // One frame with exactly `keys` held (pressed this frame) and `buttons` held.
  void Hold(std::initializer_list<Key> keys, std::initializer_list<GamepadButton> buttons = {}) {
    InputState& in = engine.input();
    for (Key k : held_) {
      in.ReleaseKey(k);
    }
    for (GamepadButton b : heldButtons_) {
      in.SetGamepadButton(b, false);
    }
    // This frame runs with the last call's keys and buttons released, so one that is held in two
    // calls in a row counts as pressed anew in the second.
    engine.Frame(1.0 / 60.0);
    held_.assign(keys);
    heldButtons_.assign(buttons);
    for (Key k : keys) {
      in.PressKey(k);
    }
    for (GamepadButton b : buttons) {
      in.SetGamepadButton(b, true);
    }
    engine.Frame(1.0 / 60.0);
  }
  // What the car's input would get, as one line.
  static std::string Car(const ControlBindings& bindings) {
    const CarInput::Pressed p = PlayerControls::Car(bindings);
    std::string out;
    // The words come out in the order of this list, not in the order the keys were given: W and A
    // held together read "left forward". With nothing on, the line is empty.
    for (auto [on, name] : {std::pair{p.left, "left"}, {p.right, "right"}, {p.forward, "forward"},
                            {p.back, "back"}, {p.padForward, "padForward"}, {p.padBack, "padBack"},
                            {p.brake, "brake"}, {p.rescue, "rescue"}, {p.rescueButton, "rescueButton"}}) {
      if (on) {
        out += out.empty() ? name : std::string(" ") + name;
      }
    }
    return out;
  }

  Engine engine;
  // What the last Hold left down, kept so that the next one can release exactly that.
  std::vector<Key> held_;
  std::vector<GamepadButton> heldButtons_;
};

TEST_F(PlayerControlsTest, TheDefaultsAreTheKeysAndButtonsTheGameAlwaysHad) {
  const ControlBindings defaults = ControlBindings::Defaults();
  struct Case {
    std::initializer_list<Key> keys;
    std::initializer_list<GamepadButton> buttons;
    const char* car;
  };
  // Opposite directions are both reported, not cancelled. The pad has its own flags for forward,
  // back and rescue but shares brake with the space key. The last row holds keys and a button that
  // drive nothing by default.
  const Case cases[] = {
      {{Key::Up}, {}, "forward"},
      {{Key::W, Key::A}, {}, "left forward"},
      {{Key::Down, Key::D}, {}, "right back"},
      {{Key::S, Key::Left, Key::Right}, {}, "left right back"},
      {{Key::Space}, {}, "brake"},
      {{Key::R}, {}, "rescue"},
      {{}, {GamepadButton::South}, "padForward"},
      {{}, {GamepadButton::West, GamepadButton::East}, "padBack brake"},
      {{}, {GamepadButton::Back}, "rescueButton"},
      {{Key::C, Key::Escape, Key::I}, {GamepadButton::North}, ""},
  };
  for (const Case& c : cases) {
    Hold(c.keys, c.buttons);
    EXPECT_EQ(Car(defaults), c.car);
  }
  Hold({Key::C});
  EXPECT_TRUE(PlayerControls::Camera(defaults).key);
  EXPECT_FALSE(PlayerControls::PauseAsked(defaults));
  Hold({Key::Escape}, {GamepadButton::North});
  EXPECT_TRUE(PlayerControls::PauseAsked(defaults));
  EXPECT_TRUE(PlayerControls::Camera(defaults).button);
}

TEST_F(PlayerControlsTest, AChangedTableIsWhatTheKeysDo) {
  ControlBindings bindings = ControlBindings::Defaults();
  // Assigning replaces the whole entry, keys first and pad buttons second, so Up, W and South stop
  // working unless they are listed again.
  bindings[DriverAction::Throttle] = {{Key::I}, {GamepadButton::RightShoulder}};
  bindings[DriverAction::Pause] = {{Key::P}, {}};
  bindings[DriverAction::Rescue] = {};
  Hold({Key::I});
  EXPECT_EQ(Car(bindings), "forward");
  Hold({Key::Up, Key::R}, {GamepadButton::South});
  EXPECT_EQ(Car(bindings), "") << "the old keys and buttons do nothing now";
  Hold({}, {GamepadButton::RightShoulder});
  EXPECT_EQ(Car(bindings), "padForward");
  Hold({Key::Escape});
  EXPECT_FALSE(PlayerControls::PauseAsked(bindings));
  Hold({Key::P});
  EXPECT_TRUE(PlayerControls::PauseAsked(bindings));
}

TEST(PlayerControlsTuneTest, TheDefaultTuningsAreTheInputsOwnValuesToTheBitAndOthersArriveAsFractions) {
  const struct {
    const char* name;
    float CarInput::*field;
    float fromDefaults;  // the input's own value: nothing a player has not set may move
    float fromSet;       // from {50, 40, 200, 10, 25, -0.3}
  } rows[] = {
      {"steering sensitivity", &CarInput::steeringSensitivity, CarInput().steeringSensitivity, 0.5f},
      {"stick dead zone", &CarInput::stickDeadZone, CarInput().stickDeadZone, 0.4f},
      {"stick sensitivity", &CarInput::stickSensitivity, CarInput().stickSensitivity, 2.0f},
      {"tilt dead zone", &CarInput::tiltDeadZone, CarInput().tiltDeadZone, 0.1f},
      {"tilt sensitivity", &CarInput::tiltSensitivity, CarInput().tiltSensitivity, 0.25f},
      {"tilt centre", &CarInput::tiltCentre, CarInput().tiltCentre, -0.3f},
  };
  progress::ControlTunings set;
  set.steeringSensitivity = 50;
  set.stickDeadZone = 40;
  set.stickSensitivity = 200;
  set.tiltDeadZone = 10;
  set.tiltSensitivity = 25;
  // The calibration is expected to arrive unchanged, while the five settings above are
  // percentages: 40 becomes 0.4.
  set.tiltCalibration = -0.3;
  CarInput fromDefaults;
  CarInput fromSet;
  // Start from values no tuning gives, so a field the tuning forgets shows.
  for (const auto& row : rows) {
    fromDefaults.*row.field = 123.0f;
    fromSet.*row.field = 123.0f;
  }
  PlayerControls::Tune(fromDefaults, progress::ControlTunings{});
  PlayerControls::Tune(fromSet, set);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(fromDefaults.*row.field, row.fromDefaults);
    // The set values may differ from the expected fractions by a few units in the last place; the
    // defaults above must match exactly.
    EXPECT_FLOAT_EQ(fromSet.*row.field, row.fromSet);
  }
}

}  // namespace
}  // namespace rv::race
