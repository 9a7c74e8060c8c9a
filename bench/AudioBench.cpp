#include <benchmark/benchmark.h>

#include <cstddef>

#include "platform/audio/SoundSynth.h"

namespace rv {
namespace {

constexpr SynthSound kEvery[] = {SynthSound::Engine, SynthSound::Chime, SynthSound::Click,
                                 SynthSound::Beep,   SynthSound::Go,    SynthSound::Music,
                                 SynthSound::Impact, SynthSound::Skid,  SynthSound::FinalLap};

// Every synthesised sound built once, as a windowed run that plays them all pays for them: the game
// holds this well under 200 ms in an optimised build, since the sounds are made on the game's thread.
void BM_BuildEverySound(benchmark::State& state) {
  std::size_t frames = 0;
  for (auto _ : state) {
    frames = 0;
    for (SynthSound sound : kEvery) {
      frames += SoundSynth::Build(sound)->FrameCount();
    }
    benchmark::DoNotOptimize(frames);
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_BuildEverySound)->Unit(benchmark::kMillisecond);

// One sound at a time: the music is the one that counts.
void BM_BuildSound(benchmark::State& state, SynthSound sound) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(SoundSynth::Build(sound));
  }
}
BENCHMARK_CAPTURE(BM_BuildSound, engine, SynthSound::Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSound, chime, SynthSound::Chime)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSound, click, SynthSound::Click)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSound, beep, SynthSound::Beep)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSound, go, SynthSound::Go)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSound, music, SynthSound::Music)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSound, impact, SynthSound::Impact)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSound, skid, SynthSound::Skid)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildSound, finallap, SynthSound::FinalLap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rv
