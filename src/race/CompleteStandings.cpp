/*
 * Fills in the completion screen once, when it starts, from the race result the session keeps. The
 * win or loss look comes first, because it can fall back on the saved place; the standings need
 * the result itself, so without one the rows are left as they are. Order turns the result's slot
 * order into finishing order, and RowText makes each line from the row it gets.
 */
#include "race/CompleteStandings.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "progress/GameSession.h"
#include "progress/ProgressKeys.h"
#include "race/RaceClock.h"
#include "race/RacerSlots.h"

namespace rv::race {

std::array<CompleteStandings::Row, 6> CompleteStandings::Order(const progress::RaceResult& result) {
  std::array<Row, 6> ordered;
  for (int slot = 0; slot < RacerSlots::kCount; ++slot) {
    const progress::RaceResult::Racer& racer = result.racers[static_cast<std::size_t>(slot)];
    // The place is itself the row index, so nothing is sorted: slot 3 with place 1 fills
    // ordered[1], the second line. The clamp keeps an out-of-range place inside the array.
    Row& row = ordered[static_cast<std::size_t>(std::clamp(racer.place, 0, RacerSlots::kCount - 1))];
    row.slot = slot;
    row.name = racer.name;
    row.time = racer.time;
    row.estimated = racer.estimated;
  }
  return ordered;
}

std::string CompleteStandings::RowText(int place, const Row& row) {
  return std::to_string(place) + "  " + (row.name.empty() ? "Racer " + std::to_string(row.slot) : row.name) +
         "  " + RaceClock::setTimeFormatforDisplay(row.time) + (row.estimated ? " (est.)" : "");
}

void CompleteStandings::Start() {
  const progress::RaceResult* result = progress::GameSession::CurrentResult();
  // Both sources count from 0, so 0 means first in either.
  const int place = result != nullptr ? result->Player().place : progress::kPlayerPosition.Get(0);
  const bool won = place == 0;
  if (Text* t = title.Get()) {
    t->text = won ? "YOU WIN!" : "RACE COMPLETE";
    t->color = won ? Color{1.0f, 0.84f, 0.3f, 1.0f} : Color{0.85f, 0.88f, 0.95f, 1.0f};
  }
  if (Image* c = card.Get()) {
    c->color = won ? winCard : lossCard;
  }
  if (result == nullptr) {
    Log::Warning("CompleteStandings: no race has finished to read the standings from");
    return;
  }
  const std::array<Row, 6> ordered = Order(*result);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    // Labels and plates are checked separately, so a short list or an empty reference skips only
    // its own part of the row.
    if (i < rows.size()) {
      if (Text* t = rows[i].Get()) {
        t->text = RowText(static_cast<int>(i + 1), ordered[i]);
        t->color = ordered[i].slot == RacerSlots::kPlayer ? Color{0.08f, 0.06f, 0.02f, 1.0f} : Color::White();
      }
    }
    if (i < plates.size()) {
      if (Image* p = plates[i].Get()) {
        p->color = ordered[i].slot == RacerSlots::kPlayer ? playerRowColor : rowColor;
      }
    }
  }
}

}  // namespace rv::race
