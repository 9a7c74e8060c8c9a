// The ten shipped tracks, checked by means independent of the loader's own checks where that is
// possible, since a loader bug would otherwise pass its own data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/RaceScene.h"
#include "content/TrackLayout.h"
#include "content/TrackLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progress/ProgressKeys.h"

namespace rv::content {
namespace {

// The environment variable wins over the search, so a test run can be pointed at the data of a
// given source tree.
std::filesystem::path DataDirectory() {
  if (const char* source = std::getenv("RUSHVALE_SOURCE_DIR")) {
    return std::filesystem::path(source) / "data";
  }
  return FindDataDirectory().path;
}

// Loads the tracks once for the whole suite and shares them between tests, which only read them
// through const references. Loading problems are kept as text and reported before each test, since
// the suite set-up itself checks nothing.
class TrackDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TrackSetResult all = LoadAllTracks(DataDirectory());
    tracks_ = new std::vector<TrackLayout>(std::move(all.tracks));
    error_ = new std::string(all.error);
  }
  static void TearDownTestSuite() {
    delete tracks_;
    delete error_;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test indexes into an
    // incomplete set.
    ASSERT_EQ(*error_, "");
    ASSERT_EQ(tracks_->size(), static_cast<std::size_t>(kTrackCount));
  }
  // Levels count from 1, so level 1 is element 0. There is no range check: callers stay within 1
  // to kTrackCount.
  static const TrackLayout& Level(int level) { return (*tracks_)[static_cast<std::size_t>(level - 1)]; }

  static std::vector<TrackLayout>* tracks_;
  static std::string* error_;
};

std::vector<TrackLayout>* TrackDataTest::tracks_ = nullptr;
std::string* TrackDataTest::error_ = nullptr;

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(TrackDataTest, EveryTrackLoadsWhole) {
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& t = Level(level);
    EXPECT_FALSE(t.name.empty());
    // Also pins the order of the set, since the track at level 3 must call itself difficulty 3.
    EXPECT_EQ(t.difficulty, level);
    EXPECT_GE(t.checkpoints.size(), 8u);
    EXPECT_LE(t.checkpoints.size(), 32u);
    EXPECT_EQ(t.grid.size(), 6u);
    EXPECT_GE(t.markers.size(), 1u);
    EXPECT_GE(t.cameraPoints.size(), 2u);
    EXPECT_FALSE(t.scenery.empty());
    EXPECT_TRUE(t.barriers);
    ASSERT_EQ(t.racingLine.size(), t.centreLine.size());
    for (const TrackLayout::Sample& s : t.centreLine) {
      ASSERT_TRUE(Finite(s.position) && Finite(s.tangent) && std::isfinite(s.width) &&
                  std::isfinite(s.curvature));
    }
    for (const TrackLayout::Checkpoint& c : t.checkpoints) {
      ASSERT_TRUE(Finite(c.position) && Finite(c.forward));
    }
    for (const glm::vec3& p : t.grid) {
      ASSERT_TRUE(Finite(p));
    }
    for (const TrackLayout::CameraPoint& c : t.cameraPoints) {
      ASSERT_TRUE(Finite(c.position) && Finite(c.lookAt));
    }
  }
}

