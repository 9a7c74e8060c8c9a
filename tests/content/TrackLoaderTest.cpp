/*
 * Exercises reading a track from JSON, the wording of each rejection, and the search for the
 * folder holding the track files. `SoundTrack` builds one valid oval; the acceptance test compares
 * its loaded form with points taken from the same track's smoothed line, and the rejection test
 * spoils a new copy per case and compares the resulting error with the expected text. The oval's
 * distances, spacing and list sizes are tuned so that a case breaks the rule it names, so changing
 * a number there can shift which error is reported. The last tests work on paths, scratch folders
 * and the `RUSHVALE_GAME_DATA` environment variable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "ScratchFolder.h"
#include "content/TrackLoader.h"

namespace rv::content {
namespace {

using nlohmann::json;

// Formats a distance with one decimal, as the loader's messages show it, so 802.12 gives "802.1".
// Expected errors need this because the lap length comes from smoothing and can't be written down
// as a literal. `snprintf` cuts off and terminates text too long for the buffer.
std::string Tenth(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// A sound oval, 16 m wide: straights along x = 0 and x = -128 from z = -100 to 100, half circles of
// radius 64 at the ends, driven from the origin along +Z.
json SoundTrack() {
  // Points are appended in driving order, which matters because distances are counted along the
  // list from its first point. The result has 19 entries, index 0 at the origin and 18 at (0,
  // -50), and the cases below rely on those indices.
  json points = json::array();
  auto add = [&](double x, double z) { points.push_back({{"x", x}, {"z", z}}); };
  for (double z : {0.0, 50.0}) {
    add(0, z);
  }
  // Stops at 150 degrees: the point at 180 would be (-128, 100), which the next straight adds
  // itself, and a repeated point is rejected.
  for (int a = 0; a < 180; a += 30) {
    double r = a * 3.14159265358979 / 180.0;
    add(-64 + 64 * std::cos(r), 100 + 64 * std::sin(r));
  }
  for (double z : {100.0, 50.0, 0.0, -50.0}) {
    add(-128, z);
  }
  // Starts at 180 degrees, giving (-128, -100), which is why the straight before it ends at z =
  // -50. The last step is 330 degrees, and the loop back to the origin needs no closing point.
  for (int a = 180; a < 360; a += 30) {
    double r = a * 3.14159265358979 / 180.0;
    add(-64 + 64 * std::cos(r), -100 + 64 * std::sin(r));
  }
  add(0, -50);
  // Three round each half circle: the road never points more than about 50 degrees away from the
  // last checkpoint passed.
  json checkpoints = json::array();
  // The first bend runs from about 100 to 301 m and the second from about 501 to 703 m.
  // Checkpoints 50 m apart in a bend turn 50 / 64 radians, about 45 degrees, which stays under the
  // limit of 60. Removing or moving one can break that limit.
  for (double d : {60.0, 150.0, 200.0, 250.0, 420.0, 550.0, 600.0, 650.0, 740.0}) {
    checkpoints.push_back({{"distance", d}});
  }
  // At 420 m this is past half of the roughly 802 m lap, as a checkpoint that arms the finish line
  // must be.
  checkpoints[4]["crossed"] = true;
  json grid = json::array();
  // Slots stand at -8, -14, -20, -26, -32 and -38, alternating 3 m left and right. The back of the
  // grid at -38 is the bound that the reset distances are checked against.
  for (int k = 0; k < 6; ++k) {
    grid.push_back({{"distance", -8 - 6 * k}, {"lateral", k % 2 == 0 ? -3 : 3}});
  }
  // The JSON library turns a braced list into an object when its entries are all pairs that begin
  // with a string, and into an array otherwise. So `markers` becomes an array of numbers, and the
  // extra braces round `scenery` and `cameraPoints` make arrays of objects.
  return {{"name", "Test oval"},
          {"difficulty", 1},
          {"width", 16},
          {"barriers", true},
          {"centreLine", points},
          {"checkpoints", checkpoints},
          {"markers", {110, 310, 510}},
          {"markerReset", -44},
          {"checkpointReset", -47},
          {"grid", grid},
          {"cameraPoints",
           {{{"distance", 30}, {"lateral", 20}, {"height", 6}},
            {{"distance", 400}, {"lateral", -20}, {"height", 8}}}},
          {"scenery", {{{"kind", "tree"}, {"distance", 50}, {"lateral", 20}, {"every", 20}, {"to", 90}}}}};
}

// Whether `text` reads as `pattern` with each '#' in it standing for a number as the loader writes
// one ("74", "-38.0").
bool ReadsAs(const std::string& text, const std::string& pattern) {
  // Builds a regular expression one character at a time. "checkpoints[1]: #" becomes
  // `checkpoints\[1\]: -?[0-9]+(\.[0-9])?`, so one decimal at most is accepted.
  std::string expression;
  for (char c : pattern) {
    if (c == '#') {
      expression += "-?[0-9]+(\\.[0-9])?";
    } else {
      // Brackets, dots and parentheses occur in the messages and file paths, and unescaped they
      // would act as regex operators instead of matching themselves.
      if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) {
        expression += '\\';
      }
      expression += c;
    }
  }
  // `regex_match` has to cover the whole text, so anything extra before or after the expected
  // message fails.
  return std::regex_match(text, std::regex(expression));
}

// The base class supplies `Write`, which returns the path of the file it wrote, and the folder
// `dir_`.
class TrackLoaderTest : public test::ScratchFolderTest {};

// Loads the oval from a real file and follows each kind of entry into the layout, then parses a
// variant from text to compare the two ways of placing a checkpoint.
TEST_F(TrackLoaderTest, ASoundFileGivesItsLayout) {
  const std::filesystem::path file = Write("sound.json", SoundTrack().dump(2));
  const TrackLoadResult r = LoadTrack(file);
  ASSERT_TRUE(r.ok()) << r.error;
  const TrackLayout& t = r.track;
  EXPECT_EQ(t.name, "Test oval");
  EXPECT_EQ(t.difficulty, 1);
  EXPECT_EQ(t.roadWidth, 16.0f);
  // Two 200 m straights plus a full circle of radius 64 give about 802.1 m. The 2 m of slack is
  // for the smoothed curve, which need not follow the arcs exactly between control points.
  EXPECT_NEAR(t.lapLength, 400.0 + 2 * 3.14159265 * 64.0, 2.0);
  ASSERT_EQ(t.checkpoints.size(), 9u);
  EXPECT_TRUE(t.checkpoints[4].armsFinish);
  EXPECT_FALSE(t.checkpoints[3].armsFinish);
  // Positions come from distances along the smoothed line, which keeps close to the authored shape:
  // 60 m up the start straight, the grid and the resets behind the finish line.
  auto near = [](const glm::vec3& a, const glm::vec3& b, float within) {
    return glm::length(a - b) < within;
  };
  // The tight comparison shows that the loader places the checkpoint with the same lookup as
  // `PointAt`. The looser one below ties it to world coordinates, so an error shared by both
  // lookups would still show.
  EXPECT_TRUE(near(t.checkpoints[0].position, t.PointAt(60.0f), 1e-4f));
  EXPECT_TRUE(near(t.checkpoints[0].position, {0, 0, 60}, 0.5f));
  EXPECT_GT(t.checkpoints[0].forward.z, 0.99f);
  ASSERT_EQ(t.grid.size(), 6u);
  EXPECT_TRUE(near(t.grid[0], t.OffsetPointAt(-8.0f, -3.0f), 1e-4f));
  EXPECT_TRUE(near(t.grid[0], {-3, 0, -8}, 0.5f));  // left of the line, driving +Z
  // The last slot has k = 5, so -8 - 30 = -38 along the line and 3 m to the right, which is +X
  // when driving +Z.
  EXPECT_TRUE(near(t.grid[5], {3, 0, -38}, 0.5f));
  EXPECT_TRUE(near(t.checkpointReset, t.PointAt(-47.0f), 1e-4f));
  EXPECT_TRUE(near(t.markerReset, t.PointAt(-44.0f), 1e-4f));
  ASSERT_EQ(t.markers.size(), 3u);
  EXPECT_TRUE(near(t.markers[1], t.PointAt(310.0f), 1e-4f));
  ASSERT_EQ(t.cameraPoints.size(), 2u);
  // The camera stands at its side offset, raised by its height of 6, and looks at a point 1 m
  // above the centre line at the same distance.
  EXPECT_TRUE(near(t.cameraPoints[0].position, t.OffsetPointAt(30.0f, 20.0f) + glm::vec3(0, 6, 0), 1e-4f));
  EXPECT_TRUE(near(t.cameraPoints[0].lookAt, t.PointAt(30.0f) + glm::vec3(0, 1, 0), 1e-4f));
  // A row starts at its own distance and includes its end: 50, then steps of 20 up to `to` = 90.
  ASSERT_EQ(t.scenery.size(), 3u);  // at 50, 70 and 90
  EXPECT_TRUE(near(t.scenery[2].position, t.OffsetPointAt(90.0f, 20.0f), 1e-4f));
  EXPECT_EQ(t.scenery[2].kind, "tree");
  // The file gives no scale, so this is the default.
  EXPECT_EQ(t.scenery[0].scale, 1.0f);
  // A fraction places a checkpoint as its distance would.
  json byFraction = SoundTrack();
  // Replaces the whole entry instead of adding a key, because a checkpoint with both distance and
  // fraction is rejected. Dividing by the loaded lap length makes the fraction, about 0.249, stand
  // for 200 m again.
  byFraction["checkpoints"][2] = {{"fraction", 200.0 / t.lapLength}};
  const TrackLoadResult f = ParseTrack(byFraction.dump(), "fraction");
  ASSERT_TRUE(f.ok()) << f.error;
  EXPECT_LT(glm::length(f.track.checkpoints[2].position - t.checkpoints[2].position), 0.01f);
}

// Runs a table of single changes to the sound oval. Each must be refused with a message that
// starts with the file's path and names the field at fault.
TEST_F(TrackLoaderTest, EachMalformedFileNamesItsFieldAndFault) {
  // Parsed first for two reasons: the expected messages quote the lap length, and if the unchanged
  // oval were refused, the failures below would say nothing about their own changes.
  const TrackLoadResult base = ParseTrack(SoundTrack().dump(), "base");
  ASSERT_TRUE(base.ok()) << base.error;
  const double lap = base.track.lapLength;
  const std::string lapText = Tenth(lap);

  // One row of the table. `error` is compared exactly unless it holds a '#', which makes it a
  // pattern, or `prefixOnly` is set, which checks only the start. `prefixOnly` is looked at first,
  // so a '#' in such a row would be taken literally.
  struct Case {
    const char* label;
    std::function<void(json&)> change;
    std::string error;  // after "FILE: "; a '#' stands for any number
    bool prefixOnly = false;
  };
  // The oval's back straight with a jog inwards and out again, about 70 degrees each way.
  const json jog = {{{"x", -128}, {"z", 65}},
                    {{"x", -98}, {"z", 45}},
                    {{"x", -98}, {"z", 5}},
                    {{"x", -128}, {"z", -15}},
                    {{"x", -128}, {"z", -60}}};
  // Builds a checkpoint list with one arming entry. `crossed` must be repeated exactly among the
  // distances, since the match is by equality; a value not in the list would leave no checkpoint
  // arming the finish line.
  auto laidAt = [](std::initializer_list<double> distances, double crossed) {
    json list = json::array();
    for (double d : distances) {
      list.push_back({{"distance", d}});
      if (d == crossed) {
        list.back()["crossed"] = true;
      }
    }
    return list;
  };
  // Rows with `[&]` refer to `lap`, `jog` and `laidAt` above, so those must outlive the loop that
  // calls the changes.
  const Case cases[] = {
      {"unknown field", [](json& j) { j["colour"] = "red"; }, "colour: unknown field"},
      {"typo in a checkpoint", [](json& j) { j["checkpoints"][2]["crosed"] = true; },
       "checkpoints[2].crosed: unknown field"},
      {"no name", [](json& j) { j.erase("name"); }, "name: missing"},
      {"empty name", [](json& j) { j["name"] = ""; }, "name: must be a text of 1 to 64 characters"},
      {"difficulty not whole", [](json& j) { j["difficulty"] = 1.5; }, "difficulty: must be a whole number"},
      {"difficulty too high", [](json& j) { j["difficulty"] = 11; }, "difficulty: must be between 1 and 10"},
      {"width a string", [](json& j) { j["width"] = "wide"; }, "width: must be a number"},
      {"width too narrow", [](json& j) { j["width"] = 4; }, "width: must be between 8 and 30"},
      {"barriers not a flag", [](json& j) { j["barriers"] = 1; }, "barriers: must be true or false"},
      {"centre line not a list", [](json& j) { j["centreLine"] = json::object(); },
       "centreLine: must be a list"},
      {"three points",
       [](json& j) {
         // Three points spread round the oval, so they are well apart and only their number, one
         // below the minimum of 4, is wrong.
         j["centreLine"] = {j["centreLine"][0], j["centreLine"][4], j["centreLine"][9]};
       },
       "centreLine: must have between 4 and 400 entries (has 3)"},
      {"point without z", [](json& j) { j["centreLine"][2].erase("z"); }, "centreLine[2].z: missing"},
      {"point as a list",
       [](json& j) {
         j["centreLine"][2] = {1, 2};
       },
       "centreLine[2]: must be an object"},
      {"point far away", [](json& j) { j["centreLine"][2]["x"] = 6000; },
       "centreLine[2].x: must be between -5000 and 5000"},
      {"repeated point", [](json& j) { j["centreLine"][3] = j["centreLine"][2]; },
       "centreLine[3]: lies within 1 m of the point before it"},
      {"loop closed by hand", [](json& j) { j["centreLine"].push_back(j["centreLine"][0]); },
       "centreLine[19]: lies within 1 m of centreLine[0]: the loop closes by itself, so do not repeat the "
       "first point"},
      {"lap too short",
       [](json& j) {
         // A square with 40 m sides, about 160 m round. Four points is the smallest count
         // accepted, so the count rule passes and the lap length is what fails.
         j["centreLine"] = {
             {{"x", 0}, {"z", 0}}, {{"x", 0}, {"z", 40}}, {{"x", -40}, {"z", 40}}, {{"x", -40}, {"z", 0}}};
       },
       "centreLine: makes a lap of ", true},
      {"hairpin too tight for the width",
       [](json& j) {
         // Pulls the top of the first half circle from (-64, 164) in to (-40, 110), between
         // neighbours at z = 155, which forces a sharp dent. Where the bend is tightest depends on
         // the smoothing, so only the start of the message is compared.
         j["centreLine"][5] = {{"x", -40}, {"z", 110}};
       },
       "centreLine: bends too tightly near distance ", true},
      {"road runs into itself",
       [](json& j) {
         // A figure of eight: gentle everywhere, crossing itself at the finish line.
         j["centreLine"] = json::array();
         // Steps 0 and 12 both land on the origin, but half a lap apart in the list, so the rule
         // about neighbouring points does not catch them first.
         for (int i = 0; i < 24; ++i) {
           double t = i * 2 * 3.14159265358979 / 24;
           j["centreLine"].push_back({{"x", 200 * std::sin(t)}, {"z", 100 * std::sin(2 * t)}});
         }
       },
       "centreLine: the road runs into itself near distances ", true},
      {"seven checkpoints",
       [](json& j) {
         // Removes the higher index first. After erasing 7 the list would hold 8 entries and index
         // 8 would be out of range.
         j["checkpoints"].erase(8);
         j["checkpoints"].erase(7);
       },
       "checkpoints: must have between 8 and 32 entries (has 7)"},
      {"checkpoint off the lap", [&](json& j) { j["checkpoints"][4]["distance"] = lap + 5; },
       "checkpoints[4].distance: must be between 0 and the lap length " + lapText},
      {"checkpoint at the finish line", [](json& j) { j["checkpoints"][0]["distance"] = 0; },
       "checkpoints[0].distance: must be between 0 and the lap length " + lapText},
      {"checkpoint distance and fraction", [](json& j) { j["checkpoints"][4]["fraction"] = 0.5; },
       "checkpoints[4]: give either distance or fraction"},
      {"checkpoint fraction of one",
       [](json& j) {
         // Replaces the entry so that only the fraction is present; a fraction of exactly 1 would
         // be the finish line again, one lap on.
         j["checkpoints"][4] = {{"fraction", 1.0}};
       },
       "checkpoints[4].fraction: must be between 0 and 1"},
      {"checkpoints out of order", [](json& j) { j["checkpoints"][4]["distance"] = 200; },
       "checkpoints[4].distance: must be at least 10 m past checkpoints[3] at 250.0"},
      {"checkpoints on top of each other", [](json& j) { j["checkpoints"][4]["distance"] = 255; },
       "checkpoints[4].distance: must be at least 10 m past checkpoints[3] at 250.0"},
      {"crossed not a flag", [](json& j) { j["checkpoints"][5]["crossed"] = "yes"; },
       "checkpoints[5].crossed: must be true or false"},
      {"arming only early",
       [](json& j) {
         // Moves the flag from 420 m to 150 m. A checkpoint is still marked, but it lies before
         // half the lap at about 401 m, so it does not count.
         j["checkpoints"][4].erase("crossed");
         j["checkpoints"][1]["crossed"] = true;
       },
       "checkpoints: no checkpoint past half the lap (" + Tenth(lap * 0.5) +
           " m) arms the finish line; set \"crossed\" on one"},
      // The race compares the car's heading with the last checkpoint passed until the next one.
      {"two checkpoints half a bend apart", [](json& j) { j["checkpoints"].erase(2); },
       "checkpoints[1]: the road turns # degrees before checkpoints[2] (at 250.0 m); at most 60"},
      {"an S-bend that ends the way it began",
       [&](json& j) {
         // Rebuilds the line with the five jog points in place of entries 9, 10 and 11, the middle
         // of the back straight. That gives 19 - 3 + 5 = 21 points, and the bends at both ends
         // keep theirs.
         json line = json::array();
         for (std::size_t i = 0; i < j["centreLine"].size(); ++i) {
           if (i == 9) {
             line.insert(line.end(), jog.begin(), jog.end());
           } else if (i < 9 || i > 11) {
             line.push_back(j["centreLine"][i]);
           }
         }
         j["centreLine"] = line;
         // One checkpoint half way along the jog and the next on the straight after it: both face
         // the same way, but in between the road swings out the other way.
         j["checkpoints"] = laidAt({60, 150, 200, 250, 320, 338, 392, 494, 585, 635, 685, 775}, 494);
       },
       "checkpoints[6]: the road turns # degrees before checkpoints[7] (at # m); at most 60"},
      {"last checkpoint early in the final bend",
       [](json& j) {
         // Both stay in order and at least 10 m apart, but from 625 m the second bend still has
         // about 78 m to run. That is 78 / 64 radians, about 70 degrees, before the road reaches
         // the first checkpoint of the next lap.
         j["checkpoints"][7]["distance"] = 615;
         j["checkpoints"][8]["distance"] = 625;
       },
       "checkpoints[8]: the road turns # degrees before checkpoints[0] round through the finish line (at # "
       "m); at most 60"},
      {"grid pointing well away from the first checkpoint",
       [&](json& j) {
         // The road swings left, then right onto the grid; checkpoint 1 stands well into the first
         // bend. Every checkpoint keeps to the next, but on the grid the race compares with
         // checkpoint 1.
         j["centreLine"][18] = {{"x", -16}, {"z", -75}};
         j["centreLine"].push_back({{"x", 0}, {"z", -45}});
         // The first checkpoint at 170 m is about 70 m into the first bend, so the road there
         // already points some 63 degrees away from the start straight. The others stay close
         // enough together in the bends to keep to their own limit.
         j["checkpoints"] = laidAt({170, 200, 250, 300, 420, 550, 600, 650, 675, 699}, 420);
       },
       "checkpoints[0]: the road turns # degrees from its direction between the back of the grid and it (at "
       "-38.0 m); at most 60"},
      {"five grid slots", [](json& j) { j["grid"].erase(5); }, "grid: must have 6 entries (has 5)"},
      {"grid ahead of the line", [](json& j) { j["grid"][2]["distance"] = 5; },
       "grid[2].distance: must be behind the finish line: between -" + Tenth(lap * 0.5) + " and 0"},
      {"grid off the road", [](json& j) { j["grid"][3]["lateral"] = 9; },
       "grid[3].lateral: must be between -6.5 and 6.5"},
      {"grid out of order", [](json& j) { j["grid"][3]["distance"] = -10; },
       "grid[3].distance: must not stand ahead of grid[2]: the pole slot comes first"},
      {"two cars in one slot", [](json& j) { j["grid"][1] = j["grid"][0]; },
       "grid[1]: stands within 4.5 m of grid[0]"},
      {"grid in a bend",
       [](json& j) {
         // Moves the slots to -130 through -160, about 672 down to 642 m along the lap and so
         // inside the second bend. Their order, 6 m steps and side offsets stay valid, which
         // leaves the bend as the only fault.
         for (int k = 0; k < 6; ++k) {
           j["grid"][k]["distance"] = -130 - 6 * k;
         }
       },
       "grid[0].distance: the road turns ", true},
      {"reset in front of the grid", [](json& j) { j["markerReset"] = -20; },
       "markerReset: must lie between the last checkpoint at 740.0 and the back of the grid at " +
           Tenth(lap - 38) + " (counting back from the finish line: " + Tenth(740 - lap) + " to -38.0)"},
      {"reset before the last checkpoint", [](json& j) { j["checkpointReset"] = 700; },
       "checkpointReset: must lie between the last checkpoint at 740.0 and the back of the grid at " +
           Tenth(lap - 38) + " (counting back from the finish line: " + Tenth(740 - lap) + " to -38.0)"},
      {"reset off the lap", [](json& j) { j["checkpointReset"] = -5000; },
       "checkpointReset: must be between -" + lapText + " and the lap length " + lapText},
      {"marker after its reset", [&](json& j) { j["markers"][1] = lap - 20; },
       "markers[1]: must be between 0 and the marker reset at " + Tenth(lap - 44)},
      {"marker not a number", [](json& j) { j["markers"][0] = "110"; }, "markers[0]: must be a number"},
      {"one camera point", [](json& j) { j["cameraPoints"].erase(1); },
       "cameraPoints: must have between 2 and 32 entries (has 1)"},
      {"camera underground", [](json& j) { j["cameraPoints"][0]["height"] = 0; },
       "cameraPoints[0].height: must be between 1 and 100"},
      {"unknown scenery", [](json& j) { j["scenery"][0]["kind"] = "castle"; },
       "scenery[0].kind: \"castle\" is not one of tree, pine, rock, house, grandstand, tyres, cone, sign"},
      {"row without an end", [](json& j) { j["scenery"][0].erase("to"); },
       "scenery[0]: give both every and to, or neither"},
      {"tree on the road", [](json& j) { j["scenery"][0]["lateral"] = 3; },
       "scenery[0]: the tree at distance 50.0 stands on the road or its verge (3.0 m from the centre line "
       "near "
       "distance 50.0; keep it 10.0 m or more away)"},
      {"tree across the oval on the far straight",
       [](json& j) {
         // 128 m left of the start straight is x = -128, right on the opposite straight. This
         // shows that clearance is measured against the whole lap and not just the road at the
         // object's own distance.
         j["scenery"][0] = {{"kind", "tree"}, {"distance", 50}, {"lateral", -128}};
       },
       "scenery[0]: the tree at distance 50.0 stands on the road or its verge (0.0 m from the centre line "
       "near "
       "distance ",
       true},
      {"top level a list", [](json& j) { j = json::array(); }, "(top level): must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new oval per case, so that changes do not add up from one row to the next.
    json j = SoundTrack();
    c.change(j);
    const std::filesystem::path file = Write("level3.json", j.dump(2));
    const TrackLoadResult r = LoadTrack(file);
    const std::string want = file.string() + ": " + c.error;
    // `substr` from 0 gives the whole error when it is shorter than `want`, so a message that is
    // too short fails the comparison instead of throwing.
    if (c.prefixOnly) {
      EXPECT_EQ(r.error.substr(0, want.size()), want) << r.error;
    } else if (want.find('#') != std::string::npos) {
      EXPECT_TRUE(ReadsAs(r.error, want)) << r.error << "\n  does not read as\n" << want;
    } else {
      EXPECT_EQ(r.error, want);
    }
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.track.checkpoints.empty()) << "a rejected track must not be half filled";
  }
}

// Covers files that fail before any track field is looked at: absent, a folder, cut short, holding
// a number out of range, or empty.
TEST_F(TrackLoaderTest, UnreadableFilesAreNamed) {
  const std::filesystem::path missing = dir_ / "level11.json";
  EXPECT_EQ(LoadTrack(missing).error, missing.string() + ": file: does not exist");
  // A folder with a track file's name exists on disk, so this gets past the existence check and
  // has to fail on the kind of entry.
  std::filesystem::create_directories(dir_ / "level4.json");
  EXPECT_EQ(LoadTrack(dir_ / "level4.json").error,
            (dir_ / "level4.json").string() + ": file: is not a regular file");
  const std::filesystem::path cut = Write("cut.json", "{\"name\": ");
  const std::string cutError = LoadTrack(cut).error;
  // `rfind` with start 0 can match only at the beginning, so this tests a prefix and leaves the
  // rest of the library's message open. The text has 9 characters, so the parser meets the end of
  // input at column 10.
  EXPECT_EQ(cutError.rfind(cut.string() + ": file: not valid JSON: parse error at line 1, column 10", 0), 0u)
      << cutError;
  // Too large for a double: the JSON library refuses it with an exception of another kind.
  const std::filesystem::path huge = Write("huge.json", "{\"name\": \"x\", \"width\": 1e999}");
  EXPECT_EQ(LoadTrack(huge).error, huge.string() + ": file: not valid JSON: number overflow parsing '1e999'");
  EXPECT_EQ(LoadTrack(Write("empty.json", ""))
                .error.rfind((dir_ / "empty.json").string() + ": file: not valid JSON", 0),
            0u);
}

TEST_F(TrackLoaderTest, TrackFilesAreNamedByLevel) {
  // Nothing is created on disk for this path; the test concerns only how the name is put together.
  EXPECT_EQ(TrackFile("/games/rushvale/data", 7),
            std::filesystem::path("/games/rushvale/data/tracks/level7.json"));
}

// Adds candidates from the weakest to the strongest and keeps the earlier ones, so each new folder
// has to win against those already there. Creating them in another order would hide the weaker
// ones.
TEST_F(TrackLoaderTest, DataDirectoryIsFoundInOrder) {
  // Makes a folder that counts as game data, which takes a `tracks` subfolder, even an empty one.
  auto withTracks = [&](const std::string& name) {
    std::filesystem::path d = dir_ / name;
    std::filesystem::create_directories(d / "tracks");
    return d;
  };
  const std::filesystem::path exeDir = dir_ / "bin";
  const std::filesystem::path share = "../share/rushvale";
  std::filesystem::create_directories(exeDir);

  // Installed: the share folder relative to the program, wherever the prefix was moved.
  const std::filesystem::path installed = withTracks("share/rushvale");
  // `share` is relative to the program's folder, so `bin/../share/rushvale` has to come back as
  // `share/rushvale`: path equality compares the names as written and does not resolve the "..".
  EXPECT_EQ(FindDataDirectoryAmong(nullptr, exeDir, share).path, installed);
  // An empty setting is treated like an unset one, so the search goes on to the other places.
  EXPECT_EQ(FindDataDirectoryAmong("", exeDir, share).path, installed);
  // A build tree's data one folder up (the test programs) wins over an installed copy ...
  const std::filesystem::path up = withTracks("data");
  EXPECT_EQ(FindDataDirectoryAmong(nullptr, exeDir, share).path, up);
  // ... and data right beside the program wins over both.
  const std::filesystem::path beside = withTracks("bin/data");
  EXPECT_EQ(FindDataDirectoryAmong(nullptr, exeDir, share).path, beside);
  // The environment wins over everything.
  const std::filesystem::path chosen = withTracks("chosen");
  EXPECT_EQ(FindDataDirectoryAmong(chosen.c_str(), exeDir, share).path, chosen);

  // A folder without tracks/ does not count, and a wrong setting is not quietly passed over.
  std::filesystem::create_directories(dir_ / "empty");
  // The folders beside and above the program still exist here, so falling back to them would
  // succeed. The error shows that a setting without `tracks` ends the search.
  DataDirectoryResult wrong = FindDataDirectoryAmong((dir_ / "empty").c_str(), exeDir, share);
  EXPECT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error, "RUSHVALE_GAME_DATA=" + (dir_ / "empty").string() + ": no tracks folder there");
  // From `x/y` the search reaches `x/y/data`, `x/data` and the share folder. The valid `data`
  // folder made earlier is two levels up, which is out of reach.
  DataDirectoryResult none = FindDataDirectoryAmong(nullptr, dir_ / "x/y", share);
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(none.error, "no game data (a folder holding tracks/) found; looked in " +
                            (dir_ / "x/y/data").string() + ", " + (dir_ / "x/data").string() + ", " +
                            (dir_ / "x/share/rushvale").string());
}

// Uses the real search with the variable unset, so it depends on where the test program runs and
// on the shipped files being found from there. It then points the variable at the scratch folder,
// which has no tracks.
TEST_F(TrackLoaderTest, TheGameFindsItsShippedTracks) {
  const char* before = std::getenv("RUSHVALE_GAME_DATA");
  // Copies the text because changing the environment may invalidate the pointer from `getenv`.
  // Later, `before` is only compared with null.
  const std::string saved = before != nullptr ? before : "";
  ::unsetenv("RUSHVALE_GAME_DATA");
  DataDirectoryResult found = FindDataDirectory();
  ASSERT_TRUE(found.ok()) << found.error;
  // The first and last levels stand for the full range that `kTrackCount` promises.
  EXPECT_TRUE(std::filesystem::is_regular_file(TrackFile(found.path, 1)));
  EXPECT_TRUE(std::filesystem::is_regular_file(TrackFile(found.path, kTrackCount)));

  ::setenv("RUSHVALE_GAME_DATA", dir_.c_str(), 1);
  EXPECT_FALSE(FindDataDirectory().ok());
  // An unset variable and an empty one both leave `saved` empty, so the null check decides whether
  // to set it again or remove it. The environment belongs to the whole process and would otherwise
  // carry the scratch path into later tests.
  if (before != nullptr) {
    ::setenv("RUSHVALE_GAME_DATA", saved.c_str(), 1);
  } else {
    ::unsetenv("RUSHVALE_GAME_DATA");
  }
}

}  // namespace
}  // namespace rv::content
