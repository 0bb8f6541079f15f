// The frame timer: calls its handler at most once per Interval from the application's idle
// processing, passing how many intervals went by, and measures the frame rate.
#pragma once

#include <cstdint>
#include <functional>

class TApplication;

// TDXTimer never sleeps or spins itself: the application asks it when it is next due
// (MsUntilDue) and calls Tick on every pass of its loop; Tick does nothing until the interval
// has passed. With ActiveOnly the timer is unhooked while the application is inactive, so no
// frame runs then.
class TDXTimer {
 public:
  explicit TDXTimer(TApplication& app);
  ~TDXTimer();
  TDXTimer(const TDXTimer&) = delete;
  TDXTimer& operator=(const TDXTimer&) = delete;

  bool ActiveOnly = true;
  bool Enabled() const { return FEnabled; }
  // A change starts or stops the timer, unless the owner is still loading.
  void SetEnabled(bool v);
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t v) { FInterval = v; }
  std::function<void(TDXTimer& sender, int32_t lagCount)> OnTimer;
  std::function<void(TDXTimer& sender)> OnActivate;
  std::function<void(TDXTimer& sender)> OnDeactivate;
  int32_t FramesPerSecond() const { return FFramesPerSecond; }

  // The owner has finished loading: the timer starts now if it is enabled.
  void Loaded();
  bool Running() const { return FRunning; }
  bool Hooked() const { return FHooked; }

  // One idle pass: fires OnTimer when the interval has passed. Returns whether it fired.
  bool Tick();
  // Milliseconds until Tick would fire (0 when due); -1 while unhooked.
  int64_t MsUntilDue();

  // Called by the application when it gains or loses the focus.
  void AppActivated();
  void AppDeactivated();

 private:
  void Start();
  void Stop();
  TApplication& FApp;
  bool FLoading = true;
  bool FEnabled = true;
  bool FRunning = false;
  bool FHooked = false;
  uint32_t FInterval = 1000;
  uint32_t FLastTick = 0;
  uint32_t FWindowStart = 0;
  uint32_t FFrames = 0;
  int32_t FFramesPerSecond = 0;
};
