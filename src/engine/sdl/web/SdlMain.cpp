// Program entry helper on a web page: platform, application object and game as on a desktop, then
// the browser's frames drive the loop, one pass each, until the game closes.
#include "engine/sdl/SdlMain.h"

#include <emscripten.h>

#include <cstdio>

#include "engine/Errors.h"
#include "engine/sdl/SdlPlatform.h"

namespace {

// Lives from start-up until the game has closed; main has returned long before.
struct TSession {
  std::unique_ptr<TSdlPlatform> Platform;
  std::unique_ptr<TApplication> App;
  std::unique_ptr<IWindowEvents> Game;
  std::function<void(TPlatform&)> AfterLoop;
};

// clang-format off
EM_JS(void, gw_web_ended, (), {
  if (Module.page && Module.page.ended) Module.page.ended();
});
// clang-format on

void End(TSession* s) {
  emscripten_cancel_main_loop();
  s->Game.reset();
  s->App.reset();
  if (s->AfterLoop) s->AfterLoop(s->Platform->Platform());
  TDirectDrawSurface::TextRenderer = nullptr;
  s->Platform.reset();
  delete s;
  gw_web_ended();
}

// Events are looked at at least this often while no timer is due.
constexpr int64_t MaxWaitMs = 100;

// One pass: the events that came in and the timers that are due, never a wait inside. The next
// pass is asked for when the next timer is due, as the desktop loop sleeps until then: the frame
// timer counts its 20 ms from when it last ran, so passes on the display's own beat (60 Hz) would
// find it due only every other time, and the game would run at 30 frames a second.
void Frame(void* arg) {
  auto* s = static_cast<TSession*>(arg);
  const double started = emscripten_get_now();
  if (!s->App->Terminated()) s->Platform->Step(*s->App, *s->Game, 0);
  if (s->App->Terminated()) {
    End(s);
    return;
  }
  int64_t wait = s->App->MsUntilNextDue();
  if (wait < 0 || wait > MaxWaitMs) wait = MaxWaitMs;
  // The browser counts the wait from the start of this pass.
  const double spent = emscripten_get_now() - started;
  emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, static_cast<int>(wait + spent + 0.5));
}

}  // namespace

int RunSdlApplication(const TMakeGame& makeGame, const std::function<void(TPlatform&)>& afterLoop) {
  auto* s = new TSession;
  try {
    s->Platform = std::make_unique<TSdlPlatform>();
  } catch (const Exception& e) {
    std::fprintf(stderr, "Gulpwater: %s\n", e.Message().c_str());
    delete s;
    return 1;
  }
  TPlatform& p = s->Platform->Platform();
  TDirectDrawSurface::TextRenderer = p.Text;
  s->App = std::make_unique<TApplication>(*p.Clock, p.Shell);
  s->AfterLoop = afterLoop;
  try {
    s->Game = makeGame(p, *s->App);
  } catch (const std::exception& e) {
    p.Shell->MessageBox(e.what(), "Gulpwater", TMsgIcon::Error);
    s->App->Terminate();
  }
  if (!s->Game) s->App->Terminate();
  // main returns and the page keeps running, a pass whenever the game's timers ask for one.
  emscripten_set_main_loop_arg(Frame, s, 0, 0);
  emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 0);
  return 0;
}