// Proper crossing of segments ab and cd in the ground plane.
bool Cross(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
  // Twice the signed area of triangle p, q, r, so its sign tells on which side of line pq the
  // point r lies. Only x and z are used, so lines that pass at different heights still count as
  // crossing.
  auto side = [](const glm::vec3& p, const glm::vec3& q, const glm::vec3& r) {
    return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
  };
  float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  // The segments cross when each one's ends lie on different sides of the other. With (x, z)
  // points a (0,0), b (2,2), c (0,2), d (2,0), the sides are -4, 4, 4 and -4, so they cross. Zero
  // counts as not positive, so segments on one common line give false.
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

TEST_F(TrackDataTest, NoBarrierCrossesAnotherOrItself) {
  // The barriers stand a metre outside the road edges; if neither line crosses itself or the
  // other, no part of the road overlaps another and no bend folds the road over.
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& t = Level(level);
    std::vector<glm::vec3> edge[2];
    for (int s = 0; s < 2; ++s) {
      const TrackMesh wall = t.BarrierMesh(s == 0 ? TrackLayout::Side::Left : TrackLayout::Side::Right);
      // Takes every second vertex and leaves out the last pair, so 2n + 2 positions give n feet.
      // With 3 samples there are 8 positions, and vertices 0, 2 and 4 are taken.
      for (std::size_t v = 0; v + 2 < wall.positions.size(); v += 2) {
        edge[s].push_back(wall.positions[v]);
      }
      // One foot per centre-line sample, outside the road on its own side: an empty or lopsided
      // edge would leave nothing below to cross.
      ASSERT_EQ(edge[s].size(), t.centreLine.size()) << (s == 0 ? "left" : "right");
      for (std::size_t i = 0; i < edge[s].size(); ++i) {
        const float lateral = t.Locate(edge[s][i]).lateral;
        // Lateral is negative on the left, so it is negated there. On a road 10 wide, a left foot
        // at -6 gives 6, which is beyond the edge at 5.
        ASSERT_GT(s == 0 ? -lateral : lateral, t.centreLine[i].width * 0.5f)
            << (s == 0 ? "left" : "right") << " barrier on the road near " << t.centreLine[i].distance;
      }
    }
    const std::size_t n = edge[0].size();
    int crossings = 0;
    for (int s = 0; s < 2; ++s) {
      // Starting at s gives three pairings: left with itself, left with right, and right with
      // itself, without repeating left and right the other way round.
      for (int u = s; u < 2; ++u) {
        for (std::size_t i = 0; i < n; ++i) {
          // Within one edge, segment i + 1 shares a point with segment i and could be taken for a
          // crossing, so the search starts at i + 2. Between two edges no points are shared, so
          // all segments are compared.
          for (std::size_t j = (s == u ? i + 2 : 0); j < n; ++j) {
            if (s == u && i == 0 && j == n - 1) {
              continue;  // neighbours across the seam
            }
            if (Cross(edge[s][i], edge[s][(i + 1) % n], edge[u][j], edge[u][(j + 1) % n])) {
              ADD_FAILURE() << "crossing near distances " << t.centreLine[i].distance << " and "
                            << t.centreLine[j].distance;
              // The fourth crossing on a track ends the whole test, because one fold can yield a
              // long run of them.
              if (++crossings > 3) {
                return;
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(TrackDataTest, CheckpointsStandOnTheRoadFacingTheWayOfTravel) {
  for (int level = 1; level <= kTrackCount; ++level) {
    const TrackLayout& t = Level(level);
    for (std::size_t i = 0; i < t.checkpoints.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "level " << level << " checkpoint " << i + 1);
      const TrackLayout::Checkpoint& c = t.checkpoints[i];
      const TrackLayout::Location at = t.Locate(c.position);
      EXPECT_LT(std::abs(at.lateral), 0.1f);
      EXPECT_NEAR(at.distance, c.distance, 0.2f);
      // The direction comes from two points 4 metres apart on the line, not from the stored
      // tangent. A dot product above 0.99 allows about 8 degrees.
      const glm::vec3 travel = glm::normalize(t.PointAt(c.distance + 2.0f) - t.PointAt(c.distance - 2.0f));
      EXPECT_GT(glm::dot(c.forward, travel), 0.99f);
      // The race scene turns each checkpoint towards the next one (the last towards the finish
      // line); on these tracks that view is never far off the way of travel either.
      const glm::vec3 next = i + 1 < t.checkpoints.size() ? t.checkpoints[i + 1].position : t.finishLine;
      // A dot product of 0.5 is 60 degrees.
      EXPECT_GT(glm::dot(glm::normalize(next - c.position), c.forward), 0.5f);
    }
  }
}

TEST_F(TrackDataTest, NoCarFollowingTheRoadIsToldItDrivesTheWrongWay) {
  // The race compares the car's heading with the last numbered checkpoint passed (checkpoint 1 on
  // the grid, before any) and says "wrong way" past 90 degrees. The loader refuses more than 60
  // between one checkpoint and the next; the shipped tracks keep 10 under that, so a small change
  // to a bend does not tip one over. Measured here by the line's own positions, a metre apart.
  constexpr float kMostDegrees = 50.0f;
  auto travel = [](const TrackLayout& t, float d) {
    return glm::normalize(t.PointAt(d + 0.5f) - t.PointAt(d - 0.5f));
  };
  // Walks the stretch in one-metre steps and returns the largest angle, in degrees, between the
  // line and the given heading.
  auto worstFrom = [&](const TrackLayout& t, const glm::vec3& forward, float from, float to) {
    float worst = 0.0f;
    for (float d = from; d <= to; d += 1.0f) {
      worst =
          std::max(worst, glm::degrees(std::acos(std::clamp(glm::dot(travel(t, d), forward), -1.0f, 1.0f))));
    }
    return worst;
  };
  for (int level = 1; level <= kTrackCount; ++level) {
    const TrackLayout& t = Level(level);
    const std::size_t n = t.checkpoints.size();
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "level " << level << " from checkpoint " << i + 1);
      const TrackLayout::Checkpoint& c = t.checkpoints[i];
      // The last stretch runs across the finish line into the next lap. With a lap of 800 and
      // checkpoint 1 at 60 it ends at 860, so PointAt has to accept distances beyond the lap.
      const float to = i + 1 < n ? t.checkpoints[i + 1].distance : t.lapLength + t.checkpoints[0].distance;
      EXPECT_LE(worstFrom(t, c.forward, c.distance, to), kMostDegrees);
    }
    SCOPED_TRACE(testing::Message() << "level " << level << " from the grid");
    // The grid lies before the finish line, so its distance is moved one lap back to make the walk
    // run upwards: a last slot at 770 on a lap of 800 becomes -30.
    const float gridBack = t.NearestDistance(t.grid.back()) - t.lapLength;
    EXPECT_LE(worstFrom(t, t.checkpoints[0].forward, gridBack, t.checkpoints[0].distance), kMostDegrees);
  }
}

TEST_F(TrackDataTest, TheLapRunsFinishCheckpointsResetsGridFinish) {
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& t = Level(level);
    const float lap = t.lapLength;
    // Starting from 0 with a strict comparison also requires checkpoint 1 to lie past the finish
    // line.
    float previous = 0.0f;
    bool armedLate = false;
    for (const TrackLayout::Checkpoint& c : t.checkpoints) {
      EXPECT_GT(c.distance, previous);
      EXPECT_LT(c.distance, lap);
      previous = c.distance;
      armedLate = armedLate || (c.armsFinish && c.distance > lap * 0.5f);
    }
    EXPECT_TRUE(armedLate) << "no checkpoint past half the lap arms the finish line";
    const float last = t.checkpoints.back().distance;
    // Everything from the last checkpoint on, as distance driven beyond it.
    auto beyondLast = [&](const glm::vec3& p) { return t.DistanceAhead(last, t.NearestDistance(p)); };
    // Ends up as the smallest distance beyond the last checkpoint over all slots, which is the
    // slot at the back of the grid.
    float gridBack = 1e9f;
    for (std::size_t k = 0; k < t.grid.size(); ++k) {
      const TrackLayout::Location at = t.Locate(t.grid[k]);
      // Distance starts again at the finish line, so a slot just behind it reads close to a full
      // lap, say 780 of 800, while one just past it would read near 0.
      EXPECT_GT(at.distance, lap * 0.5f) << "grid slot " << k << " is not behind the finish line";
      EXPECT_LE(std::abs(at.lateral), t.WidthAt(at.distance) * 0.5f - 1.5f);
      EXPECT_GT(glm::dot(t.TangentAt(at.distance), t.finishForward), std::cos(glm::radians(10.0f)));
      if (k > 0) {
        // Slots are listed from the front, so none may be further along than the one before it.
        // Equal distances are allowed, and the small margin absorbs rounding.
        EXPECT_LE(at.distance, t.NearestDistance(t.grid[k - 1]) + 1e-3f) << "pole first";
      }
      gridBack = std::min(gridBack, beyondLast(t.grid[k]));
    }
    // Both resets must come before the rearmost slot, so that no car starts the race already past
    // them.
    EXPECT_LT(beyondLast(t.checkpointReset), gridBack);
    EXPECT_LT(beyondLast(t.markerReset), gridBack);
    EXPECT_GT(beyondLast(t.checkpointReset), 0.0f);
    for (const glm::vec3& m : t.markers) {
      EXPECT_LT(t.NearestDistance(m), t.NearestDistance(t.markerReset));
    }
  }
}

TEST_F(TrackDataTest, SceneryStandsOffTheRoad) {
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& t = Level(level);
    for (const TrackLayout::SceneryItem& item : t.scenery) {
      const TrackLayout::Location at = t.Locate(item.position);
      // Measured from the road edge to the item's position, not to its outline, and with the road
      // width at that spot.
      EXPECT_GT(std::abs(at.lateral), t.WidthAt(at.distance) * 0.5f + 1.5f)
          << item.kind << " near " << at.distance;
    }
  }
}

TEST_F(TrackDataTest, RacingLinesStayOnTheRoadAndCutCorners) {
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& t = Level(level);
    float length = 0.0f;
    for (std::size_t j = 0; j < t.racingLine.size(); ++j) {
      const TrackLayout::Location at = t.Locate(t.racingLine[j]);
      EXPECT_LE(std::abs(at.lateral), t.WidthAt(at.distance) * 0.5f - 1.9f) << at.distance;
      // The index wraps, so the piece from the last point back to the first is included and the
      // total compares with a full lap.
      length += glm::length(t.racingLine[(j + 1) % t.racingLine.size()] - t.racingLine[j]);
    }
    EXPECT_LT(length, t.lapLength - 10.0f);
  }
}

TEST_F(TrackDataTest, TracksGrowLongerTighterAndNarrower) {
  // Radius is one over curvature, so the largest curvature of either sign gives the tightest bend:
  // 0.05 means a radius of 20 metres.
  auto tightestRadius = [](const TrackLayout& t) {
    float most = 0.0f;
    for (const TrackLayout::Sample& s : t.centreLine) {
      most = std::max(most, std::abs(s.curvature));
    }
    return 1.0f / most;
  };
  EXPECT_GT(Level(1).lapLength, 700.0f);
  EXPECT_LT(Level(1).lapLength, 900.0f);
  EXPECT_GT(Level(10).lapLength, 2300.0f);
  EXPECT_LT(Level(10).lapLength, 2700.0f);
  EXPECT_LT(tightestRadius(Level(10)), tightestRadius(Level(1)) / 3.0f);
  for (int level = 2; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& easier = Level(level - 1);
    const TrackLayout& t = Level(level);
    EXPECT_GT(t.lapLength, easier.lapLength + 50.0f);
    // The 2 percent of slack lets two neighbouring tracks have nearly the same tightest bend;
    // length, by contrast, must grow by more than 50 metres at each level.
    EXPECT_LE(tightestRadius(t), tightestRadius(easier) * 1.02f);
    EXPECT_LE(t.roadWidth, easier.roadWidth);
    EXPECT_GE(t.checkpoints.size(), easier.checkpoints.size());
  }
}

TEST_F(TrackDataTest, EveryTrackBuildsARaceWhoseCheckpointsFaceTheWayOfTravel) {
  // This fixture provides no store of its own, so the test installs one for the scenes to read and
  // removes it at the end.
  PreferenceStore store("");
  PlayerPrefs::SetStore(&store);
  Log::SetStderr(false);
  progress::kSelectedPlayerCar.Set(1);
  for (int level = 1; level <= kTrackCount; ++level) {
    SCOPED_TRACE(level);
    const TrackLayout& t = Level(level);
    // A new capture and engine for each track, so errors and objects from one level cannot count
    // against the next.
    LogCapture log;
    Engine engine;
    engine.scenes().Register("Gameplay", [&t](World& w) { BuildRaceScene(w, t); });
    ASSERT_TRUE(engine.LoadSceneNow("Gameplay"));
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines().back().text);
    for (std::size_t i = 0; i < t.checkpoints.size(); ++i) {
      GameObject* o = engine.world().FindByNameIncludingInactive(std::to_string(i + 1));
      ASSERT_NE(o, nullptr) << "checkpoint " << i + 1;
      // The scene aims a checkpoint at the next one rather than along the stored forward, so up to
      // 60 degrees between the two is accepted.
      EXPECT_GT(glm::dot(o->transform().Forward(), t.checkpoints[i].forward), 0.5f) << "checkpoint " << i + 1;
    }
    engine.world().Clear();
  }
  Log::SetStderr(true);
  PlayerPrefs::SetStore(nullptr);
}

}  // namespace
}  // namespace rv::content
