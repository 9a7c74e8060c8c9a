#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Ref.h"

namespace rv {

/// A key that switches between views: of `cameras` (camera objects), only the current one is on,
/// and each press moves on to the next, round and round. What counts as a press is `asked`, when the
/// game sets it (its bindings), else `key` or the gamepad's north button.
class CameraCycle : public Component {
  RV_COMPONENT(CameraCycle)

 public:
  static void DescribeOperations(Ops<CameraCycle>& ops);

  std::vector<Ref<GameObject>> cameras;
  Key key = Key::C;
  /// This frame's ask: a key went down, or a button is held (each press of a button counts once).
  struct Asked {
    bool key = false;
    bool button = false;
  };
  std::function<Asked()> asked;

  int Current() const { return current_; }
  /// Switches to the next view.
  void Next();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Show();

  int current_ = 0;
  bool padHeld_ = false;
};

}  // namespace rv
