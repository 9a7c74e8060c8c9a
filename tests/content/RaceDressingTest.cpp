// The ten shipped levels, built through the loader and the race scene, then dressed: what the player
// sees must sit where the physics is, stay within the renderer's triangle budget, and leave the race's
// colliders and triggers as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MeshChecks.h"
#include "content/CarMeshes.h"
#include "content/RaceDressing.h"
#include "content/RaceScene.h"
#include "content/TrackLoader.h"
#include "content/TrackVisuals.h"
#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CarController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "progress/ProgressKeys.h"

namespace rv::content {
namespace {

// The environment variable wins whenever it is set, and its path is not checked here; a wrong one
// shows up later as a load error in SetUp.
std::filesystem::path DataDirectory() {
  if (const char* source = std::getenv("RUSHVALE_SOURCE_DIR")) {
    return std::filesystem::path(source) / "data";
  }
  return FindDataDirectory().path;
}

// The renderer's budget for a whole race on the software rasteriser, every car included.
constexpr std::size_t kTriangleBudget = 25000;

// Compares the whole name, not a prefix, and returns every match, since one kind of visual may be
// split over several objects. The pointers belong to the world and dangle once Race replaces the
// engine.
std::vector<GameObject*> Named(World& world, std::string_view name) {
  std::vector<GameObject*> out;
  for (GameObject* o : world.Objects()) {
    if (o->Name() == name) {
      out.push_back(o);
    }
  }
  return out;
}

// Null when there is no such child, so a test can ask for its presence or its absence with the
// same call.
GameObject* ChildOf(GameObject& o, std::string_view name) {
  Transform* t = o.transform().Find(name);
  return t != nullptr ? &t->gameObject() : nullptr;
}

// Null both without a MeshFilter and with a filter that has no mesh. The filter keeps its
// ownership; the pointer also serves to tell whether two objects share one mesh.
const Mesh* MeshOf(const GameObject& o) {
  auto* filter = o.GetComponent<MeshFilter>();
  return filter != nullptr ? filter->mesh.get() : nullptr;
}

// Loads the tracks once for the whole suite and gives each test its own preferences, log capture
// and engine. The tests read the shared layouts through const references, so one test cannot
// change the track another one sees.
class RaceDressingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TrackSetResult all = LoadAllTracks(DataDirectory());
    tracks_ = new std::vector<TrackLayout>(std::move(all.tracks));
    // The error is only stored here; SetUp asserts on it, so that each test reports the loader's
    // message instead of failing on a missing track.
    error_ = new std::string(all.error);
  }
  static void TearDownTestSuite() {
    delete tracks_;
    delete error_;
  }

  RaceDressingTest() : store_("") {
    Log::SetStderr(false);
    // The store has to be in place before the car is chosen on the next line, because the choice
    // is written through PlayerPrefs. Car 1 is then the garage car that goes out on the track.
    PlayerPrefs::SetStore(&store_);
    progress::kSelectedPlayerCar.Set(1);
  }
  ~RaceDressingTest() override {
    // The engine goes first, while PlayerPrefs still points at a living store. The pointer is
    // cleared next, as store_ dies with the fixture.
    engine_.reset();
    PlayerPrefs::SetStore(nullptr);
    Log::SetStderr(true);
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so Level can rely on a full set
    // of tracks.
    ASSERT_EQ(*error_, "");
    ASSERT_EQ(tracks_->size(), static_cast<std::size_t>(kTrackCount));
  }

  // Levels count from 1 and the vector from 0, so Level(10) is element 9. The level must lie
  // between 1 and kTrackCount.
  static const TrackLayout& Level(int level) { return (*tracks_)[static_cast<std::size_t>(level - 1)]; }

  /// A fresh engine running that track's race, dressed (or not), one frame in.
  World& Race(const TrackLayout& track, bool dressed = true) {
    // The old engine is destroyed before the next one is made, so two never exist together. A
    // world, object or mesh pointer taken from an earlier call must not be used after this.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    // The track is captured by value, so the stored scene function does not depend on the caller's
    // layout staying alive.
    engine_->scenes().Register("Gameplay", [track, dressed](World& w) {
      BuildRaceScene(w, track);
      if (dressed) {
        DressRaceScene(w, track);
      }
    });
    EXPECT_TRUE(engine_->LoadSceneNow("Gameplay"));
    engine_->Frame(1.0 / 60.0);
    return engine_->world();
  }

  static std::vector<TrackLayout>* tracks_;
  static std::string* error_;
  PreferenceStore store_;
  LogCapture log_;
  // Held here because Race hands out a reference into it, which has to stay valid for the rest of
  // the test.
  std::unique_ptr<Engine> engine_;
};

