#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/LocalClock.h"

namespace rv::menus {

/// Asks the local notification service to invite the player back a day after each launch. The
/// channel is registered every time it starts; the reminder is scheduled once per launch, however often
/// its scene loads. Reminders of earlier launches are left as they are.
class NotificationHandler : public Component {
  RV_COMPONENT(NotificationHandler)

 public:
  /// Hands a notification with that title, text and delivery time to the service on "channel_id".
  void ShowNotification(const std::string& title, const std::string& body, const LocalDateTime& deliveryTime);

  /// Whether this launch has scheduled its reminder.
  static bool AddedReminder() { return addedReminder; }
  /// Starts a new launch without a new process (session scripts and tests).
  static void ResetLaunch() { addedReminder = false; }

 protected:
  void Start() override;

 private:
  inline static bool addedReminder = false;
};

}  // namespace rv::menus
