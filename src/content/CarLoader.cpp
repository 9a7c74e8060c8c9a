/*
 * Turns the JSON of the cars file into a CarSetResult, checking each field as it is read. The
 * readers stop at the first bad field by throwing a Failure, which FromJson turns into a result
 * holding just an error, so a half-read set never reaches a caller. The pace ladder has to be read
 * before the garage, whose handling is worked out from it. Opponents keep their distance below the
 * best and their weight instead, with the best rung per level and the difficulty shifts stored
 * beside them. ShippedCars does the whole load once and hands out that same result from then on.
 */
#include "content/CarLoader.h"

#include <algorithm>
#include <utility>

#include "content/JsonChecks.h"

namespace rv::content {

namespace {

using namespace json_checks;

constexpr std::size_t kMaxNameLength = 32;
constexpr double kMaxRung = 12.0;
constexpr int kMaxPrice = 1000000;
// A count set against positions from 0: cars 0 and 1 are owned, and car 2 is the first with a
// price.
constexpr std::size_t kOwnedFromStart = 2;

// The match is exact, so "Closed" is refused. Fail throws, which is why no return follows it at
// the end.
CarStyle StyleAt(const json& v, const std::string& path) {
  if (!v.is_string()) {
    Fail(path, "must be a string");
  }
  const std::string style = v.get<std::string>();
  if (style == "closed") {
    return CarStyle::Closed;
  }
  if (style == "pickup") {
    return CarStyle::Pickup;
  }
  if (style == "buggy") {
    return CarStyle::Buggy;
  }
  Fail(path, "\"" + style + "\" is not one of closed, pickup, buggy");
}

CarLook ReadLook(const json& v, const std::string& path) {
  const json& l = ObjectAt(v, path);
  OnlyFields(l, path,
             {"body", "style", "paint", "length", "width", "clearance", "noseHeight", "bonnetHeight",
              "deckHeight", "tailHeight", "screenBase", "roofFront", "roofRear", "tailBase", "roofHeight",
              "roofInset", "wing", "scoop"});
  CarLook look;
  CarShape& s = look.shape;
  s.name = Text(Required(l, path, "body"), Key(path, "body"), kMaxNameLength);
  s.style = StyleAt(Required(l, path, "style"), Key(path, "style"));
  look.paint = ColourAt(Required(l, path, "paint"), Key(path, "paint"));
  s.length = RequiredNumberIn(l, path, "length", 2.5, 6.0);
  s.width = RequiredNumberIn(l, path, "width", 1.2, 2.5);
  // Clearance and roof height come before the four body heights, which take their limits from
  // both.
  s.clearance = RequiredNumberIn(l, path, "clearance", 0.05, 0.6);
  s.roofHeight = RequiredNumberIn(l, path, "roofHeight", 0.5, 3.0);
  // The body's top line stands clear of its underside and under the roof, or the mesh folds over.
  auto height = [&](const char* key) {
    // With a clearance of 0.2 and a roof at 1.4, each of these heights must lie between 0.3 and
    // 1.4.
    return RequiredNumberIn(l, path, key, s.clearance + 0.1, s.roofHeight);
  };
  s.noseHeight = height("noseHeight");
  s.bonnetHeight = height("bonnetHeight");
  s.deckHeight = height("deckHeight");
  s.tailHeight = height("tailHeight");
  // The cabin's points from the front back, each on the car and none ahead of the one before.
  const double half = s.length * 0.5;
  // Positions count from the middle of the car, forward positive: a car 4 m long runs from -2 to
  // 2. With screenBase at 0.6, a roofFront of 0.2 passes, and a roofRear of 0.3 is then refused
  // for standing ahead of it. Equal positions are allowed. Each call needs the value read just
  // before it, so the order of the calls matters.
  auto behind = [&](const char* key, const char* ahead, float aheadAt) {
    const float at = RequiredNumberIn(l, path, key, -half, half);
    if (at > aheadAt) {
      Fail(Key(path, key), "must not stand ahead of " + std::string(ahead) + " (" + Num(aheadAt) + ")");
    }
    return at;
  };
  s.screenBase = RequiredNumberIn(l, path, "screenBase", -half, half);
  s.roofFront = behind("roofFront", "screenBase", s.screenBase);
  s.roofRear = behind("roofRear", "roofFront", s.roofFront);
  s.tailBase = behind("tailBase", "roofRear", s.roofRear);
  s.roofInset = RequiredNumberIn(l, path, "roofInset", 0.0, 0.6);
  s.wing = RequiredNumberIn(l, path, "wing", 0.0, 0.6);
  s.scoop = RequiredNumberIn(l, path, "scoop", 0.0, 0.3);
  return look;
}

// The steps per rung may be 0 but never negative, so a higher rung is never worse than a lower
// one. ReadGarage leans on this when it compares cars by rung alone.
PaceLadder ReadLadder(const json& root) {
  const std::string path = "paceLadder";
  const json& l = ObjectAt(Required(root, "", "paceLadder"), path);
  OnlyFields(l, path,
             {"topSpeed", "topSpeedPerRung", "acceleration", "accelerationPerRung", "grip", "gripPerRung",
              "steerAngle"});
  PaceLadder ladder;
  ladder.topSpeed = RequiredNumberIn(l, path, "topSpeed", 20.0, 120.0);
  ladder.topSpeedPerRung = RequiredNumberIn(l, path, "topSpeedPerRung", 0.0, 10.0);
  ladder.acceleration = RequiredNumberIn(l, path, "acceleration", 2.0, 20.0);
  ladder.accelerationPerRung = RequiredNumberIn(l, path, "accelerationPerRung", 0.0, 2.0);
  ladder.grip = RequiredNumberIn(l, path, "grip", 0.5, 3.0);
  ladder.gripPerRung = RequiredNumberIn(l, path, "gripPerRung", 0.0, 0.3);
  ladder.steerAngle = RequiredNumberIn(l, path, "steerAngle", 10.0, 60.0);
  return ladder;
}

// Needs `set.ladder` filled already: with an empty ladder each car would get a top speed, pull and
// grip of 0.
void ReadGarage(const json& root, CarSetResult& set) {
  const json& list = ListAt(Required(root, "", "cars"), "cars", set.garage.size(), set.garage.size());
  // Kept only to compare each car with the one before; the set itself stores the handling worked
  // out from the rung.
  std::array<float, 6> rungs{};
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::string path = Item("cars", k);
    const json& c = ObjectAt(list[k], path);
    OnlyFields(c, path, {"name", "price", "handling", "look"});
    set.garage[k].name = Text(Required(c, path, "name"), Key(path, "name"), kMaxNameLength);
    for (std::size_t j = 0; j < k; ++j) {
      if (set.garage[j].name == set.garage[k].name) {
        // The name is the car's id in the saved progress (its paint): two cars would share one.
        Fail(Key(path, "name"), "\"" + set.garage[k].name + "\" is already the name of " + Item("cars", j));
      }
    }
    // The garage never sells the first two cars: every player has them from the first start.
    const bool owned = k < kOwnedFromStart;
    // The field itself is refused here, even with a price of 0.
    if (owned && Optional(c, "price") != nullptr) {
      Fail(Key(path, "price"), "every player has this car from the start: it has no price");
    }
    // A price in the file starts at 1, so a 0 in the set can only mean a car owned from the start.
    set.prices[k] = owned ? 0 : WholeNumberIn(Required(c, path, "price"), Key(path, "price"), 1, kMaxPrice);
    const std::string hPath = Key(path, "handling");
    const json& h = ObjectAt(Required(c, path, "handling"), hPath);
    OnlyFields(h, hPath, {"rung", "mass"});
    rungs[k] = RequiredNumberIn(h, hPath, "rung", 0.0, kMaxRung);
    // An equal rung is refused too: after a car on rung 3, another 3 fails and 3.5 passes.
    if (k > 0 && rungs[k] <= rungs[k - 1]) {
      // The garage's order is its price order: a dearer car that drove no better would cheat the player.
      Fail(Key(hPath, "rung"), "must be above " + Item("cars", k - 1) + "'s (" + Num(rungs[k - 1]) +
                                   "): each garage car is quicker than the one before");
    }
    const float rung = rungs[k];
    set.garage[k].handling = set.ladder.At(rung, RequiredNumberIn(h, hPath, "mass", 500.0, 3000.0));
    set.garageLooks[k] = ReadLook(Required(c, path, "look"), Key(path, "look"));
  }
}

// No handling is worked out here, because an opponent's rung depends on the level and difficulty.
// On a level whose best rung is 6, an entry 1.5 below the best stands on 4.5.
void ReadOpponents(const json& root, CarSetResult& set) {
  const json& list =
      ListAt(Required(root, "", "opponents"), "opponents", set.opponents.size(), set.opponents.size());
  for (std::size_t n = 0; n < list.size(); ++n) {
    const std::string path = Item("opponents", n);
    const json& o = ObjectAt(list[n], path);
    OnlyFields(o, path, {"name", "handling", "look"});
    OpponentEntry& entry = set.opponents[n];
    entry.name = Text(Required(o, path, "name"), Key(path, "name"), kMaxNameLength);
    const std::string hPath = Key(path, "handling");
    const json& h = ObjectAt(Required(o, path, "handling"), hPath);
    OnlyFields(h, hPath, {"rungsBelowBest", "mass"});
    entry.rungsBelowBest = RequiredNumberIn(h, hPath, "rungsBelowBest", 0.0, kMaxRung);
    entry.mass = RequiredNumberIn(h, hPath, "mass", 500.0, 3000.0);
    entry.look = ReadLook(Required(o, path, "look"), Key(path, "look"));
  }
}

// Keys count from 1 and the array from 0, so "level1" fills slot 0. A level may have a lower best
// rung than the one before it.
void ReadOpponentBestRung(const json& root, CarSetResult& set) {
  const std::string path = "opponentBestRung";
  const json& levels = ObjectAt(Required(root, "", "opponentBestRung"), path);
  OnlyLevelFields(levels, path, kTrackCount);
  for (int level = 1; level <= kTrackCount; ++level) {
    const std::string key = "level" + std::to_string(level);
    set.opponentBestRung[static_cast<std::size_t>(level - 1)] =
        RequiredNumberIn(levels, path, key.c_str(), 0.0, kMaxRung);
  }
}

// The two ranges meet at 0, so Easy can never raise the field nor Hard lower it; a 0 leaves that
// difficulty the same as Normal.
void ReadDifficultyRungs(const json& root, CarSetResult& set) {
  const std::string path = "difficultyRungs";
  const json& d = ObjectAt(Required(root, "", "difficultyRungs"), path);
  OnlyFields(d, path, {"easy", "hard"});
  set.easyRungs = RequiredNumberIn(d, path, "easy", -6.0, 0.0);
  set.hardRungs = RequiredNumberIn(d, path, "hard", 0.0, 6.0);
}

CarSetResult FromJson(const json& top, const std::string& source) {
  CarSetResult set;
  try {
    const json& root = ObjectAt(top, "");
    OnlyFields(root, "", {"paceLadder", "cars", "opponents", "opponentBestRung", "difficultyRungs"});
    set.ladder = ReadLadder(root);
    ReadGarage(root, set);
    ReadOpponents(root, set);
    ReadOpponentBestRung(root, set);
    ReadDifficultyRungs(root, set);
  } catch (const Failure& f) {
    // A fresh result, since `set` may already hold cars read before the bad field.
    CarSetResult failed;
    failed.error = source + ": " + f.field + ": " + f.what;
    return failed;
  }
  return set;
}

}  // namespace

