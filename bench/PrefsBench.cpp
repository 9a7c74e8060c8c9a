// The preference store's two costs that matter in a frame: a read of a key that is already there (several
// components read keys every frame) and a write that goes to the database before it returns.
//
//   taskset -c 5 build/bench/bench_prefs --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// The database lives in a fresh directory under the system temp directory (TMPDIR, else /tmp).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "progress/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;

// A store on a real file in a directory of its own, set as the one PlayerPrefs uses, with the keys a
// player's store holds after a few sessions.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (fs::temp_directory_path() / "rv-prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      dir_ = pattern;
    }
    store_ = std::make_unique<rv::PreferenceStore>(dir_.empty() ? std::string("/nonexistent/prefs.db")
                                                                : dir_ + "/prefs.db");
    rv::PlayerPrefs::SetStore(store_.get());
    using namespace rv::progress;
    kCoins.Set(1200);
    kSelectedPlayerCar.Set(2);
    for (int n = kFirstCarKey; n <= kLastCarKey; ++n) {
      CarKey(n).Set(n == 1 ? 3 : 0);
    }
    for (int n = kFirstLockedLevel; n <= kLastLevel; ++n) {
      LevelUnlockedKey(n).Set(n < 5 ? 1 : 0);
      DisplayLevelUnlockedTagKey(n).Set(1);
    }
    kDailyBonus.Set("3/14/2023 3:50:00 PM");
    for (const FloatKey& key : ColorKeys("Car2")) {
      key.Set(0.5f);
    }
    // Start from an empty log, as after the checkpoint between scenes.
    store_->Save();
  }
  ~BenchStore() {
    rv::PlayerPrefs::SetStore(nullptr);
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;

  rv::PreferenceStore& Store() { return *store_; }
  bool Ok() const { return !dir_.empty() && store_->IsPersistent() && !store_->LastWriteFailed(); }

 private:
  std::string dir_;
  std::unique_ptr<rv::PreferenceStore> store_;
};

// What a component's per-frame read costs: a fixed key through the facade.
void BM_WarmIntRead(benchmark::State& state) {
  BenchStore bench;
  if (!bench.Ok()) {
    state.SkipWithError("cannot open the store");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(rv::progress::kCoins.Get());
  }
}
BENCHMARK(BM_WarmIntRead);

// The level screen's lock icons: a key built from its number every frame, then read.
void BM_WarmIntReadBuiltKey(benchmark::State& state) {
  BenchStore bench;
  if (!bench.Ok()) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int level = rv::progress::kFirstLockedLevel;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rv::progress::LevelUnlockedKey(level).Get());
    level = level == rv::progress::kLastLevel ? rv::progress::kFirstLockedLevel : level + 1;
  }
}
BENCHMARK(BM_WarmIntReadBuiltKey);

double Percentile(std::vector<double> sorted, double p) {
  std::sort(sorted.begin(), sorted.end());
  return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))];
}

long InvoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
}

// One write, timed on its own, 10,000 times in a row with no checkpoint in between (far more writes
// than the game makes between two scene changes). Each repetition starts from a fresh file. The
// counters are per write: median, 99th percentile and the slowest of the 10,000; and, because pinning
// to a core does not keep other processes off it, the slowest write during which the scheduler did not
// switch to another process, and how many writes it did switch during.
void BM_IntWrite(benchmark::State& state) {
  BenchStore bench;
  if (!bench.Ok()) {
    state.SkipWithError("cannot open the store");
    return;
  }
  std::vector<double> seconds;
  seconds.reserve(static_cast<size_t>(state.max_iterations));
  double slowestUnswitched = 0.0;
  int switched = 0;
  int value = 0;
  for (auto _ : state) {
    // A new value each time: the store skips a write of the value a key already holds.
    ++value;
    long switchesBefore = InvoluntarySwitches();
    auto start = std::chrono::steady_clock::now();
    rv::progress::kCoins.Set(value);
    auto end = std::chrono::steady_clock::now();
    bool wasSwitched = InvoluntarySwitches() != switchesBefore;
    double s = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(s);
    seconds.push_back(s);
    if (wasSwitched) {
      ++switched;
    } else {
      slowestUnswitched = std::max(slowestUnswitched, s);
    }
  }
  if (!bench.Ok()) {
    state.SkipWithError("a write did not reach the database");
    return;
  }
  state.counters["p50_us"] = Percentile(seconds, 0.5) * 1e6;
  state.counters["p99_us"] = Percentile(seconds, 0.99) * 1e6;
  state.counters["max_us"] = *std::max_element(seconds.begin(), seconds.end()) * 1e6;
  state.counters["max_unswitched_us"] = slowestUnswitched * 1e6;
  state.counters["switched"] = switched;
}
BENCHMARK(BM_IntWrite)
    ->Iterations(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace
