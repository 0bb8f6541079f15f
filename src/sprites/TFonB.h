// The panel behind the options, high-score and help screens.
#pragma once

#include <string>

#include "engine/Sprites.h"

// A panel picture of the menu list ("FonOpt", "FonHScr", "FonHelp") over the menu background; it
// lives as long as its screen.
class TFonB : public TImageSprite {
 public:
  TFonB(TSprite* parent, const std::string& name);
};
