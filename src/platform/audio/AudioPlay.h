#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>

namespace rv {

/// One play of a clip by a source, as its history keeps it and as the sound output is told of it.
struct AudioPlay {
  std::string clip;            ///< the clip's name
  bool oneShot = false;        ///< a PlayOneShot over the source's own clip, rather than Play
  bool loop = false;           ///< the source loops it (never for a one-shot)
  float volume = 1.0f;         ///< the source's volume (times the one-shot's scale), 0 to 1
  float audibleVolume = 1.0f;  ///< what was heard when it began: 0 when muted, scaled by the global volume
  float pitch = 1.0f;
  double realTime = 0.0;    ///< real seconds since the start of the run
  double gameTime = 0.0;    ///< game seconds since the start of the run
  std::uint64_t frame = 0;  ///< the frame it was started in
  /// A one-shot heard from `position` in the world (PlayOneShotAt) rather than from its source.
  bool placed = false;
  glm::vec3 position{0.0f};
};

}  // namespace rv
