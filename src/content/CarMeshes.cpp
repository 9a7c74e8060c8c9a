#include "content/CarMeshes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "content/CarLoader.h"
#include "content/MeshBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/CarController.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace rv::content {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kWheelWidth = 0.26f;

// Sub-mesh of each side face of the body's main tube, by edge of its ring (see BodyRing): the two sill
// bands and the underside are black plastic, the rest is paint.
std::size_t BodyFace(std::size_t /*section*/, std::size_t edge) {
  return edge == 0 || edge == 6 || edge == 7 ? kCarTrim : kCarPaint;
}

// A station of the main tube: where along the car, the top of the body there and how much of the full
// width the ring keeps (the bumpers' faces are a little narrower, which rounds the corners).
struct Station {
  float z;
  float top;
  float widthShare;
  float lift;  // the underside rises this much toward the bumpers
};

// The body's cross-section at a station: eight points, starting bottom left and going up the left side,
// over the top and down the right side (clockwise seen from behind the car).
std::vector<glm::vec3> BodyRing(const CarShape& s, const Station& st, float ground) {
  const float half = s.width * 0.5f * st.widthShare;
  const float bottom = ground + s.clearance + st.lift;
  const float top = ground + st.top;
  const float sill = bottom + std::min(0.12f, (top - bottom) * 0.3f);
  const float waist = bottom + (top - bottom) * 0.55f;
  const float z = st.z;
  return {{-(half - 0.12f), bottom, z}, {-(half - 0.03f), sill, z}, {-half, waist, z},
          {-(half - 0.1f), top, z},     {half - 0.1f, top, z},      {half, waist, z},
          {half - 0.03f, sill, z},      {half - 0.12f, bottom, z}};
}

std::vector<Station> Stations(const CarShape& s, float wheelBase) {
  const float rear = -s.length * 0.5f;
  const float front = s.length * 0.5f;
  const float axle = wheelBase * 0.5f;
  std::vector<Station> out;
  out.push_back({rear, s.tailHeight - 0.08f, 0.9f, 0.06f});
  if (s.style == CarStyle::Pickup) {
    // The bed: a low floor from the tailgate to the back of the cab, then a step up to the cab.
    const float bed = s.clearance + 0.32f;
    out.front().top = bed - 0.04f;
    out.push_back({rear + 0.12f, bed, 1.0f, 0.0f});
    out.push_back({s.tailBase - 0.03f, bed, 1.0f, 0.0f});
    out.push_back({s.tailBase, s.deckHeight, 1.0f, 0.0f});
  } else {
    out.push_back({rear + 0.22f, s.tailHeight, 1.0f, 0.0f});
    out.push_back({-axle, s.deckHeight, 1.0f, 0.0f});
  }
  out.push_back({axle, s.bonnetHeight, 1.0f, 0.0f});
  out.push_back({front - 0.24f, s.noseHeight + (s.bonnetHeight - s.noseHeight) * 0.3f, 1.0f, 0.0f});
  out.push_back({front, s.noseHeight - 0.06f, 0.9f, 0.06f});
  return out;
}

// Top of the body at z, from the stations (straight between them).
float TopAt(const std::vector<Station>& stations, float z) {
  if (z <= stations.front().z) {
    return stations.front().top;
  }
  for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
    const Station& a = stations[i];
    const Station& b = stations[i + 1];
    if (z <= b.z) {
      const float t = b.z > a.z ? (z - a.z) / (b.z - a.z) : 1.0f;
      return a.top + (b.top - a.top) * t;
    }
  }
  return stations.back().top;
}

void Cabin(MeshBuilder& b, const CarShape& s, const std::vector<Station>& stations, float ground) {
  const float base = s.width * 0.5f - 0.13f;
  const float roof = std::max(base - s.roofInset, 0.2f);
  // Sunk a little into the body so that no seam shows where the two meet.
  const float frontY = ground + TopAt(stations, s.screenBase) - 0.04f;
  const float rearY = ground + TopAt(stations, s.tailBase) - 0.04f;
  const float roofY = ground + s.roofHeight;
  const std::vector<glm::vec3> front = {{-base, frontY, s.screenBase},
                                        {-roof, roofY, s.roofFront},
                                        {roof, roofY, s.roofFront},
                                        {base, frontY, s.screenBase}};
  const std::vector<glm::vec3> back = {{-base, rearY, s.tailBase},
                                       {-roof, roofY, s.roofRear},
                                       {roof, roofY, s.roofRear},
                                       {base, rearY, s.tailBase}};
  // Windscreen and rear window are the caps; the side windows glass, the roof and floor paint.
  b.SetSubMesh(kCarGlass);
  b.Loft({back, front},
         [](std::size_t, std::size_t edge) { return edge == 0 || edge == 2 ? kCarGlass : kCarPaint; });
  // Mirrors at the foot of the windscreen.
  b.SetSubMesh(kCarTrim);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * (base + 0.02f);
    const float x1 = side * (base + 0.16f);
    b.Box({std::min(x0, x1), frontY + 0.1f, s.screenBase - 0.22f},
          {std::max(x0, x1), frontY + 0.22f, s.screenBase - 0.12f});
  }
}

