#include "platform/audio/AudioClip.h"

#include <cmath>
#include <utility>

namespace rv {

AudioClip::AudioClip(std::string name, float lengthSeconds)
    : name_(std::move(name)),
      length_(std::isnan(lengthSeconds) || lengthSeconds < 0.0f ? 0.0f : lengthSeconds) {}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, float lengthSeconds) {
  return std::make_shared<const AudioClip>(std::move(name), lengthSeconds);
}

}  // namespace rv
