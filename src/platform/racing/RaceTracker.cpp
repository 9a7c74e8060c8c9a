/*
 * Ranks the registered cars and turns gate entries into laps, checkpoint progress and finishes. A
 * gate entry is traced from its collider to a racer's record and updates it; placing then sorts
 * those records, once per Update and again at the instant a car finishes. Placing goes through
 * order_, whose indices into racers_ hold only until that vector is next pruned. Once a racer is
 * finished, both entry handlers turn it away, so its laps and finishing order stay fixed.
 */
#include "platform/racing/RaceTracker.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/core/Collider.h"
#include "platform/core/World.h"
#include "platform/racing/RaceGate.h"
#include "platform/racing/RaceLap.h"
#include "platform/racing/RacePosition.h"

namespace rv {

namespace {

// A car marked for destruction loses its place at once, though its record stays until the
// reference goes empty.
bool InPlay(const GameObject* car) {
  return car != nullptr && car->ActiveInHierarchy() && !car->DestroyPending();
}

}  // namespace

void RaceTracker::Register(GameObject* car) {
  if (car == nullptr || IsRegistered(car)) {
    return;
  }
  Racer racer;
  racer.car = car;
  racers_.push_back(racer);
}

bool RaceTracker::IsRegistered(const GameObject* car) const {
  // Without the null test, nullptr would match a racer whose car was destroyed but is not yet
  // pruned.
  return car != nullptr &&
         std::any_of(racers_.begin(), racers_.end(), [car](const Racer& r) { return r.car.Get() == car; });
}

int RaceTracker::RacerCount() const {
  return static_cast<int>(
      std::count_if(racers_.begin(), racers_.end(), [](const Racer& r) { return InPlay(r.car.Get()); }));
}

void RaceTracker::Start() {
  if (finishLine) {
    return;
  }
  for (RaceGate* gate : world().FindObjectsOfType<RaceGate>()) {
    if (gate->kind == RaceGate::Kind::Finish) {
      finishLine = &gate->gameObject();
      return;
    }
  }
}

void RaceTracker::Update() {
  RefreshPlaces();
}

void RaceTracker::RefreshPlaces() {
  const std::vector<std::size_t>& order = Order();
  const int count = static_cast<int>(order.size());
  for (int place = 0; place < count; ++place) {
    // A car out of play is not in the order, so its RacePosition keeps the last values written.
    if (RacePosition* position = PositionOf(racers_[order[static_cast<std::size_t>(place)]])) {
      position->SetPlace(place, count);
    }
  }
}

const std::vector<std::size_t>& RaceTracker::Order() {
  // Cars destroyed with their scene object drop out here; registration order of the rest is kept.
  racers_.erase(std::remove_if(racers_.begin(), racers_.end(), [](const Racer& r) { return !r.car; }),
                racers_.end());
  order_.clear();
  for (std::size_t i = 0; i < racers_.size(); ++i) {
    if (InPlay(racers_[i].car.Get())) {
      // Measured once per car before the sort, so the comparison works on fixed values.
      racers_[i].distanceToGo = racers_[i].finished ? 0.0f : DistanceToGo(racers_[i]);
      order_.push_back(i);
    }
  }
  std::sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
    const Racer& x = racers_[a];
    const Racer& y = racers_[b];
    if (x.finished != y.finished) {
      return x.finished;
    }
    if (x.finished) {
      return x.finishOrder < y.finishOrder;
    }
    if (x.laps != y.laps) {
      return x.laps > y.laps;
    }
    if (x.lastCheckpoint != y.lastCheckpoint) {
      return x.lastCheckpoint > y.lastCheckpoint;
    }
    if (x.distanceToGo != y.distanceToGo) {
      return x.distanceToGo < y.distanceToGo;
    }
    // std::sort may reorder equals; the index makes ties settle the same way every frame.
    return a < b;
  });
  return order_;
}

