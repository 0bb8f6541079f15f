// Small helpers every game sprite uses: picture lookup, the target surface, shrunk drawing, score.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Pictures.h"
#include "engine/Sprites.h"
#include "engine/Types.h"
#include "sprites/GameRules.h"

// A picture of the game list (GameImgs); raises the list's error when it is missing.
TPictureCollectionItem& GameImage(const std::string& name);
// A picture of the menu list (DXImageList1).
TPictureCollectionItem& MenuImage(const std::string& name);
// "R3Fish" or "L3Fish".
std::string FishPictureName(bool facingRight, int sizeClass);

// The surface the tree draws on, or nullptr while no display is attached.
TDirectDrawSurface* TargetSurface(const TSprite& sprite);
// The rectangle of a picture drawn at (x, y) shrunk by the divisor (pattern size div divisor).
TRect ShrunkRect(double x, double y, const TPictureCollectionItem& image, int32_t divisor);

// True on the screens where play is shown: "Game" and "ExitGame?".
bool PlayShown();
// True while play runs: "Game" with no pause, banner or freeze.
bool PlayRunning();

// Unmasks the score, adds the points and masks it again.
void AddPoints(int32_t points);
