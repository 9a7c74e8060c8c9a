#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {

class AudioSource;
class CarController;

/// The sound of a car's motor, on an object with a CarController and an AudioSource: it loops the
/// engine clip on the source and, every frame, pitches it with the car's speed (minPitch standing,
/// maxPitch at top speed, rising quickest off the line as a motor does) and lifts it a little with
/// the throttle, so a car held on the start line revs. Whoever builds the car hands it the clip.
class CarEngineSound : public Component {
  RV_COMPONENT(CarEngineSound)

 public:
  CarEngineSound() = default;
  /// A copy (an instantiated car) takes the settings and finds its own car and source.
  CarEngineSound(const CarEngineSound& other);

  /// The engine loop; none keeps the clip the source already has.
  std::shared_ptr<const AudioClip> engineClip;
  float minPitch = 0.7f;
  float maxPitch = 2.0f;
  /// The speed (m/s) that sounds at maxPitch; 0 or less takes the car's own top speed.
  float topSpeed = 0.0f;
  /// How far full throttle lifts the pitch towards maxPitch, as a share of the way left (0 to 1).
  float throttlePitch = 0.12f;
  /// The source's volume with the throttle full on.
  float baseVolume = 0.6f;
  /// The share of baseVolume that comes and goes with the throttle: a motor under load is louder.
  float throttleVolume = 0.25f;
  /// Seconds (real time) the pitch takes to follow about two thirds of a change; 0 follows at once.
  float response = 0.1f;

  /// The pitch the car's speed and throttle call for now.
  float TargetPitch() const;
  /// The pitch last given to the source.
  float CurrentPitch() const { return pitch_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool Connect();
  float Throttle() const;

  Ref<CarController> car_;
  Ref<AudioSource> source_;
  float pitch_ = 0.0f;
  bool connected_ = false;
};

}  // namespace rv
