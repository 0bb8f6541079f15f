// Head-up icon: the paralysis in force.
#include "sprites/TBonus.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TPlayer.h"

TBonus::TBonus(TSprite* parent) : TImageSpriteEx(parent) {
  Image = &GameImage("MParalich");
  SetZ(10);
}

TBonus::~TBonus() {
  // Clears the shared pointer only while it still names this icon, so a newer icon's pointer
  // survives.
  if (Form1 && Form1->Play.BonusIcon == this) Form1->Play.BonusIcon = nullptr;
}

void TBonus::DrawSelf() {
  if (!PlayShown()) Kill();  // still drawn in this frame
  TDirectDrawSurface* surface = TargetSurface(*this);
  const TPlayer* player = Form1->Play.Player;
  if (!surface || !Image || !player) return;
  // Timer1 on also freezes the crossing sprites, so the icon shows during either kind of
  // paralysis.
  if (Form1->Timer1.Enabled() || player->Paralysed) Image->DrawAt(*surface, 550, 3, 0);
}
