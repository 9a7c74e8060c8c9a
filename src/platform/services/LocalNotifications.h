#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/LocalClock.h"

namespace rv {

/// How insistently a channel's notifications present themselves; Default is the middle level.
enum class NotificationImportance { None, Min, Low, Default, High };

/// A named stream of notifications the player can tell apart (and silence) in the system settings.
struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
  bool operator==(const NotificationChannel&) const = default;
};

/// A notification waiting for its time.
struct ScheduledNotification {
  int id = 0;
  std::string channelId;
  std::string title;
  std::string text;
  /// Local date and time (the engine's calendar) from which it is delivered.
  LocalDateTime fireTime;
  bool operator==(const ScheduledNotification&) const = default;
};

/// The phone's local notification service on the desktop. Channels and pending notifications are kept
/// in a small JSON file of their own, so that a notification scheduled in one run is delivered once its
/// time has come, in that run or in a later one. Delivering writes the notification to the log and,
/// where the machine has `notify-send`, shows it on the desktop (started directly, never through a
/// shell). Without Open() the service works in memory only. Main thread only.
class LocalNotifications {
 public:
  LocalNotifications() = default;
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  /// The game's service, the one components talk to.
  static LocalNotifications& Instance();

  /// Keeps its state in `path` from now on, replacing what it held with what the file holds. A file
  /// that does not exist yet starts empty; one that cannot be read as ours is logged (warning), set
  /// aside as `path`.corrupt-<local time> (a new name each time), and the service starts empty.
  /// Returns false only in that last case. Saves go through a temporary made afresh beside the file,
  /// so a link planted at its name is refused (logged) and nothing is written through it.
  bool Open(const std::string& path);
  /// Forgets the file and everything held (channels, pending notifications).
  void Close();
  const std::string& Path() const { return path_; }

  /// Adds the channel, or updates the one with the same id.
  void RegisterChannel(const NotificationChannel& channel);
  const NotificationChannel* FindChannel(const std::string& id) const;
  const std::vector<NotificationChannel>& Channels() const { return channels_; }
  /// How many times RegisterChannel was called since the last Open or Close (for tests and scripts).
  int RegistrationCount() const { return registrations_; }

  /// Schedules a notification on a registered channel; returns its id (above 0), or 0 (logged)
  /// when the channel is unknown, as the phone drops those.
  int Schedule(const std::string& channelId, const std::string& title, const std::string& text,
               const LocalDateTime& fireTime);
  /// False when no pending notification has that id.
  bool Cancel(int id);
  void CancelAll();
  /// Pending notifications, in the order they were scheduled.
  const std::vector<ScheduledNotification>& Pending() const { return pending_; }

  /// Delivers, earliest first, every pending notification whose time is at or before `now`, and
  /// returns them. Each is delivered once: it leaves the pending list (and the file) as it goes.
  std::vector<ScheduledNotification> DeliverDue(const LocalDateTime& now);
  /// Told with each notification as it is delivered.
  Event<const ScheduledNotification&>& Delivered() { return delivered_; }

  /// Whether delivery also asks the desktop to show it (on by default; tests turn it off).
  void SetDesktopNotifications(bool on) { desktop_ = on; }

 private:
  void Load();
  void Save() const;
  /// The id for a new notification: never one still pending, never past the int range.
  int TakeId();
  void ShowOnDesktop(const ScheduledNotification& notification) const;

  std::string path_;
  std::vector<NotificationChannel> channels_;
  std::vector<ScheduledNotification> pending_;
  int nextId_ = 1;
  int registrations_ = 0;
  bool desktop_ = true;
  Event<const ScheduledNotification&> delivered_;
};

}  // namespace rv
