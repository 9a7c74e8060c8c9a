#include "platform/services/LocalNotifications.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/core/DataFile.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

using nlohmann::json;

constexpr int kFileVersion = 1;

const char* ImportanceName(NotificationImportance importance) {
  switch (importance) {
    case NotificationImportance::None:
      return "none";
    case NotificationImportance::Min:
      return "min";
    case NotificationImportance::Low:
      return "low";
    case NotificationImportance::Default:
      return "default";
    case NotificationImportance::High:
      return "high";
  }
  return "default";
}

NotificationImportance ImportanceFromName(const std::string& name) {
  for (auto importance :
       {NotificationImportance::None, NotificationImportance::Min, NotificationImportance::Low,
        NotificationImportance::Default, NotificationImportance::High}) {
    if (name == ImportanceName(importance)) {
      return importance;
    }
  }
  throw std::runtime_error("unknown importance \"" + name + "\"");
}

int SaturatingIncrement(int id) {
  return id < std::numeric_limits<int>::max() ? id + 1 : id;
}

/// An id as saved: a whole number, held to the int range (a damaged or edited file cannot make the
/// counter wrap); anything else makes the file unreadable.
int ReadId(const json& value, const char* field) {
  if (!value.is_number_integer()) {
    throw std::runtime_error(std::string("\"") + field + "\" is not a whole number");
  }
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  if (value.is_number_unsigned()) {
    const std::uint64_t u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(kMax)) {
      return static_cast<int>(u);
    }
  } else {
    const std::int64_t i = value.get<std::int64_t>();
    if (i >= kMin && i <= kMax) {
      return static_cast<int>(i);
    }
    if (i < kMin) {
      Log::Warning(std::string("LocalNotifications: \"") + field + "\" " + std::to_string(i) +
                   " is below the int range; read as " + std::to_string(kMin));
      return static_cast<int>(kMin);
    }
  }
  Log::Warning(std::string("LocalNotifications: \"") + field + "\" " + value.dump() +
               " is beyond the int range; read as " + std::to_string(kMax));
  return static_cast<int>(kMax);
}

/// The first executable `notify-send` on PATH, or "" when the machine has none.
std::string FindNotifySend() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return {};
  }
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) {
      continue;
    }
    std::string candidate = dir + "/notify-send";
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

}  // namespace

LocalNotifications& LocalNotifications::Instance() {
  static LocalNotifications instance;
  return instance;
}

bool LocalNotifications::Open(const std::string& path) {
  Close();
  path_ = path;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) {
    return true;
  }
  try {
    Load();
    return true;
  } catch (const std::exception& e) {
    channels_.clear();
    pending_.clear();
    nextId_ = 1;
    Log::Warning("LocalNotifications: " + path_ + " cannot be read (" + e.what() + "); starting empty");
    // Set aside rather than overwritten by the next save, so what it held can still be looked at; a
    // name of its own each time, so a later bad file never replaces an earlier one.
    const std::string aside = DataFile::UnusedAsideName(path_, "corrupt");
    if (aside.empty() || std::rename(path_.c_str(), aside.c_str()) != 0) {
      Log::Warning("LocalNotifications: cannot set " + path_ + " aside; the next save replaces it");
    }
    return false;
  }
}

void LocalNotifications::Close() {
  path_.clear();
  channels_.clear();
  pending_.clear();
  nextId_ = 1;
  registrations_ = 0;
}

void LocalNotifications::Load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot open the file");
  }
  json doc = json::parse(in);  // throws on anything that is not JSON
  // Compared as a number, never made an int first: a float like 1e24 has no int to be.
  const json* version = doc.is_object() && doc.contains("version") ? &doc["version"] : nullptr;
  if (version == nullptr || !version->is_number() || version->get<double>() != kFileVersion) {
    throw std::runtime_error("not a notification file of this game");
  }
  std::vector<NotificationChannel> channels;
  for (const json& c : doc.at("channels")) {
    NotificationChannel channel;
    channel.id = c.at("id").get<std::string>();
    channel.name = c.at("name").get<std::string>();
    channel.description = c.at("description").get<std::string>();
    channel.importance = ImportanceFromName(c.at("importance").get<std::string>());
    channels.push_back(std::move(channel));
  }
  std::vector<ScheduledNotification> pending;
  int maxId = 0;
  for (const json& n : doc.at("pending")) {
    ScheduledNotification notification;
    notification.id = ReadId(n.at("id"), "id");
    notification.channelId = n.at("channel").get<std::string>();
    notification.title = n.at("title").get<std::string>();
    notification.text = n.at("text").get<std::string>();
    std::string when = n.at("fireTime").get<std::string>();
    auto fire = LocalDateTime::ParseIso(when);
    if (!fire || notification.id <= 0) {
      throw std::runtime_error("bad notification entry");
    }
    notification.fireTime = *fire;
    maxId = std::max(maxId, notification.id);
    pending.push_back(std::move(notification));
  }
  channels_ = std::move(channels);
  pending_ = std::move(pending);
  // Ids are never reused, even if the saved counter was lost or edited.
  const int savedNext = doc.contains("nextId") ? ReadId(doc["nextId"], "nextId") : 1;
  nextId_ = std::max(savedNext, SaturatingIncrement(maxId));
}

