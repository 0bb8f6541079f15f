// The mixer's cost per audio callback (1024 frames at 44100 Hz, about 23 ms of sound) with a
// busy scene's worth of playing effects at off rates, so every voice resamples.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Mixer.h"

namespace {

std::vector<uint8_t> Format22k() {
  return {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
}

void BM_MixCallback(benchmark::State& state) {
  TMixer mixer(44100);
  auto data = std::make_shared<std::vector<uint8_t>>(22050 * 2);
  for (size_t i = 0; i < data->size(); ++i) (*data)[i] = uint8_t(i * 37);
  std::vector<std::unique_ptr<ISoundBuffer>> voices;
  for (int i = 0; i < state.range(0); ++i) {
    voices.push_back(mixer.CreateBuffer(Format22k(), data));
    voices.back()->SetFrequency(20000 + i * 700);
    voices.back()->SetVolume(-100 * i);
    voices.back()->SetPan(i % 2 ? 300 : -300);
    voices.back()->Play(true);
  }
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  // Seconds of sound mixed per second of CPU: how many times faster than real time.
  state.counters["x_realtime"] = benchmark::Counter(1024.0 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixCallback)->Arg(1)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
