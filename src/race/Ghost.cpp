/*
 * Saves a lap as fields of a replay file, rebuilds it from a path or from bytes, and moves a car
 * along it. Load and Decode differ in where the bytes come from and share FromFields, which fills
 * the caller's lap only after every check has passed. In the race, Ghost watches the player's lap
 * count, notes the race time when it changes, and each LateUpdate takes the pose At gives for the
 * time since then.
 */
#include "race/Ghost.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <system_error>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/replay/ReplayFile.h"
#include "race/RaceSession.h"
#include "race/RacerSlots.h"

namespace rv::race {

namespace {

constexpr std::size_t kMaxSamples = GhostLap::kMaxSamples;
// Four floats a sample, x, y, z and heading; Save and FromFields must keep the same order.
constexpr std::size_t kSampleBytes = 16;

}  // namespace

double RaceClockSeconds(World& world) {
  const RaceSession* session = RaceSession::Find(world);
  return session != nullptr ? static_cast<double>(session->RaceTime()) : 0.0;
}

std::string LapText(float seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f s", static_cast<double>(seconds));
  return buffer;
}

std::string GhostLap::PathFor(const std::string& directory, int level) {
  return directory + "/ghost-level" + std::to_string(level) + kExtension;
}

std::string GhostLap::Save(const std::string& path) const {
  ReplayFile file;
  file.SetField("kind", "ghost");
  file.SetField("level", std::to_string(level));
  file.SetField("car", std::to_string(car));
  char buffer[48];
  // The hexadecimal form keeps every bit of the value, so strtod reads back exactly the lap time
  // that was saved.
  std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(lapSeconds));
  file.SetField("lapSeconds", buffer);
  std::string bytes;
  for (const Sample& s : samples) {
    for (float v : {s.position.x, s.position.y, s.position.z, s.heading}) {
      ReplayCodec::PutFloat(bytes, v);
    }
  }
  file.SetField("samples", std::move(bytes));
  return file.Write(path);
}

namespace {

// What a ghost file's fields hold, once the file itself has proved sound.
std::string FromFields(const ReplayFile& file, int level, GhostLap& out, float shortestSeconds);

}  // namespace

std::string GhostLap::Load(const std::string& path, int level, GhostLap& out, float shortestSeconds) {
  ReplayFile file;
  ReplayReadOptions options;
  options.frames = false;
  if (std::string error = ReplayFile::Read(path, file, options); !error.empty()) {
    // Matched by its exact text: if ReplayFile worded this error differently, a missing ghost
    // would no longer be told apart as "absent".
    return error == "no such file" ? "absent" : error;
  }
  return FromFields(file, level, out, shortestSeconds);
}

std::string GhostLap::Decode(std::string_view bytes, int level, GhostLap& out, float shortestSeconds) {
  ReplayFile file;
  ReplayReadOptions options;
  options.frames = false;
  if (std::string error = ReplayFile::Decode(bytes, file, options); !error.empty()) {
    return error;
  }
  return FromFields(file, level, out, shortestSeconds);
}

