#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/RaceResult.h"

namespace rv::race {

/// The completion screen's standings and its look: six rows (place, name, finish time, an estimated
/// time marked "(est.)"), the player's row highlighted, and a title and card colour that tell a win
/// from a loss. It reads the last race's result, which the game's session keeps.
class CompleteStandings : public Component {
  RV_COMPONENT(CompleteStandings)

 public:
  struct Row {
    int slot = 0;
    std::string name;
    float time = 0.0f;
    bool estimated = false;
  };
  /// The rows in the result's finishing order (its places: the player's from the race, the five
  /// opponents by time, finished before estimated, then by slot).
  static std::array<Row, 6> Order(const progress::RaceResult& result);
  /// "3  Blue Comet  01:02:03", with " (est.)" after an estimated time.
  static std::string RowText(int place, const Row& row);

  /// Row labels, top first, and the plates behind them.
  std::vector<Ref<Text>> rows;
  std::vector<Ref<Image>> plates;
  Ref<Text> title;
  Ref<Image> card;
  Color rowColor{0.12f, 0.15f, 0.22f, 0.9f};
  Color playerRowColor{0.95f, 0.62f, 0.15f, 0.95f};
  Color winCard{0.07f, 0.2f, 0.12f, 0.97f};
  Color lossCard{0.16f, 0.08f, 0.1f, 0.97f};

 protected:
  void Start() override;
};

}  // namespace rv::race
