// The picture of the help page being shown.
#pragma once

#include "engine/Sprites.h"

// Page "Hlp1" .. "Hlp3" on the help panel, chosen by HelpPage when it is made; a page change
// replaces the sprite.
class THlp : public TImageSprite {
 public:
  explicit THlp(TSprite* parent);
};
