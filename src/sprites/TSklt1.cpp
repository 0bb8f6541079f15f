// Head-up icon: the meals at the current size.
#include "sprites/TSklt1.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TPlayer.h"

TSklt1::TSklt1(TSprite* parent) : TImageSpriteEx(parent) {
  Image = &GameImage("Sklt1");
  SetZ(10);
}

TSklt1::~TSklt1() {
  if (Form1 && Form1->Play.MealIcons == this) Form1->Play.MealIcons = nullptr;
}

void TSklt1::DrawSelf() {
  if (!PlayShown()) Kill();  // still drawn in this frame
  TDirectDrawSurface* surface = TargetSurface(*this);
  const TPlayer* player = Form1->Play.Player;
  if (!surface || !Image || !player) return;
  for (int i = 1; i <= player->MealCount; ++i) Image->DrawAt(*surface, 318 + 21 * i, 7, 0);
}
