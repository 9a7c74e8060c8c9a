#include "race/RaceClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/racing/CarRescue.h"
#include "platform/racing/RacingLine.h"
#include "race/RaceStandings.h"
#include "race/RacerSlots.h"

namespace rv::race {
namespace {

// Whole part of a non-negative value for the time text. Anything that is not a finite number shows as
// 0 rather than reaching an undefined conversion.
long long WholePart(float value) {
  if (!std::isfinite(value) || value < 0.0f) {
    return 0;
  }
  return static_cast<long long>(std::min(std::floor(static_cast<double>(value)), 9.0e15));
}

// "{0:00}": nearest whole number, at least two digits.
std::string TwoDigitsRounded(float value) {
  const long long whole =
      std::isfinite(value) ? std::llround(std::clamp(static_cast<double>(value), -9.0e15, 9.0e15)) : 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld", whole);
  return buffer;
}

// The third counted crossing of the finish line ends a racer's race; the first is the one from the grid.
constexpr int kFinishingLap = 3;
// An estimate is at least this far behind the racer ahead of it, so that the time text (in
// hundredths, rounded down) shows it behind.
constexpr float kEstimateGap = 0.02f;
// A car that has covered less than this share of its course is taken to have covered this much: its
// pace cannot be told, and no estimate is infinite.
constexpr float kLeastShareCovered = 0.01f;

// How far a racer has come and how far it has to go, in one unit: metres along its racing line, or
// numbered checkpoints where it has none (a track put together by hand).
struct Course {
  float covered = 0.0f;
  float length = 0.0f;
};

Course CourseOf(const GameObject* car, int slot, int checkpointsPerLap) {
  const CarRescue* rescue = car != nullptr ? car->GetComponent<CarRescue>() : nullptr;
  if (rescue != nullptr && rescue->line != nullptr && rescue->line->Length() > 0.0f) {
    // From the grid, behind the line, to the line, then the laps after the first crossing.
    const float lap = rescue->line->Length();
    const float toLine = lap - rescue->line->NearestDistance(rescue->GridPosition());
    return {rescue->CourseMetres(), toLine + lap * static_cast<float>(kFinishingLap - 1)};
  }
  const int perLap = std::max(checkpointsPerLap, 0);
  // The laps after the first crossing, each its checkpoints and then the line itself.
  const int laps = std::max(RaceStandings::LapOf(slot) - 1, 0);
  const int checkpoint = std::clamp(RaceStandings::CheckpointOf(slot), 0, perLap);
  return {static_cast<float>(laps * (perLap + 1) + checkpoint),
          static_cast<float>((kFinishingLap - 1) * (perLap + 1))};
}

}  // namespace

void RaceClock::DescribeOperations(Ops<RaceClock>& ops) {
  ops.Add("VehicleAssignTime", &RaceClock::VehicleAssignTime);
  ops.Add("AssignGamePosition", &RaceClock::AssignGamePosition);
}

RaceClock* RaceClock::LiveInstance() {
  return Instance != nullptr && Instance != closedClock_.get() ? Instance : nullptr;
}

void RaceClock::Start() {
  if (LiveInstance() == nullptr) {
    Instance = this;
    closedClock_.reset();
  }
  tempHash.clear();
  RemainingTime = 0.0f;
  countDown = 4.0f;
  Time::SetTimeScale(0.0f);
  RacerStart = false;
  tempHash.clear();
}

void RaceClock::Update() {
  if (RacerStart) {
    RemainingTime += Time::DeltaTime();
  } else {
    countDown -= Time::DeltaTime();
  }
  Text* label = UITimer.Get();
  if (label == nullptr) {
    throw std::runtime_error("GuiManager has no UITimer");
  }
  label->text = RacerStart ? setTimeFormatforDisplay(RemainingTime) : "00:00:00";
  displaySeconds = std::fmod(countDown, 60.0f);
  if (countDown < 1.0f) {
    RacerStart = true;
  } else {
    countDownText = TwoDigitsRounded(displaySeconds);
  }
}

void RaceClock::OnDestroy() {
  if (Instance != this) {
    return;
  }
  // The scene is closing with this clock registered: keep its times readable for the completion screen.
  closedClock_ = std::make_unique<RaceClock>(*this);
  Instance = closedClock_.get();
}

std::string RaceClock::setTimeFormatforDisplay(float t) {
  displayMinutes = std::floor(t / 60.0f);
  displaySeconds = std::fmod(t, 60.0f);
  displayFractionSeconds = std::fmod(t * 100.0f, 100.0f);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", WholePart(displayMinutes),
                WholePart(displaySeconds), WholePart(displayFractionSeconds));
  timerText = buffer;
  return timerText;
}

float& RaceClock::EnemyTimer(int n) {
  switch (n) {
    case 1:
      return enemy1_Timer;
    case 2:
      return enemy2_Timer;
    case 3:
      return enemy3_Timer;
    case 4:
      return enemy4_Timer;
    case 5:
      return enemy5_Timer;
    default:
      throw std::out_of_range("GuiManager: there is no opponent slot " + std::to_string(n));
  }
}

void RaceClock::VehicleAssignTime() {
  const RaceStandings* standings = world().FindObjectOfType<RaceStandings>(true);
  // The race so far: its time now, which is when each car's course is read.
  const float now = std::max(RemainingTime, player_Timer);
  float slowestFinished = player_Timer;
  struct Unfinished {
    int slot = 0;
    float left = 0.0f;
    float estimate = 0.0f;
  };
  std::vector<Unfinished> unfinished;
  courseLeft.fill(0.0f);
  for (int n = 1; n <= RacerSlots::kOpponents; ++n) {
    const float timer = EnemyTimer(n);
    if (timer != 0.0f) {
      slowestFinished = std::max(slowestFinished, timer);
      continue;
    }
    const auto index = static_cast<std::size_t>(n - 1);
    const GameObject* car = standings != nullptr && index < standings->VehicleEnemies.size()
                                ? standings->VehicleEnemies[index].Get()
                                : nullptr;
    const Course course = CourseOf(car, n, totalCheckpoints);
    const float left = std::max(course.length - course.covered, 0.0f);
    // The rest at its own pace over the race so far: the race time scaled by the share still to go.
    const float covered = std::max(course.covered, course.length * kLeastShareCovered);
    const float estimate = covered > 0.0f ? now * (course.length / covered) : now;
    unfinished.push_back({n, left, estimate});
    courseLeft[static_cast<std::size_t>(n)] = left;
  }
  // Nearest the line first; every estimate behind all who finished and behind the car before it, so
  // the standings read in the order of the distance left.
  std::stable_sort(unfinished.begin(), unfinished.end(),
                   [](const Unfinished& a, const Unfinished& b) { return a.left < b.left; });
  float ahead = slowestFinished;
  for (const Unfinished& u : unfinished) {
    const float time = std::max(u.estimate, ahead + kEstimateGap);
    EnemyTimer(u.slot) = time;
    ahead = time;
  }
}

void RaceClock::AssignGamePosition() {
  RacerTime[0] = player_Timer;
  tempHash.insert_or_assign(player_Timer, "Player");
}

}  // namespace rv::race
