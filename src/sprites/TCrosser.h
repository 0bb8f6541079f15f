// What enemy fish and floating objects share: crossing the screen, and shrinking into the mouth.
#pragma once

#include <cstdint>

#include "engine/Sprites.h"
#include "sprites/GameRules.h"

class TPlayer;

// A sprite that enters at one edge and crosses the screen at a constant speed, animating its swim
// patterns, until it leaves at the other edge or the player swallows it; a swallowed one shrinks
// into the player's mouth a divisor step a frame and then retires, starting the next level when
// that meal completed this one.
class TCrosser : public TImageSprite {
 public:
  explicit TCrosser(TSprite* parent) : TImageSprite(parent) {}

  // Leaves play, keeping its counter right; only the first call counts.
  virtual void Retire() = 0;
  // The box the rules see: position, the picture's size and the divisor.
  TFishBox Box() const;

  int32_t SwimFrame = 0;
  double SpeedX = 0;
  int32_t MoveTicks = 0;
  int32_t SpawnLevel = 0;
  uint8_t SizeDivisor = 1;
  bool Swallowed = false;

 protected:
  void ShrinkIntoMouth(TPlayer* player);
  // One frame of free movement: collisions, then (unless the enemies are frozen) the swim pattern
  // and a step across; retires past the far edge. Fish add the rounded speed to their position,
  // objects round the sum: the same on whole positions, which is where both start.
  void Cross(bool roundTheSum);
};