std::vector<TrackLayout>* RaceDressingTest::tracks_ = nullptr;
std::string* RaceDressingTest::error_ = nullptr;

// The picture of the road must be the surface the wheels touch, so mesh and collider are compared
// exactly, without a tolerance. Any offset between them would show as cars sinking or hovering.
TEST_F(RaceDressingTest, TheRoadIsDrawnOnEveryPieceOfItsColliderWithOneRoadMaterial) {
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    World& world = Race(Level(level));
    const std::vector<GameObject*> pieces = Named(world, "Collider-Road");
    ASSERT_FALSE(pieces.empty());
    const Material* road = nullptr;
    std::size_t triangles = 0;
    for (GameObject* piece : pieces) {
      auto* renderer = piece->GetComponent<MeshRenderer>();
      const Mesh* mesh = MeshOf(*piece);
      const auto* collider = piece->GetComponent<MeshCollider>();
      ASSERT_NE(renderer, nullptr);
      ASSERT_NE(mesh, nullptr);
      ASSERT_NE(collider, nullptr);
      EXPECT_EQ(piece->Layer(), Layers::kDefault);
      ASSERT_EQ(renderer->materials.size(), 1u);
      EXPECT_EQ(renderer->material()->name, "Road");
      // The first piece sets the material and the later ones must hold the same pointer; an equal
      // copy with the same name would fail.
      road = road == nullptr ? renderer->material() : road;
      EXPECT_EQ(renderer->material(), road) << "every piece shares the one road material";
      // Triangle for triangle, corner for corner, what the wheels roll on.
      const std::vector<glm::vec3>& v = collider->Vertices();
      const std::vector<std::uint32_t>& idx = collider->Indices();
      // Asserted before the loop, which walks both index lists with one counter.
      ASSERT_EQ(mesh->indices.size(), idx.size());
      // Each side is read through its own indices, so the mesh may number its vertices differently
      // from the collider as long as the corners agree.
      for (std::size_t i = 0; i < idx.size(); ++i) {
        ASSERT_EQ(mesh->positions[mesh->indices[i]], v[idx[i]]) << "corner " << i;
      }
      for (std::size_t t = 0; t < mesh->TriangleCount(); ++t) {
        // A y of 0.9 still allows a slope of about 25 degrees, while a face wound the wrong way
        // gives a negative y.
        ASSERT_GT(test::WoundNormal(*mesh, t).y, 0.9f) << "road triangle " << t << " faces down";
      }
      triangles += mesh->TriangleCount();
    }
    // The pieces together must have as many triangles as the whole road, so a stretch missing from
    // both mesh and collider is noticed too.
    EXPECT_EQ(triangles, Level(level).RoadMesh().indices.size() / 3);
  }
}

