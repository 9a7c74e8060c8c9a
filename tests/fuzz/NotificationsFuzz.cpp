// The reminders file (notifications.json in the data folder).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzScratch.h"
#include "platform/services/LocalNotifications.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rv::fuzz::Quiet();
  rv::LocalNotifications& reminders = rv::LocalNotifications::Instance();
  reminders.SetDesktopNotifications(false);
  // A file it cannot read is set aside under a name of its own; the scratch folder takes them all.
  reminders.Open(rv::fuzz::WriteScratch("notifications.json", data, size));
  reminders.Close();
  return 0;
}
