#include "race/RaceSession.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"
#include "platform/racing/CarRescue.h"
#include "race/RaceClock.h"
#include "race/RaceStandings.h"

namespace rv::race {

RaceSession& RaceSession::In(World& world) {
  if (RaceSession* session = Find(world)) {
    return *session;
  }
  return *world.CreateObject("RaceSession")->AddComponent<RaceSession>();
}

RaceSession* RaceSession::Find(World& world) {
  return world.FindObjectOfType<RaceSession>();
}

void RaceSession::Awake() {
  // A race under way has no result yet: the last one is forgotten as it begins.
  if (progress::GameSession* session = progress::GameSession::Current()) {
    session->ForgetResult();
  }
}

void RaceSession::OnEnable() {
  engine_ = Engine::Current();
  if (engine_ != nullptr) {
    stepEnded_ = engine_->physicsStepEnded.Subscribe([this] { CountPending(); });
  }
}

void RaceSession::OnDisable() {
  CountPending();
  if (engine_ != nullptr) {
    engine_->physicsStepEnded.Withdraw(stepEnded_);
    engine_ = nullptr;
  }
}

const RaceSession::Racer& RaceSession::Of(int slot) const {
  return racers_[static_cast<std::size_t>(std::clamp(slot, 0, RacerSlots::kCount - 1))];
}

RaceSession::Racer& RaceSession::At(int slot) {
  return racers_[static_cast<std::size_t>(std::clamp(slot, 0, RacerSlots::kCount - 1))];
}

void RaceSession::SetClock(RaceClock* clock) {
  clock_ = clock;
}

RaceClock* RaceSession::Clock() const {
  return clock_.Get();
}

float RaceSession::RaceTime() const {
  const RaceClock* clock = clock_.Get();
  return clock != nullptr ? clock->RemainingTime : 0.0f;
}

void RaceSession::ReportCheckpoint(int slot, int number, bool armsLap) {
  Report({slot, false, number, armsLap});
}

void RaceSession::ReportFinishLine(int slot) {
  Report({slot, true, 0, false});
}

void RaceSession::Report(const Entry& entry) {
  if (entry.slot < 0 || entry.slot >= RacerSlots::kCount) {
    return;
  }
  if (IsActiveAndEnabled() && world().time().inFixedStep) {
    pending_.push_back(entry);
  } else {
    Count(entry);
  }
}

void RaceSession::CountPending() {
  // Counting may report nothing new, but take the list first all the same.
  std::vector<Entry> entries;
  entries.swap(pending_);
  for (const Entry& entry : entries) {
    Count(entry);
  }
}

void RaceSession::Count(const Entry& entry) {
  Racer& racer = At(entry.slot);
  if (!entry.finishLine) {
    racer.checkpoint = entry.checkpoint;
    racer.armed = racer.armed || entry.armsLap;
    return;
  }
  // A lap counts once the racer has been round: a car pushed back out over the line, or one that
  // backs out and drives over it again, gains no lap.
  bool counted = false;
  if (racer.armed) {
    racer.armed = false;
    racer.laps += 1;
    counted = true;
    const float now = RaceTime();
    if (racer.lapStartedAt >= 0.0f) {
      const float lap = now - racer.lapStartedAt;
      racer.bestLap = racer.bestLap <= 0.0f ? lap : std::min(racer.bestLap, lap);
    }
    racer.lapStartedAt = now;
  }
  // The player's time is the race time at any entry once its laps are done (the finishing one, as
  // nothing comes after it); an opponent's is taken at the crossing that completes its laps.
  if (racer.laps == laps && (entry.slot == RacerSlots::kPlayer || counted)) {
    racer.finishTime = RaceTime();
  }
}

void RaceSession::ReportPlayerPlace(int place) {
  if (place < 0 || place >= RacerSlots::kCount) {
    return;
  }
  if (!playerPlace_ || *playerPlace_ != place) {
    progress::kPlayerPosition.Set(place);
  }
  playerPlace_ = place;
}

namespace {

// An estimate is at least this far behind the racer ahead of it, so that the time text (in
// hundredths, rounded down) shows it behind.
constexpr float kEstimateGap = 0.02f;
// A car that has covered less than this share of its course is taken to have covered this much: its
// pace cannot be told, and no estimate is infinite.
constexpr float kLeastShareCovered = 0.01f;

}  // namespace

void RaceSession::EstimateUnfinished(const std::array<Course, RacerSlots::kCount>& courses) {
  const float player = Of(RacerSlots::kPlayer).finishTime;
  // The race so far: its time now, which is when each car's course was read.
  const float now = std::max(RaceTime(), player);
  float slowestFinished = player;
  struct Unfinished {
    int slot = 0;
    float left = 0.0f;
    float estimate = 0.0f;
  };
  std::vector<Unfinished> unfinished;
  for (int slot = 1; slot < RacerSlots::kCount; ++slot) {
    Racer& racer = At(slot);
    racer.courseLeft = 0.0f;
    if (racer.finishTime != 0.0f) {
      slowestFinished = std::max(slowestFinished, racer.finishTime);
      continue;
    }
    const Course& course = courses[static_cast<std::size_t>(slot)];
    const float left = std::max(course.length - course.covered, 0.0f);
    // The rest at its own pace over the race so far: the race time scaled by the share still to go.
    const float covered = std::max(course.covered, course.length * kLeastShareCovered);
    const float estimate = covered > 0.0f ? now * (course.length / covered) : now;
    unfinished.push_back({slot, left, estimate});
    racer.courseLeft = left;
  }
  // Nearest the line first.
  std::stable_sort(unfinished.begin(), unfinished.end(),
                   [](const Unfinished& a, const Unfinished& b) { return a.left < b.left; });
  float ahead = slowestFinished;
  for (const Unfinished& u : unfinished) {
    Racer& racer = At(u.slot);
    racer.finishTime = std::max(u.estimate, ahead + kEstimateGap);
    racer.estimated = true;
    ahead = racer.finishTime;
  }
}

namespace {

// The player's place is the positioning package's; the opponents fill the other places, those who
// finished by their times first, then the estimated ones.
void Place(progress::RaceResult& result, int playerPlace) {
  std::vector<int> others;
  for (int slot = 1; slot < RacerSlots::kCount; ++slot) {
    others.push_back(slot);
  }
  std::stable_sort(others.begin(), others.end(), [&](int a, int b) {
    const progress::RaceResult::Racer& x = result.racers[static_cast<std::size_t>(a)];
    const progress::RaceResult::Racer& y = result.racers[static_cast<std::size_t>(b)];
    if (x.estimated != y.estimated) {
      return !x.estimated;
    }
    return x.time < y.time;
  });
  const int at = std::clamp(playerPlace, 0, RacerSlots::kCount - 1);
  result.racers[0].place = at;
  for (std::size_t i = 0; i < others.size(); ++i) {
    const int place = static_cast<int>(i) < at ? static_cast<int>(i) : static_cast<int>(i) + 1;
    result.racers[static_cast<std::size_t>(others[i])].place = place;
  }
}

// Only a win opens the next level, and only a level that was locked is told as opened.
void Unlock(progress::RaceResult& result) {
  const int next = result.level + 1;
  if (result.Won() && result.level >= 1 && next <= progress::kLastLevel) {
    const progress::IntKey unlocked = progress::LevelUnlockedKey(next);
    if (unlocked.Get(0) != 1) {
      result.unlockedLevel = next;
    }
    unlocked.Set(1);
  }
}

// Each car's rescues, from the racing cars the standings hold.
void CountRescues(World& world, int garagePosition, progress::RaceResult& result) {
  const RaceStandings* standings = world.FindObjectOfType<RaceStandings>(true);
  if (standings == nullptr) {
    return;
  }
  for (int slot = 0; slot < RacerSlots::kCount; ++slot) {
    const std::vector<Ref<GameObject>>& cars = slot == 0 ? standings->VehiclePlayers : standings->VehicleEnemies;
    const auto index = static_cast<std::size_t>(slot == 0 ? garagePosition - 1 : slot - 1);
    const GameObject* car = index < cars.size() ? cars[index].Get() : nullptr;
    if (const CarRescue* rescue = car != nullptr ? car->GetComponent<CarRescue>() : nullptr) {
      result.racers[static_cast<std::size_t>(slot)].rescues = rescue->Rescues();
    }
  }
}

}  // namespace

const progress::RaceResult& RaceSession::Finish() {
  if (result_) {
    return *result_;
  }
  progress::RaceResult result;
  result.level = level;
  result.laps = laps;
  result.garagePosition = garagePosition;
  for (int slot = 0; slot < RacerSlots::kCount; ++slot) {
    const Racer& racer = Of(slot);
    progress::RaceResult::Racer& out = result.racers[static_cast<std::size_t>(slot)];
    out.name = names[static_cast<std::size_t>(slot)];
    out.time = racer.finishTime;
    out.estimated = slot != RacerSlots::kPlayer && racer.laps < laps;
    out.laps = racer.laps;
    out.bestLap = racer.bestLap;
  }
  CountRescues(world(), garagePosition, result);
  Place(result, playerPlace_.value_or(progress::kPlayerPosition.Get(0)));
  Unlock(result);
  result_ = result;
  if (progress::GameSession* session = progress::GameSession::Current()) {
    session->Finish(*result_);
  }
  return *result_;
}

}  // namespace rv::race
