// The frame timer's tick arithmetic and its activity rules.
#include "engine/DXTimer.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Types.h"

// Registering with the application is what lets it drive Tick; the destructor clears the
// registration only if it still points here, so a later timer's registration survives.
TDXTimer::TDXTimer(TApplication& app) : FApp(app) { FApp.SetFrameTimer(this); }

TDXTimer::~TDXTimer() {
  if (FApp.FrameTimer() == this) FApp.SetFrameTimer(nullptr);
}

void TDXTimer::SetEnabled(bool v) {
  if (FEnabled == v) return;
  FEnabled = v;
  // While loading only the flag changes; Loaded starts the timer later if it is still enabled.
  if (FLoading) return;
  if (v)
    Start();
  else
    Stop();
}

void TDXTimer::Loaded() {
  FLoading = false;
  if (FEnabled) Start();
}

void TDXTimer::Start() {
  Stop();
  // With ActiveOnly, a timer started while the application is inactive stays unhooked until
  // AppActivated.
  FHooked = !ActiveOnly || FApp.Active();
  FRunning = true;
  uint32_t now = FApp.Clock().NowMs();
  FLastTick = now;
  FWindowStart = now;
}

void TDXTimer::Stop() {
  FHooked = false;
  FRunning = false;
}

bool TDXTimer::Tick() {
  if (!FHooked) return false;
  uint32_t now = FApp.Clock().NowMs();
  // Unsigned differences keep working when the 32-bit millisecond clock wraps.
  uint32_t elapsed = now - FLastTick;
  if (elapsed < FInterval) return false;
  // Whole intervals passed, e.g. Interval 16 and 50 ms elapsed give lag 3; with Interval 0 the
  // divisor is 1 and the check below keeps lag at least 1.
  uint32_t lag = elapsed / std::max<uint32_t>(FInterval, 1);
  if (lag == 0) lag = 1;
  FLastTick = now;

  ++FFrames;
  // Frames are counted over windows of at least a second, e.g. 61 frames in 1016 ms give
  // round(60.04) = 60.
  uint32_t span = std::max<uint32_t>(now - FWindowStart, 1);
  if (span >= 1000) {
    FFramesPerSecond = static_cast<int32_t>(RoundInt(FFrames * 1000.0 / span));
    FFrames = 0;
    FWindowStart = now;
  }
  if (OnTimer) OnTimer(*this, static_cast<int32_t>(lag));
  return true;
}

int64_t TDXTimer::MsUntilDue() {
  if (!FHooked) return -1;
  uint32_t elapsed = FApp.Clock().NowMs() - FLastTick;
  if (elapsed >= FInterval) return 0;
  return FInterval - elapsed;
}

void TDXTimer::AppActivated() {
  if (OnActivate) OnActivate(*this);
  if (ActiveOnly && FRunning) FHooked = true;
}

void TDXTimer::AppDeactivated() {
  if (OnDeactivate) OnDeactivate(*this);
  if (ActiveOnly && FRunning) FHooked = false;
}
