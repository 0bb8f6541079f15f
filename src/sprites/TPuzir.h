// A rising air bubble of the play screen.
#pragma once

#include <cstdint>

#include "engine/Sprites.h"

// Rises from the bottom at one to three pixels a frame, zigzagging a pixel a frame around where it
// started, and pops at the top of the water. It vanishes when play leaves its level or screen and
// stands still while play is frozen.
class TPuzir : public TImageSprite {
 public:
  explicit TPuzir(TSprite* parent);

  void MoveSelf(int32_t moveCount) override;

  uint8_t Wobble = 3;
  uint16_t BaseX = 0;
  uint16_t SpawnLevel = 0;
  int8_t DriftDir = 1;
  int8_t RiseSpeed = 1;
};
