#include "menus/NotificationHandler.h"

#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/services/LocalNotifications.h"

namespace rv::menus {
namespace {

constexpr const char* kChannelId = "channel_id";
constexpr std::int64_t kOneDay = std::int64_t{24} * 60 * 60;

LocalDateTime LocalNow() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->clock().Now() : LocalClock{}.Now();
}

}  // namespace

void NotificationHandler::Start() {
  LocalNotifications::Instance().RegisterChannel(
      {kChannelId, "Default Channel", "Generic notifications", NotificationImportance::Default});
  if (addedReminder) {
    return;
  }
  // The calendar's own seconds carry no daylight-saving jumps: a day on is the same time tomorrow.
  const LocalDateTime tomorrow =
      LocalDateTime::FromSecondsSinceEpoch(LocalNow().SecondsSinceEpoch() + kOneDay);
  ShowNotification("Rushvale", "Come back ,New Challange Waits !", tomorrow);
  addedReminder = true;
}

void NotificationHandler::ShowNotification(const std::string& title, const std::string& body,
                                           const LocalDateTime& deliveryTime) {
  // The id the service hands back is of no use to the game: reminders are never cancelled.
  LocalNotifications::Instance().Schedule(kChannelId, title, body, deliveryTime);
}

}  // namespace rv::menus
