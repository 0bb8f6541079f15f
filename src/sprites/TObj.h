// A floating object: crosses the screen like an enemy fish and has one effect when swallowed.
#pragma once

#include <cstdint>

#include "sprites/TCrosser.h"

class TPlayer;

// A hazard or bonus of one of six kinds (picture "Obj1" .. "Obj6"): growth, extra life, enemy
// paralysis, fifty points, player paralysis, fifty points lost. Any object that reaches the
// player's mouth is swallowed, whatever the sizes; it then shrinks into the mouth like a fish.
// Every way out of play goes through Retire, so ObjCount always counts the objects alive.
class TObj : public TCrosser {
 public:
  // An object drawn at random (the frame loop counts it in ObjCount first).
  explicit TObj(TSprite* parent);
  // An object of a given kind and course (scripted play and tests; no random draws).
  TObj(TSprite* parent, int32_t kind, double x, double y, double speedX);
  static TObj* CreateAt(TSprite* parent, int32_t kind, double x, double y, double speedX) {
    return new TObj(parent, kind, x, y, speedX);
  }

  void MoveSelf(int32_t moveCount) override;
  void DrawSelf() override;
  void HandleCollision(TSprite* other, bool& done) override;

  // Leaves play: one fewer in ObjCount (never below 0), then Kill; acts once per object.
  void Retire() override;

  uint8_t Kind = 1;

 private:
  void TakePicture(int32_t kind);
  void ApplyEffect(TPlayer& player);
  bool FRetired = false;
};
