#include "race/RaceClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "platform/core/Time.h"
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

}  // namespace

void RaceClock::DescribeOperations(Ops<RaceClock>& ops) {
  ops.Add("VehicleAssignTime", &RaceClock::VehicleAssignTime);
  ops.Add("AssignGamePosition", &RaceClock::AssignGamePosition);
}

void RaceClock::DescribeRequired(Required<RaceClock>& required) {
  required.Add("UITimer", &RaceClock::UITimer);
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
  for (int n = 1; n <= RacerSlots::kOpponents; ++n) {
    float& timer = EnemyTimer(n);
    if (timer == 0.0f) {
      const std::int64_t behind = static_cast<std::int64_t>(totalCheckpoints) -
                                  static_cast<std::int64_t>(RaceStandings::CheckpointOf(n));
      timer = player_Timer + static_cast<float>(behind);
    }
  }
}

void RaceClock::AssignGamePosition() {
  RacerTime[0] = player_Timer;
  tempHash.insert_or_assign(player_Timer, "Player");
}

}  // namespace rv::race
