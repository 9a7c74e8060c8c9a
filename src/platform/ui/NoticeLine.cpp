/*
 * Shows a notice and hides it again with a single float, shownFor_: negative means idle, otherwise
 * it holds the seconds shown so far.
 */
#include "platform/ui/NoticeLine.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace rv {

void NoticeLine::DescribeOperations(Ops<NoticeLine>& ops) {
  ops.Add("Show", &NoticeLine::Show);
}

void NoticeLine::Start() {
  // A Show that ran before Start has already begun the count, so its line must stay visible.
  if (!Showing()) {
    if (GameObject* shown = line.Get()) {
      shown->SetActive(false);
    }
  }
}

void NoticeLine::Show(const std::string& text) {
  GameObject* shown = line.Get();
  if (shown == nullptr) {
    Log::Error("NoticeLine has no line to show \"" + text + "\" on");
    return;
  }
  if (Text* label = Text::FindOn(*shown)) {
    label->text = text;
  }
  shown->SetActive(true);
  shownFor_ = 0.0f;
}

void NoticeLine::Update() {
  if (shownFor_ < 0.0f) {
    return;
  }
  shownFor_ += Time::UnscaledDeltaTime();
  if (shownFor_ >= seconds) {
    shownFor_ = -1.0f;
    if (GameObject* shown = line.Get()) {
      shown->SetActive(false);
    }
  }
}

}  // namespace rv
