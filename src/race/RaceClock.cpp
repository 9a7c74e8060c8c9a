#include "race/RaceClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Require.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/racing/CarRescue.h"
#include "platform/racing/RacingLine.h"
#include "race/RaceSession.h"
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

// How far a racer has come and how far it has to go, in one unit: metres along its racing line, or
// numbered checkpoints where it has none (a track put together by hand).
RaceSession::Course CourseOf(const GameObject* car, const RaceSession& session, int slot, int checkpointsPerLap) {
  const CarRescue* rescue = car != nullptr ? car->GetComponent<CarRescue>() : nullptr;
  if (rescue != nullptr && rescue->line != nullptr && rescue->line->Length() > 0.0f) {
    // From the grid, behind the line, to the line, then the laps after the first crossing.
    const float lap = rescue->line->Length();
    const float toLine = lap - rescue->line->NearestDistance(rescue->GridPosition());
    return {rescue->CourseMetres(), toLine + lap * static_cast<float>(session.laps - 1)};
  }
  const int perLap = std::max(checkpointsPerLap, 0);
  // The laps after the first crossing, each its checkpoints and then the line itself.
  const int laps = std::max(session.LapsOf(slot) - 1, 0);
  const int checkpoint = std::clamp(session.CheckpointOf(slot), 0, perLap);
  return {static_cast<float>(laps * (perLap + 1) + checkpoint),
          static_cast<float>((session.laps - 1) * (perLap + 1))};
}

}  // namespace

void RaceClock::DescribeOperations(Ops<RaceClock>& ops) {
  ops.Add("VehicleAssignTime", &RaceClock::VehicleAssignTime);
  ops.Add("AssignGamePosition", &RaceClock::AssignGamePosition);
}

void RaceClock::DescribeRequired(Required<RaceClock>& required) {
  required.Add("UITimer", &RaceClock::UITimer);
}

void RaceClock::Start() {
  // The first clock of a race times it; a second one (a scene wired twice) only shows.
  RaceSession& session = RaceSession::In(world());
  if (session.Clock() == nullptr) {
    session.SetClock(this);
  }
  RemainingTime = 0.0f;
  countDown = 4.0f;
  Time::SetTimeScale(0.0f);
  RacerStart = false;
}

void RaceClock::Update() {
  if (RacerStart) {
    RemainingTime += Time::DeltaTime();
  } else {
    countDown -= Time::DeltaTime();
  }
  Text* label = &Require(UITimer, kTypeName, "UITimer");
  // The time's text only shows: when nothing draws it, it is not written out every frame.
  if (const Engine* engine = Engine::Current(); engine == nullptr || engine->FramesDrawn()) {
    label->text = RacerStart ? setTimeFormatforDisplay(RemainingTime) : "00:00:00";
  }
  if (countDown < 1.0f) {
    RacerStart = true;
  }
  ShowTimes();
}

std::string RaceClock::setTimeFormatforDisplay(float t) {
  const float minutes = std::floor(t / 60.0f);
  const float seconds = std::fmod(t, 60.0f);
  const float hundredths = std::fmod(t * 100.0f, 100.0f);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", WholePart(minutes), WholePart(seconds),
                WholePart(hundredths));
  return buffer;
}

float RaceClock::EnemyTimer(int n) const {
  if (n < 1 || n > RacerSlots::kOpponents) {
    throw std::out_of_range("GuiManager: there is no opponent slot " + std::to_string(n));
  }
  const RaceSession* session = RaceSession::Find(world());
  return session != nullptr ? session->Of(n).finishTime : 0.0f;
}

void RaceClock::ShowTimes() {
  const RaceSession* session = RaceSession::Find(world());
  if (session == nullptr) {
    return;
  }
  player_Timer = session->Of(RacerSlots::kPlayer).finishTime;
  float* timers[] = {&enemy1_Timer, &enemy2_Timer, &enemy3_Timer, &enemy4_Timer, &enemy5_Timer};
  for (int n = 1; n <= RacerSlots::kOpponents; ++n) {
    *timers[n - 1] = session->Of(n).finishTime;
  }
  for (int slot = 0; slot < RacerSlots::kCount; ++slot) {
    courseLeft[static_cast<std::size_t>(slot)] = session->Of(slot).courseLeft;
  }
}

void RaceClock::VehicleAssignTime() {
  RaceSession& session = RaceSession::In(world());
  const RaceStandings* standings = world().FindObjectOfType<RaceStandings>(true);
  std::array<RaceSession::Course, RacerSlots::kCount> courses{};
  for (int n = 1; n <= RacerSlots::kOpponents; ++n) {
    const auto index = static_cast<std::size_t>(n - 1);
    const GameObject* car = standings != nullptr && index < standings->VehicleEnemies.size()
                                ? standings->VehicleEnemies[index].Get()
                                : nullptr;
    courses[static_cast<std::size_t>(n)] = CourseOf(car, session, n, totalCheckpoints);
  }
  session.EstimateUnfinished(courses);
  ShowTimes();
}

void RaceClock::AssignGamePosition() {
  ShowTimes();
  RacerTime[0] = player_Timer;
}

}  // namespace rv::race
