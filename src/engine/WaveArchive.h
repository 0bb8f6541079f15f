// The stored form of wave archives, independent of any sound device: what TWaveCollection loads
// and saves, and what the dxg tool reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Waves.h"

// One stored wave item.
struct TStoredWave {
  std::string Name;
  bool Looped = false;
  int32_t MaxPlayingCount = 0;  // never below 0
  TWave Wave;
};

// Parses a wave archive. Raises EStreamError "Invalid stream format" or EWaveError "Wave is
// invalid".
std::vector<TStoredWave> ReadWaveArchive(const std::vector<uint8_t>& bytes);
// Serializes wave items as an archive; recordings are written as canonical RIFF files.
std::vector<uint8_t> WriteWaveArchive(const std::vector<TStoredWave>& waves);
