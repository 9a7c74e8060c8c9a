/*
 * Turns falling game time into whole-number steps and acts only when the rounded-up number
 * changes. Update drives it all: it lowers countdownTimer, hands each new number to
 * UpdateCountdownVisual, and at zero makes the closing switches, after which `finished` stops
 * further work. Hiding the text is left to a delayed call, found by the name registered in
 * DescribeOperations.
 */
#include "race/StartCountdown.h"

#include <cmath>
#include <string>

#include "platform/core/Require.h"
#include "platform/core/Time.h"

namespace rv::race {
namespace {

// Rounds up, kept within int so that no scene value reaches an undefined conversion.
int CeilToInt(float value) {
  // Negated so that NaN, which fails every comparison, also returns here instead of reaching the
  // cast.
  if (!(value > -2.0e9f)) {
    return -2000000000;
  }
  return value < 2.0e9f ? static_cast<int>(std::ceil(value)) : 2000000000;
}

}  // namespace

void StartCountdown::DescribeOperations(Ops<StartCountdown>& ops) {
  ops.Add("HideCountdownText", &StartCountdown::HideCountdownText);
}

void StartCountdown::DescribeRequired(Required<StartCountdown>& required) {
  required.Add("startText", &StartCountdown::startText);
  required.Add("canvas", &StartCountdown::canvas);
  required.Add("R", &StartCountdown::R);
  required.Add("Y", &StartCountdown::Y);
  required.Add("G", &StartCountdown::G);
  required.Add("starter", &StartCountdown::starter);
}

void StartCountdown::Start() {
  countdownTimer = countdownDuration;
}

void StartCountdown::Update() {
  if (finished) {
    return;
  }
  countdownTimer -= Time::DeltaTime();
  const int n = CeilToInt(countdownTimer);
  // With 4 s set, 3.98 left shows 4 and 2.99 shows 3. A long frame from 3.1 to 1.9 goes straight
  // to 2, skipping 3. The timer test keeps 0 off the screen.
  if (n != lastCountdownInt && countdownTimer > 0.0f) {
    lastCountdownInt = n;
    UpdateCountdownVisual(n);
  }
  if (countdownTimer <= 0.0f) {
    // Everything the end switches is checked first: a scene missing one of them fails this frame and
    // tries the whole end again next frame, instead of ending half way and never again.
    Text& text = Require(startText, kTypeName, "startText");
    GameObject& canvasObject = Require(canvas, kTypeName, "canvas");
    GameObject& starterObject = Require(starter, kTypeName, "starter");
    finished = true;
    text.text = "LET'S GO";
    SetAllCamerasInactive();
    canvasObject.SetActive(true);
    starterObject.SetActive(false);
    Invoke("HideCountdownText", 1.0f);
  }
}

void StartCountdown::UpdateCountdownVisual(int count) {
  Require(startText, kTypeName, "startText").text = std::to_string(count);
  int camera = -1;
  bool red = false;
  bool yellow = false;
  bool green = false;
  switch (count) {
    case 3:
      camera = 2;
      red = true;
      break;
    case 2:
      camera = 1;
      yellow = true;
      break;
    case 1:
      camera = 0;
      green = true;
      break;
    default:
      // Other numbers, such as the opening 4 of a 4 s count, change the text alone; lamps and
      // cameras stay as they were.
      return;
  }
  SetCameraActive(camera);
  Require(R, kTypeName, "R").SetActive(red);
  Require(Y, kTypeName, "Y").SetActive(yellow);
  Require(G, kTypeName, "G").SetActive(green);
}

// An index without an entry switches every camera off: with two cameras, index 2 leaves none of
// them on.
void StartCountdown::SetCameraActive(int index) {
  for (std::size_t i = 0; i < Cameras.size(); ++i) {
    if (GameObject* camera = Cameras[i].Get()) {
      camera->SetActive(static_cast<int>(i) == index);
    }
  }
}

void StartCountdown::SetAllCamerasInactive() {
  for (const Ref<GameObject>& entry : Cameras) {
    if (GameObject* camera = entry.Get()) {
      camera->SetActive(false);
    }
  }
}

void StartCountdown::HideCountdownText() {
  Require(startText, kTypeName, "startText").gameObject().SetActive(false);
}

}  // namespace rv::race
