// An enemy fish: crosses the screen at a constant speed, is swallowed by a bigger player or
// catches a smaller one.
#pragma once

#include <cstdint>

#include "sprites/TCrosser.h"

class TPlayer;

// An enemy fish of the current level. It enters at the left or right edge at a random height and
// swims straight across; it never turns or reacts to the player. When the player swallows it, it
// shrinks into the player's mouth over a few frames and then retires, starting the next level if
// that meal completed this one. It removes itself when the level or the screen changes.
class TFish : public TCrosser {
 public:
  // A fish drawn at random for the current level (the frame loop counts it in FishCount first).
  explicit TFish(TSprite* parent);
  // A fish with given looks and course (scripted play and tests; no random draws). A negative
  // speed gives the left-facing picture.
  TFish(TSprite* parent, int32_t sizeClass, int32_t sizeDivisor, double x, double y, double speedX);
  static TFish* CreateAt(TSprite* parent, int32_t sizeClass, int32_t sizeDivisor, double x,
                         double y, double speedX) {
    return new TFish(parent, sizeClass, sizeDivisor, x, y, speedX);
  }
  ~TFish() override;

  void MoveSelf(int32_t moveCount) override;
  void DrawSelf() override;
  void HandleCollision(TSprite* other, bool& done) override;

  // Leaves play: one fewer in FishCount (never below 0), then Kill. Only the first call counts.
  void Retire() override;

  uint8_t SizeClass = 1;
  bool MouthOpen = false;

 private:
  void TakePicture(int32_t sizeClass);
  void ForgetAsEater();
};
