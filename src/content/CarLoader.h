#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/CarMeshes.h"
#include "content/CarModels.h"
#include "content/TrackLoader.h"
#include "platform/physics/CarHandling.h"

namespace rv::content {

/// The ladder of pace every car stands on: rung 1 is the first garage car. Lap time is set mostly by
/// cornering speed (the root of the grip) and partly by the straights, so each rung adds the same
/// top speed, pull and grip (about 3 % off a lap), and a car's handling is its rung and its weight;
/// weight only says how a car takes a knock.
struct PaceLadder {
  /// At rung 1, and what each rung adds.
  float topSpeed = 0.0f;
  float topSpeedPerRung = 0.0f;
  float acceleration = 0.0f;
  float accelerationPerRung = 0.0f;
  float grip = 0.0f;
  float gripPerRung = 0.0f;
  /// Every rung alike.
  float steerAngle = 0.0f;

  /// A car on that rung (fractions lie between rungs) weighing `mass` kg.
  CarHandling At(float rung, float mass) const;
};

/// One of the five opponents: what it is called on the board, its look, its weight and how far it
/// stands below the best of the field on the ladder.
struct OpponentEntry {
  std::string name;
  CarLook look;
  float mass = 0.0f;
  float rungsBelowBest = 0.0f;
};

/// Every car of the game, read from data/cars.json. `error` is empty when the file was sound;
/// otherwise it reads "FILE: FIELD: what is wrong" and nothing else may be used.
struct CarSetResult {
  PaceLadder ladder;
  /// The six garage cars in garage order (position 1 first), their looks and coin prices (0 for
  /// the first two, which every player has from the first start).
  std::array<CarModel, 6> garage;
  std::array<CarLook, 6> garageLooks;
  std::array<int, 6> prices{};
  std::array<OpponentEntry, 5> opponents;
  /// Where the strongest opponent stands on the ladder on each level, level 1 first.
  std::array<float, kTrackCount> opponentBestRung{};
  /// How far the best opponent moves on the ladder on every level at Easy (down, 0 or less) and
  /// at Hard (up, 0 or more); Normal is `opponentBestRung` as it is.
  float easyRungs = 0.0f;
  float hardRungs = 0.0f;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// The cars file is one JSON object; every field is required and unknown ones are refused.
///   "paceLadder": {"topSpeed" (m/s), "topSpeedPerRung", "acceleration" (m/s^2),
///       "accelerationPerRung", "grip", "gripPerRung", "steerAngle" (degrees)}
///   "cars": six garage cars in garage order, each {"name", "price" (coins; not on the first two),
///       "handling": {"rung" (each car above the one before), "mass" (kg)}, "look"}
///   "opponents": five, strongest first, each {"name", "handling": {"rungsBelowBest", "mass"}, "look"}
///   "opponentBestRung": {"level1": rung, ... "level10": rung}
///   "difficultyRungs": {"easy": rungs (-6 to 0), "hard": rungs (0 to 6)}: how far Easy and Hard
///       move the field on every level
/// A look is {"body" (the body's name), "style" ("closed", "pickup" or "buggy"), "paint" ([red,
/// green, blue], the colour it wears unless the player chose another), and in metres "length",
/// "width", "clearance", "noseHeight", "bonnetHeight", "deckHeight", "tailHeight", "screenBase",
/// "roofFront", "roofRear", "tailBase", "roofHeight", "roofInset", "wing", "scoop"} (CarShape says
/// what each is). The body's heights stand above its clearance and below its roof, and the cabin's
/// points run tailBase, roofRear, roofFront, screenBase from back to front, on the car.
CarSetResult LoadCars(const std::filesystem::path& file);
/// The same for JSON text in memory; `source` stands in for the file name in errors.
CarSetResult ParseCars(std::string_view text, const std::string& source);
/// `dataDir`/cars.json.
std::filesystem::path CarsFile(const std::filesystem::path& dataDir);

/// The game's cars, read from the game data folder the first time they are asked for and kept for
/// the run. The start-up asks first and refuses to run on an error, so a scene never meets one.
const CarSetResult& ShippedCars();

}  // namespace rv::content