// Judges the paint by where it lies along and across the track, not by which object drew it.
// Height, kerb side and total line length are each checked from the positions and colours.
TEST_F(RaceDressingTest, PaintLiesOnTheRoadAndTheEdgeLinesRunTheWholeLap) {
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& track = Level(level);
    World& world = Race(track);
    double paintedLength = 0.0;
    std::size_t kerbs = 0;
    float tightest = 0.0f;
    // Curvature is one over the radius, so its largest size belongs to the sharpest bend. It
    // decides below whether this track must have kerbs.
    for (const TrackLayout::Sample& s : track.centreLine) {
      tightest = std::max(tightest, std::abs(s.curvature));
    }
    for (GameObject* piece : Named(world, "RoadMarkings")) {
      const Mesh* mesh = MeshOf(*piece);
      ASSERT_NE(mesh, nullptr);
      for (std::size_t t = 0; t < mesh->TriangleCount(); ++t) {
        ASSERT_GT(test::WoundNormal(*mesh, t).y, 0.99f);
        const glm::vec3 p = mesh->positions[mesh->indices[3 * t]];
        // Turns the corner into a distance along the lap and a signed offset from the centre line,
        // which the checks below compare with the road at that distance.
        const TrackLayout::Location at = track.Locate(p);
        // On the road, or on the kerb just beyond its edge; never under the road nor floating.
        EXPECT_LE(std::abs(at.lateral), track.WidthAt(at.distance) * 0.5f + 0.8f);
        // Leaves the paint between 15 and 35 mm above the centre line's height.
        EXPECT_NEAR(p.y - track.PointAt(at.distance).y, 0.025f, 0.01f);
        // Red kerb blocks: only in real bends, and on their inside.
        const glm::vec4 c = mesh->colors[mesh->indices[3 * t]];
        // White paint passes the first half but has a high green, so the second half shuts it out.
        if (c.r > 0.5f && c.g < 0.3f) {
          ++kerbs;
          const float bend = track.CurvatureAt(at.distance);
          EXPECT_GT(std::abs(bend), 1.0f / 60.0f);
          // On the inside of a bend curvature and lateral offset have the same sign, whichever way
          // it turns, so their product is positive.
          EXPECT_GT(bend * at.lateral, 0.0f) << "kerb on the outside of a bend";
        }
      }
      // Long thin white quads along the edges: their length along the road.
      for (std::size_t t = 0; t + 1 < mesh->TriangleCount(); t += 2) {
        // Two triangles in a row are taken as one quad. The first has two neighbouring sides, a to
        // b and b to c, so the longer is the quad's length and the middle of a and c is its
        // centre.
        const glm::vec3 a = mesh->positions[mesh->indices[3 * t]];
        const glm::vec3 b = mesh->positions[mesh->indices[3 * t + 1]];
        const glm::vec3 c = mesh->positions[mesh->indices[3 * t + 2]];
        const float lateral = std::abs(track.Locate((a + c) * 0.5f).lateral);
        // The lines are looked for 0.55 m inside the road's edge: on a 10 m road at 4.45 m from
        // the centre, give or take 0.2 m. Other paint falls outside that band and adds no length.
        const float edge = track.WidthAt(track.Locate(a).distance) * 0.5f - 0.55f;
        if (std::abs(lateral - edge) < 0.2f) {
          paintedLength += std::max(glm::length(b - a), glm::length(c - b));
        }
      }
    }
    // One line on each side makes two laps of paint. For a 1000 m lap the sum must lie between
    // 1970 and 2030 m.
    EXPECT_NEAR(paintedLength, 2.0 * track.lapLength, 0.03 * track.lapLength);
    // Kerbs are allowed below a radius of 60 m but demanded only below 30 m, so a track whose
    // sharpest bend lies between the two may have them or not.
    if (tightest > 1.0f / 30.0f) {
      EXPECT_GT(kerbs, 0u) << "no kerb in a bend of " << 1.0f / tightest << " m";
    }
    ASSERT_EQ(Named(world, "StartGrid").size(), 1u);
    EXPECT_EQ(MeshOf(*Named(world, "StartGrid")[0])->TriangleCount(), track.grid.size() * 6);
  }
}

