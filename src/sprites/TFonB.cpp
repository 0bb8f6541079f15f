// The panel behind the options, high-score and help screens.
#include "sprites/TFonB.h"

#include "sprites/SpriteKit.h"

TFonB::TFonB(TSprite* parent, const std::string& name) : TImageSprite(parent) {
  Image = &MenuImage(name);
  Width = Image->Width();
  Height = Image->Height();
  X = 19;
  Y = 135;
  SetZ(-5);
}
