// Drawing operations at the sizes the game uses them: fill, background copy, keyed sprites, fish
// shrunk by 1..4, bubbles and the blended player. The C library's memset and memcpy on a frame are
// printed beside them as the machine's limit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Blit.h"
#include "engine/Surface.h"

namespace {

constexpr uint32_t kKey = 0x00FF00FF;

// The frame-sized back surface every benchmark draws on.
TDirectDrawSurface& Frame() {
  static TDirectDrawSurface frame(800, 600);
  return frame;
}

TDirectDrawSurface& Background() {
  static std::unique_ptr<TDirectDrawSurface> bg = [] {
    auto s = std::make_unique<TDirectDrawSurface>(800, 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        s->Row(y)[x] = (uint32_t(x * 7 + y * 3) & 0xFF) | (uint32_t(y / 3) << 8) | 0x400000;
    return s;
  }();
  return *bg;
}

// A keyed picture: an ellipse of colour on the key, about half of it covered, like a fish.
std::unique_ptr<TDirectDrawSurface> Sprite(int w, int h) {
  auto s = std::make_unique<TDirectDrawSurface>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w * 2 - 1.1, v = (y + 0.5) / h * 2 - 1;
      s->Row(y)[x] = u * u / 0.8 + v * v / 0.75 <= 1 ? 0x00204080u + uint32_t(x ^ y) : kKey;
    }
  return s;
}

TDirectDrawSurface& FishSheet() {
  static auto s = Sprite(200, 100);
  return *s;
}

void SetPixelsProcessed(benchmark::State& state, int64_t pixelsPerIteration) {
  state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
  state.SetBytesProcessed(state.iterations() * pixelsPerIteration * 4);
}

void BM_Fill(benchmark::State& state) {
  TDirectDrawSurface& f = Frame();
  for (auto _ : state) {
    f.Fill(0);
    benchmark::ClobberMemory();
  }
  SetPixelsProcessed(state, 800 * 600);
}
BENCHMARK(BM_Fill);

void BM_MemsetReference(benchmark::State& state) {
  TDirectDrawSurface& f = Frame();
  for (auto _ : state) {
    std::memset(f.Pixels(), 0, 800 * 600 * 4);
    benchmark::ClobberMemory();
  }
  SetPixelsProcessed(state, 800 * 600);
}
BENCHMARK(BM_MemsetReference);

void BM_BackgroundCopy(benchmark::State& state) {
  TDirectDrawSurface& f = Frame();
  for (auto _ : state) {
    BltAt(f, 0, 0, Background(), Background().ClientRect(), false, 0);
    benchmark::ClobberMemory();
  }
  SetPixelsProcessed(state, 800 * 600);
}
BENCHMARK(BM_BackgroundCopy);

void BM_MemcpyReference(benchmark::State& state) {
  TDirectDrawSurface& f = Frame();
  for (auto _ : state) {
    std::memcpy(f.Pixels(), Background().Pixels(), 800 * 600 * 4);
    benchmark::ClobberMemory();
  }
  SetPixelsProcessed(state, 800 * 600);
}
BENCHMARK(BM_MemcpyReference);

// Keyed unscaled sprites: 48x48 objects, 16x16 bubbles, a whole 200x100 fish; arg = side.
void BM_BltAtKeyed(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto sprite = Sprite(w, h);
  TDirectDrawSurface& f = Frame();
  int i = 0;
  for (auto _ : state) {
    BltAt(f, (i * 37) % (800 - w), (i * 23) % (600 - h), *sprite, sprite->ClientRect(), true, kKey);
    ++i;
    benchmark::ClobberMemory();
  }
  SetPixelsProcessed(state, int64_t(w) * h);
}
BENCHMARK(BM_BltAtKeyed)->Args({16, 16})->Args({48, 48})->Args({200, 100});

// A fish pattern shrunk by the size divisor 1..4, as enemy fish are drawn.
void BM_FishStretched(benchmark::State& state) {
  const int div = static_cast<int>(state.range(0));
  const int dw = (200 + div / 2) / div, dh = (100 + div / 2) / div;
  TDirectDrawSurface& f = Frame();
  int i = 0;
  for (auto _ : state) {
    const TRect dr = Bounds((i * 37) % (800 - dw), (i * 23) % (600 - dh), dw, dh);
    BltStretched(f, dr, FishSheet(), FishSheet().ClientRect(), true, kKey);
    ++i;
    benchmark::ClobberMemory();
  }
  SetPixelsProcessed(state, int64_t(dw) * dh);
}
BENCHMARK(BM_FishStretched)->DenseRange(1, 4);

// A fish half across the left edge: the clipped stretch.
void BM_FishStretchedClipped(benchmark::State& state) {
  TDirectDrawSurface& f = Frame();
  for (auto _ : state) {
    BltStretched(f, Bounds(-50, 200, 100, 50), FishSheet(), FishSheet().ClientRect(), true, kKey);
    benchmark::ClobberMemory();
  }
  SetPixelsProcessed(state, 50 * 50);
}
BENCHMARK(BM_FishStretchedClipped);

// The player while blinking: a 200x100 pattern into 100x50 at alpha 150 (arg), keyed.
void BM_PlayerBlended(benchmark::State& state) {
  const int alpha = static_cast<int>(state.range(0));
  TDirectDrawSurface& f = Frame();
  for (auto _ : state) {
    BltBlended(f, Bounds(360, 270, 100, 50), FishSheet(), FishSheet().ClientRect(), alpha, true,
               kKey);
    benchmark::ClobberMemory();
  }
  SetPixelsProcessed(state, 100 * 50);
}
BENCHMARK(BM_PlayerBlended)->Arg(150)->Arg(255);

}  // namespace

BENCHMARK_MAIN();