void BuggyCage(MeshBuilder& b, const CarShape& s, const std::vector<Station>& stations, float ground) {
  const float x = s.width * 0.5f - 0.24f;
  const float bar = 0.045f;
  const float topY = ground + s.roofHeight;
  const float hoopFront = s.screenBase;
  const float hoopRear = s.roofRear;
  b.SetSubMesh(kCarTrim);
  for (float z : {hoopFront, hoopRear}) {
    const float foot = ground + TopAt(stations, z) - 0.05f;
    for (float side : {-1.0f, 1.0f}) {
      b.Box({side * x - bar, foot, z - bar}, {side * x + bar, topY, z + bar});
    }
    b.Box({-x - bar, topY - 2.0f * bar, z - bar}, {x + bar, topY, z + bar});
  }
  for (float side : {-1.0f, 1.0f}) {
    b.Box({side * x - bar, topY - 2.0f * bar, hoopRear + bar}, {side * x + bar, topY, hoopFront - bar});
  }
  // Two seats and the engine behind them.
  const float floorY = ground + TopAt(stations, 0.0f) - 0.05f;
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * 0.08f;
    const float x1 = side * 0.52f;
    b.Box({std::min(x0, x1), floorY, hoopRear + 0.1f}, {std::max(x0, x1), floorY + 0.55f, hoopRear + 0.35f});
  }
  const float deck = ground + TopAt(stations, hoopRear - 0.4f) - 0.05f;
  b.Box({-0.42f, deck, -s.length * 0.5f + 0.25f}, {0.42f, deck + 0.3f, hoopRear - 0.12f});
  // A low screen between the front posts.
  b.SetSubMesh(kCarGlass);
  const float screenFoot = ground + TopAt(stations, hoopFront) - 0.05f;
  b.Box({-x + bar, screenFoot, hoopFront - 0.015f}, {x - bar, screenFoot + 0.38f, hoopFront + 0.015f});
}

void PickupBed(MeshBuilder& b, const CarShape& s, float ground) {
  const float half = s.width * 0.5f;
  const float rear = -s.length * 0.5f;
  const float floorY = ground + s.clearance + 0.28f;
  const float wallTop = ground + s.deckHeight;
  b.SetSubMesh(kCarPaint);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * (half - 0.16f);
    const float x1 = side * (half - 0.04f);
    b.Box({std::min(x0, x1), floorY, rear + 0.04f}, {std::max(x0, x1), wallTop, s.tailBase - 0.01f});
  }
  b.Box({-(half - 0.16f), floorY, rear + 0.02f}, {half - 0.16f, wallTop - 0.04f, rear + 0.14f});
  // A black bar on the cab's roof with the lamps of a working truck.
  b.SetSubMesh(kCarTrim);
  const float roofY = ground + s.roofHeight;
  b.Box({-0.6f, roofY - 0.02f, s.roofRear + 0.2f}, {0.6f, roofY + 0.08f, s.roofRear + 0.32f});
}

void Details(MeshBuilder& b, const CarShape& s, const std::vector<Station>& stations, float ground) {
  const float half = s.width * 0.5f;
  const float front = s.length * 0.5f;
  const float rear = -s.length * 0.5f;
  const float bumperLow = ground + s.clearance + 0.02f;
  // Bumpers, a grille between the headlights.
  b.SetSubMesh(kCarTrim);
  b.Box({-(half - 0.08f), bumperLow, front - 0.1f}, {half - 0.08f, bumperLow + 0.16f, front + 0.05f});
  b.Box({-(half - 0.08f), bumperLow, rear - 0.05f}, {half - 0.08f, bumperLow + 0.16f, rear + 0.1f});
  const float noseTop = ground + stations.back().top;
  if (noseTop - 0.06f > bumperLow + 0.26f) {
    b.Box({-0.3f, bumperLow + 0.2f, front - 0.04f}, {0.3f, noseTop - 0.06f, front + 0.015f});
  }
  // Lamps stand a finger's breadth proud of the faces at both ends.
  const float inner = 0.36f;
  const float outer = std::max(half * 0.9f - 0.12f, inner + 0.12f);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * inner;
    const float x1 = side * outer;
    b.SetSubMesh(kCarHeadlights);
    b.Box({std::min(x0, x1), noseTop - 0.15f, front - 0.05f},
          {std::max(x0, x1), noseTop - 0.03f, front + 0.02f});
    const float tailTop = ground + stations.front().top;
    b.SetSubMesh(kCarTaillights);
    b.Box({std::min(x0, x1), tailTop - 0.16f, rear - 0.02f},
          {std::max(x0, x1), tailTop - 0.04f, rear + 0.05f});
  }
  if (s.scoop > 0.0f) {
    b.SetSubMesh(kCarTrim);
    const float z0 = s.screenBase + 0.1f;
    const float z1 = std::min(z0 + 0.7f, front - 0.4f);
    const float y = ground + TopAt(stations, z1);
    b.Box({-0.28f, y - 0.06f, z0}, {0.28f, y + s.scoop, z1});
  }
  if (s.wing > 0.0f) {
    const float tail = ground + stations.front().top;
    const float deck = ground + TopAt(stations, rear + 0.3f);
    const float wingLow = std::max(tail, deck) + s.wing;
    b.SetSubMesh(kCarPaint);
    b.Box({-(half - 0.1f), wingLow, rear + 0.06f}, {half - 0.1f, wingLow + 0.05f, rear + 0.42f});
    b.SetSubMesh(kCarTrim);
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = side * 0.5f;
      const float x1 = side * 0.56f;
      b.Box({std::min(x0, x1), deck - 0.04f, rear + 0.18f}, {std::max(x0, x1), wingLow + 0.01f, rear + 0.3f});
    }
  }
}

