/*
 * Loads a "Menu" scene against the in-memory notification service and checks that each launch
 * registers one channel and schedules one reminder a day after the engine clock. The service is
 * reached through Instance() and the handler's launch state through static calls, so the fixture
 * resets both before and after a test, while the engine is new each time. A test sets the clock,
 * loads the scene and then reads the service's pending list. ResetLaunch() plays the part of a
 * restart of the game.
 */
#include <gtest/gtest.h>

#include "menus/NotificationHandler.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/LocalNotifications.h"

namespace rv::menus {
namespace {

/// A "Menu" scene with the reminder component, the game's notification service in memory, and a
/// fresh launch before every test.
class NotificationHandlerTest : public ::testing::Test {
 protected:
  NotificationHandlerTest() {
    Log::SetStderr(false);
    service.Close();
    service.SetDesktopNotifications(false);
    NotificationHandler::ResetLaunch();
    engine.scenes().Register("Menu", [](World& world) {
      world.CreateObject("Notifications")->AddComponent<NotificationHandler>();
    });
    // A fixed clock makes the fire time exact: 10:00 on 1 March gives 10:00 on 2 March.
    engine.clock().Set({2026, 3, 1, 10, 0, 0});
  }
  ~NotificationHandlerTest() override {
    service.Close();
    service.SetDesktopNotifications(true);
    NotificationHandler::ResetLaunch();
  }

  LocalNotifications& service = LocalNotifications::Instance();
  Engine engine;
};

TEST_F(NotificationHandlerTest, LaunchAtTenSchedulesTheReminderForTenTomorrowOnTheGameChannel) {
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  const NotificationChannel* channel = service.FindChannel("channel_id");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(*channel, (NotificationChannel{"channel_id", "Default Channel", "Generic notifications",
                                           NotificationImportance::Default}));
  ASSERT_EQ(service.Pending().size(), 1u);
  const ScheduledNotification& reminder = service.Pending()[0];
  EXPECT_EQ(reminder.channelId, "channel_id");
  EXPECT_EQ(reminder.title, "Rushvale");
  EXPECT_EQ(reminder.text, "Come back ,New Challange Waits !");
  EXPECT_EQ(reminder.fireTime, (LocalDateTime{2026, 3, 2, 10, 0, 0}));
  EXPECT_TRUE(NotificationHandler::AddedReminder());
}

TEST_F(NotificationHandlerTest, OneDayLaterAcrossMonthAndYearEnds) {
  struct Case {
    LocalDateTime launch;
    LocalDateTime reminder;
  };
  // 2026 has no 29 February, so the 28th leads to 1 March, while in the leap year 2028 it leads to
  // the 29th. The time of day is kept to the second.
  const Case cases[] = {
      {{2026, 2, 28, 23, 30, 15}, {2026, 3, 1, 23, 30, 15}},
      {{2028, 2, 28, 8, 0, 0}, {2028, 2, 29, 8, 0, 0}},
      {{2026, 12, 31, 0, 0, 1}, {2027, 1, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Reminders outlive ResetLaunch(), so Close() has to empty the list for the count of one to
    // hold in each round.
    service.Close();
    NotificationHandler::ResetLaunch();
    engine.clock().Set(c.launch);
    ASSERT_TRUE(engine.LoadSceneNow("Menu"));
    ASSERT_EQ(service.Pending().size(), 1u);
    EXPECT_EQ(service.Pending()[0].fireTime, c.reminder) << c.launch.ToIso();
  }
}

TEST_F(NotificationHandlerTest, SceneLoadedTwiceRegistersTwiceAndSchedulesOnce) {
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  // An hour later, a second reminder would show as another entry or as a fire time of 11:00.
  engine.clock().Advance(3600);
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  EXPECT_EQ(service.RegistrationCount(), 2);
  EXPECT_EQ(service.Channels().size(), 1u);
  ASSERT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(service.Pending()[0].fireTime, (LocalDateTime{2026, 3, 2, 10, 0, 0}));
}

TEST_F(NotificationHandlerTest, EveryLaunchAddsItsOwnReminderAndKeepsEarlierOnes) {
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  for (int hour : {13, 18}) {
    NotificationHandler::ResetLaunch();
    engine.clock().Set({2026, 3, 1, hour, 0, 0});
    ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  }
  ASSERT_EQ(service.Pending().size(), 3u);
  EXPECT_EQ(service.Pending()[0].fireTime.hour, 10);
  EXPECT_EQ(service.Pending()[1].fireTime.hour, 13);
  EXPECT_EQ(service.Pending()[2].fireTime.hour, 18);

  // The player who stays away a day gets each of them once.
  auto delivered = service.DeliverDue({2026, 3, 2, 18, 0, 0});
  // The last reminder is due at exactly 18:00, so the limit is inclusive.
  EXPECT_EQ(delivered.size(), 3u);
  EXPECT_TRUE(service.DeliverDue({2026, 3, 9, 0, 0, 0}).empty());
}

TEST_F(NotificationHandlerTest, ShowNotificationUsesTheGameChannel) {
  ASSERT_TRUE(engine.LoadSceneNow("Menu"));
  auto* handler = FindObjectOfType<NotificationHandler>();
  ASSERT_NE(handler, nullptr);
  handler->ShowNotification("t", "b", {2027, 1, 1, 0, 0, 0});
  ASSERT_EQ(service.Pending().size(), 2u);
  // The service assigns the id, so it is copied from the entry and the comparison covers the other
  // fields.
  EXPECT_EQ(service.Pending()[1],
            (ScheduledNotification{service.Pending()[1].id, "channel_id", "t", "b", {2027, 1, 1, 0, 0, 0}}));
}

}  // namespace
}  // namespace rv::menus
