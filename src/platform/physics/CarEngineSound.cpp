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
      response(other.response) {}

float CarEngineSound::Throttle() const {
  const CarController* car = car_.Get();
  if (car == nullptr || !std::isfinite(car->throttle)) {
    return 0.0f;
  }
  return std::clamp(std::abs(car->throttle), 0.0f, 1.0f);
}

float CarEngineSound::TargetPitch() const {
  const CarController* car = car_.Get();
  if (car == nullptr) {
    return minPitch;
  }
  const float top = topSpeed > 0.0f ? topSpeed : car->Handling().topSpeed;
  const float speed = car->Speed();
  const float share = top > 0.0f && std::isfinite(speed) ? std::clamp(speed / top, 0.0f, 1.0f) : 0.0f;
  // Eased out: the note climbs quickly off the line and levels off near the top.
  const float eased = 1.0f - (1.0f - share) * (1.0f - share);
  const float revs = eased + (1.0f - eased) * std::clamp(throttlePitch, 0.0f, 1.0f) * Throttle();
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
