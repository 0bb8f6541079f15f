// A rising air bubble.
#include "sprites/TPuzir.h"

#include "shell/TForm1.h"
#include "sprites/GameRules.h"
#include "sprites/SpriteKit.h"

TPuzir::TPuzir(TSprite* parent) : TImageSprite(parent) {
  const TBubbleSpawn s = DrawBubbleSpawn(Form1->Rng);
  Image = &GameImage(s.PlainPicture ? "Puzir" : "Puziri");
  Width = Image->Width();
  Height = Image->Height();
  X = s.X;
  Y = 540;
  SetZ(-6);
  // The rounded start X is the centre the bubble zigzags around.
  BaseX = static_cast<uint16_t>(RoundInt(X));
  Wobble = s.Wobble;
  DriftDir = 1;
  SpawnLevel = Form1->Play.LevelNumber;
  RiseSpeed = s.RiseSpeed;
}

void TPuzir::MoveSelf(int32_t) {
  if (Form1->Timer2.Enabled()) return;
  // The bubble steps only on the game screen of its own level; otherwise it falls through to Kill.
  if (Form1->Run.CurrentScreen == "Game" && SpawnLevel == Form1->Play.LevelNumber) {
    TBubbleDrift drift{X, Y, BaseX, Wobble, DriftDir, RiseSpeed};
    const bool rising = BubbleStep(drift);
    X = drift.X;
    Y = drift.Y;
    DriftDir = drift.DriftDir;
    // BubbleStep returns false once the bubble reaches the top, and then it is killed.
    if (rising) return;
  }
  Kill();
}
