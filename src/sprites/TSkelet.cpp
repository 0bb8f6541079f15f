// The game-over skeleton.
#include "sprites/TSkelet.h"

#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TAsk.h"

TSkelet::TSkelet(TSprite* parent) : TImageSpriteEx(parent) {
  Image = &GameImage("Skelet");
  Width = Image->Width();
  Height = Image->Height();
  // The skeleton starts 50 pixels left of centre: Width 100 gives X = 400 - 100 = 300.
  X = 400 - Round(Width / 2.0 + 50);
  Y = 600;
  SetZ(10);
}

TSkelet::~TSkelet() {
  if (Form1 && Form1->Play.Skeleton == this) Form1->Play.Skeleton = nullptr;
}

void TSkelet::MoveSelf(int32_t) {
  if (IsDead) return;
  Y = Y - 10;
  // Stops once the picture is centred on 300: Height 200 triggers at Y ≤ 200, after 40 frames from
  // 600.
  if (Y <= 300 - Height / 2.0) OpenGameOver();
}

void TSkelet::OpenGameOver() {
  Form1->Run.CurrentScreen = "GameOver";
  Form1->PlaySound("Over");
  Form1->Run.QuestionBox = new TAsk(&Form1->Engine(), "Qtns");
  Form1->Play.GameFinished = true;
  Form1->Play.Paused = true;
  Form1->Timer2.SetEnabled(true);
  Form1->Timer3.SetEnabled(true);
  Kill();
}
