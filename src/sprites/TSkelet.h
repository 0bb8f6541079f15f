// The skeleton that rises from the bottom when the last life is lost and ends the game.
#pragma once

#include "engine/Sprites.h"

// Created by the player at its last death (screen "Scelet"). It rises ten pixels a frame whatever
// the screen, timers or pause say, and when it is centred vertically it opens "GameOver": the
// question box picture, the finished-game flags and the two timers that lead out of the game.
class TSkelet : public TImageSpriteEx {
 public:
  explicit TSkelet(TSprite* parent);
  ~TSkelet() override;

  void MoveSelf(int32_t moveCount) override;

 private:
  void OpenGameOver();
};
