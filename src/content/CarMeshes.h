#pragma once

#include <array>
#include <cstddef>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/physics/CarHandling.h"
#include "platform/render/Mesh.h"

namespace rv {
class GameObject;
class World;
}  // namespace rv

namespace rv::content {

/// How the body is built above the floor pan.
enum class CarStyle {
  Closed,  ///< a cabin on the body: hatchbacks, sports cars, GTs
  Pickup,  ///< a cab in front of an open bed
  Buggy,   ///< an open tub under a roll cage
};

/// The outline of one car body, in metres in the car's axes (+X right, +Y up, +Z forward, origin at the
/// physics body's origin). Heights are above the ground under the car standing on its springs; lengths
/// along Z are from the middle of the car. All six garage cars and the five opponents are made of these
/// few numbers (data/cars.json), so a new car is a new entry there.
struct CarShape {
  std::string name;
  CarStyle style = CarStyle::Closed;
  float length = 4.2f;
  float width = 1.8f;
  /// Underside of the body above the ground.
  float clearance = 0.26f;
  /// Top of the body (bonnet and boot line) at the front bumper, over the front axle, over the rear axle
  /// and at the rear bumper.
  float noseHeight = 0.78f;
  float bonnetHeight = 0.92f;
  float deckHeight = 0.95f;
  float tailHeight = 0.9f;
  /// Cabin: where the windscreen meets the bonnet, where the roof begins and ends, and where the rear
  /// window (or the cab's back) meets the body; the roof's height and its narrowing on each side.
  float screenBase = 0.55f;
  float roofFront = -0.15f;
  float roofRear = -1.05f;
  float tailBase = -1.55f;
  float roofHeight = 1.36f;
  float roofInset = 0.16f;
  /// Height of the rear wing above the tail (0: none), and of the scoop on the bonnet (0: none).
  float wing = 0.0f;
  float scoop = 0.0f;

  bool operator==(const CarShape&) const = default;
};

/// A car's shape and the paint it wears unless the player chose another.
struct CarLook {
  CarShape shape;
  Color paint;
};

/// The six garage cars (data/cars.json), in garage order, told apart by their shape and paint: a hatchback, a
/// wedge, a buggy, a muscle car, a pickup and a long GT.
const std::array<CarLook, 6>& GarageCarLooks();
/// The five opponents in slot order: the same kinds of body in other proportions and colours.
const std::array<CarLook, 5>& OpponentCarLooks();

/// Sub-meshes of a car body, and so the materials of its renderer, in this order.
enum CarSubMesh : std::size_t {
  kCarPaint = 0,
  kCarGlass,
  kCarTrim,
  kCarHeadlights,
  kCarTaillights,
  kCarSubMeshes
};

/// The body of that shape (without wheels), shared by every car of that shape: paint, glass, trim,
/// headlights, tail lights. Flat-shaded, every part a closed surface facing out.
std::shared_ptr<const Mesh> CarBodyMesh(const CarShape& shape);
/// A wheel lying along X, centred on the origin: tyre (sub-mesh 0) and hub (sub-mesh 1), shared.
std::shared_ptr<const Mesh> WheelMesh(float radius, float width);

/// Where the ground is below a car's origin, and where each wheel's centre is, when the car of that
/// handling stands still on its springs (front left, front right, rear left, rear right).
float GroundBelowCar(const CarHandling& handling);
glm::vec3 WheelRestPosition(const CarHandling& handling, int wheel);

/// Names of the visual children a car gets.
inline constexpr std::string_view kCarBodyName = "Body";
inline constexpr std::string_view kCarCameraMountName = "cameraInPlayer";
inline constexpr std::array<std::string_view, 4> kWheelNames = {"Wheel-FL", "Wheel-FR", "Wheel-RL",
                                                                "Wheel-RR"};
/// The roof camera's place on the car: above the roof of every body, a little behind the middle,
/// looking ahead.
inline constexpr glm::vec3 kCarCameraMount{0.0f, 1.4f, -0.3f};
/// Metres from the highest point of a body up to its roof camera, at least.
inline constexpr float kCameraMountClearance = 0.25f;
/// Within this many metres ahead of the roof camera, the body stays lower than this slope (tan 32
/// degrees, a little more than half the view's 60) below it: out of the picture.
inline constexpr float kCameraMountLookReach = 1.2f;
inline constexpr float kCameraMountLookDown = 0.63f;
/// Where the roof camera of a body of that shape sits: kCarCameraMount, raised over a body that
/// reaches higher (the buggy's roll cage) so that the camera is never inside it.
glm::vec3 CameraMountFor(const CarShape& shape);

/// Dresses `car` with a body of that shape painted `paint` (a material of its own, entry 0 of the
/// renderer, so a paint change alters this car only), four wheels at the wheel positions of its
/// CarController (default handling without one; the controller, if any, then poses them every step)
/// and the roof camera mount "cameraInPlayer". Returns the "Body" object. Dressing a car again replaces
/// what the last call made.
GameObject* AddCarBody(World& world, GameObject& car, const CarShape& shape, Color paint);
GameObject* AddCarBody(World& world, GameObject& car, const CarLook& look);

}  // namespace rv::content
