// The fish the user steers: swimming, catching and being caught, growth, respawn and death.
#pragma once

#include <cstdint>

#include "engine/Sprites.h"
#include "sprites/GameRules.h"

class TFish;

// The one player fish of a running game (kept in Play.Player). It accelerates in half-pixel steps
// while a direction is held and drifts back to rest, turns its picture towards the last horizontal
// input, opens its mouth when it swallows something, and grows by drawing its picture less shrunk.
// A bigger enemy that catches it pulls it into its mouth, shrinking it a step a frame; then it
// respawns in the middle, blinking and invulnerable, or dies into the rising skeleton.
// Width and Height stay those of R1Fish for the whole game: every overlap test uses them.
class TPlayer : public TImageSprite {
 public:
  explicit TPlayer(TSprite* parent);
  ~TPlayer() override;

  void MoveSelf(int32_t moveCount) override;
  void DrawSelf() override;
  void HandleCollision(TSprite* other, bool& done) override;

  // One meal's growth: a meal counted, a growth step with "Big", or the level completed.
  // A growth object skips the meal count.
  void GrowStep(bool countMeal = true);

  // Frees the player from a fish that is catching it: the fish closes its mouth.
  void LetGo();

  // The box the rules see: position, the fixed R1Fish size and the divisor.
  TFishBox Box() const;

  int32_t SwimFrame = 0;
  bool FacingRight = true;
  bool FacingLeft = false;
  bool LastUp = false;
  bool LastDown = false;
  double SpeedX = 0;
  double SpeedY = 0;
  int32_t MoveTicks = 0;
  bool BeingEaten = false;
  bool MouthOpen = false;
  uint8_t MealCount = 0;
  uint8_t GrowCount = 0;
  uint8_t SavedDivisor = 3;
  uint8_t SizeDivisor = 3;
  uint8_t SizeClass = 1;
  uint8_t EffectTicks = 0;
  uint8_t Lives = 3;
  bool Paralysed = false;
  bool Shown = true;
  bool Invulnerable = false;
  // The fish that caught it; not owned. The fish clears it when it leaves play, so it is either
  // null or a live fish.
  TFish* Eater = nullptr;

 private:
  void CountEffect(bool& effect);
  void BeSwallowed();
  void Respawn();
  void Die();
  void StepVertically();
  void SteerVertically();
  void StepHorizontally();
  void SteerHorizontally();
  void AdvanceSwimFrame();
  void Centre();
};