// Checks both directions: every wall triangle lies close to the collider's face, and every
// collider position tested has a wall face near it. The first check alone would pass a wall with
// gaps in it.
TEST_F(RaceDressingTest, WallsStandOnTheBarrierCollidersAllRoundTheLap) {
  for (int level : {1, 6, 10}) {
    SCOPED_TRACE(level);
    const TrackLayout& track = Level(level);
    ASSERT_TRUE(track.barriers);
    World& world = Race(track);
    for (TrackLayout::Side side : {TrackLayout::Side::Left, TrackLayout::Side::Right}) {
      const bool right = side == TrackLayout::Side::Right;
      SCOPED_TRACE(right ? "right" : "left");
      // Lateral offsets are positive on the right, so multiplying by this lets one set of bounds
      // serve both sides.
      const float sign = right ? 1.0f : -1.0f;
      // Horizontal spans of the wall's faces that look at the road.
      std::vector<std::pair<glm::vec2, glm::vec2>> roadFaces;
      for (GameObject* piece : Named(world, right ? "BarrierWall-Right" : "BarrierWall-Left")) {
        const Mesh* mesh = MeshOf(*piece);
        ASSERT_NE(mesh, nullptr);
        for (std::size_t t = 0; t < mesh->TriangleCount(); ++t) {
          glm::vec3 p[3];
          for (std::size_t k = 0; k < 3; ++k) {
            p[k] = mesh->positions[mesh->indices[3 * t + k]];
            EXPECT_LE(p[k].y, kBarrierWallHeight + 1e-3f);
          }
          const glm::vec3 mid = (p[0] + p[1] + p[2]) / 3.0f;
          const TrackLayout::Location at = track.Locate(mid);
          // On a 10 m road this is 5 + 1 = 6 m, so the middle of each wall triangle must lie
          // between 5.85 and 6.5 m from the centre line.
          const float face = track.WidthAt(at.distance) * 0.5f + 1.0f;  // the collider wall's face
          // Between the collider's face (a straight run across a bend may stand a little nearer) and
          // the wall's back, on its own side of the road.
          EXPECT_GT(at.lateral * sign, face - 0.15f);
          EXPECT_LT(at.lateral * sign, face + 0.5f);
          const glm::vec3 n = test::WoundNormal(*mesh, t);
          const glm::vec3 toRoad = track.PointAt(at.distance) - mid;
          // The first half drops tops and other flat faces, the second drops faces whose normal
          // points away from the road. What is left is the side a driver sees.
          if (std::abs(n.y) < 0.5f && glm::dot(glm::vec2(n.x, n.z), glm::vec2(toRoad.x, toRoad.z)) > 0.0f) {
            EXPECT_LT(at.lateral * sign, face + 0.15f) << "the back of the wall faces the road";
            std::pair<glm::vec2, glm::vec2> span{{p[0].x, p[0].z}, {p[1].x, p[1].z}};
            // Seen from above, an upright triangle shrinks to a line, and the longest of its three
            // edges covers the whole of it.
            for (std::size_t k = 0; k < 3; ++k) {
              const glm::vec2 a(p[k].x, p[k].z);
              const glm::vec2 b(p[(k + 1) % 3].x, p[(k + 1) % 3].z);
              if (glm::length(b - a) > glm::length(span.second - span.first)) {
                span = {a, b};
              }
            }
            roadFaces.push_back(span);
          }
        }
      }
      // Wherever the collider wall is, a face of the visible wall stands on it.
      const TrackMesh collider = track.BarrierMesh(side);
      // Takes every other vertex and compares only x and z, so height plays no part in the match.
      for (std::size_t j = 0; j < collider.positions.size(); j += 2) {
        const glm::vec2 q(collider.positions[j].x, collider.positions[j].z);
        // Starts far beyond any real distance, so a side without a single road face fails instead
        // of passing unnoticed.
        float nearest = 1e9f;
        for (const auto& [a, b] : roadFaces) {
          const glm::vec2 ab = b - a;
          // Clamping keeps the nearest point on the span itself, so a gap in the wall is not
          // bridged by a line running on past its end. A span without length counts as a point,
          // which avoids dividing by zero.
          const float t =
              glm::dot(ab, ab) > 0.0f ? std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
          nearest = std::min(nearest, glm::length(q - (a + ab * t)));
        }
        ASSERT_LT(nearest, 0.1f) << "no wall at collider vertex " << j;
      }
    }
  }
}

// Reads the gate and arch meshes in their own coordinates, where x runs across the road from its
// centre and y is the height. Sub-mesh 0 holds the posts, sub-mesh 1 the beam or banner.
TEST_F(RaceDressingTest, GatesStandBeyondTheWallsAndTheFinishHasItsStripAndArch) {
  for (int level : {1, 4, 9}) {
    SCOPED_TRACE(level);
    const TrackLayout& track = Level(level);
    World& world = Race(track);
    const std::vector<GameObject*> checkpoints = world.FindAllByTag("checkPoints");
    ASSERT_EQ(checkpoints.size(), track.checkpoints.size());
    for (GameObject* cp : checkpoints) {
      GameObject* gate = ChildOf(*cp, "Gate");
      ASSERT_NE(gate, nullptr) << cp->Name();
      const Mesh* mesh = MeshOf(*gate);
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(test::ClosedOutwardProblem(*mesh), "");
      // The width is taken at the checkpoint itself, as the road need not be equally wide all
      // round the lap.
      const float half = track.WidthAt(track.Locate(cp->transform().Position()).distance) * 0.5f;
      // Posts beyond the walls (1 m off the road's edge, 0.35 m thick), the beam high above any roof.
      for (std::size_t t : test::SubMeshTriangles(*mesh, 0)) {
        const glm::vec3 p = mesh->positions[mesh->indices[3 * t]];
        EXPECT_GT(std::abs(p.x), half + 1.35f);
      }
      for (std::size_t t : test::SubMeshTriangles(*mesh, 1)) {
        EXPECT_GT(mesh->positions[mesh->indices[3 * t]].y, 5.0f);
      }
      // at() throws if the gate has no second material, so the test fails there instead of reading
      // past the end.
      EXPECT_GT(gate->GetComponent<MeshRenderer>()->materials.at(1)->emission, 0.0f);
    }

    GameObject* finish = world.FindByName("FinishLiner");
    ASSERT_NE(finish, nullptr);
    GameObject* arch = ChildOf(*finish, "FinishArch");
    ASSERT_NE(arch, nullptr);
    const Mesh* mesh = MeshOf(*arch);
    ASSERT_NE(mesh, nullptr);
    const float half = track.WidthAt(0.0f) * 0.5f;
    // The strip: flat squares, light and dark, covering the road from edge to edge.
    float lo = 0.0f;
    // Both limits start at the centre of the road, so a strip that covers only one half leaves the
    // other limit at 0 and fails.
    float hi = 0.0f;
    // Holds at most true and false, so a size of two means that both light and dark squares were
    // met.
    std::set<bool> shades;
    for (std::size_t t : test::SubMeshTriangles(*mesh, 0)) {
      const glm::vec3 p = mesh->positions[mesh->indices[3 * t]];
      // The strip shares its sub-mesh with other faces, so it is picked out by its height of 35 mm
      // and its upward normal.
      if (std::abs(p.y - 0.035f) < 1e-3f && test::WoundNormal(*mesh, t).y > 0.99f) {
        for (std::size_t k = 0; k < 3; ++k) {
          lo = std::min(lo, mesh->positions[mesh->indices[3 * t + k]].x);
          hi = std::max(hi, mesh->positions[mesh->indices[3 * t + k]].x);
        }
        shades.insert(mesh->colors[mesh->indices[3 * t]].r > 0.5f);
      }
    }
    EXPECT_NEAR(lo, -half, 0.01f);
    EXPECT_NEAR(hi, half, 0.01f);
    EXPECT_EQ(shades.size(), 2u);
    // The banner is a closed box high over the road.
    Mesh banner;
    // The flat strip is open by nature and would fail the closed check for the whole arch. The
    // banner is therefore judged alone, with all positions kept so that its indices remain valid.
    banner.positions = mesh->positions;
    for (std::size_t t : test::SubMeshTriangles(*mesh, 1)) {
      banner.indices.insert(banner.indices.end(),
                            {mesh->indices[3 * t], mesh->indices[3 * t + 1], mesh->indices[3 * t + 2]});
      EXPECT_GT(mesh->positions[mesh->indices[3 * t]].y, 5.0f);
    }
    EXPECT_EQ(test::ClosedOutwardProblem(banner), "");
  }
}

