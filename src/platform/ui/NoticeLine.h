#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {

/// The one short notice line of a screen ("NOT ENOUGH COINS"): Show puts a text on `line` and shows
/// it for `seconds` of real time (so also while the game is paused); a second Show replaces the text
/// and starts the time over. `line` is the object shown and hidden; its label is the first Text on
/// it or below it.
class NoticeLine : public Component {
  RV_COMPONENT(NoticeLine)

 public:
  static void DescribeOperations(Ops<NoticeLine>& ops);

  Ref<GameObject> line;
  float seconds = 2.0f;

  void Show(const std::string& text);
  bool Showing() const { return shownFor_ >= 0.0f; }

 protected:
  void Start() override;
  void Update() override;

 private:
  float shownFor_ = -1.0f;
};

}  // namespace rv
