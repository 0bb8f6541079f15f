// A real busy play frame: level 20, thirty enemy fish, five objects, bubbles, the blended player and
// the head-up text, drawn by whole frame-handler calls on the headless platform.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/ImageFile.h"
#include "engine/headless/HeadlessPlatform.h"
#include "shell/TForm1.h"
#include "sprites/TFish.h"
#include "sprites/TObj.h"
#include "sprites/TPlayer.h"
#include "sprites/TPuzir.h"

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
    Form->Settings.SoundOn = false;
    Form->StartGame();
    // Level 20: the largest player class, thirty fish allowed.
    for (int i = 0; i < 19; ++i) Form->StartNextLevel();
    Form->Timer2.SetEnabled(false);
    Form->Play.Player->Shown = true;
    Form->Play.Player->X = 20;
    Form->Play.Player->Y = 80;
    Form->Run.CurrentScreen = "Game";
    // Fish that keep their place (a speed below a half pixel rounds to no movement) so every frame
    // draws the same crowd; none overlaps the player's corner.
    TRandom r;
    r.Seed(7);
    for (int i = 0; i < 30; ++i) {
      int cls = 1 + r.Random(8);
      int div = cls == 8 ? 1 + r.Random(2) : cls == 7 ? 2 + r.Random(2) : 1 + r.Random(3);
      double x = 200 + r.Random(560) - 60, y = 70 + r.Random(430);
      TFish::CreateAt(&Form->Engine(), cls, div, x, y, (i % 2) ? 0.4 : -0.4);
    }
    for (int k = 1; k <= 5; ++k) TObj::CreateAt(&Form->Engine(), k + 1, 150.0 * k, 520, 0.4);
    for (int i = 0; i < 12; ++i) new TPuzir(&Form->Engine());
    Form->Play.FishCount = 30;
    Form->Play.ObjCount = 5;
    Form->Play.SetScore(123450);
    return true;
  }
  // One whole frame handler call; the player is kept blinking so it is always blended.
  void Frame() {
    Form->Play.Player->Invulnerable = true;
    Form->Play.Player->EffectTicks = 3;
    Form->DXTimer1Timer(1);
  }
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
