/*
 * Checks that a notification scheduled in one Game is delivered by a later Game with the same data
 * directory. The first run schedules it for 24 hours ahead and ends; the second moves its clock to
 * just before and then just past that time, and a subscription counts the deliveries. The clock
 * has to be moved before a frame is run, because delivery happens during Frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/LocalNotifications.h"

namespace rv::app {
namespace {

// A reminder scheduled by one run of the game is delivered by a later run once the calendar has
// reached it, and only then, and only once.
TEST(GameRemindersTest, AReminderFromAnEarlierRunIsDeliveredOnceItsTimeHasCome) {
  Log::SetStderr(false);
  const std::string dir = (std::filesystem::temp_directory_path() / "rv-game-reminders").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Game::Config config;
  config.dataDir = dir;
  config.registerScenes = [](SceneManager&) {};
  const LocalDateTime start = *LocalDateTime::ParseIso("2026-12-23T10:00:00");
  {
    // Lives only in this block, so the first run has ended before the later one is built.
    Game first(config);
    first.engine().clock().Set(start);
    LocalNotifications& n = LocalNotifications::Instance();
    n.SetDesktopNotifications(false);
    n.RegisterChannel({"channel_id", "Default Channel", "Generic notifications"});
    ASSERT_GT(n.Schedule("channel_id", "Rushvale", "Come back",
                         LocalDateTime::FromSecondsSinceEpoch(start.SecondsSinceEpoch() + 24 * 3600)),
              0);
    first.engine().Frame(1.0 / 60.0);
    EXPECT_EQ(n.Pending().size(), 1u) << "not due in the run that scheduled it";
  }
  Game later(config);
  LocalNotifications& n = LocalNotifications::Instance();
  n.SetDesktopNotifications(false);
  std::vector<std::string> told;
  const SubscriptionId listening =
      n.Delivered().Subscribe([&](const ScheduledNotification& s) { told.push_back(s.title); });
  // 86400 - 60 = 86340 seconds after the start, which is 09:59:00 on the next day.
  later.engine().clock().Set(
      LocalDateTime::FromSecondsSinceEpoch(start.SecondsSinceEpoch() + 24 * 3600 - 60));
  later.engine().Frame(1.0 / 60.0);
  EXPECT_TRUE(told.empty()) << "a minute early";
  // 61 seconds lead from 09:59:00 past the due time of 10:00:00.
  later.engine().clock().Advance(61.0);
  later.engine().Frame(1.0 / 60.0);
  // A reminder that stayed pending after delivery would be told a second time here.
  later.engine().Frame(1.0 / 60.0);
  EXPECT_EQ(told, std::vector<std::string>{"Rushvale"});
  EXPECT_TRUE(n.Pending().empty());
  n.Delivered().Withdraw(listening);  // the service outlives this test
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rv::app