namespace {

std::string FromFields(const ReplayFile& file, int level, GhostLap& out, float shortestSeconds) {
  using Sample = GhostLap::Sample;
  GhostLap lap;
  lap.level = level;
  const std::string samples = file.Field("samples");
  char* end = nullptr;
  const std::string seconds = file.Field("lapSeconds");
  // strtod stops at the first character it cannot use. The later test of end against the end of
  // the text refuses something like "12.3x".
  lap.lapSeconds = static_cast<float>(std::strtod(seconds.c_str(), &end));
  try {
    lap.car = std::stoi(file.Field("car"));
  } catch (const std::exception&) {
    return "no car";
  }
  if (file.Field("kind") != "ghost" || file.Field("level") != std::to_string(level)) {
    return "not a ghost of level " + std::to_string(level);
  }
  // Written as a negated comparison so that NaN fails it too; infinity would pass, hence the
  // isfinite test.
  if (seconds.empty() || end != seconds.c_str() + seconds.size() || !(lap.lapSeconds > 0.0f) ||
      !std::isfinite(lap.lapSeconds)) {
    return "no lap time";
  }
  if (lap.lapSeconds < shortestSeconds) {
    return "a lap of " + LapText(lap.lapSeconds) + ", quicker than the fastest car can drive the track (" +
           LapText(shortestSeconds) + ")";
  }
  // 160 bytes are 10 samples, 150 are damaged. The whole multiple also means the loop below ends
  // exactly on a sample boundary.
  if (samples.empty() || samples.size() % kSampleBytes != 0 || samples.size() / kSampleBytes > kMaxSamples) {
    return "damaged samples";
  }
  ReplayCodec::Reader in(samples);
  while (in.Left() > 0) {
    Sample s;
    in.Float(s.position.x);
    in.Float(s.position.y);
    in.Float(s.position.z);
    in.Float(s.heading);
    if (!std::isfinite(s.position.x) || !std::isfinite(s.position.y) || !std::isfinite(s.position.z) ||
        !std::isfinite(s.heading)) {
      return "damaged samples";
    }
    lap.samples.push_back(s);
  }
  out = std::move(lap);
  return {};
}

}  // namespace

float GhostLap::HeadingOf(const Transform& t) {
  const glm::vec3 f = t.Forward();
  // With x as the first argument, +Z gives 0 and +X gives about 1.57. Place turns by the same
  // angle about the up axis, which carries +Z to +X.
  return std::atan2(f.x, f.z);
}

GhostLap::Sample GhostLap::At(double seconds) const {
  if (samples.empty()) {
    return {};
  }
  // Clamped before the cast, since converting a negative double to an unsigned type is undefined.
  // At 0.05 s this is 1.5: halfway between samples 1 and 2.
  const double at = std::max(0.0, seconds / kSampleSeconds);
  const auto i = static_cast<std::size_t>(at);
  if (i + 1 >= samples.size()) {
    return samples.back();
  }
  const auto f = static_cast<float>(at - static_cast<double>(i));
  const Sample& a = samples[i];
  const Sample& b = samples[i + 1];
  // The shorter way round between the two headings.
  float turn = b.heading - a.heading;
  // From 3.1 to -3.1 the plain difference is -6.2, nearly a full circle; the remainder makes it
  // about 0.083, the small turn the car really made.
  turn = std::remainder(turn, 6.2831853f);
  return {a.position + (b.position - a.position) * f, a.heading + turn * f};
}

void Ghost::Start() {
  // Taken from the session so that only a later change of the count starts a lap.
  seenLap_ = RaceSession::In(world()).LapsOf(RacerSlots::kPlayer);
  Place(0.0);
  Log::Info("Ghost: the best lap of level " + std::to_string(lap.level) + ", " + LapText(lap.lapSeconds));
}

void Ghost::Place(double seconds) {
  const GhostLap::Sample s = lap.At(seconds);
  transform().SetPosition(s.position);
  transform().SetRotation(glm::angleAxis(s.heading, glm::vec3(0.0f, 1.0f, 0.0f)));
}

void Ghost::LateUpdate() {
  const int laps = RaceSession::In(world()).LapsOf(RacerSlots::kPlayer);
  if (laps != seenLap_) {
    // A lap begins on every counted crossing of the line: the ghost starts it with the player.
    seenLap_ = laps;
    lapStartedAt_ = RaceClockSeconds(world());
  }
  // A lap begun at 41.2 shows its pose 3 seconds in when the clock reads 44.2. Before the first
  // counted crossing the time stays 0, which holds the ghost at its first sample.
  Place(seenLap_ >= 1 ? RaceClockSeconds(world()) - lapStartedAt_ : 0.0);
}

}  // namespace rv::race
