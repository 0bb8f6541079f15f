// Loading picture archives: parse + decode (LoadFromStream) and cutting surfaces (Restore), for a
// menu-like archive of 800 x 600 screens and a game-like one of fish strips, per picture class, and
// for the game's own archives when they are built.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Archive.h"
#include "engine/Errors.h"
#include "engine/PictureData.h"
#include "engine/Pictures.h"

namespace {

// Smooth gradients with some texture, roughly what painted art compresses like.
std::vector<uint32_t> Art(int w, int h, int seed) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t r = uint32_t(x * 255 / w), g = uint32_t(y * 255 / h),
               b = uint32_t((x * 7 + y * 13 + seed * 31) & 0x3F);
      px[size_t(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  return px;
}

// The menu archive: four full screens. The game archive: eight fish sizes facing both ways, each a
// strip of four frames, plus a background.
std::vector<uint8_t> Archive(const std::string& cls, bool screens) {
  TPictureCollection c;
  if (screens) {
    for (int i = 0; i < 4; ++i) {
      TPictureCollectionItem& it = c.Add();
      it.SetName("Screen" + std::to_string(i));
      it.Picture = MakePicture(cls, 800, 600, Art(800, 600, i));
    }
  } else {
    TPictureCollectionItem& bg = c.Add();
    bg.SetName("Fon");
    bg.Picture = MakePicture(cls, 800, 600, Art(800, 600, 0));
    for (int n = 1; n <= 8; ++n)
      for (const char* side : {"R", "L"}) {
        int w = 40 + 30 * n, h = 20 + 15 * n;
        TPictureCollectionItem& it = c.Add();
        it.SetName(side + std::to_string(n) + "Fish");
        it.Picture = MakePicture(cls, w * 4, h, Art(w * 4, h, n));
        it.PatternWidth = w;
        it.PatternHeight = h;
        it.SetTransparentColor(0x00FF00FF);
      }
  }
  std::vector<uint8_t> bytes;
  c.SaveToStream(bytes);
  return bytes;
}

void BM_LoadAndRestore(benchmark::State& state, const std::string& cls, bool screens) {
  std::vector<uint8_t> bytes = Archive(cls, screens);
  int64_t pixels = 0;
  for (auto _ : state) {
    TPictureCollection c;
    c.Initialize(true);
    c.LoadFromStream(bytes);  // an initialized list restores at once
    benchmark::DoNotOptimize(c.Items(0).Surfaces().data());
    pixels = 0;
    for (int i = 0; i < c.Count(); ++i)
      pixels += int64_t(c.Items(i).Picture.Width) * c.Items(i).Picture.Height;
  }
  state.counters["archive_kB"] = double(bytes.size()) / 1024;
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(pixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_LoadOnly(benchmark::State& state, const std::string& cls) {
  std::vector<uint8_t> bytes = Archive(cls, false);
  for (auto _ : state) {
    TPictureCollection c;
    c.LoadFromStream(bytes);
    benchmark::DoNotOptimize(c.Count());
  }
}

void BM_RestoreOnly(benchmark::State& state) {
  std::vector<uint8_t> bytes = Archive("TDIB", false);
  TPictureCollection c;
  c.LoadFromStream(bytes);
  c.Initialize(true);
  for (auto _ : state) {
    c.Restore();
    benchmark::DoNotOptimize(c.Items(1).Patterns().data());
  }
}

// The game's own archives, when the build has generated them.
void BM_GameArchive(benchmark::State& state, const std::string& name) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(std::string(GW_BUILD_DIR) + "/Data/" + name);
  } catch (const Exception&) {
    state.SkipWithError("archive not built (configure with the assets)");
    return;
  }
  for (auto _ : state) {
    TPictureCollection c;
    c.Initialize(true);
    c.LoadFromStream(bytes);
    benchmark::DoNotOptimize(c.Count());
  }
  state.counters["archive_kB"] = double(bytes.size()) / 1024;
}

BENCHMARK_CAPTURE(BM_GameArchive, GData, std::string("GData.dxg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameArchive, MData, std::string("MData.dxg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndRestore, screens_TDIB, std::string("TDIB"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndRestore, screens_TJPEGImage, std::string("TJPEGImage"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndRestore, fish_TDIB, std::string("TDIB"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndRestore, fish_TBitmap, std::string("TBitmap"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndRestore, fish_TJPEGImage, std::string("TJPEGImage"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadOnly, fish_TDIB, std::string("TDIB"))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