std::shared_ptr<const Mesh> BuildBody(const CarShape& s) {
  const CarHandling h = CarHandling::Defaults();
  const float ground = GroundBelowCar(h);
  const std::vector<Station> stations = Stations(s, h.wheelBase);
  MeshBuilder b(kCarSubMeshes);
  std::vector<std::vector<glm::vec3>> rings;
  rings.reserve(stations.size());
  for (const Station& st : stations) {
    rings.push_back(BodyRing(s, st, ground));
  }
  b.SetSubMesh(kCarPaint);
  b.Loft(rings, BodyFace);
  switch (s.style) {
    case CarStyle::Closed:
      Cabin(b, s, stations, ground);
      break;
    case CarStyle::Pickup:
      Cabin(b, s, stations, ground);
      PickupBed(b, s, ground);
      break;
    case CarStyle::Buggy:
      BuggyCage(b, s, stations, ground);
      break;
  }
  Details(b, s, stations, ground);
  return b.Build("Car-" + std::string(s.name));
}

std::shared_ptr<Material> NewMaterial(const char* name, Color color, float emission = 0.0f) {
  auto m = Material::Create(name, color);
  m->emission = emission;
  return m;
}

GameObject* ChildNamed(GameObject& parent, std::string_view name) {
  for (Transform* child : parent.transform().Children()) {
    GameObject& o = child->gameObject();
    if (o.Name() == name && !o.DestroyPending()) {
      return &o;
    }
  }
  return nullptr;
}

GameObject* VisualChild(World& world, GameObject& parent, std::string_view name) {
  GameObject* o = world.CreateObject(std::string(name), &parent.transform());
  o->SetLayer(Layers::kDefault);
  return o;
}

const CarSetResult& ShippedLooks() {
  const CarSetResult& shipped = ShippedCars();
  if (!shipped.ok()) {
    // Only a program that skipped the game's start-up check can get here.
    throw std::runtime_error(shipped.error);
  }
  return shipped;
}

}  // namespace

const std::array<CarLook, 6>& GarageCarLooks() {
  return ShippedLooks().garageLooks;
}

const std::array<CarLook, 5>& OpponentCarLooks() {
  static const std::array<CarLook, 5> looks = [] {
    std::array<CarLook, 5> made;
    for (std::size_t n = 0; n < made.size(); ++n) {
      made[n] = ShippedLooks().opponents[n].look;
    }
    return made;
  }();
  return looks;
}

std::shared_ptr<const Mesh> CarBodyMesh(const CarShape& shape) {
  // One mesh per distinct shape for the whole run: every car of a shape, in every scene, draws the same.
  static std::vector<std::pair<CarShape, std::shared_ptr<const Mesh>>> made;
  for (const auto& [s, mesh] : made) {
    if (s == shape) {
      return mesh;
    }
  }
  made.emplace_back(shape, BuildBody(shape));
  return made.back().second;
}

