// A seaweed plant of the game background, waving through its pictures.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Sprites.h"

// Steps to its next picture whenever the frame counter is a multiple of its own period (5..9), so
// neighbouring plants wave out of step. It stands still while play is frozen.
class TVodorosl : public TImageSprite {
 public:
  TVodorosl(TSprite* parent, int32_t x, int32_t y, const std::string& name);

  void MoveSelf(int32_t moveCount) override;

  uint8_t FramePeriod = 5;
};
