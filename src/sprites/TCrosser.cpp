// Crossing the screen and shrinking into the player's mouth.
#include "sprites/TCrosser.h"

#include "engine/Types.h"
#include "shell/TForm1.h"
#include "sprites/TPlayer.h"

TFishBox TCrosser::Box() const {
  TFishBox b;
  b.X = X;
  b.Y = Y;
  b.Width = Width;
  b.Height = Height;
  b.Divisor = SizeDivisor;
  return b;
}

// With no player it retires at once. Otherwise each call raises the divisor by one: swallowed at
// 2, it grows through 3..6 over four calls and retires on the fifth.
void TCrosser::ShrinkIntoMouth(TPlayer* player) {
  if (!player) {
    Retire();
    return;
  }
  if (SizeDivisor >= 6) {
    Retire();
    player->MouthOpen = false;
    if (Form1->Play.LevelComplete) Form1->StartNextLevel();
    return;
  }
  ++SizeDivisor;
  const TPointF p = PreyInMouth(player->Box(), player->FacingRight, Box());
  X = p.X;
  Y = p.Y;
}

void TCrosser::Cross(bool roundTheSum) {
  // Collisions run before the freeze check, so frozen sprites can still be bitten.
  Collision();
  if (Form1->Timer1.Enabled()) return;
  ++MoveTicks;
  // The swim pattern advances only on every fifth tick.
  if (MoveTicks % 5 == 0) SwimFrame = NextSwimFrame(SwimFrame, Image->PatternCount());
  FramePos = SwimFrame;
  // The drawn width uses integer division, matching ShrunkRect.
  if (StillCrossing(X, SpeedX, Image->Width() / SizeDivisor))
    X = roundTheSum ? Round(X + SpeedX) : X + Round(SpeedX);
  else
    Retire();
}
