// Start-up to the first menu frame: the form, the settings file, the three archives, the fonts and
// the first frame handler call, on the headless platform over the generated assets.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/headless/HeadlessPlatform.h"
#include "shell/TForm1.h"

namespace {

namespace fs = std::filesystem;

void BM_StartupToFirstMenuFrame(benchmark::State& state) {
  const std::string dir = MakeScratchProgramDir(GW_BUILD_DIR);
  if (dir.empty()) {
    state.SkipWithError("the generated assets are not built");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(fs::path(dir) / "Config.cfg");  // a first start: defaults are made and written
    state.ResumeTiming();
    THeadlessPlatform platform(dir);
    TApplication app(platform.Clock, &platform);
    TForm1 form(platform.Platform(), app);
    form.FormCreate();
    form.DXTimer1Timer(1);
    benchmark::DoNotOptimize(form.DXDraw1.Surface().Pixels()[0]);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstMenuFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
