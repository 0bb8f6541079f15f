// Head-up icon: the paralysis in force.
#pragma once

#include "engine/Sprites.h"

// Shows the picture the last paralysis object set, while the enemies or the player are paralysed.
// Drawn at fixed places during play; it removes itself at the first frame drawn on any other screen
// (game over, leaving the game).
class TBonus : public TImageSpriteEx {
 public:
  explicit TBonus(TSprite* parent);
  ~TBonus() override;

  void DrawSelf() override;
};
