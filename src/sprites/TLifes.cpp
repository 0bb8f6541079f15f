// Head-up icon: the spare lives.
#include "sprites/TLifes.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TPlayer.h"

TLifes::TLifes(TSprite* parent) : TImageSpriteEx(parent) {
  Image = &GameImage("Lifes");
  SetZ(10);
}

TLifes::~TLifes() {
  // Clears the shared pointer only while it still names this icon.
  if (Form1 && Form1->Play.LivesIcons == this) Form1->Play.LivesIcons = nullptr;
}

void TLifes::DrawSelf() {
  if (!PlayShown()) Kill();  // still drawn in this frame
  TDirectDrawSurface* surface = TargetSurface(*this);
  const TPlayer* player = Form1->Play.Player;
  if (!surface || !Image || !player) return;
  // Three lives draw at x 170, 220 and 270; zero lives draws nothing.
  for (int i = 1; i <= player->Lives; ++i) Image->DrawAt(*surface, 120 + 50 * i, 20, 0);
}
