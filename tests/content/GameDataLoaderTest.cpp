// The cars and the levels' looks are data (data/cars.json, data/themes.json), checked at start-up as
// the tracks are: every value lands where it belongs, and every malformed file names its field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "ScratchFolder.h"
#include "content/CarLoader.h"
#include "content/ThemeLoader.h"

namespace rv::content {
namespace {

using nlohmann::json;

// The shipped file: each malformed case below is one fault put into it.
json ShippedJson(const char* name) {
  // Not an ASSERT, which needs a function returning void. If the file cannot be opened, the parse
  // below throws and ends the test.
  DataDirectoryResult data = FindDataDirectory();
  EXPECT_TRUE(data.ok()) << data.error;
  std::ifstream in(data.path / name);
  // Read anew on each call, so a fault put into one document cannot reach the next case.
  return json::parse(in);
}

json ShippedCarsJson() {
  return ShippedJson("cars.json");
}
json ShippedThemesJson() {
  return ShippedJson("themes.json");
}

// The base class supplies dir_ and Write, through which the tests below make their files.
class GameDataLoaderTest : public test::ScratchFolderTest {};

// One fault and its message: change edits a sound document in place, and error leaves out the
// path, which is known only once the file is written.
struct Case {
  const char* label;
  std::function<void(json&)> change;
  std::string error;  // after "FILE: "
};

// Puts recognisable values into a sound document, parses it and looks for each one in the result.
// Fields left alone keep the shipped values, so the document still passes the checks between
// fields.
TEST_F(GameDataLoaderTest, EveryCarValueLandsInItsPlace) {
  json j = ShippedCarsJson();
  // A braced list of pairs that each begin with a string becomes a JSON object, so this replaces
  // the whole ladder and leaves none of the shipped numbers in the sums below.
  j["paceLadder"] = {
      {"topSpeed", 50}, {"topSpeedPerRung", 4}, {"acceleration", 7}, {"accelerationPerRung", 0.25},
      {"grip", 1.5},    {"gripPerRung", 0.1},   {"steerAngle", 30}};
  // The rung must stay between those of the cars before and after, since the loader wants each
  // garage car quicker than the last. A fraction shows that rungs are not rounded.
  j["cars"][2]["handling"] = {{"rung", 3.5}, {"mass", 990}};
  j["cars"][3]["price"] = 2222;
  // Every dimension a value of its own, so that two fields read into one place show.
  j["cars"][4]["look"] = {{"body", "test body"}, {"style", "pickup"},    {"paint", {0.1, 0.2, 0.3}},
                          {"length", 4.8},       {"width", 1.95},        {"clearance", 0.31},
                          {"noseHeight", 0.91},  {"bonnetHeight", 0.92}, {"deckHeight", 0.93},
                          {"tailHeight", 0.94},  {"screenBase", 1.1},    {"roofFront", 0.4},
                          {"roofRear", -0.3},    {"tailBase", -0.5},     {"roofHeight", 1.7},
                          {"roofInset", 0.15},   {"wing", 0.05},         {"scoop", 0.02}};
  // Takes over the look set just above, so one comparison with that shape covers all the
  // opponent's dimensions.
  j["opponents"][1] = {{"name", "Brickwork"},
                       {"handling", {{"rungsBelowBest", 0.5}, {"mass", 1400}}},
                       {"look", j["cars"][4]["look"]}};
  j["opponentBestRung"]["level7"] = 4.25;
  const CarSetResult r = ParseCars(j.dump(), "cars.json");
  ASSERT_TRUE(r.ok()) << r.error;

  const CarHandling& h = r.garage[2].handling;
  // Rung 1 is the ladder's base, so a car on rung 3.5 is 2.5 steps up: 50 + 4 * 2.5 = 60 for the
  // top speed, and 1.5 + 0.1 * 2.5 = 1.75 for the grip.
  EXPECT_FLOAT_EQ(h.topSpeed, 50.0f + 4.0f * 2.5f);
  EXPECT_FLOAT_EQ(h.acceleration, 7.0f + 0.25f * 2.5f);
  EXPECT_FLOAT_EQ(h.grip, 1.5f + 0.1f * 2.5f);
  EXPECT_FLOAT_EQ(h.steerAngle, 30.0f);
  EXPECT_FLOAT_EQ(h.mass, 990.0f);
  // What the ladder does not set keeps the car physics' defaults.
  EXPECT_EQ(h.wheelBase, CarHandling::Defaults().wheelBase);
  EXPECT_EQ(r.garage[2].name, j["cars"][2]["name"].get<std::string>());
  // A car that every player has carries no price in the file, and is given 0.
  EXPECT_EQ(r.prices[1], 0);
  EXPECT_EQ(r.prices[3], 2222);

  const CarLook& look = r.garageLooks[4];
  EXPECT_EQ(look.shape.name, "test body");
  EXPECT_EQ(look.shape.style, CarStyle::Pickup);
  // The file holds three channels; the fourth, alpha, is filled in as 1.
  EXPECT_EQ(look.paint, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
  // Must keep the same order as the list of fields below, because a failure reports only the
  // position: dimension 3 is noseHeight.
  const float want[] = {4.8f, 1.95f, 0.31f, 0.91f, 0.92f, 0.93f, 0.94f, 1.1f,
                        0.4f, -0.3f, -0.5f, 1.7f,  0.15f, 0.05f, 0.02f};
  const CarShape& s = look.shape;
  const float got[] = {s.length,     s.width,      s.clearance,  s.noseHeight, s.bonnetHeight,
                       s.deckHeight, s.tailHeight, s.screenBase, s.roofFront,  s.roofRear,
                       s.tailBase,   s.roofHeight, s.roofInset,  s.wing,       s.scoop};
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(got[i], want[i]) << "dimension " << i;
  }

  EXPECT_EQ(r.opponents[1].name, "Brickwork");
  EXPECT_EQ(r.opponents[1].look.shape, look.shape);
  EXPECT_FLOAT_EQ(r.opponents[1].mass, 1400.0f);
  EXPECT_FLOAT_EQ(r.opponents[1].rungsBelowBest, 0.5f);
  // Levels count from 1 and the array from 0, so level7 is found at index 6.
  EXPECT_FLOAT_EQ(r.opponentBestRung[6], 4.25f);
  // This test did not set the difficulty rungs, so the expected values come from the document
  // itself and the shipped file may be retuned freely.
  EXPECT_FLOAT_EQ(r.easyRungs, j["difficultyRungs"]["easy"].get<float>());
  EXPECT_FLOAT_EQ(r.hardRungs, j["difficultyRungs"]["hard"].get<float>());
  // Works out an opponent as a race would need it: level 7's best rung of 4.25 less half a rung is
  // 3.75, which is 2.75 steps above the base, for a grip of 1.775.
  EXPECT_FLOAT_EQ(r.ladder.At(4.25f - 0.5f, 1400.0f).grip, 1.5f + 0.1f * 2.75f);
}

// Each case puts a fault into a sound file and expects the message to name the exact field, with
// its list index, and the rule it breaks.
TEST_F(GameDataLoaderTest, EachMalformedCarsFileNamesItsFieldAndFault) {
  const Case cases[] = {
      {"top level a list", [](json& j) { j = json::array(); }, "(top level): must be an object"},
      {"unknown field", [](json& j) { j["trucks"] = json::array(); }, "trucks: unknown field"},
      {"typo in a look",
       [](json& j) {
         j["cars"][1]["look"]["colour"] = {1, 0, 0};
       },
       "cars[1].look.colour: unknown field"},
      {"no pace ladder", [](json& j) { j.erase("paceLadder"); }, "paceLadder: missing"},
      {"ladder field missing", [](json& j) { j["paceLadder"].erase("gripPerRung"); },
       "paceLadder.gripPerRung: missing"},
      {"ladder a list",
       [](json& j) {
         // Two plain numbers make a JSON list, where two pairs would have made an object.
         j["paceLadder"] = {56, 3};
       },
       "paceLadder: must be an object"},
      {"five cars", [](json& j) { j["cars"].erase(5); }, "cars: must have 6 entries (has 5)"},
      {"cars an object", [](json& j) { j["cars"] = json::object(); }, "cars: must be a list"},
      {"car a number", [](json& j) { j["cars"][3] = 3; }, "cars[3]: must be an object"},
      {"mass missing", [](json& j) { j["cars"][2]["handling"].erase("mass"); },
       "cars[2].handling.mass: missing"},
      {"mass a string", [](json& j) { j["cars"][2]["handling"]["mass"] = "heavy"; },
       "cars[2].handling.mass: must be a number"},
      {"mass too light", [](json& j) { j["cars"][2]["handling"]["mass"] = 90; },
       "cars[2].handling.mass: must be between 500 and 3000"},
      {"top speed off the scale", [](json& j) { j["paceLadder"]["topSpeed"] = 500; },
       "paceLadder.topSpeed: must be between 20 and 120"},
      {"dearer car no quicker",
       [](json& j) {
         // Both cars get the same rung, the edge of the rule: equal is not enough. The value must
         // also be above the rung of cars[0], or the error would name cars[1] instead.
         j["cars"][1]["handling"]["rung"] = 2;
         j["cars"][2]["handling"]["rung"] = 2;
       },
       "cars[2].handling.rung: must be above cars[1]'s (2): each garage car is quicker than the one before"},
      {"empty name", [](json& j) { j["cars"][4]["name"] = ""; },
       "cars[4].name: must be a text of 1 to 32 characters"},
      {"name a number", [](json& j) { j["opponents"][0]["name"] = 7; },
       "opponents[0].name: must be a text of 1 to 32 characters"},
      {"two cars of one name",
       [](json& j) {
         // The two cars are not neighbours, so comparing each name with the one before would miss
         // this. The message names the later entry and points back to the earlier.
         j["cars"][1]["name"] = "Same";
         j["cars"][3]["name"] = "Same";
       },
       "cars[3].name: \"Same\" is already the name of cars[1]"},
      {"price on a car every player has", [](json& j) { j["cars"][1]["price"] = 10; },
       "cars[1].price: every player has this car from the start: it has no price"},
      {"no price", [](json& j) { j["cars"][5].erase("price"); }, "cars[5].price: missing"},
      {"price in part coins", [](json& j) { j["cars"][2]["price"] = 99.5; },
       "cars[2].price: must be a whole number"},
      {"free car to buy", [](json& j) { j["cars"][2]["price"] = 0; },
       "cars[2].price: must be between 1 and 1000000"},
      {"unknown style", [](json& j) { j["cars"][0]["look"]["style"] = "van"; },
       "cars[0].look.style: \"van\" is not one of closed, pickup, buggy"},
      {"style a number", [](json& j) { j["cars"][0]["look"]["style"] = 1; },
       "cars[0].look.style: must be a string"},
      {"paint of two channels",
       [](json& j) {
         // A wrong number of channels is a fault of the whole colour, so the message has no
         // channel index, unlike the two channel cases below.
         j["cars"][1]["look"]["paint"] = {1, 0};
       },
       "cars[1].look.paint: must be a colour: [red, green, blue], each 0 to 1"},
      {"paint as text", [](json& j) { j["cars"][1]["look"]["paint"] = "red"; },
       "cars[1].look.paint: must be a colour: [red, green, blue], each 0 to 1"},
      {"paint channel over one",
       [](json& j) {
         // Only the middle channel is out of range, and the message must point to it as paint[1],
         // counted from 0.
         j["cars"][1]["look"]["paint"] = {1, 2, 0};
       },
       "cars[1].look.paint[1]: must be between 0 and 1"},
      {"paint channel not a number",
       [](json& j) {
         j["cars"][1]["look"]["paint"] = {1, 0, "x"};
       },
       "cars[1].look.paint[2]: must be a number"},
      {"bonnet under the floor",
       [](json& j) {
         // Sets the clearance as well, so that the limit in the message is known: above a floor at
         // 0.3 the bonnet must reach 0.4, and 0.35 falls short.
         j["cars"][0]["look"]["clearance"] = 0.3;
         j["cars"][0]["look"]["bonnetHeight"] = 0.35;
       },
       "cars[0].look.bonnetHeight: must be between 0.4 and 1.5"},
      {"roof behind its rear end",
       [](json& j) {
         // Positions grow towards the nose, so a rear at 0.2 would stand ahead of a front at 0.05.
         // The message quotes the front's value.
         j["cars"][0]["look"]["roofFront"] = 0.05;
         j["cars"][0]["look"]["roofRear"] = 0.2;
       },
       "cars[0].look.roofRear: must not stand ahead of roofFront (0.05)"},
      {"screen off the car",
       [](json& j) {
         // A length of 4 puts the ends of the car at -2 and 2, so a windscreen starting at 2.5
         // would be beyond the nose.
         j["cars"][0]["look"]["length"] = 4;
         j["cars"][0]["look"]["screenBase"] = 2.5;
       },
       "cars[0].look.screenBase: must be between -2 and 2"},
      {"four opponents", [](json& j) { j["opponents"].erase(0); }, "opponents: must have 5 entries (has 4)"},
      {"opponent handling unknown field", [](json& j) { j["opponents"][3]["handling"]["rung"] = 2; },
       "opponents[3].handling.rung: unknown field"},
      {"opponent far below", [](json& j) { j["opponents"][4]["handling"]["rungsBelowBest"] = -1; },
       "opponents[4].handling.rungsBelowBest: must be between 0 and 12"},
      {"a level without a field", [](json& j) { j["opponentBestRung"].erase("level10"); },
       "opponentBestRung.level10: missing"},
      {"a level that is none", [](json& j) { j["opponentBestRung"]["level11"] = 3; },
       "opponentBestRung.level11: unknown field (the levels are level1 to level10)"},
      {"an easy field that is faster", [](json& j) { j["difficultyRungs"]["easy"] = 0.5; },
       "difficultyRungs.easy: must be between -6 and 0"},
      {"a hard field that is slower", [](json& j) { j["difficultyRungs"]["hard"] = -1; },
       "difficultyRungs.hard: must be between 0 and 6"},
      {"no difficulties", [](json& j) { j.erase("difficultyRungs"); }, "difficultyRungs: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    json j = ShippedCarsJson();
    c.change(j);
    const std::filesystem::path file = Write("cars.json", j.dump(2));
    // Goes through the file and not just the text, since the path at the start of the message is
    // part of what is checked.
    const CarSetResult r = LoadCars(file);
    // Compares the whole message, so a second fault reported along with the first would fail too.
    EXPECT_EQ(r.error, file.string() + ": " + c.error);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.garage[0].name.empty()) << "a rejected file must not be half read";
  }
}

TEST_F(GameDataLoaderTest, EveryThemeValueLandsInItsPlace) {
  json j = ShippedThemesJson();
  // A reference into the document, so the edits below are in j when it is written out as text.
  json& t = j["level4"];
  // Must keep the same order as the list of theme fields further down, where a failure is reported
  // by the name at that position.
  const char* colours[] = {"skyTop", "skyHorizon",  "ambient",   "fogColor", "sunColor", "grass",
                           "road",   "barrierBand", "gate",      "bark",     "leaves",   "needles",
                           "rock",   "houseWall",   "houseRoof", "standRoof"};
  for (std::size_t i = 0; i < std::size(colours); ++i) {
    // The red channel numbers the field, from 1/32 for skyTop to 16/32 for standRoof, so two
    // colours read into each other's place show up. Green and blue are the same throughout.
    t[colours[i]] = {static_cast<double>(i + 1) / 32.0, 0.5, 0.25};  // exact in a float
  }
  t["name"] = "test harbour";
  t["fogStart"] = 111;
  t["fogEnd"] = 222;
  t["sunIntensity"] = 0.7;
  t["sunElevation"] = 33;
  t["sunHeading"] = -44;
  t["lampGlow"] = 0.55;
  const ThemeSetResult r = ParseThemes(j.dump(), "themes.json");
  ASSERT_TRUE(r.ok()) << r.error;
  // The array counts from 0, so level4 is its fourth entry.
  const LevelTheme& theme = r.themes[3];
  const Color got[] = {theme.skyTop,   theme.skyHorizon, theme.ambient,   theme.fogColor,
                       theme.sunColor, theme.grass,      theme.road,      theme.barrierBand,
                       theme.gate,     theme.bark,       theme.leaves,    theme.needles,
                       theme.rock,     theme.houseWall,  theme.houseRoof, theme.standRoof};
  for (std::size_t i = 0; i < std::size(colours); ++i) {
    EXPECT_EQ(got[i], (Color{static_cast<float>(i + 1) / 32.0f, 0.5f, 0.25f, 1.0f})) << colours[i];
  }
  EXPECT_EQ(theme.name, "test harbour");
  EXPECT_EQ(theme.fogStart, 111.0f);
  EXPECT_EQ(theme.fogEnd, 222.0f);
  EXPECT_EQ(theme.sunIntensity, 0.7f);
  EXPECT_EQ(theme.sunElevation, 33.0f);
  EXPECT_EQ(theme.sunHeading, -44.0f);
  EXPECT_EQ(theme.lampGlow, 0.55f);
  // Level by level, in the file's names: level 4 is the fourth.
  EXPECT_EQ(r.themes[0].name, j["level1"]["name"].get<std::string>());
  // This library's objects sort their keys as text, which puts level10 straight after level1. A
  // loader that took the levels in that order would put it at index 1, not 9.
  EXPECT_EQ(r.themes[9].name, j["level10"]["name"].get<std::string>());
}

TEST_F(GameDataLoaderTest, EachMalformedThemesFileNamesItsFieldAndFault) {
  const Case cases[] = {
      {"top level a list", [](json& j) { j = json::array(); }, "(top level): must be an object"},
      {"a level that is none", [](json& j) { j["level0"] = j["level1"]; },
       "level0: unknown field (the levels are level1 to level10)"},
      {"a level missing", [](json& j) { j.erase("level7"); }, "level7: missing"},
      {"a level a list", [](json& j) { j["level2"] = json::array(); }, "level2: must be an object"},
      {"typo in a field",
       [](json& j) {
         j["level3"]["fogColour"] = {1, 1, 1};
       },
       "level3.fogColour: unknown field"},
      {"field missing", [](json& j) { j["level5"].erase("houseRoof"); }, "level5.houseRoof: missing"},
      {"name empty", [](json& j) { j["level1"]["name"] = ""; },
       "level1.name: must be a text of 1 to 32 characters"},
      {"colour with alpha",
       [](json& j) {
         // A fourth channel is refused even when it is a valid 1: a theme's colours have no alpha
         // in the file.
         j["level6"]["grass"] = {0.2, 0.5, 0.2, 1};
       },
       "level6.grass: must be a colour: [red, green, blue], each 0 to 1"},
      {"colour channel below nothing",
       [](json& j) {
         j["level6"]["road"] = {0.2, -0.1, 0.2};
       },
       "level6.road[1]: must be between 0 and 1"},
      {"number as text", [](json& j) { j["level8"]["fogStart"] = "near"; },
       "level8.fogStart: must be a number"},
      {"sun under the ground", [](json& j) { j["level9"]["sunElevation"] = -5; },
       "level9.sunElevation: must be between 0 and 90"},
      {"fog ending before it starts",
       [](json& j) {
         // Both distances are set, so the fault lies only in their order. The message quotes
         // fogStart, the value that fogEnd has to exceed.
         j["level10"]["fogStart"] = 500;
         j["level10"]["fogEnd"] = 400;
       },
       "level10.fogEnd: must be beyond fogStart (500)"},
      {"glow off the scale", [](json& j) { j["level2"]["lampGlow"] = 3; },
       "level2.lampGlow: must be between 0 and 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh document for each case, so every message comes from that case's fault alone.
    json j = ShippedThemesJson();
    c.change(j);
    const std::filesystem::path file = Write("themes.json", j.dump(2));
    const ThemeSetResult r = LoadThemes(file);
    EXPECT_EQ(r.error, file.string() + ": " + c.error);
    EXPECT_FALSE(r.ok());
  }
}

// Covers a path with nothing there, a path that is a folder, and a file whose text breaks off.
// Each error begins with the path, followed by "file:" where a field's name would otherwise stand.
TEST_F(GameDataLoaderTest, UnreadableFilesAreNamed) {
  const std::filesystem::path missing = CarsFile(dir_);
  EXPECT_EQ(LoadCars(missing).error, missing.string() + ": file: does not exist");
  // Makes a folder under the very name the themes file should have.
  std::filesystem::create_directories(ThemesFile(dir_));
  EXPECT_EQ(LoadThemes(ThemesFile(dir_)).error, ThemesFile(dir_).string() + ": file: is not a regular file");
  const std::filesystem::path cut = Write("cut.json", "{\"cars\": [");
  // Only the start of the message is compared, because what follows the line number is the JSON
  // library's own wording.
  EXPECT_EQ(LoadCars(cut).error.rfind(cut.string() + ": file: not valid JSON: parse error at line 1", 0), 0u)
      << LoadCars(cut).error;
  EXPECT_EQ(LoadThemes(cut).error.rfind(cut.string() + ": file: not valid JSON: parse error at line 1", 0),
            0u)
      << LoadThemes(cut).error;
}

// The malformed cases start from these same files, so a fault in the shipped data would make them
// fail as well. This test then shows that the data is the cause and not the checks.
TEST_F(GameDataLoaderTest, TheShippedFilesAreSound) {
  ASSERT_TRUE(ShippedCars().ok()) << ShippedCars().error;
  ASSERT_TRUE(ShippedThemes().ok()) << ShippedThemes().error;
}

}  // namespace
}  // namespace rv::content