// Compares totals for each kind, so the items of a kind may be merged into one mesh or spread over
// several. Three items of a 50-triangle model must come to 150 triangles either way.
TEST_F(RaceDressingTest, EverySceneryItemIsDrawnByItsKindsSharedModel) {
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& track = Level(level);
    World& world = Race(track);
    std::map<std::string, std::size_t> items;
    for (const TrackLayout::SceneryItem& item : track.scenery) {
      ++items[item.kind];
    }
    std::map<std::string, std::size_t> drawn;
    std::map<std::string, std::set<const Material*>> materials;
    for (GameObject* o : world.Objects()) {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test. The prefix is 12 characters long, and the rest of the name is the kind.
      if (o->Name().rfind("SceneryMesh-", 0) == 0) {
        const std::string kind = o->Name().substr(12);
        drawn[kind] += MeshOf(*o)->TriangleCount();
        materials[kind].insert(o->GetComponent<MeshRenderer>()->material());
        EXPECT_EQ(o->GetComponent<MeshRenderer>()->materials.size(), MeshOf(*o)->subMeshes.size());
      }
      // The longer prefix has an M where this one has its dash, so no object passes both tests.
      // These are the items themselves, which must not have a renderer beside the shared mesh.
      if (o->Name().rfind("Scenery-", 0) == 0) {
        EXPECT_EQ(o->GetComponent<MeshRenderer>(), nullptr) << "drawn twice";
      }
    }
    for (const auto& [kind, count] : items) {
      SCOPED_TRACE(kind);
      std::shared_ptr<const Mesh> model = SceneryModel(kind);
      // Shared pointers compare by address, so the second call must return the very same mesh and
      // not an equal copy.
      EXPECT_EQ(model, SceneryModel(kind));
      EXPECT_EQ(model->Name(), "Scenery-" + kind) << "a kind the data uses has no model of its own";
      EXPECT_EQ(drawn[kind], count * model->TriangleCount());
      EXPECT_EQ(materials[kind].size(), 1u) << "one set of materials per kind";
    }
    // The lookups above have already added every kind of the layout, so a difference here means
    // something was drawn that the layout does not contain.
    EXPECT_EQ(drawn.size(), items.size());
  }
  // Every model, those no shipped track uses yet included, is made of closed parts facing out.
  for (const char* kind :
       {"tree", "pine", "rock", "house", "grandstand", "tyres", "cone", "sign", "anything"}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(test::ClosedOutwardProblem(*SceneryModel(kind)), "");
    // Material i is used for sub-mesh i, so the two counts have to agree for every kind.
    EXPECT_EQ(SceneryMaterials(kind, ThemeForLevel(1)).size(), SceneryModel(kind)->subMeshes.size());
    EXPECT_LE(SceneryModel(kind)->TriangleCount(), 200u);
  }
}

