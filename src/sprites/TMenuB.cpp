// The highlight of a menu button.
#include "sprites/TMenuB.h"

#include "sprites/SpriteKit.h"

// Starts unhighlighted unless the caller sets Highlighted.
TMenuB::TMenuB(TSprite* parent, const std::string& name, uint16_t x, uint16_t y)
    : TImageSprite(parent) {
  Image = &MenuImage(name);
  Width = Image->Width();
  Height = Image->Height();
  X = x;
  Y = y;
  SetZ(0);
}

void TMenuB::DrawSelf() {
  TDirectDrawSurface* surface = TargetSurface(*this);
  // Only a highlighted button draws, at its rounded position with pattern 0.
  if (!Highlighted || !surface || !Image) return;
  Image->DrawAt(*surface, static_cast<int>(RoundInt(X)), static_cast<int>(RoundInt(Y)), 0);
}
