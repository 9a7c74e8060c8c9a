#include "platform/physics/CarEngineSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/CarController.h"

namespace rv {

CarEngineSound::CarEngineSound(const CarEngineSound& other)
    : Component(other),
      engineClip(other.engineClip),
      minPitch(other.minPitch),
      maxPitch(other.maxPitch),
      topSpeed(other.topSpeed),
      throttlePitch(other.throttlePitch),
      baseVolume(other.baseVolume),
      throttleVolume(other.throttleVolume),
      response(other.response),
      gears(other.gears),
      shiftRevs(other.shiftRevs) {}

float CarEngineSound::Throttle() const {
  const CarController* car = car_.Get();
  if (car == nullptr || !std::isfinite(car->throttle)) {
    return 0.0f;
  }
  return std::clamp(std::abs(car->throttle), 0.0f, 1.0f);
}

float CarEngineSound::SpeedShare() const {
  const CarController* car = car_.Get();
  if (car == nullptr) {
    return 0.0f;
  }
  const float top = topSpeed > 0.0f ? topSpeed : car->Handling().topSpeed;
  const float speed = car->Speed();
  return top > 0.0f && std::isfinite(speed) ? std::clamp(speed / top, 0.0f, 1.0f) : 0.0f;
}

float CarEngineSound::GearTop(int gear) const {
  // Each gear a little longer than the one below it.
  auto top = [this](int g) { return std::pow(static_cast<float>(g) / static_cast<float>(gears), 1.25f); };
  constexpr int kMostKept = 64;
  if (gears <= 0 || gears > kMostKept || gear < 0 || gear > gears) {
    return top(gear);
  }
  if (gearTopsFor_ != gears || gearTops_.empty()) {
    gearTops_.clear();
    for (int g = 0; g <= gears; ++g) {
      gearTops_.push_back(top(g));
    }
    gearTopsFor_ = gears;
  }
  return gearTops_[static_cast<std::size_t>(gear)];
}

void CarEngineSound::ShiftFor(float share) {
  if (gears <= 0) {
    gear_ = 0;
    return;
  }
  gear_ = std::clamp(gear_, 1, gears);
  while (gear_ < gears && share > GearTop(gear_)) {
    ++gear_;
  }
  // A little below the change up before changing down, so a speed held at it does not hunt.
  while (gear_ > 1 && share < GearTop(gear_ - 1) - 0.02f) {
    --gear_;
  }
}

float CarEngineSound::TargetPitch() const {
  if (car_.Get() == nullptr) {
    return minPitch;
  }
  const float share = SpeedShare();
  float revs = 0.0f;
  if (gears <= 0 || gear_ <= 0) {
    // Eased out: the note climbs quickly off the line and levels off near the top.
    revs = 1.0f - (1.0f - share) * (1.0f - share);
  } else {
    const float from = gear_ == 1 ? 0.0f : GearTop(gear_ - 1);
    const float to = GearTop(gear_);
    const float through = std::clamp((share - from) / std::max(to - from, 1e-3f), 0.0f, 1.0f);
    const float start = gear_ == 1 ? 0.0f : std::clamp(shiftRevs, 0.0f, 1.0f);
    // Eased as without gears: quick to rise in each gear, slower near its top.
    revs = start + (1.0f - start) * (1.0f - (1.0f - through) * (1.0f - through));
  }
  revs += (1.0f - revs) * std::clamp(throttlePitch, 0.0f, 1.0f) * Throttle();
  return minPitch + (maxPitch - minPitch) * revs;
}

bool CarEngineSound::Connect() {
  if (!car_) {
    car_ = GetComponent<CarController>();
  }
  if (!source_) {
    source_ = GetComponent<AudioSource>();
  }
  AudioSource* source = source_.Get();
  if (source == nullptr) {
    return false;
  }
  // Whatever the source was sounding was not the engine loop as this sets it up, so start it again.
  bool restart = !source->loop;
  if (engineClip != nullptr && source->clip != engineClip) {
    source->clip = engineClip;
    restart = true;
  }
  source->loop = true;
  gear_ = 0;
  ShiftFor(SpeedShare());
  pitch_ = TargetPitch();
  source->SetPitch(pitch_);
  source->SetVolume(baseVolume * (1.0f - throttleVolume + throttleVolume * Throttle()));
  if ((restart || !source->IsPlaying()) && !source->IsPaused() && source->IsActiveAndEnabled()) {
    source->Play();
  }
  return true;
}

void CarEngineSound::OnEnable() {
  connected_ = Connect();
}

void CarEngineSound::OnDisable() {
  // Switching the car off stops its source by itself; this covers switching only the sound off.
  if (AudioSource* source = source_.Get(); source != nullptr && !source->Destroyed()) {
    source->Stop();
  }
  connected_ = false;
}

void CarEngineSound::Update() {
  if (!connected_) {
    // The source may have been added after this component woke.
    connected_ = Connect();
    if (!connected_) {
      return;
    }
  }
  AudioSource* source = source_.Get();
  if (source == nullptr) {
    connected_ = false;
    return;
  }
  ShiftFor(SpeedShare());
  const float target = TargetPitch();
  const float dt = world().time().unscaledDeltaTime;
  if (response <= 0.0f) {
    pitch_ = target;
  } else {
    pitch_ += (target - pitch_) * (1.0f - std::exp(-std::max(dt, 0.0f) / response));
  }
  source->SetPitch(pitch_);
  source->SetVolume(baseVolume * (1.0f - throttleVolume + throttleVolume * Throttle()));
}

}  // namespace rv
