// The text manifest that dxg pack turns into a picture or wave archive.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Types.h"

// A manifest mistake: the message names the file and line.
class EManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TManifestItem {
  int Line = 0;
  std::string Name;
  std::string File;  // resolved against the manifest's folder
  std::string Class = "TDIB";
  int32_t PatternWidth = 0, PatternHeight = 0, SkipWidth = 0, SkipHeight = 0;
  bool Transparent = true;
  TColor Color = 0;
  bool SystemMemory = false;
  bool Looped = false;
  int32_t MaxPlaying = 0;
};

struct TManifest {
  bool Waves = false;
  bool ColorTable = false;
  std::vector<TManifestItem> Items;
};

// Parses a manifest file; raises EManifestError (also when it cannot be read).
TManifest ReadManifest(const std::string& fileName);

// Builds the archive a manifest describes; raises EManifestError or the engine's errors.
std::vector<uint8_t> PackManifest(const TManifest& manifest);
