/*
 * Resolves the racing car's lap component at start, then polls it and passes its finishing place
 * to the session on every frame from the one where it reports finished.
 */
#include "race/FinishPlaceRecorder.h"

#include <stdexcept>
#include <string>

#include "race/RaceSession.h"
#include "race/RacerSlots.h"
#include "race/SelectedCar.h"

namespace rv::race {

void FinishPlaceRecorder::Start() {
  if (selected_ == 0) {
    selected_ = SelectedCar::GivenOrStored(garagePosition, "FinishLine");
  }
  const int k = selected_;
  // Position 1 gives index 0. Position 0 gives -1, which wraps to the largest size_t, so the one
  // bounds test below rejects zero, negative and too large positions alike.
  const auto index = static_cast<std::size_t>(k - 1);
  if (index >= Cars.size() || Cars[index].Get() == nullptr) {
    throw std::runtime_error("FinishLine: Cars has no car for garage position " + std::to_string(k));
  }
  RaceLap* lap = Cars[index]->GetComponent<RaceLap>();
  if (lap == nullptr) {
    throw std::runtime_error("FinishLine: car '" + Cars[index]->Name() + "' has no RaceLap");
  }
  lapscript = lap;
}

void FinishPlaceRecorder::Update() {
  const RaceLap* lap = lapscript.Get();
  if (lap == nullptr) {
    throw std::runtime_error("FinishLine: the racing car's RaceLap is gone");
  }
  if (!lap->IsFinished()) {
    return;
  }
  // The session stores it as "plrPosition" (0 to 5; other places are not stored) and keeps it for
  // the race's result.
  RaceSession::In(world()).ReportPlayerPlace(lap->FinishingPosition());
}

}  // namespace rv::race
