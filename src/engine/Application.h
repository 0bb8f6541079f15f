// The platform-free event core: message timers, the 20 ms frame timer and the handler dispatcher.
// A platform's loop asks how long it may sleep, sleeps, delivers events through Dispatch, and calls
// RunDue; the headless loop does the same on a virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Platform.h"

class TApplication;

// A window-message timer: fires every Interval ms while enabled. Enabling a running timer changes
// nothing; enabling a stopped one starts a full interval from now.
class TTimer {
 public:
  TTimer(TApplication& app, uint32_t intervalMs, std::function<void()> onTimer);
  ~TTimer();
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  // Starts a full interval from now, whether the timer was running or not.
  void Restart();
  uint32_t Interval() const { return FInterval; }
  uint32_t DueAt() const { return FDue; }  // meaningful while enabled
  std::function<void()> OnTimer;

 private:
  friend class TApplication;
  TApplication& FApp;
  uint32_t FInterval;
  bool FEnabled = false;
  uint32_t FDue = 0;
  uint64_t FSeq = 0;  // enable order, breaks ties between equal due times
};

class TDXTimer;

class TApplication {
 public:
  explicit TApplication(IClock& clock, IShell* shell = nullptr) : FClock(clock), FShell(shell) {}
  IClock& Clock() { return FClock; }

  bool Active() const { return FActive; }
  void SetActive(bool active);  // the frame timer runs only while active (ActiveOnly)
  bool Terminated() const { return FTerminated; }
  void Terminate() { FTerminated = true; }

  // Runs a handler; an engine or game exception ends the handler and is shown in the standard
  // error box, and the program goes on.
  void Dispatch(const std::function<void()>& handler);

  // Fires every message timer that is due (in due order), then the frame timer if it is due.
  void RunDue();
  // Milliseconds until the next timer or frame is due; -1 when nothing is scheduled.
  int64_t MsUntilNextDue();

  void SetFrameTimer(TDXTimer* t) { FFrameTimer = t; }
  TDXTimer* FrameTimer() const { return FFrameTimer; }

 private:
  friend class TTimer;
  void ShowError(const std::string& message);
  IClock& FClock;
  IShell* FShell;
  bool FActive = true;
  bool FTerminated = false;
  std::vector<TTimer*> FTimers;
  uint64_t FSeq = 0;
  TDXTimer* FFrameTimer = nullptr;
};
