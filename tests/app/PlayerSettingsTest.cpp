// The bindings as settings.json keeps them: written and read back whole, and a part the game cannot
// read leaves that action its own keys with one warning.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/PlayerSettings.h"
#include "menus/SettingsScreen.h"

namespace rv::app {
namespace {

using nlohmann::ordered_json;
using progress::ControlBindings;
using progress::DriverAction;

// Writes changed bindings to JSON and reads them back, with one key and one button rebound so that
// both kinds make the trip.
TEST(PlayerSettingsTest, BindingsComeBackAsTheyWereWritten) {
  ControlBindings b = ControlBindings::Defaults();
  menus::SettingsScreen::BindKey(b, DriverAction::SteerLeft, Key::J);
  menus::SettingsScreen::BindButton(b, DriverAction::Pause, GamepadButton::Start);
  std::vector<std::string> warnings;
  const ControlBindings back = player_settings::BindingsFrom(player_settings::BindingsJson(b), &warnings);
  EXPECT_TRUE(warnings.empty());
  // Goes through all actions, so one that was not rebound must survive as well.
  for (std::size_t a = 0; a < progress::kDriverActionCount; ++a) {
    EXPECT_EQ(back.actions[a].keys, b.actions[a].keys) << a;
    EXPECT_EQ(back.actions[a].buttons, b.actions[a].buttons) << a;
  }
}

TEST(PlayerSettingsTest, EachUnreadablePartOfTheBindingsWarnsOnceAndKeepsThatActionsDefault) {
  // Only steerLeft is readable, and its empty button list is no fault. The others have an unknown
  // key, an unknown action, text in place of an object and an unknown button, which makes the four
  // warnings.
  const ordered_json file = ordered_json::parse(R"({
    "steerLeft": {"keys": ["J"], "buttons": []},
    "steerRight": {"keys": ["NoSuchKey"]},
    "hover": {"keys": ["K"]},
    "throttle": "Up",
    "camera": {"buttons": ["Trigger"]}
  })");
  std::vector<std::string> warnings;
  const ControlBindings b = player_settings::BindingsFrom(file, &warnings);
  const ControlBindings defaults = ControlBindings::Defaults();
  EXPECT_EQ(b[DriverAction::SteerLeft].keys, std::vector<Key>{Key::J});
  // "hover" is missing here because it is no action and so has no default to keep.
  for (DriverAction kept : {DriverAction::SteerRight, DriverAction::Throttle, DriverAction::Camera}) {
    EXPECT_EQ(b[kept].keys, defaults[kept].keys);
    EXPECT_EQ(b[kept].buttons, defaults[kept].buttons);
  }
  // Must stop the test on a wrong count, as the entries are indexed next. The first two are
  // expected in the order of the file, which ordered_json preserves.
  ASSERT_EQ(warnings.size(), 4U);
  EXPECT_NE(warnings[0].find("'steerRight'"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("'hover' is no action"), std::string::npos) << warnings[1];
}

}  // namespace
}  // namespace rv::app
