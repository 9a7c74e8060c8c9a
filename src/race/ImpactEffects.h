#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace rv {
class PhysicsWorld;
struct PhysicsContact;
}  // namespace rv

namespace rv::race {

/// What the driver hears and sees when a car hits a barrier or another car: an impact sound and a
/// burst of sparks at the contact point, both growing with the impulse. The bursts are a small pool
/// of objects the scene hands over (switched off until used), reused oldest first, so a pile-up costs
/// no more to draw than one knock. Impacts of the player's car are logged ("Impact: ... hit ...").
class ImpactEffects : public Component {
  RV_COMPONENT(ImpactEffects)

 public:
  /// Where the sounds play; the race's one source for knocks.
  Ref<AudioSource> audio;
  std::shared_ptr<const AudioClip> clip;
  /// Newton seconds below which a touch is a scrape, not an impact.
  float threshold = 1500.0f;
  /// The impulse that sounds at full volume and makes the largest burst.
  float fullImpulse = 15000.0f;
  /// Seconds of game time before the same two things can knock again.
  float repeatSeconds = 0.3f;
  /// Seconds a burst shows.
  float burstSeconds = 0.45f;
  /// The burst objects, each a small mesh at unit size; shown scaled at the contact point.
  std::vector<Ref<GameObject>> sparks;

  /// How hard an impulse reads, 0 (the threshold) to 1 (fullImpulse or more).
  float Strength(float impulse) const;
  /// The contacts of the last steps, as the physics world reports them, turned into knocks.
  void Handle(const std::vector<PhysicsContact>& contacts);
  /// Knocks heard since the scene started.
  int Impacts() const { return impacts_; }

  /// One knock heard: where, how hard (0 to 1, as Strength), when (game time) and who took part
  /// (`other` is empty for a barrier).
  struct Knock {
    glm::vec3 point{0.0f};
    float strength = 0.0f;
    double at = -1.0;
    Ref<GameObject> car;
    Ref<GameObject> other;
  };
  /// The latest knock `car` took part in among the last few heard, or nullptr.
  const Knock* LastKnockOf(const GameObject& car) const;
  /// The size (metres across, at its fullest) of a burst for a knock of that strength.
  float BurstSize(float strength) const { return burstBase + burstGrowth * strength; }
  /// Metres across of the lightest knock's burst, and what the hardest adds.
  float burstBase = 1.2f;
  float burstGrowth = 2.8f;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Burst {
    double shownAt = -1.0;
    float size = 0.0f;
  };
  /// Shows the next burst of the pool; its name, or empty when there is none.
  std::string Show(const glm::vec3& at, const glm::vec3& normal, float strength);
  static constexpr std::size_t kKeptKnocks = 8;

  std::vector<Burst> bursts_;
  std::size_t next_ = 0;
  std::map<std::pair<const void*, const void*>, double> lastKnock_;
  std::shared_ptr<PhysicsWorld> physics_;
  int impacts_ = 0;
  std::vector<Knock> knocks_;  // the last kKeptKnocks, oldest first
};

}  // namespace rv::race
