// Message timers, the handler dispatcher and the due-time bookkeeping of the event loop.
#include "engine/Application.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/DXTimer.h"
#include "engine/Errors.h"

namespace {
// Wrap-safe "a is at or after b" on the 32-bit millisecond clock.
bool Reached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }
}  // namespace

TTimer::TTimer(TApplication& app, uint32_t intervalMs, std::function<void()> onTimer)
    : OnTimer(std::move(onTimer)), FApp(app), FInterval(intervalMs) {
  FApp.FTimers.push_back(this);
}

TTimer::~TTimer() {
  auto& v = FApp.FTimers;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  if (v) {
    FDue = FApp.FClock.NowMs() + FInterval;
    FSeq = ++FApp.FSeq;
  }
}

void TTimer::Restart() {
  SetEnabled(false);
  SetEnabled(true);
}

void TApplication::SetActive(bool active) {
  if (active == FActive) return;
  FActive = active;
  if (!FFrameTimer) return;
  if (active)
    FFrameTimer->AppActivated();
  else
    FFrameTimer->AppDeactivated();
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  // The one place errors are caught: the handler ends, the user sees the message, the program
  // goes on.
  try {
    handler();
  } catch (const Exception& e) {
    ShowError(e.Message());
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void TApplication::ShowError(const std::string& message) {
  if (FShell)
    FShell->MessageBox(message, "Gulpwater", TMsgIcon::Error);
  else
    std::fprintf(stderr, "Gulpwater: %s\n", message.c_str());
}

void TApplication::RunDue() {
  uint32_t now = FClock.NowMs();
  std::vector<TTimer*> due;
  for (TTimer* t : FTimers)
    if (t->FEnabled && Reached(now, t->FDue)) due.push_back(t);
  std::stable_sort(due.begin(), due.end(), [](const TTimer* a, const TTimer* b) {
    int32_t d = static_cast<int32_t>(a->FDue - b->FDue);
    if (d != 0) return d < 0;
    return a->FSeq < b->FSeq;
  });
  for (TTimer* t : due) {
    if (FTerminated) return;
    // An earlier handler may have stopped, restarted or destroyed this timer.
    if (std::find(FTimers.begin(), FTimers.end(), t) == FTimers.end()) continue;
    if (!t->FEnabled || !Reached(now, t->FDue)) continue;
    uint32_t next = t->FDue + t->FInterval;
    t->FDue = Reached(now, next) ? now + t->FInterval : next;
    // Re-armed before the handler so that the handler may stop its own timer.
    if (t->OnTimer) {
      auto handler = t->OnTimer;
      Dispatch(handler);
    }
  }
  if (FFrameTimer && !FTerminated) {
    TDXTimer* ft = FFrameTimer;
    Dispatch([ft] { ft->Tick(); });
  }
}

int64_t TApplication::MsUntilNextDue() {
  uint32_t now = FClock.NowMs();
  int64_t best = -1;
  for (TTimer* t : FTimers) {
    if (!t->FEnabled) continue;
    int64_t wait = std::max<int32_t>(static_cast<int32_t>(t->FDue - now), 0);
    if (best < 0 || wait < best) best = wait;
  }
  if (FFrameTimer) {
    int64_t wait = FFrameTimer->MsUntilDue();
    if (wait >= 0 && (best < 0 || wait < best)) best = wait;
  }
  return best;
}
