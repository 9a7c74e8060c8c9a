#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/replay/ReplayCodec.h"

namespace rv::testing {

// A recording file put together by hand, as someone making a hostile one would: any fields, any frame
// count and any frame bytes, with the checksum that makes it pass as sound.
inline std::string HandMadeRecording(const std::vector<std::pair<std::string, std::string>>& fields,
                                     std::uint64_t frameCount, const std::string& frameBytes) {
  std::string out = "RVRP";
  out.push_back(1);
  ReplayCodec::PutVarint(out, fields.size());
  for (const auto& [k, v] : fields) {
    ReplayCodec::PutVarint(out, k.size());
    out += k;
    ReplayCodec::PutVarint(out, v.size());
    out += v;
  }
  ReplayCodec::PutVarint(out, frameCount);
  ReplayCodec::PutVarint(out, frameBytes.size());
  out += frameBytes;
  ReplayCodec::PutVarint(out, 0);  // no block checksums
  std::uint32_t h = 2166136261U;
  for (char c : out) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619U;
  }
  ReplayCodec::PutU32(out, h);
  return out;
}

// One run of `frames` unchanged frames: a single number in the file.
inline std::string OneRun(std::uint64_t frames) {
  std::string bytes;
  ReplayCodec::PutVarint(bytes, (frames << 1) | 1U);
  return bytes;
}

struct ChildCost {
  bool refused = false;  // `read` returned an error, and the child ended normally
  std::string how;       // how the child ended otherwise
  double seconds = 0.0;
  long peakMegabytes = 0;  // the child's peak resident memory beyond what it started with
};

inline long ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// Runs `read` (which returns "" or a refusal) in a child process and reports what it cost. Outside the
// sanitizer build the child may not take more than 2 GB of address space, so a reader that asks for
// far more fails in the child instead of driving the machine into swap.
inline ChildCost CostInChild(const std::function<std::string()>& read) {
  ChildCost cost;
  const long before = ResidentMegabytes();
  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
    rlimit limit{2048L << 20, 2048L << 20};
    setrlimit(RLIMIT_AS, &limit);
#endif
    std::string error;
    try {
      error = read();
    } catch (...) {
      _exit(3);
    }
    _exit(error.empty() ? 1 : 0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.peakMegabytes = usage.ru_maxrss / 1024 - before;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    cost.refused = true;
  } else if (WIFEXITED(status)) {
    cost.how = WEXITSTATUS(status) == 1 ? "accepted" : "threw";
  } else {
    cost.how = "killed by signal " + std::to_string(WTERMSIG(status));
  }
  return cost;
}

}  // namespace rv::testing
