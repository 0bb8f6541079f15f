// A real busy play frame: level 20, thirty enemy fish, five objects, bubbles, the blended player
// and the head-up text, drawn by whole frame-handler calls on the headless platform.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BusyPlay.h"
#include "engine/Application.h"
#include "engine/ImageFile.h"
#include "engine/headless/HeadlessPlatform.h"
#include "shell/TForm1.h"

namespace {

namespace fs = std::filesystem;

// The game on the headless platform, in a scratch program folder over the generated assets.
struct TPlayScene {
  std::string Dir;
  std::unique_ptr<THeadlessPlatform> Platform;
  std::unique_ptr<TApplication> App;
  std::unique_ptr<TForm1> Form;

  bool Setup() {
    Dir = MakeScratchProgramDir(GW_BUILD_DIR);
    if (Dir.empty()) return false;
    Platform = std::make_unique<THeadlessPlatform>(Dir);
    App = std::make_unique<TApplication>(Platform->Clock, Platform.get());
    Form = std::make_unique<TForm1>(Platform->Platform(), *App);
    Form->UseStartSeed = true;
    Form->StartSeed = 2024;
    Form->FormCreate();
    SetUpBusyPlay(*Form);
    return true;
  }
  void Frame() { BusyPlayFrame(*Form); }
  ~TPlayScene() {
    Form.reset();
    App.reset();
    Platform.reset();
    if (!Dir.empty()) fs::remove_all(Dir);
  }
};

TPlayScene* Scene() {
  static std::unique_ptr<TPlayScene> s = [] {
    auto p = std::make_unique<TPlayScene>();
    if (!p->Setup()) p.reset();
    return p;
  }();
  return s.get();
}

void BM_PlayFrame(benchmark::State& state) {
  TPlayScene* s = Scene();
  if (!s) {
    state.SkipWithError("the generated assets are not built");
    return;
  }
  for (int i = 0; i < 50; ++i) s->Frame();
  for (auto _ : state) s->Frame();
  state.counters["sprites"] = s->Form->Engine().Count();
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

// Callgrind entry: `valgrind --tool=callgrind --toggle-collect=gw_collect_play_frames
// play_frame_bench --collect 100` counts the instructions of exactly that many frames.
extern "C" __attribute__((noinline)) void gw_collect_play_frames(int n) {
  for (int i = 0; i < n; ++i) Scene()->Frame();
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--collect") == 0) {
    if (!Scene()) return 1;
    for (int i = 0; i < 20; ++i) Scene()->Frame();
    gw_collect_play_frames(std::atoi(argv[2]));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
    // The browser build's test measures the same way: each frame on its own clock, after a warm-up.
    if (!Scene()) return 1;
    const int n = std::max(1, std::atoi(argv[2]));
    for (int i = 0; i < 50; ++i) Scene()->Frame();
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      Scene()->Frame();
      us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double u : us) sum += u;
    std::printf("{\"frames\":%d,\"medianUs\":%.1f,\"meanUs\":%.1f}\n", n, us[us.size() / 2],
                sum / n);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--shot") == 0) {
    if (!Scene()) return 1;
    for (int i = 0; i < 20; ++i) Scene()->Frame();
    WritePng(argv[2], Scene()->Form->DXDraw1.Surface());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
