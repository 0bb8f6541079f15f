// A millisecond clock that only moves when a test or the headless runner moves it.
#pragma once

#include <cstdint>

#include "engine/Platform.h"

class TVirtualClock : public IClock {
 public:
  explicit TVirtualClock(uint32_t startMs = 0) : FNow(startMs) {}
  uint32_t NowMs() override { return FNow; }
  void Set(uint32_t ms) { FNow = ms; }
  void Advance(uint32_t ms) { FNow += ms; }

 private:
  uint32_t FNow;
};