// Rung 1 is the base, so the steps are counted from there: with a top speed of 40 and 2 per rung,
// rung 3.5 gives 40 + 2 * 2.5 = 45, and rung 0 gives 38. Nothing is clamped. Whatever the ladder
// does not set keeps its value from the defaults.
CarHandling PaceLadder::At(float rung, float mass) const {
  const float step = rung - 1.0f;
  CarHandling h = CarHandling::Defaults();
  h.mass = mass;
  h.topSpeed = topSpeed + topSpeedPerRung * step;
  h.acceleration = acceleration + accelerationPerRung * step;
  h.grip = grip + gripPerRung * step;
  h.steerAngle = steerAngle;
  return h;
}

// A syntax error is passed on as the parser worded it; only field errors get the `source` prefix
// from FromJson.
CarSetResult ParseCars(std::string_view text, const std::string& source) {
  JsonFile file = ParseJsonText(text, source);
  if (!file.error.empty()) {
    CarSetResult failed;
    failed.error = file.error;
    return failed;
  }
  return FromJson(file.root, source);
}

CarSetResult LoadCars(const std::filesystem::path& file) {
  JsonFile read = ReadJsonFile(file);
  if (!read.error.empty()) {
    CarSetResult failed;
    failed.error = read.error;
    return failed;
  }
  return FromJson(read.root, file.string());
}

std::filesystem::path CarsFile(const std::filesystem::path& dataDir) {
  return dataDir / "cars.json";
}

const CarSetResult& ShippedCars() {
  // The static is filled on the first call, and threads calling at the same moment wait for it. A
  // failed load is kept as well: later calls return the same error without trying again, so a file
  // mended during the run is not noticed. The reference stays good until the program exits.
  static const CarSetResult shipped = [] {
    DataDirectoryResult data = FindDataDirectory();
    if (!data.ok()) {
      CarSetResult failed;
      failed.error = data.error;
      return failed;
    }
    return LoadCars(CarsFile(data.path));
  }();
  return shipped;
}

}  // namespace rv::content
