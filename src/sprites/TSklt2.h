// Head-up icon: the growth steps of the level.
#pragma once

#include "engine/Sprites.h"

// Shown once the fish has grown in this level; the frame text prints the count beside it. Drawn at
// fixed places during play; it removes itself at the first frame drawn on any other screen (game
// over, leaving the game).
class TSklt2 : public TImageSpriteEx {
 public:
  explicit TSklt2(TSprite* parent);
  ~TSklt2() override;

  void DrawSelf() override;
};
