#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/Game.h"
#include "app/GameView.h"
#include "app/QuickRace.h"
#include "platform/core/Log.h"

namespace rv::app {
namespace {

// The cost of a drawn quick race as tools/render_bench.sh reads it: a few seconds of level 1, drawn
// offscreen at a small size.
TEST(QuickRaceDrawingTest, FramesAreTimedByTheWallClockAndByTheThreadsCpuClocks) {
  Log::SetStderr(false);
  Game::Config config;  // progress in memory
  Game game(config);
  ASSERT_EQ(game.ContentError(), "");
  GameView view;
  GameView::Config viewConfig;
  viewConfig.display.width = 320;
  viewConfig.display.height = 240;
  viewConfig.offscreen = true;
  ASSERT_EQ(view.Open(viewConfig, game.engine()), "");
  const QuickRaceResult r =
      RunQuickRace(game, 1, 1, 1, /*autopilot=*/true, 60, /*limitSeconds=*/3.0, &view, "offscreen");
  Log::SetStderr(true);

  ASSERT_TRUE(r.drawing.has_value());
  const QuickRaceResult::Drawing& d = *r.drawing;
  EXPECT_EQ(d.frames, 180);
  // Each frame's game thread did some work of its own, never more than the frame took on the wall
  // clock (a thread is on one core at a time), and never more than the whole process did.
  EXPECT_GT(d.cpuMs, 0.0);
  EXPECT_LE(d.cpuMs, d.frameMs);
  EXPECT_LE(d.cpuMs, d.processCpuMs);

  const nlohmann::json j = nlohmann::json::parse(QuickRaceJson(r));
  EXPECT_DOUBLE_EQ(j["drawing"]["cpuMs"].get<double>(), d.cpuMs);
  EXPECT_DOUBLE_EQ(j["drawing"]["processCpuMs"].get<double>(), d.processCpuMs);
}

}  // namespace
}  // namespace rv::app
