// The game's one random generator: a 32-bit LCG, identical on every platform so replays match.
#pragma once

#include <cstdint>

class TRandom {
 public:
  void Seed(uint32_t seed) { FState = seed; }
  uint32_t State() const { return FState; }
  // Uniform integer 0..n-1 (0 when n <= 0); advances the state once.
  int32_t Random(int32_t n) {
    FState = FState * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(FState) * static_cast<uint32_t>(n)) >> 32);
  }

 private:
  uint32_t FState = 0;
};
