/*
 * Fills the completion screen once, in Start, from what the race left behind: the stored finishing
 * place, the race clock's names and times, and the lap counts. The place alone decides title and
 * card colour, so those are set even when there is no clock and the rows have to be left as they
 * are. With a clock, Order ranks the racers and RowText turns each ranked row into its label.
 */
#include "race/CompleteStandings.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "race/RaceClock.h"
#include "race/RaceStandings.h"
#include "race/RacerSlots.h"

namespace rv::race {

namespace {

// The finish line's third counted crossing ends a racer's race.
constexpr int kFinishedLaps = 3;

}  // namespace

std::array<CompleteStandings::Row, 6> CompleteStandings::Order(RaceClock& clock, int playerPlace) {
  std::vector<Row> others;
  for (int slot = 1; slot < RacerSlots::kCount; ++slot) {
    Row row;
    row.slot = slot;
    row.name = clock.RacerNames[static_cast<std::size_t>(slot)];
    row.time = clock.EnemyTimer(slot);
    // The finish line writes an opponent's time at its third counted crossing, so with fewer laps
    // the time shown is not a recorded finish.
    row.estimated = RaceStandings::LapOf(slot) < kFinishedLaps;
    others.push_back(std::move(row));
  }
  // A finished 95 s ranks above an estimated 90 s. Rows were added in slot order, so the stable
  // sort leaves the lower slot first on equal times.
  std::stable_sort(others.begin(), others.end(), [](const Row& a, const Row& b) {
    if (a.estimated != b.estimated) {
      return !a.estimated;
    }
    return a.time < b.time;
  });
  Row player;
  player.slot = RacerSlots::kPlayer;
  player.name = clock.RacerNames[0];
  player.time = clock.RacerTime[0];
  // The player's own time plays no part in the ranking. Place 2 inserts after two opponents,
  // giving the third row; the clamp keeps the insertion point inside the list or at its end.
  const auto at = static_cast<std::size_t>(std::clamp(playerPlace, 0, RacerSlots::kCount - 1));
  others.insert(others.begin() + static_cast<std::ptrdiff_t>(at), std::move(player));
  std::array<Row, 6> ordered;
  // The array has six entries, so RacerSlots::kCount must not exceed six.
  std::move(others.begin(), others.end(), ordered.begin());
  return ordered;
}

std::string CompleteStandings::RowText(int place, const Row& row) {
  return std::to_string(place) + "  " + (row.name.empty() ? "Racer " + std::to_string(row.slot) : row.name) +
         "  " + RaceClock::setTimeFormatforDisplay(row.time) + (row.estimated ? " (est.)" : "");
}

void CompleteStandings::Start() {
  const int place = progress::kPlayerPosition.Get(0);
  const bool won = place == 0;
  if (Text* t = title.Get()) {
    t->text = won ? "YOU WIN!" : "RACE COMPLETE";
    t->color = won ? Color{1.0f, 0.84f, 0.3f, 1.0f} : Color{0.85f, 0.88f, 0.95f, 1.0f};
  }
  if (Image* c = card.Get()) {
    c->color = won ? winCard : lossCard;
  }
  RaceClock* clock = RaceClock::Instance;
  if (clock == nullptr) {
    Log::Warning("CompleteStandings: no race clock to read the standings from");
    return;
  }
  const std::array<Row, 6> ordered = Order(*clock, place);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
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
