#include "platform/core/LocalClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace rv {
namespace {

LocalDateTime MachineNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

// The local calendar is counted like the civil one (no leap seconds): chrono's system-clock days and
// year_month_day give the proleptic Gregorian calendar, so local dates use them with no time zone.
std::int64_t LocalDateTime::SecondsSinceEpoch() const {
  namespace ch = std::chrono;
  // An invalid day still counts on from the first of its month, as the calendar types define.
  const ch::sys_days date{ch::year{year} / ch::month{static_cast<unsigned>(month)} /
                          ch::day{static_cast<unsigned>(day)}};
  return (date.time_since_epoch() + ch::hours{hour} + ch::minutes{minute} + ch::seconds{second}) /
         ch::seconds{1};
}

LocalDateTime LocalDateTime::FromSecondsSinceEpoch(std::int64_t seconds) {
  namespace ch = std::chrono;
  const ch::sys_seconds when{ch::seconds{seconds}};
  const ch::sys_days date = ch::floor<ch::days>(when);
  const ch::year_month_day ymd{date};
  const ch::hh_mm_ss time{when - date};
  LocalDateTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(time.hours().count());
  out.minute = static_cast<int>(time.minutes().count());
  out.second = static_cast<int>(time.seconds().count());
  return out;
}

std::string LocalDateTime::ToIso() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

std::optional<LocalDateTime> LocalDateTime::ParseIso(std::string_view text) {
  // Exactly "YYYY-MM-DDTHH:MM:SS": digits where digits belong, separators where they belong.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != kShape.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) {
      return std::nullopt;
    }
  }
  auto num = [&](std::size_t at, std::size_t len) {
    int v = 0;
    for (std::size_t i = at; i < at + len; ++i) {
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  LocalDateTime t{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
  const std::chrono::year_month_day date{std::chrono::year{t.year},
                                         std::chrono::month{static_cast<unsigned>(t.month)},
                                         std::chrono::day{static_cast<unsigned>(t.day)}};
  if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return t;
}

LocalDateTime LocalClock::Now() const {
  if (simulated_) {
    // The microsecond allowance keeps 60 frames of 1/60 s from reading as 0.999... of a second.
    return LocalDateTime::FromSecondsSinceEpoch(
        simulatedBase_ + static_cast<std::int64_t>(std::floor(simulatedElapsed_ + 1e-6)));
  }
  LocalDateTime now = MachineNow();
  if (offsetSeconds_ == 0.0) {
    return now;
  }
  return LocalDateTime::FromSecondsSinceEpoch(now.SecondsSinceEpoch() +
                                              static_cast<std::int64_t>(std::floor(offsetSeconds_)));
}

void LocalClock::Set(const LocalDateTime& when) {
  simulated_ = true;
  simulatedBase_ = when.SecondsSinceEpoch();
  simulatedElapsed_ = 0.0;
}

void LocalClock::Advance(double seconds) {
  if (simulated_) {
    simulatedElapsed_ += seconds;
  } else {
    offsetSeconds_ += seconds;
  }
}

void LocalClock::Tick(double realSeconds) {
  if (simulated_) {
    simulatedElapsed_ += realSeconds;
  }
}

}  // namespace rv
