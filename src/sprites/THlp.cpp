// The picture of the help page being shown.
#include "sprites/THlp.h"

#include <string>

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"

THlp::THlp(TSprite* parent) : TImageSprite(parent) {
  Image = &MenuImage("Hlp" + std::to_string(Form1->Run.HelpPage));
  Width = Image->Width();
  Height = Image->Height();
  X = 19;
  Y = 187;
  SetZ(0);
}