std::shared_ptr<const Mesh> WheelMesh(float radius, float width) {
  static std::vector<std::pair<glm::vec2, std::shared_ptr<const Mesh>>> made;
  for (const auto& [size, mesh] : made) {
    if (size == glm::vec2(radius, width)) {
      return mesh;
    }
  }
  MeshBuilder b(2);
  // Built upright about +Y, then laid on its side so that the axle runs along X.
  const glm::mat4 layDown(glm::vec4(0, -1, 0, 0), glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0),
                          glm::vec4(0, 0, 0, 1));
  b.SetTransform(layDown);
  b.SetSubMesh(0);
  b.SetColor(Color::White());
  b.Frustum({0.0f, -width * 0.5f, 0.0f}, width, radius, radius, 10);
  b.SetSubMesh(1);
  b.Frustum({0.0f, -width * 0.5f - 0.012f, 0.0f}, width + 0.024f, radius * 0.55f, radius * 0.55f, 6);
  made.emplace_back(glm::vec2(radius, width), b.Build("Wheel"));
  return made.back().second;
}

float GroundBelowCar(const CarHandling& handling) {
  return WheelRestPosition(handling, 0).y - handling.wheelRadius;
}

glm::vec3 WheelRestPosition(const CarHandling& h, int wheel) {
  // Four springs carry the car, each pushing k * compression per kilogram of car.
  const float sag =
      std::min(kGravity / (4.0f * std::max(h.suspensionStiffness, 1.0f)), h.maxSuspensionTravel);
  const float y = h.mountHeight - std::max(h.suspensionRestLength - sag, 0.0f);
  const float x = h.trackWidth * 0.5f * ((wheel % 2 == 0) ? -1.0f : 1.0f);
  const float z = h.wheelBase * 0.5f * (wheel < 2 ? 1.0f : -1.0f);
  return {x, y, z};
}

glm::vec3 CameraMountFor(const CarShape& shape) {
  const std::shared_ptr<const Mesh> body = CarBodyMesh(shape);
  glm::vec3 mount = kCarCameraMount;
  // Clear of the top of the body by more than the near plane reaches, so nothing of the car is cut
  // open in front of the lens; and high enough that what stands just ahead of it (a buggy's roll
  // cage) falls under the bottom edge of the view instead of across it. The bonnet further on may show.
  mount.y = std::max(mount.y, body->BoundsMax().y + kCameraMountClearance);
  for (const glm::vec3& p : body->positions) {
    const float ahead = p.z - kCarCameraMount.z;
    if (ahead > 0.0f && ahead < kCameraMountLookReach) {
      mount.y = std::max(mount.y, p.y + ahead * kCameraMountLookDown);
    }
  }
  return mount;
}

GameObject* AddCarBody(World& world, GameObject& car, const CarShape& shape, Color paint) {
  // What an earlier call made goes, renamed first so that lookups this frame find only the new parts.
  for (std::string_view name :
       {kCarBodyName, kCarCameraMountName, kWheelNames[0], kWheelNames[1], kWheelNames[2], kWheelNames[3]}) {
    while (GameObject* old = ChildNamed(car, name)) {
      old->SetName(std::string(name) + " (replaced)");
      world.Destroy(old);
    }
  }
  CarController* controller = car.GetComponent<CarController>();
  const CarHandling handling = controller != nullptr ? controller->Handling() : CarHandling::Defaults();

  GameObject* body = VisualChild(world, car, kCarBodyName);
  body->AddComponent<MeshFilter>()->mesh = CarBodyMesh(shape);
  auto* renderer = body->AddComponent<MeshRenderer>();
  renderer->materials = {NewMaterial("Body", paint), NewMaterial("Glass", {0.16f, 0.2f, 0.27f, 1.0f}),
                         NewMaterial("Trim", {0.07f, 0.07f, 0.08f, 1.0f}),
                         NewMaterial("Headlights", {1.0f, 0.97f, 0.88f, 1.0f}, 0.8f),
                         NewMaterial("Taillights", {0.85f, 0.05f, 0.04f, 1.0f}, 0.6f)};

  const std::shared_ptr<const Mesh> wheel = WheelMesh(handling.wheelRadius, kWheelWidth);
  const auto tyre = NewMaterial("Tyre", {0.09f, 0.09f, 0.1f, 1.0f});
  const auto hub = NewMaterial("Hub", {0.72f, 0.73f, 0.75f, 1.0f});
  for (int i = 0; i < CarController::kWheels; ++i) {
    GameObject* w = VisualChild(world, car, kWheelNames[static_cast<std::size_t>(i)]);
    w->transform().SetLocalPosition(WheelRestPosition(handling, i));
    w->AddComponent<MeshFilter>()->mesh = wheel;
    w->AddComponent<MeshRenderer>()->materials = {tyre, hub};
    if (controller != nullptr) {
      controller->wheelVisuals[static_cast<std::size_t>(i)] = w;
    }
  }

  GameObject* mount = VisualChild(world, car, kCarCameraMountName);
  mount->transform().SetLocalPosition(CameraMountFor(shape));
  return body;
}

GameObject* AddCarBody(World& world, GameObject& car, const CarLook& look) {
  return AddCarBody(world, car, look.shape, look.paint);
}

}  // namespace rv::content
