// Head-up icon: the spare lives.
#pragma once

#include "engine/Sprites.h"

// One fish per spare life, up to three. Drawn at fixed places during play; it removes itself at the
// first frame drawn on any other screen (game over, leaving the game).
class TLifes : public TImageSpriteEx {
 public:
  explicit TLifes(TSprite* parent);
  ~TLifes() override;

  void DrawSelf() override;
};
