#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {

class AudioSource;
class CarController;

/// The sound of a car's motor, on an object with a CarController and an AudioSource: it loops the
/// engine clip on the source and, every frame, pitches it with the car's speed (minPitch standing,
/// maxPitch at top speed, rising quickest off the line as a motor does) and lifts it a little with
/// the throttle, so a car held on the start line revs. With `gears`, the revs climb through each gear
/// and drop back at every change up, as a gearbox makes them. Whoever builds the car hands it the
/// clip.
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
  /// Gears heard going through; 0 for none (the pitch follows the speed alone). The lower gears span
  /// less speed than the upper ones, as a gearbox's ratios do.
  int gears = 0;
  /// With gears: where in the rev range a gear begins after the change up, 0 (idle) to 1 (the top).
  float shiftRevs = 0.45f;

  /// The pitch the car's speed and throttle call for now.
  float TargetPitch() const;
  /// The pitch last given to the source.
  float CurrentPitch() const { return pitch_; }
  /// The gear it is in, from 1; 0 without gears.
  int Gear() const { return gear_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool Connect();
  float Throttle() const;
  /// The car's speed as a share of the top speed, 0 to 1.
  float SpeedShare() const;
  /// Where gear `gear` (from 1) ends, as a share of the top speed.
  float GearTop(int gear) const;
  void ShiftFor(float share);

  Ref<CarController> car_;
  Ref<AudioSource> source_;
  float pitch_ = 0.0f;
  int gear_ = 0;
  bool connected_ = false;
  // GearTop of every gear for `gearTopsFor_` gears, worked out once: each car asks for several a
  // frame, and the gear count seldom changes.
  mutable std::vector<float> gearTops_;
  mutable int gearTopsFor_ = 0;
};

}  // namespace rv
