// The full-screen background: the menu picture, or one of three underwater layouts with seaweed.
#pragma once

#include <string>

#include "engine/Sprites.h"

class TVodorosl;

// The background behind everything. Made from "Game" it picks one of three layouts at random and
// plants three seaweed sprites on the engine for it; made from any other name it is that picture.
class TFon : public TImageSprite {
 public:
  TFon(TSprite* parent, const std::string& name);

  // Removes the seaweed and then the background; for the game background when play is left.
  void KillWithWeeds();

  // The plants of the game background; children of the engine, not of the background.
  TVodorosl* Weeds1 = nullptr;
  TVodorosl* Weeds2 = nullptr;
  TVodorosl* Weeds3 = nullptr;

 private:
  void PlantWeeds(int layout);
};
