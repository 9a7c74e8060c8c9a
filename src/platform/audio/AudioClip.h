#pragma once

#include <memory>
#include <string>

namespace rv {

/// A sound asset: its name and how long it lasts. Clips are shared by the sources that play them
/// (`std::shared_ptr<const AudioClip>`), so a clip outlives every source still sounding it.
class AudioClip {
 public:
  /// `lengthSeconds` at pitch 1; a negative or non-number length counts as 0.
  AudioClip(std::string name, float lengthSeconds);

  static std::shared_ptr<const AudioClip> Create(std::string name, float lengthSeconds);

  const std::string& Name() const { return name_; }
  /// Seconds the clip lasts at pitch 1.
  float Length() const { return length_; }

 private:
  std::string name_;
  float length_;
};

}  // namespace rv