TEST_F(RaceDressingTest, EachLevelHasItsOwnSkyOneSunAndGrassUnderTheRoad) {
  // Horizon colours are stored as tuples because a set needs an ordering. Two levels with the same
  // colour would merge into one entry and leave the set smaller than the number of tracks.
  std::set<std::tuple<float, float, float>> skies;
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& track = Level(level);
    World& world = Race(track);
    const std::vector<RenderSettings*> settings = world.FindObjectsOfType<RenderSettings>();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]->skyTop, ThemeFor(track).skyTop);
    EXPECT_GT(settings[0]->fogEnd, settings[0]->fogStart);
    skies.insert({settings[0]->skyHorizon.r, settings[0]->skyHorizon.g, settings[0]->skyHorizon.b});
    const std::vector<Light*> lights = world.FindObjectsOfType<Light>();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->gameObject().Name(), "Sun");
    // Asks for a sun at least about 6 degrees above the horizon; a level or rising direction would
    // leave the land unlit from above.
    EXPECT_LT(lights[0]->transform().Forward().y, -0.1f) << "the sun shines down onto the land";

    GameObject* ground = world.FindByName("Ground");
    ASSERT_NE(ground, nullptr);
    const Mesh* mesh = MeshOf(*ground);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(ground->GetComponent<MeshRenderer>()->material()->color, ThemeFor(track).grass);
    // Below the road everywhere, and reaching far past the track on every side.
    EXPECT_LT(mesh->BoundsMax().y, -0.05f);
    // The margin is tested for each sample, so the outermost point of the lap counts on every
    // side. A sample at x = 200 needs land that reaches beyond x = 700.
    for (const TrackLayout::Sample& s : track.centreLine) {
      ASSERT_GT(s.position.x, mesh->BoundsMin().x + 500.0f);
      ASSERT_LT(s.position.x, mesh->BoundsMax().x - 500.0f);
      ASSERT_GT(s.position.z, mesh->BoundsMin().z + 500.0f);
      ASSERT_LT(s.position.z, mesh->BoundsMax().z - 500.0f);
    }
    for (std::size_t t = 0; t < mesh->TriangleCount(); ++t) {
      ASSERT_GT(test::WoundNormal(*mesh, t).y, 0.99f);
    }
  }
  EXPECT_EQ(skies.size(), static_cast<std::size_t>(kTrackCount));
}

// Pairs each car's object name with the look it should wear, then checks body, camera mount and
// wheels in the same way for garage cars and opponents.
TEST_F(RaceDressingTest, EveryCarWearsItsBodyWheelsAndCameraMount) {
  World& world = Race(Level(2));
  std::vector<std::pair<std::string, CarLook>> cars;
  for (std::size_t k = 0; k < GarageCarLooks().size(); ++k) {
    // Garage cars are numbered from 0 and opponents from 1, so the first names are
    // VehiclePlayers[0] and enemyCar1.
    cars.emplace_back("VehiclePlayers[" + std::to_string(k) + "]", GarageCarLooks()[k]);
  }
  for (std::size_t n = 0; n < OpponentCarLooks().size(); ++n) {
    cars.emplace_back("enemyCar" + std::to_string(n + 1), OpponentCarLooks()[n]);
  }
  for (const auto& [name, look] : cars) {
    SCOPED_TRACE(name);
    // Garage cars that were not chosen are inactive, so the search has to include inactive
    // objects.
    GameObject* car = world.FindByNameIncludingInactive(name);
    ASSERT_NE(car, nullptr);
    GameObject* body = ChildOf(*car, "Body");
    ASSERT_NE(body, nullptr);
    auto* renderer = body->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->material()->name, "Body");
    EXPECT_EQ(renderer->material()->color, look.paint);
    // Compares addresses: the car must use the shared mesh of its shape, not a copy of its own.
    EXPECT_EQ(MeshOf(*body), CarBodyMesh(look.shape).get());
    EXPECT_NE(ChildOf(*car, "cameraInPlayer"), nullptr);
    auto* controller = car->GetComponent<CarController>();
    ASSERT_NE(controller, nullptr);
    for (std::size_t i = 0; i < kWheelNames.size(); ++i) {
      // The order matters, since the controller knows its wheels by index only; swapped entries
      // would move the wrong wheel.
      EXPECT_EQ(controller->wheelVisuals[i].Get(), ChildOf(*car, kWheelNames[i]));
      // Two null pointers are equal, so the check above would also pass with both the visual and
      // the child missing.
      EXPECT_NE(controller->wheelVisuals[i].Get(), nullptr);
    }
  }
  // Only the chosen garage car is out on the track, and so drawn.
  int drawnPlayers = 0;
  for (GameObject* body : Named(world, "Body")) {
    // Adds 1 for a body that is active and whose parent carries the player's tag; opponents'
    // bodies fail the tag test and add 0.
    drawnPlayers +=
        body->ActiveInHierarchy() && body->transform().Parent()->gameObject().CompareTag("PlayerCar");
  }
  EXPECT_EQ(drawnPlayers, 1);
}