float RaceTracker::DistanceToGo(const Racer& racer) const {
  if (checkpoints.empty()) {
    return 0.0f;
  }
  // A checkpoint number beyond the list (a scene numbering more gates than it listed) means the same
  // as the last one: what is left is the way to the line.
  const auto next = static_cast<std::size_t>(std::max(racer.lastCheckpoint, 0));
  const GameObject* target = nullptr;
  // With four checkpoints, a last checkpoint of 2 gives index 2, which is checkpoint 3; a last of
  // 4 is past the end and selects the finish line.
  if (next < checkpoints.size()) {
    target = checkpoints[next].Get();
  } else {
    target = finishLine ? finishLine.Get() : checkpoints.front().Get();
  }
  if (target == nullptr) {
    return 0.0f;  // a destroyed checkpoint orders nobody; registration order decides
  }
  return glm::distance(racer.car->transform().Position(), target->transform().Position());
}

// Climbs the parents so that a collider on a child object still finds its car. The pointer refers
// into racers_, so registering or pruning can invalidate it.
RaceTracker::Racer* RaceTracker::RacerOf(const Collider& other) {
  for (const Transform* t = &other.gameObject().transform(); t != nullptr; t = t->Parent()) {
    const GameObject* object = &t->gameObject();
    for (Racer& racer : racers_) {
      if (racer.car.Get() == object) {
        return &racer;
      }
    }
  }
  return nullptr;
}

RacePosition* RaceTracker::PositionOf(Racer& racer) {
  if (!racer.position && racer.car) {
    racer.position = racer.car->GetComponent<RacePosition>();
  }
  return racer.position.Get();
}

RaceLap* RaceTracker::LapOf(Racer& racer) {
  if (!racer.lap && racer.car) {
    racer.lap = racer.car->GetComponent<RaceLap>();
  }
  return racer.lap.Get();
}

void RaceTracker::CheckpointEntered(const Collider& other, int number, bool armsLap) {
  Racer* racer = RacerOf(other);
  if (racer == nullptr || racer->finished) {
    return;
  }
  racer->lastCheckpoint = number;
  if (armsLap) {
    racer->armed = true;
  }
  // With four checkpoints, passing 4 expects 4 % 4 + 1 = 1 next. A skipped checkpoint stays
  // expected: entering 3 while 2 is due counts as out of order and leaves 2 due.
  if (number == racer->nextInOrder) {
    racer->checkpointsPassed += 1;
    const int count = static_cast<int>(checkpoints.size());
    racer->nextInOrder = count > 0 ? number % count + 1 : number + 1;
  } else if (number != racer->lastEntered) {
    racer->outOfOrder += 1;
  }
  racer->lastEntered = number;
}

RaceTracker::Progress RaceTracker::ProgressOf(const GameObject* car) const {
  for (const Racer& r : racers_) {
    if (car != nullptr && r.car.Get() == car) {
      return {r.laps, r.checkpointsPassed, r.outOfOrder, r.finished};
    }
  }
  return {};
}

void RaceTracker::FinishEntered(const Collider& other) {
  Racer* racer = RacerOf(other);
  if (racer == nullptr || racer->finished || !racer->armed) {
    return;
  }
  // Crossing again counts nothing until an arming checkpoint is entered.
  racer->armed = false;
  racer->laps += 1;
  racer->lastCheckpoint = 0;  // a new lap: its checkpoints are still ahead
  RaceLap* lap = LapOf(*racer);
  if (lap != nullptr) {
    lap->SetLaps(racer->laps);
  }
  // With lastLap 3, counted crossings 1 and 2 return here and the third finishes the car.
  if (lap == nullptr || lap->lastLap <= 0 || racer->laps < lap->lastLap) {
    return;
  }
  // Both fields must be set before placing, or the car would be sorted among those still racing.
  racer->finished = true;
  racer->finishOrder = finishedCount_++;
  // Placing can prune racers_ and shift its elements, so from there on the car is found by this
  // pointer and not through racer.
  const GameObject* car = racer->car.Get();
  // Placed now rather than read from the last frame, so that the finish and the place agree even
  // when two cars cross within one frame.
  RefreshPlaces();
  const std::vector<std::size_t>& order = order_;
  for (std::size_t place = 0; place < order.size(); ++place) {
    if (racers_[order[place]].car.Get() == car) {
      lap->MarkFinished(static_cast<int>(place));
      return;
    }
  }
  // Not in play (inactive while its collider still reported): it finished behind everyone placed.
  lap->MarkFinished(static_cast<int>(order.size()));
}

}  // namespace rv
