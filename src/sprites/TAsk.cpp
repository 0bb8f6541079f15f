// The question box picture under every question and the name entry.
#include "sprites/TAsk.h"

#include "sprites/SpriteKit.h"

TAsk::TAsk(TSprite* parent, const std::string& name) : TImageSprite(parent) {
  Image = &MenuImage(name);
  Width = Image->Width();
  Height = Image->Height();
  X = 210;
  Y = 170;
  SetZ(11);
}