// Takes a list of colliders before and after dressing and compares the two. Dressing may add
// visuals to the objects it finds, but the physics must come out the same.
TEST_F(RaceDressingTest, DressingAddsNoColliderTouchesNoneAndPutsEveryVisualOnTheDefaultLayer) {
  // A scene of the objects the race scene names, with their colliders, built by hand so that it is
  // known exactly what stood there before the dressing.
  const TrackLayout track = TestTrack();
  // The engine is made directly rather than through Race, so no scene function runs and the world
  // holds what is created below.
  engine_ = std::make_unique<Engine>();
  World& world = engine_->world();
  world.CreateObject("Ground")->AddComponent<PlaneCollider>();
  const TrackMesh road = track.RoadMesh();
  world.CreateObject("Collider-Road")->AddComponent<MeshCollider>()->SetMesh(road.positions, road.indices);
  // Only the left side gets a barrier. The right wall must then stay undrawn, because a visible
  // wall without a collider could be driven through.
  const TrackMesh wall = track.BarrierMesh(TrackLayout::Side::Left, 2.0f);
  world.CreateObject("Barrier-Left")->AddComponent<MeshCollider>()->SetMesh(wall.positions, wall.indices);
  GameObject* gate = world.CreateObject("1");
  gate->SetTag("checkPoints");
  auto* trigger = gate->AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {18.0f, 6.0f, 2.0f};
  GameObject* finish = world.CreateObject("FinishLiner");
  finish->AddComponent<BoxCollider>()->isTrigger = true;
  world.CreateObject("Scenery-rock")->transform().SetPosition({30.0f, 0.0f, 0.0f});
  GameObject* car = world.CreateObject("enemyCar1");
  AddCar(*car, CarHandling::Defaults());
  // This frame runs before the count, so whatever the engine itself sets up on a first frame is
  // not blamed on the dressing.
  engine_->Frame(1.0 / 60.0);

  // Keyed by address with the owner's name as value, so a collider added, removed or moved to an
  // object of another name makes the maps differ. Inactive objects are included.
  std::map<const Collider*, std::string> before;
  for (Collider* c : world.FindObjectsOfType<Collider>(true)) {
    before[c] = c->gameObject().Name();
  }
  const std::size_t objects = world.ObjectCount();
  DressRaceScene(world, track);
  engine_->Frame(1.0 / 60.0);

  EXPECT_GT(world.ObjectCount(), objects + 10);
  std::map<const Collider*, std::string> after;
  for (Collider* c : world.FindObjectsOfType<Collider>(true)) {
    after[c] = c->gameObject().Name();
  }
  EXPECT_EQ(after, before);
  EXPECT_TRUE(trigger->isTrigger);
  EXPECT_EQ(trigger->size, glm::vec3(18.0f, 6.0f, 2.0f));
  EXPECT_EQ(world.FindByName("Collider-Road")->GetComponent<MeshCollider>()->Vertices(), road.positions);
  EXPECT_NE(MeshOf(*world.FindByName("Collider-Road")), nullptr);
  EXPECT_FALSE(Named(world, "BarrierWall-Left").empty());
  EXPECT_TRUE(Named(world, "BarrierWall-Right").empty()) << "a wall without a collider";
  EXPECT_NE(ChildOf(*gate, "Gate"), nullptr);
  EXPECT_NE(ChildOf(*finish, "FinishArch"), nullptr);
  EXPECT_NE(ChildOf(*car, "Body"), nullptr);
  EXPECT_EQ(Named(world, "SceneryMesh-rock").size(), 1u);
  // Inactive objects are included, so a visual that is hidden at the moment cannot sit on a wrong
  // layer or lack a mesh unnoticed.
  for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>(true)) {
    EXPECT_EQ(r->gameObject().Layer(), Layers::kDefault) << r->gameObject().Name();
    EXPECT_NE(MeshOf(r->gameObject()), nullptr) << r->gameObject().Name();
  }

  // A second dressing finds the scene dressed and leaves it alone.
  const std::size_t dressed = world.ObjectCount();
  DressRaceScene(world, track);
  EXPECT_EQ(world.ObjectCount(), dressed);
  // Calling back() on an empty list is undefined, hence the test for empty before the last log
  // line is shown.
  EXPECT_EQ(log_.Count(LogLevel::Error), 0) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
}

