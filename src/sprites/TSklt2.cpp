// Head-up icon: the growth steps of the level.
#include "sprites/TSklt2.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TPlayer.h"

TSklt2::TSklt2(TSprite* parent) : TImageSpriteEx(parent) {
  Image = &GameImage("Sklt2");
  SetZ(10);
}

TSklt2::~TSklt2() {
  if (Form1 && Form1->Play.GrowIcon == this) Form1->Play.GrowIcon = nullptr;
}

void TSklt2::DrawSelf() {
  if (!PlayShown()) Kill();  // still drawn in this frame
  TDirectDrawSurface* surface = TargetSurface(*this);
  const TPlayer* player = Form1->Play.Player;
  if (!surface || !Image || !player) return;
  if (player->GrowCount != 0) Image->DrawAt(*surface, 369, 28, 0);
}