void LocalNotifications::Save() const {
  if (path_.empty()) {
    return;
  }
  json doc;
  doc["version"] = kFileVersion;
  doc["nextId"] = nextId_;
  doc["channels"] = json::array();
  for (const auto& c : channels_) {
    doc["channels"].push_back({{"id", c.id},
                               {"name", c.name},
                               {"description", c.description},
                               {"importance", ImportanceName(c.importance)}});
  }
  doc["pending"] = json::array();
  for (const auto& n : pending_) {
    doc["pending"].push_back({{"id", n.id},
                              {"channel", n.channelId},
                              {"title", n.title},
                              {"text", n.text},
                              {"fireTime", n.fireTime.ToIso()}});
  }
  std::error_code ec;
  std::filesystem::path target(path_);
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path(), ec);
  }
  // Bytes that are not UTF-8 (a caller's text) are replaced rather than allowed to throw.
  std::string problem =
      DataFile::Replace(path_, doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
  if (!problem.empty()) {
    Log::Warning("LocalNotifications: " + problem + "; notifications are kept for this run only");
  }
}

int LocalNotifications::TakeId() {
  // Once the counter stands at the top of the int range it stays there; an id still pending is then
  // not handed out again, the smallest free one is.
  int id = nextId_;
  auto pending = [this](int candidate) {
    return std::any_of(pending_.begin(), pending_.end(),
                       [candidate](const ScheduledNotification& n) { return n.id == candidate; });
  };
  if (pending(id)) {
    for (id = 1; pending(id); ++id) {
    }
  }
  nextId_ = SaturatingIncrement(nextId_);
  return id;
}

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
  ++registrations_;
  auto it = std::find_if(channels_.begin(), channels_.end(),
                         [&](const NotificationChannel& c) { return c.id == channel.id; });
  if (it != channels_.end()) {
    if (*it == channel) {
      return;
    }
    *it = channel;
  } else {
    channels_.push_back(channel);
  }
  Save();
}

const NotificationChannel* LocalNotifications::FindChannel(const std::string& id) const {
  auto it = std::find_if(channels_.begin(), channels_.end(),
                         [&](const NotificationChannel& c) { return c.id == id; });
  return it != channels_.end() ? &*it : nullptr;
}

int LocalNotifications::Schedule(const std::string& channelId, const std::string& title,
                                 const std::string& text, const LocalDateTime& fireTime) {
  if (FindChannel(channelId) == nullptr) {
    Log::Warning("LocalNotifications: no channel \"" + channelId + "\"; the notification \"" + title +
                 "\" is dropped");
    return 0;
  }
  ScheduledNotification notification{TakeId(), channelId, title, text, fireTime};
  pending_.push_back(notification);
  Save();
  Log::Info("LocalNotifications: \"" + title + "\" scheduled for " + fireTime.ToIso());
  return notification.id;
}

bool LocalNotifications::Cancel(int id) {
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [&](const ScheduledNotification& n) { return n.id == id; });
  if (it == pending_.end()) {
    return false;
  }
  pending_.erase(it);
  Save();
  return true;
}

void LocalNotifications::CancelAll() {
  if (pending_.empty()) {
    return;
  }
  pending_.clear();
  Save();
}

std::vector<ScheduledNotification> LocalNotifications::DeliverDue(const LocalDateTime& now) {
  const std::int64_t nowSeconds = now.SecondsSinceEpoch();
  std::vector<ScheduledNotification> due;
  for (const auto& n : pending_) {
    if (n.fireTime.SecondsSinceEpoch() <= nowSeconds) {
      due.push_back(n);
    }
  }
  if (due.empty()) {
    return due;
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const ScheduledNotification& a, const ScheduledNotification& b) {
                     return a.fireTime.SecondsSinceEpoch() < b.fireTime.SecondsSinceEpoch();
                   });
  // Off the list (and the file) before anyone hears of them: a listener that schedules or cancels,
  // or a crash, must not get one delivered twice.
  std::erase_if(pending_,
                [&](const ScheduledNotification& n) { return n.fireTime.SecondsSinceEpoch() <= nowSeconds; });
  Save();
  for (const auto& n : due) {
    Log::Info("LocalNotifications: delivered \"" + n.title + "\": " + n.text);
    if (desktop_) {
      ShowOnDesktop(n);
    }
    delivered_.Invoke(n);
  }
  return due;
}

void LocalNotifications::ShowOnDesktop(const ScheduledNotification& notification) const {
  // Looked up each time: deliveries are rare, and a daemon installed mid-run is picked up.
  const std::string program = FindNotifySend();
  if (program.empty()) {
    return;
  }
  // Everything the child needs is made before fork: after it only exec-safe calls are allowed.
  std::string appName = "--app-name=Rushvale";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                             appName.data(),
                             const_cast<char*>("--"),
                             const_cast<char*>(notification.title.c_str()),
                             const_cast<char*>(notification.text.c_str()),
                             nullptr};
  int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t child = fork();
  if (child == 0) {
    // The child forks the real sender and leaves at once, so the sender is nobody's zombie and the
    // game never waits for the desktop.
    if (fork() == 0) {
      if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    _exit(0);
  }
  if (devNull >= 0) {
    close(devNull);
  }
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
}

}  // namespace rv