// With no centre line there is nothing to lay a road, paint or walls along. What depends on single
// positions, such as gates, scenery and cars, must still appear, and no error may be logged.
TEST_F(RaceDressingTest, ALayoutOfPositionsOnlyIsDressedWithoutARoad) {
  TrackLayout small;
  small.checkpoints = {{{0, 0, 50}, false}, {{-50, 0, 0}, true}, {{0, 0, -50}, false}};
  small.grid = {{0, 0, -5}, {2, 0, -10}, {-2, 0, -15}, {2, 0, -20}, {-2, 0, -25}, {2, 0, -30}};
  small.scenery = {{"tree", {20, 0, 0}, 1.0f, 0.0f}};
  World& world = Race(small);
  EXPECT_TRUE(Named(world, "RoadMarkings").empty());
  EXPECT_TRUE(Named(world, "BarrierWall-Left").empty());
  // One gate for each of the three checkpoints above.
  EXPECT_EQ(Named(world, "Gate").size(), 3u);
  EXPECT_EQ(Named(world, "SceneryMesh-tree").size(), 1u);
  EXPECT_NE(ChildOf(*world.FindByName("enemyCar1"), "Body"), nullptr);
  EXPECT_NE(MeshOf(*world.FindByName("Ground")), nullptr);
  EXPECT_EQ(log_.Count(LogLevel::Error), 0) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
}

// Counts the triangles of every level by kind of visual and prints them as a table, so the figures
// can be read even when the test passes.
TEST_F(RaceDressingTest, EveryLevelStaysWithinTheTriangleBudget) {
  // What each kind of visual costs, so that a level over budget says where.
  auto category = [](const GameObject& o) -> std::string {
    const std::string& name = o.Name();
    if (name == "Collider-Road") {
      return "road";
    }
    if (name == "RoadMarkings" || name == "StartGrid") {
      return "paint";
    }
    if (name.rfind("BarrierWall-", 0) == 0) {
      return "walls";
    }
    if (name == "Gate" || name == "FinishArch") {
      return "gates";
    }
    if (name.rfind("SceneryMesh-", 0) == 0) {
      return "scenery";
    }
    if (name == "Body" || name.rfind("Wheel-", 0) == 0) {
      return "cars";
    }
    // Names not matched above end up under "other" rather than being dropped, so the columns of a
    // row add up to its total.
    return name == "Ground" ? "ground" : "other";
  };
  // Has to contain every word that category can return; one left out would still count in the
  // total but have no column.
  const std::vector<std::string> columns = {"road",    "paint", "walls",  "gates",
                                            "scenery", "cars",  "ground", "other"};
  std::printf("level  drawn   all |");
  for (const std::string& c : columns) {
    std::printf(" %7s", c.c_str());
  }
  std::printf("  (drawn: one garage car out; all: six)\n");
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    World& world = Race(Level(level));
    std::size_t drawn = 0;
    std::size_t all = 0;
    std::map<std::string, std::size_t> by;
    // Inactive objects are included, so the garage cars that stay hidden count towards the total;
    // the second sum takes only what is active.
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>(true)) {
      // The dressing's visuals; the minimap's copies live on a layer of their own, drawn by its camera.
      if (r->gameObject().Layer() != Layers::kDefault) {
        continue;
      }
      const Mesh* mesh = MeshOf(r->gameObject());
      ASSERT_NE(mesh, nullptr);
      all += mesh->TriangleCount();
      drawn += r->gameObject().ActiveInHierarchy() ? mesh->TriangleCount() : 0;
      by[category(r->gameObject())] += mesh->TriangleCount();
    }
    std::printf("%5d %6zu %5zu |", level, drawn, all);
    for (const std::string& c : columns) {
      // A kind the level does not have is created here with a count of 0, so the row keeps all its
      // columns.
      std::printf(" %7zu", by[c]);
    }
    std::printf("\n");
    // The limit is held against the total, which is never below the drawn count, so the result
    // does not hang on which garage car is chosen.
    EXPECT_LE(all, kTriangleBudget);
  }
}

}  // namespace
}  // namespace rv::content
