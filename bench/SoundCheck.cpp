// Not a benchmark: reads a sound file and prints what the game's listening test measures, as one
// JSON object. A WAVE file (32-bit float or 16-bit, what `rushvale --sound-file` writes), or the raw
// 32-bit float stereo frames SDL's disk audio driver writes (--raw, at 48 kHz):
//   build/bench/sound_check race.wav
//   build/bench/sound_check --raw capture.raw --seconds 30
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/MixMeter.h"
#include "platform/audio/WavFile.h"

// Turns the arguments into one stretch of interleaved stereo samples, hands that stretch to the
// MixMeter functions and prints their results as a single JSON line. Both input kinds end up in
// the same WavFile, so everything after loading is shared. Errors go to stderr, leaving stdout for
// the JSON; the exit code is 2 when no file is named and 1 when the file can't be read or isn't
// stereo.
int main(int argc, char** argv) {
  std::string path;
  bool raw = false;
  double seconds = 0.0;
  double from = 0.0;
  float jump = 0.2f;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--raw") {
      raw = true;
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--from" && i + 1 < argc) {
      from = std::atof(argv[++i]);
    } else if (a == "--jump" && i + 1 < argc) {
      jump = static_cast<float>(std::atof(argv[++i]));
    } else if (a == "--help" || a == "-h") {
      std::puts(
          "usage: sound_check [--raw] [--from S] [--seconds N] [--jump BOUND] FILE\n"
          "  FILE    a WAVE file, or with --raw 32-bit float stereo frames at 48 kHz\n"
          "  prints integrated loudness (LUFS, ITU-R BS.1770 gated), true and sample peak (dBFS),\n"
          "  the largest offset from zero of any whole second, and the jumps from one sample to\n"
          "  the next larger than BOUND (0.2 unless given)");
      return 0;
    } else {
      path = a;
    }
  }
  if (path.empty()) {
    std::fputs("sound_check: no file (try --help)\n", stderr);
    return 2;
  }
  rv::WavFile file;
  if (raw) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && bytes.empty()) {
      std::fprintf(stderr, "sound_check: cannot read %s\n", path.c_str());
      return 1;
    }
    // A stereo frame is 8 bytes, so an incomplete last frame is dropped: 20 bytes give 2 frames, 4
    // floats, and 16 bytes copied. Channels and sample rate aren't set here, so raw input relies
    // on WavFile's defaults for both.
    file.samples.resize(bytes.size() / 8 * 2);
    std::memcpy(file.samples.data(), bytes.data(), file.samples.size() * 4);
  } else if (std::string error = rv::WavFile::Read(path, file); !error.empty()) {
    std::fprintf(stderr, "sound_check: %s\n", error.c_str());
    return 1;
  }
  if (file.channels != 2) {
    std::fputs("sound_check: only stereo is measured\n", stderr);
    return 1;
  }
  const auto rate = static_cast<std::size_t>(file.sampleRate);
  // Clamped to the file's length so that the subtraction below can't wrap around: at 48 kHz,
  // starting at 12 s in a 10 s file gives 480000 rather than 576000, leaving 0 frames.
  std::size_t first =
      std::min(file.samples.size() / 2, static_cast<std::size_t>(from * static_cast<double>(rate)));
  std::size_t frames = file.samples.size() / 2 - first;
  // Zero, also what atof gives for text that isn't a number, means measure to the end.
  if (seconds > 0.0) {
    frames = std::min(frames, static_cast<std::size_t>(seconds * static_cast<double>(rate)));
  }
  const float* s = file.samples.data() + 2 * first;
  double worst = 0.0;
  for (const rv::MixMeter::Offset& o : rv::MixMeter::OffsetPerSecond(s, frames, file.sampleRate)) {
    worst = std::max({worst, std::abs(o.left), std::abs(o.right)});
  }
  const std::vector<rv::MixMeter::Jump> jumps = rv::MixMeter::Jumps(s, frames, jump);
  nlohmann::json out;
  out["seconds"] = static_cast<double>(frames) / static_cast<double>(rate);
  // Rounded to two decimals: -14.237 becomes -1424, then -14.24.
  out["integratedLufs"] =
      std::round(100.0 * rv::MixMeter::IntegratedLoudness(s, frames, file.sampleRate)) / 100.0;
  out["truePeakDbfs"] = std::round(100.0 * rv::MixMeter::Decibels(rv::MixMeter::TruePeak(s, frames))) / 100.0;
  out["samplePeakDbfs"] =
      std::round(100.0 * rv::MixMeter::Decibels(rv::MixMeter::SamplePeak(s, frames))) / 100.0;
  out["worstOffsetInASecond"] = worst;
  out["jumpBound"] = jump;
  out["jumps"] = jumps.size();
  if (!jumps.empty()) {
    // Counted from the start of the measured stretch, so add the --from time to find the place in
    // the file.
    out["firstJumpSeconds"] = static_cast<double>(jumps.front().frame) / static_cast<double>(rate);
  }
  std::puts(out.dump().c_str());
  return 0;
}
