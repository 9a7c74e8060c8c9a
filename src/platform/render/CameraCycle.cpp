/*
 * Activates the list entry at the current index and deactivates the others, at start and after
 * each step, whether polled input or the registered operation asked for it.
 */
#include "platform/render/CameraCycle.h"

#include "platform/core/GameObject.h"

namespace rv {

void CameraCycle::DescribeOperations(Ops<CameraCycle>& ops) {
  ops.Add("Next", &CameraCycle::Next);
}

void CameraCycle::Start() {
  Show();
}

void CameraCycle::Update() {
  const Asked now = asked ? asked() : Asked{Input::GetKeyDown(key), Input::GetGamepadButton(GamepadButton::North)};
  // The key has no held state here, so it must be true for one frame per press.
  if (now.key || (now.button && !padHeld_)) {
    Next();
  }
  padHeld_ = now.button;
}

void CameraCycle::Next() {
  if (cameras.empty()) {
    return;
  }
  current_ = (current_ + 1) % static_cast<int>(cameras.size());
  Show();
}

void CameraCycle::Show() {
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    if (GameObject* camera = cameras[i].Get()) {
      camera->SetActive(static_cast<int>(i) == current_);
    }
  }
}

}  // namespace rv
