#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace rv::test {

/// Writes what it is told as "played NAME", "stopped", "paused", "unpaused", with the source's object.
class RecordingSink : public AudioSink {
 public:
  void Played(const AudioSource& source, const AudioClip& clip, const AudioPlay& play) override {
    lines.push_back(source.gameObject().Name() + (play.oneShot ? " one-shot " : " played ") + clip.Name());
  }
  void Stopped(const AudioSource& source) override {
    lines.push_back(source.gameObject().Name() + " stopped");
  }
  void Paused(const AudioSource& source, bool paused) override {
    lines.push_back(source.gameObject().Name() + (paused ? " paused" : " unpaused"));
  }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }

  std::vector<std::string> lines;
};

/// An engine with an empty world, frames of 1/64 s (exact in binary, so clip ends fall on known
/// frames), and the global audio state put back afterwards, since it is class-wide.
class AudioTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;

  AudioTest() {
    Log::SetStderr(false);
    AudioListener::SetVolume(1.0f);
    AudioListener::SetPause(false);
  }
  ~AudioTest() override {
    AudioListener::SetVolume(1.0f);
    AudioListener::SetPause(false);
  }

  GameObject* Make(std::string name, GameObject* parent = nullptr) {
    return engine.world().CreateObject(std::move(name), parent != nullptr ? &parent->transform() : nullptr);
  }
  /// A source as a scene builds one: its fields are set before it wakes.
  AudioSource* Source(GameObject* object, std::shared_ptr<const AudioClip> clip, bool playOnAwake) {
    engine.world().BeginBuild();
    auto* source = object->AddComponent<AudioSource>();
    source->clip = std::move(clip);
    source->playOnAwake = playOnAwake;
    engine.world().EndBuild();
    return source;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(kFrame);
    }
  }

  Engine engine;
};

}  // namespace rv::test
