/*
 * Forwards each read to the current engine's TimeState, so callers need no engine at hand. With no
 * engine the reads come from a constant default state: time 0, scale 1, fixed step 1/60 s.
 * SetTimeScale is the one write, and without an engine it does nothing.
 */
#include "platform/core/Time.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv {
namespace {

const TimeState& Current() {
  static const TimeState none;
  Engine* e = Engine::Current();
  return e != nullptr ? e->time() : none;
}

}  // namespace

float Time::DeltaTime() {
  return Current().deltaTime;
}
float Time::UnscaledDeltaTime() {
  return Current().unscaledDeltaTime;
}
double Time::GameTime() {
  return Current().time;
}
double Time::UnscaledTime() {
  return Current().unscaledTime;
}
float Time::TimeScale() {
  return Current().timeScale;
}
float Time::FixedDeltaTime() {
  return Current().fixedDeltaTime;
}
std::uint64_t Time::FrameCount() {
  return Current().frameCount;
}
const TimeState& Time::State() {
  return Current();
}

void Time::SetTimeScale(float scale) {
  Engine* e = Engine::Current();
  if (e == nullptr) {
    return;
  }
  // An infinite scale would turn game time into NaN at the next frame, and NaN never recovers.
  if (!(scale >= 0.0f) || std::isinf(scale)) {
    // NaN ends up here too, because its comparison with 0 is false.
    Log::Error("Time scale must be a finite number, 0 or more, not " + std::to_string(scale));
    return;
  }
  e->time().timeScale = scale;
}

}  // namespace rv
