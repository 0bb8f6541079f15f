// Head-up icon: the meals at the current size.
#pragma once

#include "engine/Sprites.h"

// One bone per meal taken at the current size, up to five. Drawn at fixed places during play; it
// removes itself at the first frame drawn on any other screen (game over, leaving the game).
class TSklt1 : public TImageSpriteEx {
 public:
  explicit TSklt1(TSprite* parent);
  ~TSklt1() override;

  void DrawSelf() override;
};
