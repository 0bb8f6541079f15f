// The browser tests' hooks into the running game: its state as JSON, a few fields to set, a fish
// that catches the player, and the busy play frame timed inside the browser. The page reaches them
// as window.gwTest.
#include "app/web/TestHooks.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "BusyPlay.h"
#include "shell/TForm1.h"
#include "sprites/TFish.h"
#include "sprites/TPlayer.h"

namespace {

TForm1* Form = nullptr;

// clang-format off
EM_JS(int, gw_test_seed_from_page, (), {
  const m = /[?&]seed=([0-9]+)/.exec(location.search);
  return m ? (+m[1] | 0) : -1;
});

EM_JS(void, gw_test_expose, (), {
  window.gwTest = {
    state: () => JSON.parse(UTF8ToString(Module._gw_test_state())),
    set: (name, value) => Module.ccall("gw_test_set", "number", ["string", "number"], [name, value]) === 1,
    spawnPredator: () => Module._gw_test_spawn_predator() === 1,
    benchPlayFrames: (n) => JSON.parse(UTF8ToString(Module._gw_test_bench_play_frames(n))),
  };
});
// clang-format on

std::string Quoted(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    if (c < 0x20) continue;
    r += static_cast<char>(c);
  }
  return r + "\"";
}

}  // namespace

uint32_t TestSeed(uint32_t otherwise) {
  const int seed = gw_test_seed_from_page();
  return seed >= 0 ? static_cast<uint32_t>(seed) : otherwise;
}

void ExposeTestHooks(TForm1& form) {
  Form = &form;
  gw_test_expose();
}

// One line of JSON: the screen, the dice's seed, the menu cursor, the frame count, the score, the
// display mode, the player and the local table.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gw_test_state() {
  static std::string json;
  TForm1& f = *Form;
  const TPlayer* p = f.Play.Player;
  json = "{\"screen\":" + Quoted(f.Run.CurrentScreen) + ",\"seed\":" + std::to_string(f.StartSeed) +
         ",\"menuCursor\":" + std::to_string(f.Run.MenuCursor) +
         ",\"frame\":" + std::to_string(f.Run.FrameCounter) +
         ",\"score\":" + std::to_string(f.Play.Score()) +
         ",\"windowed\":" + (f.Settings.Windowed ? "true" : "false") + ",\"player\":";
  if (p)
    json += "{\"x\":" + std::to_string(p->X) + ",\"y\":" + std::to_string(p->Y) +
            ",\"width\":" + std::to_string(p->Width) + ",\"height\":" + std::to_string(p->Height) +
            ",\"sizeDivisor\":" + std::to_string(p->SizeDivisor) +
            ",\"lives\":" + std::to_string(p->Lives) +
            ",\"shown\":" + (p->Shown ? "true" : "false") + "}";
  else
    json += "null";
  json += ",\"hiScores\":[";
  for (size_t i = 0; i < f.Settings.HiScores.size(); ++i) {
    const auto& e = f.Settings.HiScores[i];
    if (i) json += ',';
    json += "[" + Quoted(e.Name.Text()) + "," + std::to_string(e.Score ^ ScoreMask) + "]";
  }
  return (json += "]}").c_str();
}

// Sets score, lives or level; 1 when the name is known.
extern "C" EMSCRIPTEN_KEEPALIVE int gw_test_set(const char* name, double value) {
  TForm1& f = *Form;
  const std::string n = name;
  if (n == "score")
    f.Play.SetScore(static_cast<uint32_t>(value));
  else if (n == "lives" && f.Play.Player)
    f.Play.Player->Lives = static_cast<uint8_t>(std::clamp(value, 0.0, 3.0));
  else if (n == "level")
    f.Play.LevelNumber = static_cast<uint16_t>(value);
  else
    return 0;
  return 1;
}

// Puts a fish two classes bigger than the player into play, swimming right with its mouth just
// left of the player's centre, as the replays' predator does; 0 when there is no player.
extern "C" EMSCRIPTEN_KEEPALIVE int gw_test_spawn_predator() {
  TPlayer* p = Form->Play.Player;
  if (p == nullptr) return 0;
  const double d = std::max<int>(p->SizeDivisor, 1);
  const double cx = p->X + p->Width / d / 2, cy = p->Y + p->Height / d / 2;
  ++Form->Play.FishCount;
  TFish* f = TFish::CreateAt(&Form->Engine(), std::min(p->SizeClass + 2, 8), 1, 0, 0, 3);
  f->X = std::floor(cx - f->Width) - 1;
  f->Y = std::round(cy - f->Height / 2.0);
  return 1;
}

namespace {

struct TStats {
  double MedianUs, MeanUs;
};

template <class TStep>
TStats Time(int n, TStep step) {
  std::vector<double> us;
  for (int i = 0; i < n; ++i) {
    const double t0 = emscripten_get_now();
    step();
    us.push_back((emscripten_get_now() - t0) * 1000.0);
  }
  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double u : us) sum += u;
  return {us[us.size() / 2], sum / n};
}

}  // namespace

// Turns the game into the benchmarks' busy play scene and times n frame handler calls, each on
// performance.now, after a warm-up; then n presentations of the finished frame alone (the page's
// share: SDL's conversion and the canvas). {"frames":n,"medianUs":..,"meanUs":..,
// "presentMedianUs":..,"presentMeanUs":..}. The game is left in that scene.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gw_test_bench_play_frames(int n) {
  static std::string json;
  TForm1& f = *Form;
  TStats frame{}, present{};
  try {
    f.Rng.Seed(2024);
    SetUpBusyPlay(f);
    n = std::max(1, n);
    for (int i = 0; i < 50; ++i) BusyPlayFrame(f);
    frame = Time(n, [&] { BusyPlayFrame(f); });
    present = Time(n, [&] { f.Platform.Display->Present(f.DXDraw1.Surface()); });
  } catch (const std::exception& e) {
    return (json = "{\"error\":" + Quoted(e.what()) + "}").c_str();
  }
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "{\"frames\":%d,\"medianUs\":%.1f,\"meanUs\":%.1f,\"presentMedianUs\":%.1f,"
                "\"presentMeanUs\":%.1f}",
                n, frame.MedianUs, frame.MeanUs, present.MedianUs, present.MeanUs);
  return (json = buf).c_str();
}
